#include "engine/Runtime.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Error.hpp"
#include "engine/Lent.hpp"

namespace engine {

namespace {
// Min-heap order on (due, id): the earliest due first, ties by start order.
struct LaterFirst {
    template <class E>
    bool operator()(const E& a, const E& b) const {
        return a.due != b.due ? a.due > b.due : a.id > b.id;
    }
};
// The longest delay or delta the clock takes (about 4,800 years); longer ones are this.
constexpr double kMaxMs = 1.5e14;
}  // namespace

vl::Value EnterFrameEvent::toValue() const {
    vl::Value e = makeEvent(kName);
    e.set("time", time);
    e.set("frame", static_cast<double>(frame));
    return e;
}

EnterFrameEvent EnterFrameEvent::fromValue(const vl::Value& record) {
    const double frame = record.get("frame").numberOr(0);
    return {record.get("time").numberOr(0), frame > 0 ? static_cast<std::uint64_t>(frame) : 0};
}

vl::Value SystemEvent::toValue() const {
    vl::Value e = makeEvent(kName);
    if (extra.isTable())
        for (const auto& [k, v] : extra.asTable()->entries()) e.set(k, v);
    e.set("type", type);
    return e;
}

SystemEvent SystemEvent::fromValue(const vl::Value& record) {
    SystemEvent e{record.get("type").stringOr("")};
    if (!record.isTable()) return e;
    for (const auto& [k, v] : record.asTable()->entries()) {
        if (k == vl::Value("name") || k == vl::Value("type")) continue;
        if (e.extra.isNil()) e.extra = vl::Value::table();
        e.extra.set(k, v);
    }
    return e;
}

// One installed stage hook; the runtime's slot holds it, its connection refers to it.
struct Runtime::StageHook final : ConnectionLink {
    StageSlot* slot = nullptr;
    Stage fn;
    bool ended = false;
    void disconnect() override {
        ended = true;
        if (slot->get() == this) slot->reset();  // may destroy this; the connection holds it
    }
    bool connected() const override { return !ended && slot->get() == this; }
};

Runtime::Runtime() = default;

Ticks Runtime::toTicks(double ms) {
    if (!(ms > 0)) return 0;
    return static_cast<Ticks>(std::llround(std::min(ms, kMaxMs) * static_cast<double>(kTicksPerMs)));
}

Connection Runtime::install(StageSlot& slot, Stage s) {
    if (slot) slot->ended = true;  // the hook it replaces
    if (!s) {
        slot.reset();
        return {};
    }
    auto hook = std::make_shared<StageHook>();
    hook->slot = &slot;
    hook->fn = std::move(s);
    slot = hook;
    return Connection(hook);
}

void Runtime::runStage(const StageSlot& slot, double now) {
    // Held for the call, so a hook may end itself (or be replaced) while it runs.
    if (StageSlot hook = slot) hook->fn(now);
}

// Work queued with a connection: ended (its work let go) by the connection, or started.
struct Runtime::Queued final : ConnectionLink {
    std::function<void()> work;
    void disconnect() override { work = nullptr; }
    bool connected() const override { return static_cast<bool>(work); }
};

void Runtime::queueEvent(vl::Value event) {
    queue_.push_back({[this, event = std::move(event)] { events_.dispatch(event); }, nullptr});
}

Connection Runtime::queue(std::function<void()> work) {
    auto link = std::make_shared<Queued>();
    link->work = std::move(work);
    queue_.push_back({nullptr, link});
    return Connection(link);
}

void Runtime::post(std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
}

void Runtime::post(std::weak_ptr<const void> owner, std::function<void()> work) {
    post([owner = std::move(owner), work = std::move(work)] {
        if (auto held = owner.lock()) work();
    });
}

void Runtime::queueSystemEvent(const std::string& type, vl::Value extra) {
    queue_.push_back({[this, e = SystemEvent{type, std::move(extra)}]() mutable { events_.dispatch(e); }, nullptr});
}

TimerId Runtime::startTimer(double delayMs, TimerCallback callback, int iterations) {
    const Ticks delay = toTicks(delayMs);
    Timer t{nextTimer_++, delay, std::max(0, iterations), 0, ticks_ + delay,
            frame_, false, 0, std::make_shared<TimerCallback>(std::move(callback))};
    TimerId id = t.id;
    auto& stored = timers_.emplace(id, std::move(t)).first->second;
    schedule(stored);
    return id;
}

TimerId Runtime::startTimer(double delayMs, std::weak_ptr<const void> owner, TimerCallback callback, int iterations) {
    if (neverOwned(owner))
        throw vl::Error("ERROR : engine : startTimer - the owner is held by no shared pointer");
    const TimerId id = startTimer(delayMs, std::move(callback), iterations);
    Timer& t = timers_.at(id);
    t.owner = std::move(owner);
    t.bound = true;
    return id;
}

void Runtime::schedule(Timer& t) {
    ++t.generation;
    dueHeap_.push_back({t.due, t.id, t.generation});
    std::push_heap(dueHeap_.begin(), dueHeap_.end(), LaterFirst{});
}

bool Runtime::cancelTimer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    timers_.erase(it);  // its heap entry is dropped when it comes up
    return true;
}

std::optional<double> Runtime::pauseTimer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end() || it->second.paused) return std::nullopt;
    ++it->second.generation;
    it->second.paused = true;
    it->second.remaining = std::max<Ticks>(0, it->second.due - ticks_);
    return toMs(it->second.remaining);
}

std::optional<double> Runtime::resumeTimer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end() || !it->second.paused) return std::nullopt;
    it->second.paused = false;
    it->second.due = ticks_ + it->second.remaining;
    it->second.armedFrame = frame_;
    schedule(it->second);
    return toMs(it->second.remaining);
}

bool Runtime::isTimerActive(TimerId id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && !it->second.paused;
}

bool Runtime::isTimerPaused(TimerId id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second.paused;
}

void Runtime::runQueued() {
    {
        std::lock_guard lock(postMutex_);
        while (!posted_.empty()) {
            queue_.push_back({std::move(posted_.front()), nullptr});
            posted_.pop_front();
        }
    }
    if (queue_.empty()) return;
    // Work queued while this stage runs waits for the next frame.
    Lent<std::vector<QueueEntry>> batch(queueSpare_);
    batch->swap(queue_);
    for (auto& entry : *batch) {
        if (entry.work) {
            entry.work();
        } else if (auto work = std::exchange(entry.link->work, nullptr)) {
            work();
        }
    }
}

void Runtime::runTimers() {
    // Due timers of this frame, in due-time order (ties by start order). Timers armed in this
    // frame wait for the next one.
    Lent<std::vector<DueEntry>> lentDue(dueSpare_), lentWait(waitSpare_);
    std::vector<DueEntry>& due = *lentDue;
    std::vector<DueEntry>& wait = *lentWait;
    while (!dueHeap_.empty() && dueHeap_.front().due <= ticks_) {
        std::pop_heap(dueHeap_.begin(), dueHeap_.end(), LaterFirst{});
        DueEntry e = dueHeap_.back();
        dueHeap_.pop_back();
        auto it = timers_.find(e.id);
        if (it == timers_.end() || it->second.generation != e.generation) continue;  // stale
        (it->second.armedFrame < frame_ ? due : wait).push_back(e);
    }
    for (const auto& e : wait) {
        dueHeap_.push_back(e);
        std::push_heap(dueHeap_.begin(), dueHeap_.end(), LaterFirst{});
    }
    for (const auto& e : due) {
        auto it = timers_.find(e.id);
        // Cancelled or paused by an earlier callback of this frame.
        if (it == timers_.end() || it->second.generation != e.generation) continue;
        Timer& t = it->second;
        std::shared_ptr<const void> owner;
        if (t.bound && !(owner = t.owner.lock())) {  // its owner is gone: it ends uncalled
            timers_.erase(it);
            continue;
        }
        TimerEvent ev{t.id, ++t.count, now(), t.iterations != 0 && t.count >= t.iterations};
        auto cb = t.callback;
        if (ev.last) {
            timers_.erase(it);
        } else {
            t.due += t.delay;
            t.armedFrame = frame_;
            // A repeating timer keeps its average rate but never fires twice in a frame; one
            // that fell behind by more than a frame's worth starts again from now.
            if (t.due < ticks_ - t.delay) t.due = ticks_;
            schedule(t);
        }
        (*cb)(ev);
    }
}

void Runtime::runFrameTicks(Ticks delta) {
    ticks_ += std::max<Ticks>(0, delta);
    ++frame_;
    inFrame_ = true;
    const double time = now();
    // 1. input and system events queued since the last frame
    runQueued();
    // 2. due engine timers
    runTimers();
    // 3. enterFrame: engine value transitions first, then the listeners
    runStage(transitionStage_, time);
    EnterFrameEvent enterFrame{time, frame_};
    events_.dispatch(enterFrame);
    // 4. physics step and the collision events buffered during it
    runStage(physicsStage_, time);
    // 5. pending scene changes
    runStage(sceneStage_, time);
    // 6. draw
    runStage(drawStage_, time);
    inFrame_ = false;
}

void Runtime::advanceFrames(int n) {
    for (int i = 0; i < n; ++i) runFrameTicks(kFrameTicks);
}

void Runtime::advanceTime(double ms) {
    const Ticks target = ticks_ + toTicks(ms);
    while (ticks_ + kFrameTicks <= target) runFrameTicks(kFrameTicks);
}

}  // namespace engine
