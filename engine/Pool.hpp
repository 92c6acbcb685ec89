#pragma once
// engine::PoolAllocator<T>: an allocator that keeps every block given back and hands it out
// again, one free list per block size and alignment, so that objects made and dropped all the
// time (timer handles, tweens, map nodes) cost no heap allocation once the pool has grown to
// what a run uses at most. Blocks are never returned to the heap; the lists live for the whole
// program. For the event thread only (the lists are not locked). Requests of more than one
// element go to the heap as usual.
//
//     auto timer = std::allocate_shared<Timer>(engine::PoolAllocator<Timer>{}, ...);
//     std::map<K, V, Less, engine::PoolAllocator<std::pair<const K, V>>> map;
//     auto sprite = engine::makePooledShared<Sprite>([&](void* at) { return ::new (at) Sprite(...); });
//         (for a class whose constructor only its own code may call)
//
// A pool grows as it is used, so the first time a run needs more blocks than ever before they
// come from the heap in the middle of play. A module whose objects a run makes in bursts offers
// a `reserve` (vl::VLTransitionImproved::reserve, vl::reserveTimers, engine::Sprite::reserve)
// that a game calls while it loads a run, with the most it will need at once. reserveBlocks is
// how those fill their pools: it makes the blocks only, no objects (prefillPool makes and drops
// objects, for a module whose objects are cheap to make bare).
//
// Blocks of one size and alignment are one pool, whatever kinds share it, and a reserve asks
// for free blocks "at least": so that a load repeated run after run does not grow the pools,
// two reserves of one pool do not add up (the second finds the first's blocks free).
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace engine {

namespace detail {

// A stack of free blocks of one size, linked through their first bytes.
class FreeBlocks {
public:
    FreeBlocks(std::size_t size, std::size_t align) : size_(size < sizeof(void*) ? sizeof(void*) : size), align_(align) {}
    void* take() {
        if (!head_) return fresh();
        void* block = head_;
        head_ = *static_cast<void**>(block);
        --free_;
        return block;
    }
    void give(void* block) noexcept {
        *static_cast<void**>(block) = head_;
        head_ = block;
        ++free_;
    }
    // Adds blocks from the heap until at least `count` are free.
    void reserve(std::size_t count) {
        while (free_ < count) give(fresh());
    }
    std::size_t free() const noexcept { return free_; }

private:
    void* fresh() const {
        return align_ > __STDCPP_DEFAULT_NEW_ALIGNMENT__ ? ::operator new(size_, std::align_val_t(align_))
                                                         : ::operator new(size_);
    }
    std::size_t size_, align_;
    void* head_ = nullptr;
    std::size_t free_ = 0;
};

// While reserveBlocks runs: the free blocks the pool of its first pooled allocation is to hold
// (0: no reserve under way). That allocation reserves them and throws BlocksReserved, so
// whatever was about to be made with the block is never made.
inline std::size_t reservingBlocks = 0;
struct BlocksReserved {};

[[noreturn]] inline void reserveAndStop(FreeBlocks& pool) {
    const std::size_t count = reservingBlocks;
    reservingBlocks = 0;  // one pool per reserve, whatever the unwinding frees meanwhile
    pool.reserve(count);
    throw BlocksReserved{};
}

template <std::size_t Size, std::size_t Align>
FreeBlocks& freeBlocks() {
    // Made once and never destroyed: blocks come back to it until the program ends.
    static FreeBlocks* const blocks = new FreeBlocks(Size, Align);
    return *blocks;
}

}  // namespace detail

template <class T>
class PoolAllocator {
public:
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n != 1) return std::allocator<T>().allocate(n);
        detail::FreeBlocks& pool = detail::freeBlocks<sizeof(T), alignof(T)>();
        if (detail::reservingBlocks != 0) [[unlikely]]
            detail::reserveAndStop(pool);
        return static_cast<T*>(pool.take());
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n != 1) return std::allocator<T>().deallocate(p, n);
        detail::freeBlocks<sizeof(T), alignof(T)>().give(p);
    }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

namespace detail {

template <class Make>
struct MakeAt {
    Make& make;
};

// PoolAllocator's blocks with the making left to the caller's function (makePooledShared): its
// construct is what allocate_shared calls to make the object in the block it took.
template <class T>
class PoolMaker : public PoolAllocator<T> {
public:
    PoolMaker() noexcept = default;
    template <class U>
    PoolMaker(const PoolMaker<U>&) noexcept {}
    template <class Make>
    void construct(T* at, MakeAt<Make> maker) {
        maker.make(static_cast<void*>(at));
    }
};

}  // namespace detail

// A shared object made by `make(storage)`, which constructs it there, in one pooled block with
// its count: the form for a class whose constructor is not open to allocate_shared.
template <class T, class Make>
std::shared_ptr<T> makePooledShared(Make&& make) {
    return std::allocate_shared<T>(detail::PoolMaker<T>{}, detail::MakeAt<std::remove_reference_t<Make>>{make});
}

// Grows the pool of the first pooled block `make()` would take (PoolAllocator, makePooledShared)
// until it holds at least `count` free blocks, and makes nothing: that allocation adds the blocks
// and stops `make` there, before anything is constructed in the block. So `make` is the very
// call that makes the kind in play (same type, same allocator), given whatever arguments suit,
// and does nothing of note before its allocation. A `make` that takes no pooled block made what
// it made, which goes again.
template <class Make>
void reserveBlocks(std::size_t count, Make&& make) {
    if (count == 0) return;
    detail::reservingBlocks = count;
    try {
        (void)make();
    } catch (const detail::BlocksReserved&) {
        return;
    } catch (...) {
        detail::reservingBlocks = 0;
        throw;
    }
    detail::reservingBlocks = 0;
}

// Grows the pool that `make()` draws its blocks from until it holds at least `count` free blocks:
// makes `count` objects at once (the free blocks are taken first, the rest come from the heap)
// and lets them all go back. The objects are only made and dropped; what they would do in use
// (start, register, draw) is up to the caller's `make` to leave out.
template <class Make>
void prefillPool(std::size_t count, Make&& make) {
    std::vector<std::invoke_result_t<Make&>> held;
    held.reserve(count);
    for (std::size_t i = 0; i < count; ++i) held.push_back(make());
}

}  // namespace engine
