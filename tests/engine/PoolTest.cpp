#include <gtest/gtest.h>

#include <memory>
#include <set>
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

}  // namespace
