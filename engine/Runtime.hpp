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
//      after each pass of its loop instead).
// Stages 3 (transitions), 4, 5 and 6 are hooks that the subsystems owning them install; each
// installation returns a connection, and a service keeps it scoped so its hook goes with it.
//
// The clock counts ticks of 1/60 ms, an integer: a frame is 1000 ticks, so the clock in ms
// (now()) is exact on every third frame and a whole second on every 60th. Deltas and delays
// given in ms are rounded to the nearest tick.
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

#include "engine/Connection.hpp"
#include "engine/Events.hpp"
#include "engine/SmallFunction.hpp"
#include "engine/Value.hpp"

namespace engine {

using TimerId = std::uint64_t;
// The clock's unit: 1/60 ms.
using Ticks = std::int64_t;

// What a timer callback receives.
struct TimerEvent {
    TimerId id = 0;
    int count = 0;      // firings so far, this one included (1-based)
    double time = 0;    // the clock when it fired, ms
    bool last = false;  // true on the final firing of a timer with a fixed count
};
// Kept in place up to SmallFunction's size, so starting a timer with a small callback allocates
// nothing once the timer storage has grown.
using TimerCallback = SmallFunction<void(const TimerEvent&)>;

// "enterFrame", sent in stage 3 of every frame: {name="enterFrame", time (ms, the clock at
// the frame's start), frame (frames run so far, this one included)}.
struct EnterFrameEvent {
    static constexpr std::string_view kName = "enterFrame";
    double time = 0;
    std::uint64_t frame = 0;
    vl::Value toValue() const;
    static EnterFrameEvent fromValue(const vl::Value& record);
};

// A "system" event: `type` is "applicationStart", "applicationSuspend", "applicationResume",
// "applicationExit" or "applicationOpen". The record is {name="system", <extra's fields>,
// type=type}.
struct SystemEvent {
    static constexpr std::string_view kName = "system";
    std::string type;
    vl::Value extra{};  // further fields of the record (a table), nil when none
    vl::Value toValue() const;
    static SystemEvent fromValue(const vl::Value& record);
};

class Runtime;

// Work a service queues again and again (its tick at the start of the next frame):
// Runtime::queue(task) reuses the task's link, so a task queued every frame allocates nothing.
// A task waits in the queue at most once; it is taken off the queue when it starts, so its work
// may queue it again for the frame after. Destroying the task ends it: its work is not run
// again, even when it still waits in the queue.
class QueuedTask {
public:
    explicit QueuedTask(std::function<void()> work);
    ~QueuedTask();
    QueuedTask(const QueuedTask&) = delete;
    QueuedTask& operator=(const QueuedTask&) = delete;
    // Waiting in the queue (not yet started).
    bool queued() const;

private:
    friend class Runtime;
    struct Link;
    std::shared_ptr<Link> link_;
};

class Runtime {
public:
    static constexpr double kFps = 60.0;
    static constexpr double kFrameMs = 1000.0 / kFps;
    static constexpr Ticks kTicksPerMs = 60;
    static constexpr Ticks kFrameTicks = 1000;

    // Milliseconds to ticks, rounded to the nearest; negative and NaN are 0.
    static Ticks toTicks(double ms);
    static double toMs(Ticks ticks) { return static_cast<double>(ticks) / static_cast<double>(kTicksPerMs); }

    Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // ---- clock ----
    // Milliseconds since start on the virtual clock.
    double now() const { return toMs(ticks_); }
    // The same in ticks (exact).
    Ticks ticks() const { return ticks_; }
    // Frames run so far.
    std::uint64_t frameCount() const { return frame_; }
    // True while a frame is being run.
    bool inFrame() const { return inFrame_; }

    // ---- runtime events ----
    EventDispatcher& events() { return events_; }
    Connection addEventListener(std::string_view name, ListenerFn fn) { return events_.add(name, std::move(fn)); }
    // Ended once `owner` is gone.
    Connection addEventListener(std::string_view name, std::weak_ptr<const void> owner, ListenerFn fn) {
        return events_.add(name, std::move(owner), std::move(fn));
    }
    Connection addEventListener(std::string_view name, std::weak_ptr<EventListenerObject> o) {
        return events_.add(name, std::move(o));
    }
    // A typed listener (TouchEvent, CollisionEvent, SystemEvent, ...).
    template <TypedEvent E, class F>
    Connection on(F&& fn) {
        return events_.on<E>(std::forward<F>(fn));
    }
    template <TypedEvent E, class F>
    Connection on(std::weak_ptr<const void> owner, F&& fn) {
        return events_.on<E>(std::move(owner), std::forward<F>(fn));
    }
    bool removeEventListener(std::string_view name, const EventListenerObject* object) {
        return events_.remove(name, object);
    }
    // Delivers now, synchronously, to every listener of event.name; true when one handled it.
    bool dispatchEvent(const vl::Value& event) { return events_.dispatch(event); }
    template <TypedEvent E>
    bool dispatchEvent(E event) {
        return events_.dispatch(event);
    }
    // Queues a runtime event for stage 1 of the next frame.
    void queueEvent(vl::Value event);
    // Queues any work for stage 1 of the next frame (input conversion, service results). The
    // connection ends it before it runs (a service keeps it scoped, so its work goes with it);
    // it reports connected until the work starts.
    [[nodiscard]] Connection queue(std::function<void()> work);
    // Queues a task for stage 1 of the next frame, unless it waits there already (no
    // allocation: the task's link is reused).
    void queue(QueuedTask& task);
    // Queues work for stage 1 of the next frame from any thread (worker results re-enter here).
    void post(std::function<void()> work);
    // The same, dropped unrun when `owner` is gone by then (looked at on the event thread only).
    void post(std::weak_ptr<const void> owner, std::function<void()> work);
    // Queues a SystemEvent {type, extra} for stage 1 of the next frame.
    void queueSystemEvent(const std::string& type, vl::Value extra = {});

    // ---- timers ----
    // Starts a timer firing after `delayMs`, `iterations` times (0 = endless). A timer never
    // fires in the frame that armed it, so 0 and 1 ms timers fire on the next frame.
    // Room in the timer lists for `timers` timers at once (for a game's load: the lists then do
    // not grow in play until more run together).
    void reserveTimers(std::size_t timers);
    TimerId startTimer(double delayMs, TimerCallback callback, int iterations = 1);
    // The same, ended once `owner` is gone: when it next comes due it is cancelled uncalled.
    TimerId startTimer(double delayMs, std::weak_ptr<const void> owner, TimerCallback callback, int iterations = 1);
    // Cancels; false when it was not running or paused. Safe inside its own callback.
    bool cancelTimer(TimerId id);
    // Pauses keeping the remaining time (returned); nothing when unknown or already paused.
    std::optional<double> pauseTimer(TimerId id);
    // Resumes a paused timer: it fires its remaining time from now; the remaining time (ms).
    std::optional<double> resumeTimer(TimerId id);
    bool isTimerActive(TimerId id) const;
    bool isTimerPaused(TimerId id) const;
    // Timers running or paused.
    std::size_t timerCount() const { return timerCount_; }

    // ---- frame stages filled by the owning subsystems ----
    // Each installs a stage's hook, replacing the one before; the hook runs until its
    // connection is ended (a replaced hook's connection reports it is no longer connected).
    using Stage = std::function<void(double now)>;
    Connection setTransitionStage(Stage s) { return install(transitionStage_, std::move(s)); }
    Connection setPhysicsStage(Stage s) { return install(physicsStage_, std::move(s)); }
    Connection setSceneStage(Stage s) { return install(sceneStage_, std::move(s)); }
    Connection setDrawStage(Stage s) { return install(drawStage_, std::move(s)); }

    // ---- drivers ----
    // Advances the clock by `deltaMs` (rounded to ticks; 0 after a suspend or a window drag)
    // and runs one frame.
    void runFrame(double deltaMs) { runFrameTicks(toTicks(deltaMs)); }
    void runFrameTicks(Ticks delta);
    // Headless driver: exact frames of 1000 ticks.
    void advanceFrames(int n);
    // Headless driver: runs every frame whose time falls within the next `ms` milliseconds.
    void advanceTime(double ms);

private:
    // A timer's slot; slots are reused, so starting a timer allocates nothing once the storage
    // has grown. A slot stays put while its callback runs (each is allocated on its own).
    struct Timer {
        TimerId id = 0;  // 0: the slot is free (or its timer ended while its callback runs)
        Ticks delay = 0;
        int iterations = 0;
        int count = 0;
        Ticks due = 0;
        std::uint64_t armedFrame = 0;  // the frame in which it was started or resumed
        bool paused = false;
        Ticks remaining = 0;
        TimerCallback callback;
        std::weak_ptr<const void> owner{};  // when bound: the timer ends with it
        bool bound = false;
        std::uint64_t generation = 0;  // bumped whenever its heap entry goes stale
        int calls = 0;                 // its callbacks running now (a frame run inside one nests)
    };
    struct StageHook;
    using StageSlot = std::shared_ptr<StageHook>;
    Connection install(StageSlot& slot, Stage s);
    static void runStage(const StageSlot& slot, double now);
    void runQueued();
    void runTimers();

    Ticks ticks_ = 0;
    std::uint64_t frame_ = 0;
    bool inFrame_ = false;
    EventDispatcher events_;
    // Queued work: a plain function, or the link of work queued with a connection.
    struct Queued;
    struct QueueEntry {
        std::function<void()> work;
        std::shared_ptr<Queued> link;
        std::shared_ptr<QueuedTask::Link> task;
    };
    std::vector<QueueEntry> queue_;
    std::vector<QueueEntry> queueSpare_;  // the last batch's storage, reused
    std::mutex postMutex_;
    std::deque<std::function<void()>> posted_;
    // A due-time entry of the min-heap; stale once its slot's timer or generation moved on.
    struct DueEntry {
        Ticks due;
        TimerId id;
        std::uint32_t slot;
        std::uint64_t generation;
    };
    void schedule(std::uint32_t slot);
    // The slot of a running or paused timer, or nullptr.
    Timer* findTimer(TimerId id);
    const Timer* findTimer(TimerId id) const;
    bool current(const DueEntry& e) const;
    std::uint32_t takeSlot();
    // Ends the timer of a slot: it is forgotten at once, and its slot freed once no callback
    // of it runs.
    void endTimer(std::uint32_t slot);
    void freeSlot(std::uint32_t slot);
    // The id -> slot index: open addressing with linear probing over a power-of-two table; an
    // entry with id 0 is empty.
    struct IndexEntry {
        TimerId id = 0;
        std::uint32_t slot = 0;
    };
    std::size_t indexOf(TimerId id) const;  // the entry of `id`, or the empty one where it would go
    void indexAdd(TimerId id, std::uint32_t slot);
    void indexRemove(TimerId id);
    std::vector<std::unique_ptr<Timer>> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<IndexEntry> index_;
    std::size_t timerCount_ = 0;
    std::vector<DueEntry> dueHeap_;
    std::vector<DueEntry> dueSpare_, waitSpare_;  // runTimers' lists' storage, reused
    TimerId nextTimer_ = 1;
    StageSlot transitionStage_, physicsStage_, sceneStage_, drawStage_;
};

}  // namespace engine
