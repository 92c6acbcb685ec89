/*
 * Measures the delay between a cue and a player's response by running a five-state machine over
 * two engine timers. The public operations do no work themselves: each feeds an input to the
 * machine, and the step attached to the matching transition updates the times, starts or stops
 * timers and announces the phase. The timer callbacks come back in through strikeGoal() and
 * stop(), so an expired wait and a direct call take the same path. The transition table is shared
 * between timers, while the measured times live in each one.
 */
#include "vllibrary/VLReactionTimer.hpp"

#include "engine/App.hpp"
#include "engine/Events.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

void ReactionTimerParams::schema(Schema<ReactionTimerParams>& s) {
    s.field("timegoal", &ReactionTimerParams::timegoal).field("timeout", &ReactionTimerParams::timeout).completesRecord();
}

// The transition actions, each run over the timer that owns the machine.
struct ReactionTimer::Actions {
    using Step = void (*)(ReactionTimer&);
    // The downcast holds because this table is given only to machines that are ReactionTimer
    // objects. The step receives its timer through the argument and captures none, which is what
    // lets one table serve several timers.
    static StateMachine::TransitionAction run(Step step) {
        return [step](StateMachine& m, const Args&, const std::string&, const std::string&) {
            step(static_cast<ReactionTimer&>(m));
        };
    }
    // stopTime_ and reactionTime_ keep an earlier run's values until the next stop or reset, so
    // the start event may carry them.
    static void start(ReactionTimer& t) {
        t.startTime_ = t.clock();
        t.pausedTime_ = 0;
        (void)t.startTimer(t.params_.timegoal, t.call(&ReactionTimer::strikeGoal));
        t.announce(ReactionTimerPhase::Start);
    }
    // Calling strikeGoal() by hand before `timegoal` has passed leaves the first timer pending;
    // when it expires, the goal states do not list its input and it is ignored.
    static void goal(ReactionTimer& t) {
        t.announce(ReactionTimerPhase::Goal);
        (void)t.startTimer(t.params_.timeout, t.call(&ReactionTimer::stop));
    }
    static void stop(ReactionTimer& t) {
        // Ends whichever wait is pending, goal or timeout, so that neither feeds an input into a
        // later run.
        t.stopAllTimers();
        t.stopTime_ = t.clock();
        // The goal is computed, not taken from the moment the goal step ran. Started at 1000 with
        // a timegoal of 2000 and 500 ms paused, it lies at 3500: a stop at 3800 gives 300, a stop
        // at 3200 gives -300.
        const double goalTime = t.startTime_ + t.params_.timegoal + t.pausedTime_;
        t.reactionTime_ = t.stopTime_ - goalTime;
        t.announce(ReactionTimerPhase::Stop);
    }
    // Entered only from the two running states, so a pause already open cannot have its beginning
    // overwritten.
    static void pause(ReactionTimer& t) {
        t.pauseStartTime_ = t.clock();
        t.pauseAllTimers();
    }
    static void resume(ReactionTimer& t) {
        // Spans add up over several pauses, and one after the goal counts too. Started at 0 with a
        // timegoal of 1000, paused from 1200 to 1700 and stopped at 1900, the computed goal is
        // 1500 and the reaction 400: 200 before the pause and 200 after it.
        t.pausedTime_ += t.clock() - t.pauseStartTime_.value_or(t.clock());
        t.pauseStartTime_.reset();
        t.resumeAllTimers();
    }
    // Every state lists this input. It announces nothing, so listeners do not hear that a run was
    // abandoned.
    static void reset(ReactionTimer& t) {
        t.startTime_ = t.stopTime_ = t.reactionTime_ = t.pausedTime_ = 0;
        t.pauseStartTime_.reset();
        t.stopAllTimers();
    }

    // There are two paused states because resuming must return to the wait that was interrupted,
    // before or after the goal. Both list only resume and reset, so a stop during a pause has no
    // effect.
    static std::shared_ptr<const StateMachine::States> states() {
        using S = StateMachine::State;
        const std::string stoped(kReactionTimerStateStoped), started(kReactionTimerStateStarted),
            goalState(kReactionTimerStateGoal), startedPaused(kReactionTimerStateStartedPaused),
            goalPaused(kReactionTimerStateGoalPaused);
        const std::string iStart(kReactionTimerInputStart), iGoal(kReactionTimerInputReachGoal),
            iPause(kReactionTimerInputPause), iResume(kReactionTimerInputResumeStart), iStop(kReactionTimerInputStop),
            iReset(kReactionTimerInputReset);
        const StateMachine::Target toStopedByReset{stoped, run(reset)};
        auto states = std::make_shared<StateMachine::States>();
        (*states)[stoped] = S{{}, {}, {{iStart, {started, run(start)}}, {iReset, toStopedByReset}}};
        (*states)[started] = S{{},
                               {},
                               {{iPause, {startedPaused, run(pause)}},
                                {iGoal, {goalState, run(goal)}},
                                {iStop, {stoped, run(stop)}},
                                {iReset, toStopedByReset}}};
        (*states)[goalState] =
            S{{}, {}, {{iPause, {goalPaused, run(pause)}}, {iStop, {stoped, run(stop)}}, {iReset, toStopedByReset}}};
        (*states)[startedPaused] = S{{}, {}, {{iResume, {started, run(resume)}}, {iReset, toStopedByReset}}};
        (*states)[goalPaused] = S{{}, {}, {{iResume, {goalState, run(resume)}}, {iReset, toStopedByReset}}};
        return states;
    }
};

ReactionTimer::ReactionTimer(engine::App& app, Params params) : TimerControls(app), app_(app), params_(params) {
    // Built when the first timer is constructed and reused by the later ones.
    static const auto states = Actions::states();
    addStateMachine({std::string(kReactionTimerStateStoped), std::nullopt, states});
}

std::shared_ptr<ReactionTimer> ReactionTimer::create(engine::App& app, Params params) {
    auto t = std::make_shared<ReactionTimer>(app, params);
    t->reset();
    return t;
}

double ReactionTimer::clock() const { return app_.runtime().now(); }

TimerCallback ReactionTimer::call(void (ReactionTimer::*operation)()) {
    // shared_from_this() requires that a shared_ptr already owns the timer, as create() arranges.
    std::weak_ptr<ReactionTimer> weak = std::static_pointer_cast<ReactionTimer>(shared_from_this());
    return [weak, operation](const TimerEvent&) {
        if (auto t = weak.lock()) ((*t).*operation)();
    };
}

Value ReactionTimerEvent::toValue() const {
    Value e = engine::makeEvent(kName);
    e.set("target", Value(target));
    e.set("phase", Value(kPhases.name(phase)));
    e.set("startTime", startTime);
    e.set("stopTime", stopTime);
    e.set("reactionTime", reactionTime);
    return e;
}

ReactionTimerEvent ReactionTimerEvent::fromValue(const Value& r) {
    // A record without its times reads them as 0.
    return {r.get("target").asObjectOf<ReactionTimer>(), kPhases.from(r.get("phase"), ReactionTimerPhase::Start),
            r.get("startTime").numberOr(0), r.get("stopTime").numberOr(0), r.get("reactionTime").numberOr(0)};
}

// The event copies the fields as they stand, so a step has to set its times before it announces.
void ReactionTimer::announce(ReactionTimerPhase phase) {
    app_.runtime().dispatchEvent(ReactionTimerEvent{std::static_pointer_cast<ReactionTimer>(shared_from_this()),
                                                    phase, startTime_, stopTime_, reactionTime_});
}

void ReactionTimer::start() { transitionWithInput(std::string(kReactionTimerInputStart)); }
void ReactionTimer::strikeGoal() { transitionWithInput(std::string(kReactionTimerInputReachGoal)); }
void ReactionTimer::stop() { transitionWithInput(std::string(kReactionTimerInputStop)); }
void ReactionTimer::resume() { transitionWithInput(std::string(kReactionTimerInputResumeStart)); }
void ReactionTimer::pause() { transitionWithInput(std::string(kReactionTimerInputPause)); }
void ReactionTimer::reset() { transitionWithInput(std::string(kReactionTimerInputReset)); }

void ReactionTimer::bind(Binder<ReactionTimer>& b) {
    using T = ReactionTimer;
    b.name("VLReactionTimer")
        .method("start", &T::start)
        .method("strikeGoal", &T::strikeGoal)
        .method("stop", &T::stop)
        .method("resume", &T::resume)
        .method("pause", &T::pause)
        .method("reset", &T::reset)
        .property("timegoal", &T::timegoal)
        .property("timeout", &T::timeout)
        .property("startTime", &T::startTime)
        .property("stopTime", &T::stopTime)
        .property("reactionTime", &T::reactionTime)
        .property("pausedTime", &T::pausedTime)
        .property("pauseStartTime", &T::pauseStartTime)
        .property("state", [](const T& t) { return t.state(); })
        .include<TimerControls>();
}

void ReactionTimerModule::bind(Binder<ReactionTimerModule>& b) {
    b.name("VLReactionTimer").function("new", &ReactionTimer::create);
}

VL_REGISTER_MODULE(modules::VLReactionTimer, moduleValue<ReactionTimerModule>);

}  // namespace vl
