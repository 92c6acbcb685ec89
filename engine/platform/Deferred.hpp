#pragma once
// engine::Deferred: the one-shot engine timers a platform service answers through, so that an
// answer always arrives on a later frame, after the request that caused it has returned. The
// timers die with their owner: a service replaced in its slot never calls back afterwards.
#include <functional>
#include <memory>
#include <set>

#include "engine/Runtime.hpp"

namespace engine {

class Deferred {
public:
    explicit Deferred(Runtime& runtime) : runtime_(runtime) {}
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;
    ~Deferred() { cancelAll(); }

    // Runs `work` once after `delayMs` of the virtual clock (0 = on the next frame).
    TimerId after(double delayMs, std::function<void()> work) {
        auto id = std::make_shared<TimerId>(0);
        *id = runtime_.startTimer(delayMs, [this, id, work = std::move(work)](const TimerEvent&) {
            pending_.erase(*id);
            work();
        });
        pending_.insert(*id);
        return *id;
    }
    bool cancel(TimerId id) {
        pending_.erase(id);
        return runtime_.cancelTimer(id);
    }
    void cancelAll() {
        for (TimerId id : pending_) runtime_.cancelTimer(id);
        pending_.clear();
    }
    std::size_t pending() const { return pending_.size(); }

private:
    Runtime& runtime_;
    std::set<TimerId> pending_;
};

}  // namespace engine
