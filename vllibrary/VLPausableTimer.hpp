#pragma once
// VLPausableTimer: every delayed call of the library is a pausable handle over the engine's
// timers. Pausing cancels the pending engine timer and keeps the time left of the current
// interval; resuming waits that time, fires, and goes on with the remaining repeats. All delays
// pass through the module-wide speed factor.
//
// Ownership: a running handle is held by its pending engine timer (the engine's callback holds
// it); a paused handle has no engine timer, so whoever paused it must hold it (the timer
// controls of VLTimer.hpp keep paused handles strongly). The module's list of handles is weak.
//
// Only VLTimer (VLTimer.hpp) makes handles for the rest of the system; its start operation
// enters each one in the registry `timerArray` (TimerArray below), which a cancelled handle
// leaves.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Runtime.hpp"
#include "engine/SmallFunction.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class PausableTimer;

// What a timer callback receives at each firing.
struct TimerEvent {
    double time = 0;   // the engine clock at the firing, ms
    int count = 0;     // firings of the current engine timer so far, this one included
    std::shared_ptr<PausableTimer> timer;  // the handle that fired
    // The handle's name (nil when it has none) and user data.
    const Value& name() const;
    const Value& userData() const;
};
// Kept in place up to engine::SmallFunction's size (no allocation for a small callback).
using TimerCallback = engine::SmallFunction<void(const TimerEvent&)>;

// The event as dynamic callbacks receive it: {time, count, source, name, userData}.
template <>
struct Convert<TimerEvent> {
    static Value to(const TimerEvent& e);
};
// A dynamic timer callback: a function called with the event, or a record whose `timerEnd` is
// called with (record, event); nil gives none, and any other value is skipped at each firing.
template <>
struct Convert<TimerCallback> {
    static constexpr std::string_view kind = "function";
    static bool fits(const Value&) { return true; }
    static TimerCallback from(const Value& callback, const Where&);
};

// The optional parameters of a handle.
struct TimerOptions {
    Value name{};
    Value userData{};
    TimerCallback onEnd{};  // once, after the last firing of a finite handle
    static void schema(Schema<TimerOptions>& s);
};

class PausableTimer : public Object {
public:
    PausableTimer(engine::App& app, double duration, TimerCallback callback, int count, TimerOptions options);
    std::string typeName() const override { return "timer"; }

    // Cancels the pending engine timer and keeps the time left of the interval (a second pause
    // keeps the first one's).
    void pause();
    // Only when paused: fires the time left, then goes on with the remaining repeats.
    void resume();
    // Ends the handle: the engine timer is cancelled, the callback cleared, and the handle leaves
    // the registry `timerArray`. Harmless on an ended handle.
    void cancel();
    // The handle's own cancel, without the registry.
    void oldCancel();

    // ---- fields ----
    double speed() const { return speed_; }                  // speed factor when made or last resumed
    double start() const { return start_; }                  // engine clock when made, ms
    double duration() const { return duration_; }            // nominal interval, ms
    int count() const { return count_; }                     // firings; 0 = endless
    int counter() const { return counter_; }                 // firings so far (finite handles)
    bool isInfinite() const { return isInfinite_; }
    const Value& name() const { return name_; }
    const Value& userData() const { return userData_; }
    bool shouldRemove() const { return shouldRemove_; }      // cancelled or finished
    bool paused() const { return paused_; }
    double pausingTime() const { return pausingTime_; }      // engine clock at the last pause, ms
    double intervalStartTime() const { return intervalStartTime_; }
    double remainingTime() const { return remainingTime_; }  // nominal ms left as of the last pause
    engine::TimerId engineTimer() const { return t_; }       // 0 when none is pending
    bool hasCallback() const { return callback_ && !dropCallback_; }

private:
    friend std::shared_ptr<PausableTimer> newTimer(engine::App&, double, TimerCallback, int, TimerOptions);
    void arm(double delay, int iterations);
    void armResumed(double delay);
    void fire(const engine::TimerEvent& engineEvent);
    std::shared_ptr<PausableTimer> self();
    // The firings a finite handle makes: its count, and 1 for a count below 0.
    int firings() const { return count_ < 0 ? 1 : count_; }

    engine::App& app_;
    double speed_ = 1, start_ = 0, duration_ = 0;
    // A cancel while the callback runs only marks it (dropCallback_); it goes once the last
    // running call returns.
    TimerCallback callback_;
    int firing_ = 0;
    bool dropCallback_ = false;
    int count_ = 1, counter_ = 0;
    bool isInfinite_ = false;
    Value name_, userData_;
    TimerCallback onEnd_;
    bool shouldRemove_ = false, paused_ = false;
    double pausingTime_ = 0, intervalStartTime_ = 0, remainingTime_ = 0;
    engine::TimerId t_ = 0;
};

// `newTimer` (duration, callback, count, parameters): a running handle. `count` 1 fires once,
// 0 repeats without end, and a count below 0 ends after the first firing.
std::shared_ptr<PausableTimer> newTimer(engine::App& app, double duration, TimerCallback callback, int count = 1,
                                        TimerOptions options = {});
// Room for `timers` handles live at once, made while a game loads: pooled handles and registry
// entries, and the runtime's timer lists, so that a burst of delayed calls in play (a coin rain
// drops one a coin) takes nothing from the heap. A burst past it still works: they grow as before.
void reserveTimers(engine::App& app, std::size_t timers);

// The module "vllibrary.VLPausableTimer" (app.get<PausableTimerModule>()): the speed factor, a
// live field of the module's value, and the operations over every handle.
class PausableTimerModule : public ModuleObject {
public:
    explicit PausableTimerModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(PausableTimerModule);
    static constexpr double NORMAL = 1, FAST = 0.5, SLOW = 2;
    double speed = NORMAL;  // factor on every delay; 1 at load

    // Walk the module's handles from the newest to the oldest: pause-all and resume-all drop ended
    // handles from the list and pause or resume the others; cancel-all cancels every handle and
    // empties the list.
    void pauseAllTimers();
    void resumeAllTimers();
    void cancelAllTimers();

    // Every handle made, oldest first (held weakly).
    void add(const std::shared_ptr<PausableTimer>& handle);
    std::size_t size() const { return handles_.size(); }
    // Room in the list for `live` handles live at once (reserveTimers).
    void reserve(std::size_t live);

private:
    void forEachLive(void (PausableTimer::*step)());
    std::vector<std::weak_ptr<PausableTimer>> handles_;
    std::size_t purgeAt_ = 64;
};

// The registry `timerArray` (app.get<TimerArray>()): the handles VLTimer's delayed calls entered,
// held weakly, in start order.
class TimerArray {
public:
    void add(const std::shared_ptr<PausableTimer>& handle);
    // Room in the list for `live` handles live at once (reserveTimers).
    void reserve(std::size_t live);
    // Takes a handle out (its first position); nothing when it is not there.
    void remove(const PausableTimer* handle);
    // The live handles, in start order.
    std::vector<std::shared_ptr<PausableTimer>> live() const;
    // Empties the registry; what it held, in start order.
    std::vector<std::weak_ptr<PausableTimer>> takeAll();

private:
    std::vector<std::weak_ptr<PausableTimer>> list_;
    std::size_t purgeAt_ = 64;
};

}  // namespace vl
