// The pools of engine/Pool.hpp: blocks handed out again, rooms made ahead by making objects
// (prefillPool) or blocks only (reserveBlocks), and makePooledShared's objects.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Pool.hpp"

namespace {

// A size of its own, so that no other pooled object of the program shares its list.
struct PoolTestBlock {
    double values[37];
};

std::shared_ptr<PoolTestBlock> makePoolTestBlock() {
    return std::allocate_shared<PoolTestBlock>(engine::PoolAllocator<PoolTestBlock>{});
}

// A prefilled pool hands out the blocks it made for as many objects as were asked for; one more
// still comes (from the heap), and all of them go back to the pool.
TEST(Pool, APrefilledPoolHandsOutItsBlocksAndGrowsPastThem) {
    std::set<const void*> made;
    engine::prefillPool(3, [&made] {
        auto p = makePoolTestBlock();
        made.insert(p.get());
        return p;
    });
    ASSERT_EQ(made.size(), 3u);
    std::vector<std::shared_ptr<PoolTestBlock>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(makePoolTestBlock());
        EXPECT_TRUE(made.count(held.back().get())) << i;
    }
    held.push_back(makePoolTestBlock());
    EXPECT_FALSE(made.count(held.back().get()));
    held.back()->values[36] = 1;  // the block past the room is whole
    const void* past = held.back().get();
    held.clear();
    // Given back last, the block past the room comes out first.
    EXPECT_EQ(makePoolTestBlock().get(), past);
}

// Counts what is made of it, and refuses to be made while `refuse` is set.
struct PoolTestCounted : std::enable_shared_from_this<PoolTestCounted> {
    static inline int made = 0, gone = 0;
    static inline bool refuse = false;
    double values[23] = {};
    static std::shared_ptr<PoolTestCounted> make() {
        return engine::makePooledShared<PoolTestCounted>([](void* at) { return ::new (at) PoolTestCounted(); });
    }
    ~PoolTestCounted() { ++gone; }

private:
    PoolTestCounted() {
        if (refuse) throw std::runtime_error("refused");
        ++made;
    }
};

struct PoolTestShared {
    static inline int made = 0;
    PoolTestShared() { ++made; }
    double values[29] = {};
};

// The free blocks of the pool of T's own blocks (a size no other pooled kind has).
template <class T>
std::size_t poolTestFree() {
    return engine::detail::freeBlocks<sizeof(T), alignof(T)>().free();
}

struct PoolTestRaw {
    double values[41];
};

// A reserve adds blocks until the pool holds as many free ones as asked, and no more: a second
// reserve, or a smaller one, adds nothing (a load repeated run after run does not grow the pool).
// The blocks serve what is taken next; past them the pool grows from the heap, and all of them
// come back.
TEST(Pool, AReserveFillsThePoolUpToItsCountAndNoFurther) {
    using Pool = engine::PoolAllocator<PoolTestRaw>;
    auto take = [] {
        PoolTestRaw* p = Pool().allocate(1);
        Pool().deallocate(p, 1);
    };
    const std::size_t base = poolTestFree<PoolTestRaw>();  // 0 unless another test took some
    struct Case {
        std::size_t reserve, freeAfter;
    };
    for (const Case& c : {Case{3, 3}, Case{3, 3}, Case{2, 3}, Case{0, 3}, Case{5, 5}}) {
        engine::reserveBlocks(base + c.reserve, take);
        EXPECT_EQ(poolTestFree<PoolTestRaw>(), base + c.freeAfter) << c.reserve;
    }
    std::vector<PoolTestRaw*> held;
    for (std::size_t i = 0; i < base + 6; ++i) held.push_back(Pool().allocate(1));
    EXPECT_EQ(poolTestFree<PoolTestRaw>(), 0u);
    for (PoolTestRaw* p : held) Pool().deallocate(p, 1);
    EXPECT_EQ(poolTestFree<PoolTestRaw>(), base + 6);
}

// Whatever kind the make makes (an allocate_shared object, a makePooledShared one, a map's node),
// a reserve makes none of it; what is made afterwards is whole and usable, and the allocation
// after a reserve is an ordinary one again.
TEST(Pool, AReserveMakesNoObjectOfAnyKind) {
    using Map = std::map<int, PoolTestShared, std::less<>, engine::PoolAllocator<std::pair<const int, PoolTestShared>>>;
    struct Case {
        const char* kind;
        std::function<void()> make;
        std::function<int()> made;
    };
    const std::vector<Case> cases = {
        {"allocate_shared",
         [] { (void)std::allocate_shared<PoolTestShared>(engine::PoolAllocator<PoolTestShared>{}); },
         [] { return PoolTestShared::made; }},
        {"makePooledShared", [] { (void)PoolTestCounted::make(); }, [] { return PoolTestCounted::made; }},
        {"map node",
         [] {
             Map map;
             (void)map.try_emplace(1);
         },
         [] { return PoolTestShared::made; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int before = c.made();
        engine::reserveBlocks(4, c.make);
        EXPECT_EQ(c.made(), before);
        c.make();
        EXPECT_GT(c.made(), before);
    }
    EXPECT_EQ(PoolTestCounted::gone, PoolTestCounted::made);
}

// A reserve whose make fails before any pooled allocation passes the failure on and leaves
// no reserve under way.
TEST(Pool, AReserveThatFailsLeavesAllocationAsItWas) {
    EXPECT_THROW(engine::reserveBlocks(2, []() -> int { throw std::runtime_error("no"); }), std::runtime_error);
    EXPECT_EQ(engine::detail::reservingBlocks, 0u);
    auto p = PoolTestCounted::make();
    EXPECT_EQ(p->values[22], 0.0);
}

// makePooledShared's object is its own shared owner (shared_from_this), goes once with its last
// owner, and a make that throws leaves its block to the pool, no object made.
TEST(Pool, PooledSharedObjectsOwnThemselvesAndAFailedMakeLeavesNothing) {
    const int goneBefore = PoolTestCounted::gone;
    const void* address = nullptr;
    {
        auto p = PoolTestCounted::make();
        address = p.get();
        EXPECT_EQ(p->shared_from_this(), p);
        EXPECT_EQ(p.use_count(), 1);
        std::weak_ptr<PoolTestCounted> w = p;
        p.reset();
        EXPECT_TRUE(w.expired());
    }
    EXPECT_EQ(PoolTestCounted::gone, goneBefore + 1);
    PoolTestCounted::refuse = true;
    EXPECT_THROW((void)PoolTestCounted::make(), std::runtime_error);
    PoolTestCounted::refuse = false;
    EXPECT_EQ(PoolTestCounted::gone, goneBefore + 1);
    // The block went back: the next object takes it.
    EXPECT_EQ(PoolTestCounted::make().get(), address);
}

}  // namespace
