#include "engine/Runtime.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Min-heap order on (due, id): the earliest due first, ties by start order.
struct LaterFirst {
    template <class E>
    bool operator()(const E& a, const E& b) const {
        return a.due != b.due ? a.due > b.due : a.id > b.id;
    }
};
// Tolerance for comparing due times with frame times built from sums of 1000/60.
constexpr double kEpsilon = 1e-6;
}  // namespace

Runtime::Runtime() = default;

void Runtime::queueEvent(vl::Value event) {
    queue_.push_back([this, event = std::move(event)] { events_.dispatch(event); });
}

void Runtime::queue(std::function<void()> work) { queue_.push_back(std::move(work)); }

void Runtime::post(std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
}

void Runtime::queueSystemEvent(const std::string& type, vl::Value extra) {
    vl::Value e = makeEvent("system");
    if (extra.isTable())
        for (const auto& [k, v] : extra.asTable()->entries()) e.set(k, v);
    e.set("type", type);
    queueEvent(e);
}

TimerId Runtime::startTimer(double delayMs, TimerCallback callback, int iterations) {
    Timer t{nextTimer_++, std::max(0.0, delayMs), std::max(0, iterations), 0, now_ + std::max(0.0, delayMs),
            frame_, false, 0, std::make_shared<TimerCallback>(std::move(callback))};
    TimerId id = t.id;
    auto& stored = timers_.emplace(id, std::move(t)).first->second;
    schedule(stored);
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
    it->second.remaining = std::max(0.0, it->second.due - now_);
    return it->second.remaining;
}

std::optional<double> Runtime::resumeTimer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end() || !it->second.paused) return std::nullopt;
    it->second.paused = false;
    it->second.due = now_ + it->second.remaining;
    it->second.armedFrame = frame_;
    schedule(it->second);
    return it->second.remaining;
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
            queue_.push_back(std::move(posted_.front()));
            posted_.pop_front();
        }
    }
    // Work queued while this stage runs waits for the next frame.
    std::deque<std::function<void()>> batch;
    batch.swap(queue_);
    for (auto& work : batch) work();
}

void Runtime::runTimers() {
    // Due timers of this frame, in due-time order (ties by start order). Timers armed in this
    // frame wait for the next one.
    std::vector<DueEntry> due, wait;
    while (!dueHeap_.empty() && dueHeap_.front().due <= now_ + kEpsilon) {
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
        TimerEvent ev{t.id, ++t.count, now_, t.iterations != 0 && t.count >= t.iterations};
        auto cb = t.callback;
        if (ev.last) {
            timers_.erase(it);
        } else {
            t.due += t.delay;
            t.armedFrame = frame_;
            // A repeating timer keeps its average rate but never fires twice in a frame; one
            // that fell behind by more than a frame's worth starts again from now.
            if (t.due < now_ - t.delay) t.due = now_;
            schedule(t);
        }
        (*cb)(ev);
    }
}

void Runtime::runFrame(double deltaMs) {
    now_ += std::max(0.0, deltaMs);
    ++frame_;
    inFrame_ = true;
    // 1. input and system events queued since the last frame
    runQueued();
    // 2. due engine timers
    runTimers();
    // 3. enterFrame: engine value transitions first, then the listeners
    if (transitionStage_) transitionStage_(now_);
    if (events_.has("enterFrame")) {
        vl::Value e = makeEvent("enterFrame");
        e.set("time", now_);
        e.set("frame", static_cast<double>(frame_));
        events_.dispatch(e);
    }
    // 4. physics step and the collision events buffered during it
    if (physicsStage_) physicsStage_(now_);
    // 5. pending scene changes
    if (sceneStage_) sceneStage_(now_);
    // 6. draw
    if (drawStage_) drawStage_(now_);
    inFrame_ = false;
}

void Runtime::advanceFrames(int n) {
    for (int i = 0; i < n; ++i) runFrame(kFrameMs);
}

void Runtime::advanceTime(double ms) {
    const double target = now_ + ms;
    while (now_ + kFrameMs <= target + kEpsilon) runFrame(kFrameMs);
}

}  // namespace engine
