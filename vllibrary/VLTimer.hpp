#pragma once
// VLTimer: the system-wide delayed calls (pausable handles of VLPausableTimer.hpp entered in the
// global registry `timerArray`) and the timer-controls capability: named and anonymous timers
// on any object, with start, pause, resume and stop, singly and all at once.
//
// Sections: the delayed calls (namespace vl::timer) · timer controls · the module.
//
// Ownership: `timerArray` holds its handles weakly, in start order; a handle leaves it when it
// is cancelled or finishes. The controls hold running timers weakly (a running handle lives
// through its engine timer) and paused ones strongly (nothing else keeps them). A timer callback
// must not hold the controls' owner strongly, or a paused owner would keep itself alive.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Pool.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLPausableTimer.hpp"
#include "vllibrary/VLTable.hpp"

namespace engine {
class App;
}

namespace vl {

// ---- the delayed calls ----
namespace timer {

// Starts a delayed call of `delayMs`, `repeats` times (1 by default, 0 = endless); the handle
// is entered in `timerArray` unless `add` is false.
std::shared_ptr<PausableTimer> performWithDelay(engine::App& app, double delayMs, TimerCallback callback,
                                                int repeats = 1, bool add = true);
// Cancels a handle; an absent one is ignored.
void cancel(engine::App& app, const std::shared_ptr<PausableTimer>& handle);
// The handle's pause and resume (an absent handle is a programming error: vl::Error).
void pause(const std::shared_ptr<PausableTimer>& handle);
void resume(const std::shared_ptr<PausableTimer>& handle);
// Empties `timerArray`, cancelling every handle in it, oldest first.
void cancelAll(engine::App& app);
// The live handles of `timerArray`, in start order.
std::vector<std::shared_ptr<PausableTimer>> timerArray(engine::App& app);

}  // namespace timer

// ---- timer controls ----

// The capability of `addTimerControlsToTable`: a host derives from it (or holds one). A timer id
// is a text chosen by the caller or, for an anonymous timer, the position 1, 2, 3 ... it took.
class TimerControls {
public:
    explicit TimerControls(engine::App& app) : timerApp_(&app) {}
    virtual ~TimerControls() = default;

    // A named timer: a running or paused timer of that id is cancelled first, so an id names
    // one timer at a time. `repeats` 1 by default, 0 = endless.
    void startTimer(std::string_view id, double timeMs, TimerCallback callback, int repeats = 1);
    // An anonymous timer at the next position free in both maps (so that resuming a paused one
    // never displaces it); returns the position.
    Value startTimer(double timeMs, TimerCallback callback, int repeats = 1);
    // Pauses the running timer of that id and keeps it among the paused ones.
    void pauseTimer(const Value& id);
    // Resumes the paused timer of that id and keeps it among the running ones.
    void resumeTimer(const Value& id);
    // Cancels and forgets the running and the paused timer of that id.
    void stopTimer(const Value& id);
    void pauseAllTimers();
    void resumeAllTimers();
    // Cancels every running and paused timer and forgets them all.
    void stopAllTimers();

    // ---- inspection (the maps `timers` and `pausedTimers`) ----
    std::shared_ptr<PausableTimer> timer(const Value& id) const;
    std::shared_ptr<PausableTimer> pausedTimer(const Value& id) const;
    // Ids of the live running handles and of the paused ones.
    std::vector<Value> timerIds() const;
    std::vector<Value> pausedTimerIds() const;

    // Forgets both maps without cancelling (installing the controls again).
    void resetTimerControls();

    // The controls for dynamic callers, each taking the object first: startTimer (id, time,
    // callback, repeats) or (time, callback, repeats) for an anonymous timer (its position is
    // returned); a callback as the module's performWithDelay takes it.
    static void bind(Binder<TimerControls>& b);

private:
    using Map = WeakIdMap<PausableTimer>;
    engine::App* timerApp_;
    mutable Map timers_;
    std::map<Value, std::shared_ptr<PausableTimer>, Value::TextKeyLess,
             engine::PoolAllocator<std::pair<const Value, std::shared_ptr<PausableTimer>>>>
        pausedTimers_;
};

// `addTimerControlsToTable`: (re)installs the controls on a host, with empty maps.
inline void addTimerControlsToTable(TimerControls& host) { host.resetTimerControls(); }

// ---- the module ----

// The module "vllibrary.VLTimer" (app.get<TimerModule>()), made after the pausable timers (its
// constructor loads them). Its value offers `performWithDelay` (delay, callback, repeats, add)
// with `add` also in the place of the repeats, `cancel`, `pause`, `resume`, `cancelAll` and
// `timerArray` (the registry TimerArray of VLPausableTimer.hpp).
class TimerModule : public ModuleObject {
public:
    explicit TimerModule(engine::App& app);
    VL_BOUND(TimerModule);
};

}  // namespace vl
