/*
 * Starts delayed calls and lets any object manage its own set of them by id. The free functions
 * make pausable handles and enter them in a registry shared by the whole application.
 * TimerControls builds on them with two maps: pausing moves an entry from timers_ to
 * pausedTimers_, resuming moves it back, and stopping removes it from both. Its timers enter the
 * shared registry too, so timer::cancelAll also reaches them. Cancelling may run other code, so
 * the methods take entries out of the maps before they walk or cancel them in bulk.
 */
#include "vllibrary/VLTimer.hpp"

// Sections: the delayed calls · timer controls · the module.
#include <algorithm>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

// ---- the delayed calls ----

namespace timer {

std::shared_ptr<PausableTimer> performWithDelay(engine::App& app, double delayMs, TimerCallback callback, int repeats,
                                                bool add) {
    auto h = newTimer(app, delayMs, std::move(callback), repeats);
    // A handle left out here is missed by cancelAll and timerArray, so its caller has to manage
    // it.
    if (add) app.get<TimerArray>().add(h);
    return h;
}

void cancel(engine::App&, const std::shared_ptr<PausableTimer>& handle) {
    if (handle) handle->cancel();
}

void pause(const std::shared_ptr<PausableTimer>& handle) {
    if (!handle) throw Error("ERROR : VLTimer : pause - no timer to pause");
    handle->pause();
}

void resume(const std::shared_ptr<PausableTimer>& handle) {
    if (!handle) throw Error("ERROR : VLTimer : resume - no timer to resume");
    handle->resume();
}

void cancelAll(engine::App& app) {
    // The registry is emptied before the first cancel, so a timer started by code that a cancel
    // runs is entered anew and survives. Handles that have already died are skipped.
    for (const auto& w : app.get<TimerArray>().takeAll())
        if (auto h = w.lock()) h->cancel();
}

std::vector<std::shared_ptr<PausableTimer>> timerArray(engine::App& app) { return app.get<TimerArray>().live(); }

}  // namespace timer

// ---- timer controls ----

void TimerControls::startTimer(std::string_view key, double timeMs, TimerCallback callback, int repeats) {
    // A paused timer of the same id is replaced too, so that no timer outlives its id (and the
    // reach of stopAllTimers) by waiting paused while a newer one runs under the id. The id's
    // entry is kept for the new timer (a timer restarted every few frames makes no new entry).
    if (auto it = timers_.find(key); it != timers_.end())
        if (auto h = it->second.lock()) h->cancel();
    if (auto it = pausedTimers_.find(key); it != pausedTimers_.end()) {
        // Moved out and erased before the cancel: the iterator is not used after code that may
        // change the map, and the local pointer keeps the handle alive meanwhile.
        auto h = std::move(it->second);
        pausedTimers_.erase(it);
        h->cancel();
    }
    auto handle = timer::performWithDelay(*timerApp_, timeMs, std::move(callback), repeats);
    // Looked up again: cancelling may have run code that changed the map.
    if (auto it = timers_.find(key); it != timers_.end())
        it->second = std::move(handle);
    else
        timers_.emplace(Value(key), std::move(handle));
}

Value TimerControls::startTimer(double timeMs, TimerCallback callback, int repeats) {
    // Takes the lowest free position: with 1 and 3 running and 2 paused it is 4. The position of a
    // finished timer is free again, so an old id may later name a different timer.
    double n = 1;
    while (timer(Value(n)) || pausedTimers_.count(Value(n))) ++n;
    const Value key(n);
    // Overwrites a dead entry that may still sit at this position.
    timers_[key] = timer::performWithDelay(*timerApp_, timeMs, std::move(callback), repeats);
    return key;
}

std::shared_ptr<PausableTimer> TimerControls::timer(const Value& id) const { return liveEntry(timers_, id); }

std::shared_ptr<PausableTimer> TimerControls::pausedTimer(const Value& id) const {
    auto it = pausedTimers_.find(id);
    return it == pausedTimers_.end() ? nullptr : it->second;
}

std::vector<Value> TimerControls::timerIds() const {
    // The ids are copied out, so a caller may start or stop timers while walking the list.
    std::vector<Value> ids;
    for (const auto& [id, h] : liveEntries(timers_)) ids.push_back(id);
    return ids;
}

std::vector<Value> TimerControls::pausedTimerIds() const {
    std::vector<Value> ids;
    for (const auto& [id, h] : pausedTimers_) ids.push_back(id);
    return ids;
}

void TimerControls::pauseTimer(const Value& id) {
    // This strong pointer must be taken before the pause, since timers_ holds the handle only
    // weakly. A live handle also means that the entry exists, so the extracted node below has a
    // key to move.
    auto h = timer(id);
    if (!h) return;
    // The entry's own key moves between the maps, so a long id is not copied on every pause.
    auto entry = timers_.extract(id);
    h->pause();
    pausedTimers_.insert_or_assign(std::move(entry.key()), std::move(h));
}

void TimerControls::resumeTimer(const Value& id) {
    auto it = pausedTimers_.find(id);
    if (it == pausedTimers_.end()) return;
    auto entry = pausedTimers_.extract(it);
    // Held strongly until the resume is done; from then on timers_ keeps only a weak reference to
    // it.
    auto h = std::move(entry.mapped());
    h->resume();
    timers_.insert_or_assign(std::move(entry.key()), h);
}

void TimerControls::stopTimer(const Value& id) {
    if (auto h = timer(id)) h->cancel();
    // Erased even when the timer has finished, which clears a dead entry as well.
    timers_.erase(id);
    auto it = pausedTimers_.find(id);
    if (it != pausedTimers_.end()) {
        auto h = std::move(it->second);
        pausedTimers_.erase(it);
        h->cancel();
    }
}

void TimerControls::pauseAllTimers() {
    Map running;
    // Walking a local map keeps the loop valid if a pause changes timers_. Finished timers are
    // dropped on the way: of three entries with one dead, two become paused.
    running.swap(timers_);
    for (auto& [id, w] : running) {
        auto h = w.lock();
        if (!h) continue;
        h->pause();
        pausedTimers_[id] = std::move(h);
    }
}

void TimerControls::resumeAllTimers() {
    auto paused = std::move(pausedTimers_);
    // A moved-from map is valid but its content is unspecified, so it is cleared explicitly before
    // entries can be added again.
    pausedTimers_.clear();
    for (auto& [id, h] : paused) {
        h->resume();
        timers_[id] = h;
    }
}

void TimerControls::stopAllTimers() {
    Map running;
    // Both maps are emptied before the first cancel, so a timer started by code that a cancel runs
    // stays registered and is not stopped by this call.
    running.swap(timers_);
    auto paused = std::move(pausedTimers_);
    pausedTimers_.clear();
    for (auto& [id, w] : running)
        if (auto h = w.lock()) h->cancel();
    for (auto& [id, h] : paused) h->cancel();
}

void TimerControls::resetTimerControls() {
    // Running timers go on without an id here and can still be reached through the shared
    // registry. Paused ones lose the strong reference that the controls held.
    timers_.clear();
    pausedTimers_.clear();
}

void TimerControls::bind(Binder<TimerControls>& b) {
    using C = TimerControls;
    using Unnamed = Value (C::*)(double, TimerCallback, int);
    using Named = void (C::*)(std::string_view, double, TimerCallback, int);
    // The casts pick one startTimer overload each, as the bare name would be ambiguous. Both forms
    // run once when the repeats are left out.
    b.name("VLTimer")
        .method("startTimer", withDefaults(static_cast<Unnamed>(&C::startTimer), 1),
                withDefaults(static_cast<Named>(&C::startTimer), 1))
        .method("pauseTimer", &C::pauseTimer)
        .method("resumeTimer", &C::resumeTimer)
        .method("stopTimer", &C::stopTimer)
        .method("pauseAllTimers", &C::pauseAllTimers)
        .method("resumeAllTimers", &C::resumeAllTimers)
        .method("stopAllTimers", &C::stopAllTimers);
}

// ---- the module ----

// VLTimer stands over the pausable timers: they load first.
TimerModule::TimerModule(engine::App& app) : ModuleObject(app) {
    vlRequire(app).require(libModule(app, modules::VLPausableTimer));
}

void TimerModule::bind(Binder<TimerModule>& b) {
    b.name("VLTimer")
        .function(
            "performWithDelay",
            withDefaults(&timer::performWithDelay, 1, true),
            [](engine::App& app, double delay, TimerCallback callback, bool add) {
                // Serves calls with a boolean in third place: a delay of 500, a callback and false
                // give one run that stays out of timerArray.
                return timer::performWithDelay(app, delay, std::move(callback), 1, add);
            })
        .function("cancel", &timer::cancel)
        .function("pause", &timer::pause)
        .function("resume", &timer::resume)
        .function("cancelAll", &timer::cancelAll)
        .function("timerArray", &timer::timerArray);
}

VL_REGISTER_MODULE(modules::VLTimer, moduleValue<TimerModule>);

}  // namespace vl
