#pragma once
// engine::Runtime: the virtual clock, the runtime event bus, the engine timers and the frame
// loop. Everything runs on one thread; time only moves when a driver runs a frame.
//
// The frame order (runFrame) is fixed:
//   1. queued input and system events (and results posted by worker threads), in order;
//   2. due engine timers, in due-time order, each at most once per frame;
//   3. "enterFrame": the engine's value transitions first, then the listeners in order;
//   4. the physics step of 1/60 s, then the collision events buffered during it;
//   5. pending scene changes;
//   6. a draw stage, when one is installed (nothing installs one: the window driver draws
//      between frames).
// Stages 3 (transitions), 4 and 5 are filled by the subsystems that own them.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "engine/Events.hpp"
#include "engine/Value.hpp"

namespace engine {

using TimerId = std::uint64_t;

// What a timer callback receives.
struct TimerEvent {
    TimerId id = 0;
    int count = 0;      // firings so far, this one included (1-based)
    double time = 0;    // the clock when it fired, ms
    bool last = false;  // true on the final firing of a timer with a fixed count
};
using TimerCallback = std::function<void(const TimerEvent&)>;

class Runtime {
public:
    static constexpr double kFps = 60.0;
    static constexpr double kFrameMs = 1000.0 / kFps;

    Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // ---- clock ----
    // Milliseconds since start on the virtual clock.
    double now() const { return now_; }
    // Frames run so far.
    std::uint64_t frameCount() const { return frame_; }
    // True while a frame is being run.
    bool inFrame() const { return inFrame_; }

    // ---- runtime events ----
    EventDispatcher& events() { return events_; }
    ListenerId addEventListener(const std::string& name, ListenerFn fn) { return events_.add(name, std::move(fn)); }
    ListenerId addEventListener(const std::string& name, std::weak_ptr<EventListenerObject> o) {
        return events_.add(name, std::move(o));
    }
    bool removeEventListener(const std::string& name, ListenerId id) { return events_.remove(name, id); }
    // Delivers now, synchronously, to every listener of event.name; true when one handled it.
    bool dispatchEvent(const vl::Value& event) { return events_.dispatch(event); }
    // Queues a runtime event for stage 1 of the next frame.
    void queueEvent(vl::Value event);
    // Queues any work for stage 1 of the next frame (input conversion, service results).
    void queue(std::function<void()> work);
    // The same, callable from any thread (worker results re-enter here).
    void post(std::function<void()> work);
    // Queues a "system" event {name="system", type=type} ("applicationStart", "applicationSuspend",
    // "applicationResume", "applicationExit", "applicationOpen").
    void queueSystemEvent(const std::string& type, vl::Value extra = {});

    // ---- timers ----
    // Starts a timer firing after `delayMs`, `iterations` times (0 = endless). A timer never
    // fires in the frame that armed it, so 0 and 1 ms timers fire on the next frame.
    TimerId startTimer(double delayMs, TimerCallback callback, int iterations = 1);
    // Cancels; false when it was not running or paused. Safe inside its own callback.
    bool cancelTimer(TimerId id);
    // Pauses keeping the remaining time (returned); nothing when unknown or already paused.
    std::optional<double> pauseTimer(TimerId id);
    // Resumes a paused timer: it fires its remaining time from now; the remaining time (ms).
    std::optional<double> resumeTimer(TimerId id);
    bool isTimerActive(TimerId id) const;
    bool isTimerPaused(TimerId id) const;
    std::size_t timerCount() const { return timers_.size(); }

    // ---- frame stages filled by the owning subsystems ----
    using Stage = std::function<void(double now)>;
    void setTransitionStage(Stage s) { transitionStage_ = std::move(s); }
    void setPhysicsStage(Stage s) { physicsStage_ = std::move(s); }
    void setSceneStage(Stage s) { sceneStage_ = std::move(s); }
    void setDrawStage(Stage s) { drawStage_ = std::move(s); }

    // ---- drivers ----
    // Advances the clock by `deltaMs` (0 after a suspend or a window drag) and runs one frame.
    void runFrame(double deltaMs);
    // Headless driver: exact frames of 1000/60 ms.
    void advanceFrames(int n);
    // Headless driver: runs every frame whose time falls within the next `ms` milliseconds.
    void advanceTime(double ms);

private:
    struct Timer {
        TimerId id;
        double delay;
        int iterations;
        int count = 0;
        double due;
        std::uint64_t armedFrame;  // the frame in which it was started or resumed
        bool paused = false;
        double remaining = 0;
        // Shared so that a callback cancelling its own timer does not destroy itself mid-call.
        std::shared_ptr<TimerCallback> callback;
        std::uint64_t generation = 0;  // bumped whenever its heap entry goes stale
    };
    void runQueued();
    void runTimers();

    double now_ = 0;
    std::uint64_t frame_ = 0;
    bool inFrame_ = false;
    EventDispatcher events_;
    std::deque<std::function<void()>> queue_;
    std::mutex postMutex_;
    std::deque<std::function<void()>> posted_;
    // A due-time entry of the min-heap; stale once its timer's generation moved on.
    struct DueEntry {
        double due;
        TimerId id;
        std::uint64_t generation;
    };
    void schedule(Timer& t);
    std::unordered_map<TimerId, Timer> timers_;
    std::vector<DueEntry> dueHeap_;
    TimerId nextTimer_ = 1;
    Stage transitionStage_, physicsStage_, sceneStage_, drawStage_;
};

}  // namespace engine
