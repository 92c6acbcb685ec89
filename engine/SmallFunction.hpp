#pragma once
// engine::SmallFunction<R(A...)>: a copyable callable like std::function that keeps a callable
// of up to kInline bytes inside itself. std::function keeps only small trivially copyable
// callables in place, so a lambda holding a weak or shared pointer costs it a heap allocation;
// timer and tween callbacks (made in every frame of a run) hold such pointers, and this keeps
// them off the heap. A larger callable still lives on the heap.
//
// Empty when default-made, made from nullptr, or made from an empty std::function or a null
// function pointer; calling an empty one throws std::bad_function_call.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Inline = 48>
class SmallFunction;

template <class R, class... A, std::size_t Inline>
class SmallFunction<R(A...), Inline> {
public:
    static constexpr std::size_t kInline = Inline;

    SmallFunction() noexcept = default;
    SmallFunction(std::nullptr_t) noexcept {}
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, SmallFunction> && std::is_invocable_r_v<R, std::decay_t<F>&, A...>)
    SmallFunction(F&& f) {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_constructible_v<bool, const Fn&>)
            if (!static_cast<bool>(f)) return;  // an empty std::function or a null pointer
        if constexpr (fitsInline<Fn>()) {
            ::new (static_cast<void*>(buffer_)) Fn(std::forward<F>(f));
            ops_ = &kInlineOps<Fn>;
        } else {
            *reinterpret_cast<Fn**>(buffer_) = new Fn(std::forward<F>(f));
            ops_ = &kHeapOps<Fn>;
        }
    }
    SmallFunction(const SmallFunction& other) {
        if (other.ops_) other.ops_->copy(buffer_, other.buffer_);
        ops_ = other.ops_;
    }
    SmallFunction(SmallFunction&& other) noexcept {
        if (other.ops_) other.ops_->move(buffer_, other.buffer_);
        ops_ = std::exchange(other.ops_, nullptr);
    }
    SmallFunction& operator=(const SmallFunction& other) {
        if (this != &other) {
            SmallFunction copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    SmallFunction& operator=(SmallFunction&& other) noexcept {
        if (this != &other) {
            reset();
            if (other.ops_) other.ops_->move(buffer_, other.buffer_);
            ops_ = std::exchange(other.ops_, nullptr);
        }
        return *this;
    }
    SmallFunction& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }
    ~SmallFunction() { reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }
    R operator()(A... args) const {
        if (!ops_) throw std::bad_function_call();
        return ops_->invoke(const_cast<unsigned char*>(buffer_), std::forward<A>(args)...);
    }

private:
    struct Ops {
        R (*invoke)(void* self, A&&... args);
        void (*copy)(void* to, const void* from);
        void (*move)(void* to, void* from) noexcept;  // leaves `from` destroyed
        void (*destroy)(void* self) noexcept;
    };
    template <class Fn>
    static constexpr bool fitsInline() {
        return sizeof(Fn) <= Inline && alignof(Fn) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<Fn>;
    }
    template <class Fn>
    static R call(Fn& fn, A&&... args) {
        if constexpr (std::is_void_v<R>)
            std::invoke(fn, std::forward<A>(args)...);
        else
            return std::invoke(fn, std::forward<A>(args)...);
    }
    template <class Fn>
    static constexpr Ops kInlineOps{
        [](void* self, A&&... args) -> R { return call(*static_cast<Fn*>(self), std::forward<A>(args)...); },
        [](void* to, const void* from) { ::new (to) Fn(*static_cast<const Fn*>(from)); },
        [](void* to, void* from) noexcept {
            ::new (to) Fn(std::move(*static_cast<Fn*>(from)));
            static_cast<Fn*>(from)->~Fn();
        },
        [](void* self) noexcept { static_cast<Fn*>(self)->~Fn(); },
    };
    template <class Fn>
    static constexpr Ops kHeapOps{
        [](void* self, A&&... args) -> R { return call(**static_cast<Fn**>(self), std::forward<A>(args)...); },
        [](void* to, const void* from) { *static_cast<Fn**>(to) = new Fn(**static_cast<Fn* const*>(from)); },
        [](void* to, void* from) noexcept { *static_cast<Fn**>(to) = *static_cast<Fn**>(from); },
        [](void* self) noexcept { delete *static_cast<Fn**>(self); },
    };
    void reset() noexcept {
        if (ops_) std::exchange(ops_, nullptr)->destroy(buffer_);
    }

    alignas(std::max_align_t) unsigned char buffer_[Inline];
    const Ops* ops_ = nullptr;
};

}  // namespace engine
