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
// a `reserve` (vl::VLTransitionImproved::reserve, vl::reserveTimers) that a game calls while it
// loads a run, with the most it will need at once; prefillPool is how those fill their pools.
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
        if (!head_)
            return align_ > __STDCPP_DEFAULT_NEW_ALIGNMENT__ ? ::operator new(size_, std::align_val_t(align_))
                                                              : ::operator new(size_);
        void* block = head_;
        head_ = *static_cast<void**>(block);
        return block;
    }
    void give(void* block) noexcept {
        *static_cast<void**>(block) = head_;
        head_ = block;
    }

private:
    std::size_t size_, align_;
    void* head_ = nullptr;
};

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
        return static_cast<T*>(detail::freeBlocks<sizeof(T), alignof(T)>().take());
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

// A shared object in a pooled block (and its count in another), made by `make(storage)`, which
// constructs it there: the form for a class whose constructor is not open to allocate_shared.
template <class T, class Make>
std::shared_ptr<T> makePooledShared(Make&& make) {
    PoolAllocator<T> pool;
    T* storage = pool.allocate(1);
    T* object = nullptr;
    try {
        object = make(static_cast<void*>(storage));
    } catch (...) {
        pool.deallocate(storage, 1);
        throw;
    }
    return std::shared_ptr<T>(
        object,
        [](T* o) {
            o->~T();
            PoolAllocator<T>().deallocate(o, 1);
        },
        pool);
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
