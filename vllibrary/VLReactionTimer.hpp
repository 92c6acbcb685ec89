#pragma once
// VLReactionTimer: how quickly a player reacts to a cue. Started, the timer reaches its goal
// after `timegoal` ms; the player's stop then gives the reaction time, from the goal to the stop
// with every paused span left out (negative for a stop before the goal). Without a stop within
// `timeout` ms of the goal it stops by itself. It measures on the engine clock (ms since the
// App's start), and announces its phases "start", "goal" and "stop" as the runtime event
// "reactionTimer" (ReactionTimerEvent; its record {name, target, phase, startTime, stopTime,
// reactionTime}).
//
// Each operation feeds one input to the timer's own state machine; an input its state does not
// list is ignored (a stop while stopped, a pause while paused).
//
// Ownership: the owner holds the timer; its pending timers hold it weakly.
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLEvents.hpp"
#include "vllibrary/VLStateMachine.hpp"
#include "vllibrary/VLTimer.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kReactionTimerEvent = "reactionTimer";
inline constexpr std::string_view kReactionTimerStateStoped = "kReactionTimerStateStoped";
inline constexpr std::string_view kReactionTimerStateStarted = "kReactionTimerStateStarted";
inline constexpr std::string_view kReactionTimerStateGoal = "kReactionTimerStateGoal";
inline constexpr std::string_view kReactionTimerStateStartedPaused = "kReactionTimerStateStartedPaused";
inline constexpr std::string_view kReactionTimerStateGoalPaused = "kReactionTimerStateGoalPaused";
inline constexpr std::string_view kReactionTimerInputStart = "kReactionTimerInputStart";
inline constexpr std::string_view kReactionTimerInputReachGoal = "kReactionTimerInputReachGoal";
inline constexpr std::string_view kReactionTimerInputPause = "kReactionTimerInputPause";
inline constexpr std::string_view kReactionTimerInputResumeStart = "kReactionTimerInputResumeStart";
inline constexpr std::string_view kReactionTimerInputStop = "kReactionTimerInputStop";
inline constexpr std::string_view kReactionTimerInputReset = "kReactionTimerInputReset";

class ReactionTimer;

enum class ReactionTimerPhase { Start, Goal, Stop };

// The event "reactionTimer" (vllibrary/VLEvents.hpp); times in ms of the engine clock.
struct ReactionTimerEvent {
    static constexpr std::string_view kName = kReactionTimerEvent;
    static constexpr EventPhases<ReactionTimerPhase, 3> kPhases{{"start", "goal", "stop"}};
    std::shared_ptr<ReactionTimer> target;
    ReactionTimerPhase phase = ReactionTimerPhase::Start;
    double startTime = 0, stopTime = 0, reactionTime = 0;
    Value toValue() const;
    static ReactionTimerEvent fromValue(const Value& record);
};

struct ReactionTimerParams {
    double timegoal = 0;    // ms from the start to the goal
    double timeout = 5000;  // ms from the goal to the automatic stop
    // The caller's record is completed with the defaults it lacks.
    static void schema(Schema<ReactionTimerParams>& s);
};

class ReactionTimer : public Object, public StateMachine, public TimerControls {
public:
    using Params = ReactionTimerParams;
    // `new`: a stopped, reset timer.
    static std::shared_ptr<ReactionTimer> create(engine::App& app, Params params = {});
    ReactionTimer(engine::App& app, Params params);
    VL_BOUND(ReactionTimer);
    std::string typeName() const override { return "reactionTimer"; }

    // ---- operations (one input each) ----
    void start();
    void strikeGoal();
    void stop();
    void resume();
    void pause();
    void reset();

    // ---- fields (ms of the engine clock) ----
    double timegoal() const { return params_.timegoal; }
    double timeout() const { return params_.timeout; }
    double startTime() const { return startTime_; }
    double stopTime() const { return stopTime_; }
    double reactionTime() const { return reactionTime_; }
    double pausedTime() const { return pausedTime_; }
    std::optional<double> pauseStartTime() const { return pauseStartTime_; }

private:
    struct Actions;
    double clock() const;
    void announce(ReactionTimerPhase phase);
    // A timer callback that reaches the timer only while it lives.
    TimerCallback call(void (ReactionTimer::*operation)());

    engine::App& app_;
    Params params_;
    double startTime_ = 0, stopTime_ = 0, reactionTime_ = 0, pausedTime_ = 0;
    std::optional<double> pauseStartTime_;
};

// The module "vllibrary.VLReactionTimer": `new` (parameters).
class ReactionTimerModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ReactionTimerModule);
};

}  // namespace vl
