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
    for (const auto& w : app.get<TimerArray>().takeAll())
        if (auto h = w.lock()) h->cancel();
}

std::vector<std::shared_ptr<PausableTimer>> timerArray(engine::App& app) { return app.get<TimerArray>().live(); }

}  // namespace timer

// ---- timer controls ----

void TimerControls::startTimer(const std::string& id, double timeMs, TimerCallback callback, int repeats) {
    const Value key(id);
    // A paused timer of the same id is replaced too, so that no timer outlives its id (and the
    // reach of stopAllTimers) by waiting paused while a newer one runs under the id.
    stopTimer(key);
    timers_[key] = timer::performWithDelay(*timerApp_, timeMs, std::move(callback), repeats);
}

Value TimerControls::startTimer(double timeMs, TimerCallback callback, int repeats) {
    double n = 1;
    while (timer(Value(n)) || pausedTimers_.count(Value(n))) ++n;
    const Value key(n);
    timers_[key] = timer::performWithDelay(*timerApp_, timeMs, std::move(callback), repeats);
    return key;
}

std::shared_ptr<PausableTimer> TimerControls::timer(const Value& id) const {
    auto it = timers_.find(id);
    if (it == timers_.end()) return nullptr;
    auto h = it->second.lock();
    if (!h) timers_.erase(it);
    return h;
}

std::shared_ptr<PausableTimer> TimerControls::pausedTimer(const Value& id) const {
    auto it = pausedTimers_.find(id);
    return it == pausedTimers_.end() ? nullptr : it->second;
}

std::vector<Value> TimerControls::timerIds() const {
    std::vector<Value> ids;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->second.expired()) {
            it = timers_.erase(it);
        } else {
            ids.push_back(it->first);
            ++it;
        }
    }
    return ids;
}

std::vector<Value> TimerControls::pausedTimerIds() const {
    std::vector<Value> ids;
    for (const auto& [id, h] : pausedTimers_) ids.push_back(id);
    return ids;
}

void TimerControls::pauseTimer(const Value& id) {
    auto h = timer(id);
    if (!h) return;
    timers_.erase(id);
    h->pause();
    pausedTimers_[id] = std::move(h);
}

void TimerControls::resumeTimer(const Value& id) {
    auto it = pausedTimers_.find(id);
    if (it == pausedTimers_.end()) return;
    auto h = std::move(it->second);
    pausedTimers_.erase(it);
    h->resume();
    timers_[id] = h;
}

void TimerControls::stopTimer(const Value& id) {
    if (auto h = timer(id)) h->cancel();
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
    pausedTimers_.clear();
    for (auto& [id, h] : paused) {
        h->resume();
        timers_[id] = h;
    }
}

void TimerControls::stopAllTimers() {
    Map running;
    running.swap(timers_);
    auto paused = std::move(pausedTimers_);
    pausedTimers_.clear();
    for (auto& [id, w] : running)
        if (auto h = w.lock()) h->cancel();
    for (auto& [id, h] : paused) h->cancel();
}

void TimerControls::resetTimerControls() {
    timers_.clear();
    pausedTimers_.clear();
}

// ---- the module ----

namespace {
Value arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : Value(); }

// A callback value: a function called with the event record, or a record's `timerEnd`. Any
// other value but nil is skipped at each firing, and the firing still counts.
TimerCallback callbackOf(const Value& cb) {
    if (cb.isNil()) return {};
    if (!cb.isFunction() && !cb.isTable()) return [](const TimerEvent&) {};
    return [cb](const TimerEvent& e) {
        Value event = Value::record({{"time", e.time}, {"count", e.count}, {"source", Value(e.timer)}});
        if (!e.name.isNil()) event.set("name", e.name);
        if (!e.userData.isNil()) event.set("userData", e.userData);
        if (cb.isFunction()) {
            cb(event);
        } else if (Value f = cb.get("timerEnd"); f.isFunction()) {
            f(cb, event);
        }
    };
}

std::shared_ptr<PausableTimer> handleOf(const Value& v) { return v.asObjectOf<PausableTimer>(); }
}  // namespace

TimerCallback timerCallbackOf(const Value& callback) { return callbackOf(callback); }

Value timerModuleRecord(engine::App& app) {
    engine::App* a = &app;
    return Value::record({
        {"performWithDelay", Function([a](const Args& x) {
             Value third = arg(x, 2), fourth = arg(x, 3);
             int repeats = 1;
             bool add = true;
             // A boolean in place of the repeats is the `add` flag.
             if (third.isBool()) {
                 add = third.asBool();
             } else {
                 repeats = static_cast<int>(third.numberOr(1));
                 if (fourth.isBool()) add = fourth.asBool();
             }
             return Value(timer::performWithDelay(*a, arg(x, 0).numberOr(0), callbackOf(arg(x, 1)), repeats, add));
         })},
        {"cancel", Function([a](const Args& x) {
             timer::cancel(*a, handleOf(arg(x, 0)));
             return Value();
         })},
        {"pause", Function([](const Args& x) {
             timer::pause(handleOf(arg(x, 0)));
             return Value();
         })},
        {"resume", Function([](const Args& x) {
             timer::resume(handleOf(arg(x, 0)));
             return Value();
         })},
        {"cancelAll", Function([a](const Args&) {
             timer::cancelAll(*a);
             return Value();
         })},
        {"timerArray", Function([a](const Args&) {
             Value list = Value::table();
             for (auto& h : timer::timerArray(*a)) list.asTable()->push(Value(h));
             return list;
         })},
    });
}

VL_REGISTER_MODULE(modules::VLPausableTimer, [](engine::App& app) {
    engine::App* a = &app;
    auto& module = app.get<PausableTimerModule>();
    return Value::record({
        {"speed", module.speed},
        {"NORMAL", PausableTimerModule::NORMAL},
        {"FAST", PausableTimerModule::FAST},
        {"SLOW", PausableTimerModule::SLOW},
        {"pauseAllTimers", Function([&module](const Args&) {
             module.pauseAllTimers();
             return Value();
         })},
        {"resumeAllTimers", Function([&module](const Args&) {
             module.resumeAllTimers();
             return Value();
         })},
        {"cancelAllTimers", Function([&module](const Args&) {
             module.cancelAllTimers();
             return Value();
         })},
        {"newTimer", Function([a](const Args& x) {
             // The parameters record: `name`, `userData` and `onEnd` (a function or a record
             // with `timerEnd`).
             TimerOptions options;
             if (Value p = arg(x, 3); p.isTable()) {
                 options.name = p.get("name");
                 options.userData = p.get("userData");
                 options.onEnd = callbackOf(p.get("onEnd"));
             }
             return Value(newTimer(*a, arg(x, 0).numberOr(0), callbackOf(arg(x, 1)),
                                   static_cast<int>(arg(x, 2).numberOr(1)), std::move(options)));
         })},
    });
});

// VLTimer loads the pausable timers first, then stands over them.
VL_REGISTER_MODULE(modules::VLTimer, [](engine::App& app) {
    vlRequire(app).require(libModule(app, modules::VLPausableTimer));
    return timerModuleRecord(app);
});

}  // namespace vl
