#pragma once
// engine::Transitions (app.get<engine::Transitions>()): the engine's value transitions, run in
// the runtime's transition stage, first in "enterFrame" (Runtime::setTransitionStage).
//
// Timing, on the virtual clock: a transition started in frame F (or between frames, after
// frame F) first steps in frame F + 1. At each step, t = time since the start - paused time -
// `delay`. While t < 0 it waits. At its first step with t >= 0 it reads the start values of
// `to` (the target's values at that moment), calls onStart, and then either sets the values
// at easing(t) or, once t >= `time`, sets the end values exactly, ends and calls onComplete.
// `from` sets the target to the given values at the call and runs back to the values it had.
//
// A cancelled transition calls onCancel and nothing more; a transition whose target is gone
// (PropertyTarget::propertyTargetAlive() false, e.g. a removed display object) ends at its
// next step without callbacks. A running transition holds its target until it ends.
// Callbacks may start, pause, resume or cancel any transition, their own included.
//
// After the transitions, the stage runs the frame hooks that other engine services add (the
// sprite clock).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Runtime.hpp"
#include "engine/Value.hpp"
#include "engine/transition/Easing.hpp"
#include "engine/transition/PropertyTarget.hpp"

namespace engine {

class App;

using TransitionId = std::uint64_t;
using TransitionCallback = std::function<void(const std::shared_ptr<PropertyTarget>& target)>;

struct TransitionParams {
    double time = 500;  // ms of the run
    double delay = 0;   // ms before it starts
    Easing easing{};    // empty = "linear"
    // Property name → end value (`to`) or start value (`from`), in this order.
    std::vector<std::pair<std::string, double>> values{};
    TransitionCallback onStart{}, onComplete{}, onCancel{};
    static void schema(vl::Schema<TransitionParams>& s);
};

}  // namespace engine

namespace vl {
// The record in the engine's form: `time`, `delay`, `transition` (an easing name or a function
// value taking (t, duration, start, change)), `onStart`, `onComplete`, `onCancel` (functions
// called with the target: its record, or its object), and every other numeric field as a
// property. nil is the defaults.
template <>
struct Convert<engine::TransitionParams> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isNil() || v.isTable(); }
    static engine::TransitionParams from(const Value& record, const Where&);
};
}  // namespace vl

namespace engine {

class Transitions {
public:
    explicit Transitions(App& app);
    Transitions(const Transitions&) = delete;
    Transitions& operator=(const Transitions&) = delete;

    // Starts a transition of `target` to the given values; 0 when there is no target.
    TransitionId to(std::shared_ptr<PropertyTarget> target, TransitionParams params);
    // Sets the given values now and runs back to the current ones.
    TransitionId from(std::shared_ptr<PropertyTarget> target, TransitionParams params);

    // False when the transition is not live (ended, cancelled, unknown).
    bool cancel(TransitionId id);
    bool pause(TransitionId id);
    bool resume(TransitionId id);
    // Every live transition, oldest first.
    void cancelAll();
    void pauseAll();
    void resumeAll();
    // Every live transition of one target.
    void cancelAll(const PropertyTarget* target);

    bool isLive(TransitionId id) const { return live_.count(id) > 0; }
    bool isPaused(TransitionId id) const;
    std::size_t liveCount() const { return live_.size(); }

    // Work run each frame after the transitions (the sprite clock), until its connection ends.
    using FrameHook = std::function<void(double now)>;
    Connection addFrameHook(FrameHook hook) { return hooks_.add(std::move(hook)); }

    // The transition stage itself (installed on the runtime by the constructor, removed with
    // the service).
    void step(double now);

private:
    struct Property {
        std::string name;
        double start = 0, end = 0;
    };
    struct Entry {
        TransitionId id;
        std::shared_ptr<PropertyTarget> target;
        TransitionParams params;
        std::vector<Property> properties;
        Ticks startTime;
        std::uint64_t startFrame;
        bool isFrom = false;
        bool started = false;
        bool paused = false;
        Ticks pausedAt = 0, pausedTotal = 0;
        bool ended = false;
    };
    TransitionId start(std::shared_ptr<PropertyTarget> target, TransitionParams params, bool isFrom);
    void stepOne(const std::shared_ptr<Entry>& e, Ticks now);
    void finish(const std::shared_ptr<Entry>& e);

    App& app_;
    std::map<TransitionId, std::shared_ptr<Entry>> live_;
    TransitionId next_ = 1;
    CallbackList<double> hooks_;
    std::vector<std::shared_ptr<Entry>> stepSpare_;  // step's snapshot storage, reused
    ScopedConnection stage_;
};

}  // namespace engine
