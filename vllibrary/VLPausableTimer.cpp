/*
 * Runs delayed and repeating calls on the engine's timers so that each can be paused, resumed and
 * cancelled. newTimer builds a handle, arms an engine timer for it and lists it weakly in the
 * module; every firing comes through fire, which counts it and ends a finite handle. Pausing turns
 * elapsed engine time into nominal time left, and resuming arms a single shot for that remainder
 * before the regular repeats go on. The module's speed multiplies a delay at the moment of arming,
 * so a pending engine timer keeps the factor it started with.
 */
#include "vllibrary/VLPausableTimer.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Pool.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTable.hpp"

namespace vl {

PausableTimer::PausableTimer(engine::App& app, double duration, TimerCallback callback, int count,
                             TimerOptions options)
    : app_(app),
      duration_(duration),
      callback_(std::move(callback)),
      count_(count),
      isInfinite_(count == 0),
      name_(std::move(options.name)),
      userData_(std::move(options.userData)),
      onEnd_(std::move(options.onEnd)) {
    speed_ = app.get<PausableTimerModule>().speed;
    start_ = intervalStartTime_ = app.runtime().now();
    remainingTime_ = duration_;
}

const Value& TimerEvent::name() const { return timer->name(); }
const Value& TimerEvent::userData() const { return timer->userData(); }

std::shared_ptr<PausableTimer> PausableTimer::self() {
    return std::static_pointer_cast<PausableTimer>(shared_from_this());
}

void PausableTimer::arm(double delay, int iterations) {
    auto me = self();
    t_ = app_.runtime().startTimer(delay, [me](const engine::TimerEvent& e) { me->fire(e); }, iterations);
}

// The remainder differs from the normal interval, so a single shot covers it and arm then starts
// the regular repeats. With a count of 5 and 2 firings before the pause, the shot makes the third
// and arm is asked for the last 2.
void PausableTimer::armResumed(double delay) {
    auto me = self();
    t_ = app_.runtime().startTimer(
        delay,
        [me](const engine::TimerEvent& e) {
            // The single shot is spent, so its id is dropped before the callback runs; a pause or
            // cancel made there then finds no engine timer to cancel.
            me->t_ = 0;
            me->fire(e);
            // A callback that paused or ended the handle keeps it so.
            if (me->paused_ || me->shouldRemove_) return;
            // The speed is read again here, so a change made during the remainder or by the
            // callback applies to the repeats.
            const double interval = me->duration_ * me->app_.get<PausableTimerModule>().speed;
            if (me->isInfinite_) {
                me->arm(interval, 0);
            } else if (me->firings() - me->counter_ > 0) {
                me->arm(interval, me->firings() - me->counter_);
            } else {
                me->cancel();
            }
        },
        1);
}

void PausableTimer::fire(const engine::TimerEvent& engineEvent) {
    if (!hasCallback()) {
        cancel();
        return;
    }
    // The event's own reference keeps the handle alive to the end of this routine, even after a
    // cancel has released the engine timer's hold.
    TimerEvent event{engineEvent.time, engineEvent.count, self()};
    {
        // The callback may cancel the handle, which lets go of it: it stays until it returns.
        struct Firing {
            PausableTimer& timer;
            // A destructor also covers a callback that throws. With nested firings only the
            // outermost return, where firing_ falls to 0, clears the callback, since an outer call
            // may still be running it.
            ~Firing() {
                if (--timer.firing_ == 0 && timer.dropCallback_) {
                    timer.dropCallback_ = false;
                    timer.callback_ = nullptr;
                }
            }
        } firing{*this};
        ++firing_;
        callback_(event);
    }
    if (!isInfinite_) {
        // Counted after the callback, which on the first firing therefore still reads a counter of
        // 0.
        ++counter_;
        // An ended handle calls nothing more, so a callback that cancelled it gets no onEnd.
        if (counter_ >= count_ && !shouldRemove_) {
            // cancel empties onEnd_, so a copy is needed to call it afterwards. A count of -1
            // arrives here after one firing, since 1 >= -1.
            TimerCallback onEnd = onEnd_;
            cancel();
            if (onEnd) onEnd(event);
        }
    }
    // A fresh interval starts now. If the callback paused the handle, this replaces the remainder
    // that pause worked out, so resuming waits the whole duration.
    remainingTime_ = duration_;
    intervalStartTime_ = app_.runtime().now();
}

void PausableTimer::pause() {
    if (t_) {
        app_.runtime().cancelTimer(t_);
        t_ = 0;
    }
    if (paused_) return;
    paused_ = true;
    pausingTime_ = app_.runtime().now();
    // Elapsed engine time is divided by the speed to get nominal time. At duration 1000 and speed
    // 2 the engine waits 2000; a pause after 500 leaves 1000 - 500 / 2 = 750, and resuming at
    // speed 0.5 waits 375. The floor at 0 covers a pause that comes after the interval was due.
    remainingTime_ = std::max(0.0, remainingTime_ - (pausingTime_ - intervalStartTime_) / speed_);
}

void PausableTimer::resume() {
    if (!paused_) return;
    paused_ = false;
    if (!isInfinite_ && counter_ >= firings()) {
        cancel();
        return;
    }
    speed_ = app_.get<PausableTimerModule>().speed;
    intervalStartTime_ = app_.runtime().now();
    if (!shouldRemove_) armResumed(remainingTime_ * speed_);
}

void PausableTimer::oldCancel() {
    if (t_) {
        app_.runtime().cancelTimer(t_);
        t_ = 0;
    }
    shouldRemove_ = true;
    // Destroying the callback during its own call would destroy captures still in use; fire clears
    // it afterwards, and hasCallback already answers false.
    if (firing_ > 0)
        dropCallback_ = true;
    else
        callback_ = nullptr;
    onEnd_ = nullptr;
}

void PausableTimer::cancel() {
    oldCancel();
    app_.get<TimerArray>().remove(this);
}

std::shared_ptr<PausableTimer> newTimer(engine::App& app, double duration, TimerCallback callback, int count,
                                        TimerOptions options) {
    // Handles come and go with every delayed call: their storage is pooled.
    auto h = std::allocate_shared<PausableTimer>(engine::PoolAllocator<PausableTimer>{}, app, duration,
                                                 std::move(callback), count, std::move(options));
    // A count below 0 ends after the first firing, which the firing routine sees to.
    h->arm(duration * h->speed_, count < 0 ? 1 : count);
    app.get<PausableTimerModule>().add(h);
    return h;
}

void reserveTimers(engine::App& app, std::size_t timers) {
    app.runtime().reserveTimers(timers);
    // Made as newTimer makes them (neither armed nor registered), so the blocks are of its size.
    engine::prefillPool(timers, [&app] {
        return std::allocate_shared<PausableTimer>(engine::PoolAllocator<PausableTimer>{}, app, 0.0, TimerCallback{},
                                                   1, TimerOptions{});
    });
    reserveWeakIdMap<PausableTimer>(timers);
    app.get<PausableTimerModule>().reserve(timers);
    app.get<TimerArray>().reserve(timers);
}

// ---- conversions ----

Value Convert<TimerEvent>::to(const TimerEvent& e) {
    return Value::record({{"time", e.time},
                          {"count", e.count},
                          {"source", Value(e.timer)},
                          {"name", e.name()},
                          {"userData", e.userData()}});
}

TimerCallback Convert<TimerCallback>::from(const Value& cb, const Where&) {
    if (cb.isNil()) return {};
    // An empty callback makes the first firing cancel the handle, whereas this do-nothing one lets
    // it count its firings and reach onEnd.
    if (!cb.isFunction() && !cb.isTable()) return [](const TimerEvent&) {};
    return [cb](const TimerEvent& e) {
        if (cb.isFunction()) {
            cb(toValue(e));
        } else if (Value f = cb.get("timerEnd"); f.isFunction()) {
            f(cb, toValue(e));
        }
    };
}

void TimerOptions::schema(Schema<TimerOptions>& s) {
    s.field("name", &TimerOptions::name).field("userData", &TimerOptions::userData).field("onEnd", &TimerOptions::onEnd);
}

// ---- the module ----

void PausableTimerModule::bind(Binder<PausableTimerModule>& b) {
    b.name("VLPausableTimer")
        .property("speed", &PausableTimerModule::speed)
        .constant("NORMAL", NORMAL)
        .constant("FAST", FAST)
        .constant("SLOW", SLOW)
        .function("pauseAllTimers", &PausableTimerModule::pauseAllTimers)
        .function("resumeAllTimers", &PausableTimerModule::resumeAllTimers)
        .function("cancelAllTimers", &PausableTimerModule::cancelAllTimers)
        .function("newTimer", withDefaults(&newTimer, 1, TimerOptions{}));
}

VL_REGISTER_MODULE(modules::VLPausableTimer, moduleValue<PausableTimerModule>);

namespace {
// Appends to a weak list; past `purgeAt` entries the expired ones go and the mark doubles.
void addWeakly(std::vector<std::weak_ptr<PausableTimer>>& list, std::size_t& purgeAt,
               const std::shared_ptr<PausableTimer>& handle) {
    list.push_back(handle);
    if (list.size() >= purgeAt) {
        // With 50 live handles left the next purge comes at 100 entries, with 10 at 64, so the
        // cost is spread over many additions.
        std::erase_if(list, [](const auto& w) { return w.expired(); });
        purgeAt = std::max<std::size_t>(64, list.size() * 2);
    }
}

// Room for a weak list that never holds more than `live` live handles: it reaches its mark at
// most, and a purge sets the mark to 64 or twice what lives.
void reservePausableWeakList(std::vector<std::weak_ptr<PausableTimer>>& list, std::size_t purgeAt, std::size_t live) {
    list.reserve(std::max({purgeAt, std::size_t{64}, 2 * live}));
}
}  // namespace

void PausableTimerModule::add(const std::shared_ptr<PausableTimer>& handle) { addWeakly(handles_, purgeAt_, handle); }

void PausableTimerModule::reserve(std::size_t live) { reservePausableWeakList(handles_, purgeAt_, live); }

void PausableTimerModule::forEachLive(void (PausableTimer::*step)()) {
    // Newest first; ended handles leave the list as the walk meets them.
    for (std::size_t i = handles_.size(); i-- > 0;) {
        // Locking keeps the handle alive through the step. Expired entries are passed over and
        // left for addWeakly to purge.
        auto h = handles_[i].lock();
        if (!h) continue;
        if (h->shouldRemove())
            handles_.erase(handles_.begin() + static_cast<long>(i));
        else
            ((*h).*step)();
    }
}

void PausableTimerModule::pauseAllTimers() { forEachLive(&PausableTimer::pause); }

void PausableTimerModule::resumeAllTimers() { forEachLive(&PausableTimer::resume); }

void PausableTimerModule::cancelAllTimers() {
    // Moved out first, so a handle added while the walk runs goes into the new list and is not
    // cancelled by it.
    auto all = std::move(handles_);
    handles_.clear();
    for (std::size_t i = all.size(); i-- > 0;)
        if (auto h = all[i].lock()) h->cancel();
}

// ---- the registry timerArray ----

void TimerArray::add(const std::shared_ptr<PausableTimer>& handle) { addWeakly(list_, purgeAt_, handle); }

void TimerArray::reserve(std::size_t live) { reservePausableWeakList(list_, purgeAt_, live); }

void TimerArray::remove(const PausableTimer* handle) {
    for (auto it = list_.begin(); it != list_.end(); ++it) {
        // Expired entries lock to null and so do not match the handle being cancelled.
        if (it->lock().get() == handle) {
            list_.erase(it);
            return;
        }
    }
}

std::vector<std::shared_ptr<PausableTimer>> TimerArray::live() const {
    std::vector<std::shared_ptr<PausableTimer>> out;
    for (const auto& w : list_)
        if (auto h = w.lock()) out.push_back(std::move(h));
    return out;
}

std::vector<std::weak_ptr<PausableTimer>> TimerArray::takeAll() {
    auto all = std::move(list_);
    list_.clear();
    return all;
}

}  // namespace vl
