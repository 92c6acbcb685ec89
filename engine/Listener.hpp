#pragma once
// engine::Listener<R(A...)>: the function a platform service keeps for a later answer, with
// what ends it. Every listener a platform service takes (HttpListener, StoreTransactionListener,
// StoreProductsListener, BackendListener, AlertListener, PopupListener, WebRequestListener,
// TextFieldListener, the activity indicator's replacement) is one, so an answer reaches only
// someone who is still there:
//
//   // Ends with its owner: never called once the owner is gone.
//   (void)http.request(req, {weak_from_this(), [this](const engine::HttpResponse& r) { answered(r); }});
//
//   // Ends with its connection, kept in an engine::ScopedConnection member: the form for work
//   // started in a constructor, where weak_from_this() is still empty.
//   engine::StoreTransactionListener listener([this](const engine::StoreTransaction& t) { take(t); });
//   transactions_ = listener.connection();
//   store.init("google", listener);
//
// A plain function (no owner) lives as long as the service keeps it.
//
// A listener is a handle: its copies share one function, so whichever copy a service keeps,
// ending it ends them all. An ended listener lets go of its function (and of what the function
// captured) as soon as it is found ended; calling it then does nothing and answers R{}. While it
// runs, the owner is held, and the function may end its own listener.
//
// An owner must be held by a shared pointer when it is given: an owner that never was (the
// empty weak_from_this() of an object under construction) raises at once, since every answer
// would be dropped silently.
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/Connection.hpp"
#include "engine/Error.hpp"

namespace engine {

template <class Sig>
class Listener;

template <class R, class... A>
class Listener<R(A...)> {
public:
    using Function = std::function<R(A...)>;

    // No listener: calling it does nothing.
    Listener() = default;
    // A plain function.
    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, Listener> && std::is_invocable_r_v<R, F&, A...>)
    Listener(F&& fn) {
        Function f(std::forward<F>(fn));
        if (!f) return;
        state_ = std::make_shared<State>();
        state_->fn = std::move(f);
    }
    // A function that ends with `owner`.
    template <class F>
        requires std::is_invocable_r_v<R, F&, A...>
    Listener(std::weak_ptr<const void> owner, F&& fn) : Listener(std::forward<F>(fn)) {
        if (neverOwned(owner))
            throw vl::Error("ERROR : engine : Listener - the owner is held by no shared pointer (in a constructor, "
                            "keep the listener's connection instead)");
        if (!state_) return;
        state_->owner = std::move(owner);
        state_->bound = true;
    }

    // True while calling it reaches its function: it has one, not ended, its owner (if any) alive.
    // One found ended lets go of its function.
    bool live() const {
        if (!state_) return false;
        if (state_->live()) return true;
        if (state_->running == 0) state_->disconnect();
        return false;
    }
    explicit operator bool() const { return live(); }
    // Calls the function when live; otherwise lets it go and answers R{}.
    R operator()(A... args) const {
        if (!state_) return R();
        std::shared_ptr<State> s = state_;  // the function may drop this handle's service
        std::shared_ptr<const void> keep;
        if (s->ended || !s->fn || (s->bound && !(keep = s->owner.lock()))) {
            s->disconnect();
            return R();
        }
        struct Running {
            State& s;
            explicit Running(State& state) : s(state) { ++s.running; }
            ~Running() {
                if (--s.running == 0 && s.ended) s.fn = nullptr;
            }
        } running{*s};
        return s->fn(std::forward<A>(args)...);
    }
    // Ends it from anywhere: keep it in a ScopedConnection to end the listener with its keeper.
    Connection connection() const { return state_ ? Connection(state_) : Connection(); }
    // Ends it now (every copy).
    void end() const {
        if (state_) state_->disconnect();
    }

private:
    struct State final : ConnectionLink {
        Function fn;
        std::weak_ptr<const void> owner;
        bool bound = false;
        bool ended = false;
        int running = 0;
        bool live() const { return !ended && fn && !(bound && owner.expired()); }
        void disconnect() override {
            ended = true;
            owner.reset();
            if (running == 0) fn = nullptr;
        }
        bool connected() const override { return live(); }
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
