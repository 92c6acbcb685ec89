#include "engine/Runtime.hpp"

#include <algorithm>
#include <atomic>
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

// One installed stage hook; the runtime's slot holds it, its connection refers to it. While
// it runs, a hook that leaves its slot (ended or replaced, by its own call or one it makes)
// keeps itself until its call returns, so a stage runs without taking a hold on its hook.
struct Runtime::StageHook final : ConnectionLink {
    StageSlot* slot = nullptr;
    Stage fn;
    bool ended = false;
    int running = 0;
    StageSlot kept;  // itself, once out of its slot while it runs
    // Takes the hook out of its slot (the slot then holds nothing or its successor).
    static void leave(StageSlot& home) {
        if (home->running > 0) home->kept = home;
        home.reset();
    }
    void disconnect() override {
        ended = true;
        if (slot->get() == this) leave(*slot);  // may destroy this; the caller's connection is weak
    }
    bool connected() const override { return !ended && slot->get() == this; }
};

Runtime::Runtime() = default;

Ticks Runtime::toTicks(double ms) {
    if (!(ms > 0)) return 0;
    return static_cast<Ticks>(std::llround(std::min(ms, kMaxMs) * static_cast<double>(kTicksPerMs)));
}

Connection Runtime::install(StageSlot& slot, Stage s) {
    if (slot) {
        slot->ended = true;  // the hook it replaces
        StageHook::leave(slot);
    }
    if (!s) return {};
    auto hook = std::make_shared<StageHook>();
    hook->slot = &slot;
    hook->fn = std::move(s);
    slot = hook;
    return Connection(hook);
}

void Runtime::runStage(const StageSlot& slot, double now) {
    StageHook* hook = slot.get();
    if (!hook) return;
    // A hook that leaves its slot during the call keeps itself (StageHook::kept) until here.
    struct Running {
        StageHook& hook;
        ~Running() {
            if (--hook.running == 0 && hook.kept) StageSlot last = std::move(hook.kept);
        }
    } running{*hook};
    ++hook->running;
    hook->fn(now);
}

// Work queued with a connection: ended (its work let go) by the connection, or started.
struct Runtime::Queued final : ConnectionLink {
    std::function<void()> work;
    void disconnect() override { work = nullptr; }
    bool connected() const override { return static_cast<bool>(work); }
};

// A task's link: its work, whether it waits in the queue, and whether the task still exists
// (a queue entry may hold the link past the task).
struct QueuedTask::Link {
    std::function<void()> work;
    bool queued = false;
    bool alive = true;
};

QueuedTask::QueuedTask(std::function<void()> work) : link_(std::make_shared<Link>()) { link_->work = std::move(work); }

QueuedTask::~QueuedTask() {
    link_->alive = false;
    link_->queued = false;
}

bool QueuedTask::queued() const { return link_->queued; }

void Runtime::queueEvent(vl::Value event) {
    queue_.push_back({[this, event = std::move(event)] { events_.dispatch(event); }, nullptr, nullptr});
}

Connection Runtime::queue(std::function<void()> work) {
    auto link = std::make_shared<Queued>();
    link->work = std::move(work);
    queue_.push_back({nullptr, link, nullptr});
    return Connection(link);
}

void Runtime::queue(QueuedTask& task) {
    if (task.link_->queued) return;
    task.link_->queued = true;
    queue_.push_back({nullptr, nullptr, task.link_});
}

namespace {
// Work posted to any runtime and not yet taken by its frame: a frame with nothing posted
// anywhere (the steady case) skips the post mutex. Changed only under a runtime's post mutex.
std::atomic<std::size_t> postedAnywhere{0};
}  // namespace

void Runtime::post(std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
    postedAnywhere.fetch_add(1, std::memory_order_release);
}

void Runtime::post(std::weak_ptr<const void> owner, std::function<void()> work) {
    post([owner = std::move(owner), work = std::move(work)] {
        if (auto held = owner.lock()) work();
    });
}

void Runtime::queueSystemEvent(const std::string& type, vl::Value extra) {
    queue_.push_back({[this, e = SystemEvent{type, std::move(extra)}]() mutable { events_.dispatch(e); }, nullptr, nullptr});
}

// ---- timer storage ----

namespace {
// Fibonacci hashing of an id into a table of 2^bits entries.
std::size_t hashOf(TimerId id, std::size_t size) {
    return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}
}  // namespace

std::size_t Runtime::indexOf(TimerId id) const {
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hashOf(id, index_.size());
    while (index_[i].id != 0 && index_[i].id != id) i = (i + 1) & mask;
    return i;
}

void Runtime::indexAdd(TimerId id, std::uint32_t slot) {
    if ((timerCount_ + 1) * 2 > index_.size()) {
        // Grown to twice the size: what a run needs at most is reached early, then it stays.
        std::vector<IndexEntry> old(std::max<std::size_t>(64, index_.size() * 2));
        old.swap(index_);
        for (const IndexEntry& e : old)
            if (e.id != 0) index_[indexOf(e.id)] = e;
    }
    index_[indexOf(id)] = {id, slot};
    ++timerCount_;
}

void Runtime::indexRemove(TimerId id) {
    if (index_.empty()) return;
    const std::size_t mask = index_.size() - 1;
    std::size_t hole = indexOf(id);
    if (index_[hole].id == 0) return;
    index_[hole] = {};
    --timerCount_;
    // Entries after the hole that would no longer be found move into it.
    for (std::size_t i = (hole + 1) & mask; index_[i].id != 0; i = (i + 1) & mask) {
        const std::size_t home = hashOf(index_[i].id, index_.size());
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            index_[hole] = index_[i];
            index_[i] = {};
            hole = i;
        }
    }
}

Runtime::Timer* Runtime::findTimer(TimerId id) {
    if (index_.empty() || id == 0) return nullptr;
    const IndexEntry& e = index_[indexOf(id)];
    return e.id == id ? slots_[e.slot].get() : nullptr;
}

const Runtime::Timer* Runtime::findTimer(TimerId id) const { return const_cast<Runtime*>(this)->findTimer(id); }

bool Runtime::current(const DueEntry& e) const {
    const Timer& t = *slots_[e.slot];
    return t.id == e.id && t.generation == e.generation;
}

std::uint32_t Runtime::takeSlot() {
    if (!freeSlots_.empty()) {
        const std::uint32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    slots_.push_back(std::make_unique<Timer>());
    return static_cast<std::uint32_t>(slots_.size() - 1);
}

void Runtime::endTimer(std::uint32_t slot) {
    Timer& t = *slots_[slot];
    indexRemove(t.id);
    t.id = 0;
    ++t.generation;  // its heap entries go stale
    if (t.calls == 0) freeSlot(slot);
}

void Runtime::freeSlot(std::uint32_t slot) {
    Timer& t = *slots_[slot];
    t.callback = nullptr;
    t.owner.reset();
    t.bound = false;
    freeSlots_.push_back(slot);
}

// ---- timers ----

void Runtime::reserveTimers(std::size_t timers) {
    if (slots_.size() < timers) {
        // The new slots go under the free ones, lowest on top: slots are taken in the order
        // that growing one at a time would make them.
        std::vector<std::uint32_t> made;
        for (auto slot = static_cast<std::uint32_t>(timers); slot-- > slots_.size();) made.push_back(slot);
        slots_.reserve(timers);
        while (slots_.size() < timers) slots_.push_back(std::make_unique<Timer>());
        freeSlots_.insert(freeSlots_.begin(), made.begin(), made.end());
    }
    freeSlots_.reserve(slots_.size());
    dueHeap_.reserve(timers);
}

TimerId Runtime::startTimer(double delayMs, TimerCallback callback, int iterations) {
    const Ticks delay = toTicks(delayMs);
    const std::uint32_t slot = takeSlot();
    Timer& t = *slots_[slot];
    t.id = nextTimer_++;
    t.delay = delay;
    t.iterations = std::max(0, iterations);
    t.count = 0;
    t.due = ticks_ + delay;
    t.armedFrame = frame_;
    t.paused = false;
    t.remaining = 0;
    t.callback = std::move(callback);
    indexAdd(t.id, slot);
    schedule(slot);
    return t.id;
}

TimerId Runtime::startTimer(double delayMs, std::weak_ptr<const void> owner, TimerCallback callback, int iterations) {
    if (neverOwned(owner))
        throw vl::Error("ERROR : engine : startTimer - the owner is held by no shared pointer");
    const TimerId id = startTimer(delayMs, std::move(callback), iterations);
    Timer& t = *findTimer(id);
    t.owner = std::move(owner);
    t.bound = true;
    return id;
}

void Runtime::schedule(std::uint32_t slot) {
    Timer& t = *slots_[slot];
    ++t.generation;
    dueHeap_.push_back({t.due, t.id, slot, t.generation});
    std::push_heap(dueHeap_.begin(), dueHeap_.end(), LaterFirst{});
}

bool Runtime::cancelTimer(TimerId id) {
    const IndexEntry* e = nullptr;
    if (!index_.empty() && id != 0) e = &index_[indexOf(id)];
    if (!e || e->id != id) return false;
    endTimer(e->slot);  // its heap entry is dropped when it comes up
    return true;
}

std::optional<double> Runtime::pauseTimer(TimerId id) {
    Timer* t = findTimer(id);
    if (!t || t->paused) return std::nullopt;
    ++t->generation;
    t->paused = true;
    t->remaining = std::max<Ticks>(0, t->due - ticks_);
    return toMs(t->remaining);
}

std::optional<double> Runtime::resumeTimer(TimerId id) {
    if (index_.empty() || id == 0) return std::nullopt;
    const IndexEntry e = index_[indexOf(id)];
    if (e.id != id || !slots_[e.slot]->paused) return std::nullopt;
    Timer& t = *slots_[e.slot];
    t.paused = false;
    t.due = ticks_ + t.remaining;
    t.armedFrame = frame_;
    schedule(e.slot);
    return toMs(t.remaining);
}

bool Runtime::isTimerActive(TimerId id) const {
    const Timer* t = findTimer(id);
    return t && !t->paused;
}

bool Runtime::isTimerPaused(TimerId id) const {
    const Timer* t = findTimer(id);
    return t && t->paused;
}

void Runtime::runQueued() {
    if (postedAnywhere.load(std::memory_order_acquire) != 0) {
        std::lock_guard lock(postMutex_);
        postedAnywhere.fetch_sub(posted_.size(), std::memory_order_relaxed);
        while (!posted_.empty()) {
            queue_.push_back({std::move(posted_.front()), nullptr, nullptr});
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
        } else if (entry.task) {
            // Held for the call: the work may destroy its task.
            const std::shared_ptr<QueuedTask::Link> task = std::move(entry.task);
            if (!task->alive || !task->queued) continue;  // its task is gone
            task->queued = false;
            task->work();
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
        const DueEntry e = dueHeap_.back();
        dueHeap_.pop_back();
        if (!current(e)) continue;  // stale
        (slots_[e.slot]->armedFrame < frame_ ? due : wait).push_back(e);
    }
    for (const auto& e : wait) {
        dueHeap_.push_back(e);
        std::push_heap(dueHeap_.begin(), dueHeap_.end(), LaterFirst{});
    }
    for (const auto& e : due) {
        // Cancelled or paused by an earlier callback of this frame.
        if (!current(e)) continue;
        Timer& t = *slots_[e.slot];
        std::shared_ptr<const void> owner;
        if (t.bound && !(owner = t.owner.lock())) {  // its owner is gone: it ends uncalled
            endTimer(e.slot);
            continue;
        }
        TimerEvent ev{t.id, ++t.count, now(), t.iterations != 0 && t.count >= t.iterations};
        // The slot keeps its callback while it runs, even when the timer ends meanwhile.
        ++t.calls;
        struct Running {
            Runtime& runtime;
            std::uint32_t slot;
            ~Running() {
                Timer& timer = *runtime.slots_[slot];
                if (--timer.calls == 0 && timer.id == 0) runtime.freeSlot(slot);
            }
        } running{*this, e.slot};
        if (ev.last) {
            endTimer(e.slot);
        } else {
            t.due += t.delay;
            t.armedFrame = frame_;
            // A repeating timer keeps its average rate but never fires twice in a frame; one
            // that fell behind by more than a frame's worth starts again from now.
            if (t.due < ticks_ - t.delay) t.due = ticks_;
            schedule(e.slot);
        }
        t.callback(ev);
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
