/*
 * Works out how many seconds the application was away by comparing the wall clock with a time kept
 * in a saved record. Game object events lead either to saveCurrentTime, which moves the saved time
 * forward, or to calculateOfflineTime, which compares, updates the record and calls the owner's
 * callbacks. Both load the record afresh and write it back whole, so the object itself caches no
 * time. newTimeManager turns the functions of a dynamic table into the callbacks in Params that
 * the rest of the code uses.
 */
#include "vllibrary/VLTimeManager.hpp"

#include <cmath>
#include <limits>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

TimeManager::TimeManager(engine::App& app, Params params) : GameObject(app), app_(app), params_(std::move(params)) {}

std::shared_ptr<TimeManager> TimeManager::create(engine::App& app, Params params) {
    return addFeaturesTo(std::make_shared<TimeManager>(app, std::move(params)));
}

// Rounds down, so 100.9 counts as 100 and fractions do not build up in the record.
double TimeManager::now() const { return std::floor(app_.get<engine::WallClock>().now()); }

Value TimeManager::loadData() {
    // A load function without a save function is not used: the pair is taken together or the file
    // is read. A result that is no table becomes an empty one, so callers can get and set fields
    // without checking.
    Value record = params_.load && params_.save ? params_.load(*this)
                                                : app_.get<VLTableToDisk>().read(std::string(kTimeManagerFile));
    return record.isTable() ? record : Value::table();
}

void TimeManager::saveData(const Value& record) {
    // Must test the same condition as loadData, or the record would be read from one place and
    // written to another.
    if (params_.load && params_.save)
        params_.save(*this, record);
    else
        (void)app_.get<VLTableToDisk>().write(record, std::string(kTimeManagerFile));
}

void TimeManager::saveCurrentTime() {
    Value record = loadData();
    // Keeps the saved time from moving backwards. With 500 saved and the clock set back to 300,
    // 500 stays, so the next check can still notice the set-back.
    record.set("kLatestTimeEver", std::max(now(), record.get("kLatestTimeEver").numberOr(0)));
    saveData(record);
}

Value TimeManager::calculateOfflineTime() {
    const double t = now();
    Value record = loadData();
    const Value latest = record.get("kLatestTimeEver");
    // Nothing is written here; the first saved time comes from saveCurrentTime.
    if (!latest.isNumber()) return {};
    if (t < latest.asNumber()) {
        // A missing mark reads as infinity, so a first set-back is handled. Say 1000 is saved, the
        // clock shows 400 and the fix function answers 1000: the mark becomes 400. A check at 450
        // is then quiet, while one at 300 is handled again.
        if (t < record.get("kTimeTravelLastFixed").numberOr(std::numeric_limits<double>::infinity())) {
            if (params_.onTimeTravel) params_.onTimeTravel(*this);
            record.set("kLatestTimeEver", params_.fixTimeAfterTimeTravel
                                              ? params_.fixTimeAfterTimeTravel(*this, latest.asNumber())
                                              : now());
            record.set("kTimeTravelLastFixed", now());
            saveData(record);
        }
        return {};
    }
    // With the mark cleared, the next set-back counts as a first one.
    record.set("kTimeTravelLastFixed", Value());
    record.set("kLatestTimeEver", t);
    // Saved before the callback runs, so a check made from inside onTimePassed does not count the
    // same seconds again. With 1000 saved and the clock at 1600 it receives 600; an equal clock
    // gives 0 and still calls it.
    saveData(record);
    return params_.onTimePassed ? params_.onTimePassed(*this, t - latest.asNumber()) : Value();
}

void TimeManager::gameObject_onStart(const Args& args) {
    // Held weakly, so neither the event listener nor the timer keeps the manager alive.
    std::weak_ptr<TimeManager> weak = std::static_pointer_cast<TimeManager>(shared_from_this());
    systemEvents_ = app_.runtime().on<engine::SystemEvent>([weak](const engine::SystemEvent& e) {
        auto m = weak.lock();
        if (!m) return false;
        if (e.type == "applicationSuspend" || e.type == "applicationExit")
            m->gameObject_pause();
        else if (e.type == "applicationResume")
            m->gameObject_resume();
        return false;
    });
    (void)startTimer(0, [weak](const TimerEvent&) {
        if (auto m = weak.lock()) (void)m->calculateOfflineTime();
    });
    GameObject::gameObject_onStart(args);
}

void TimeManager::gameObject_onPause(const Args& args) {
    saveCurrentTime();
    GameObject::gameObject_onPause(args);
}

void TimeManager::gameObject_onResume(const Args& args) {
    (void)calculateOfflineTime();
    GameObject::gameObject_onResume(args);
}

void TimeManager::gameObject_onStop(const Args& args) {
    // Disconnected first, so a stopped manager that someone still holds no longer reacts to system
    // events.
    systemEvents_.disconnect();
    saveCurrentTime();
    GameObject::gameObject_onStop(args);
}

void TimeManager::bind(Binder<TimeManager>& b) {
    using M = TimeManager;
    b.name("VLTimeManager")
        .include<GameObject>()
        .method("saveCurrentTime", &M::saveCurrentTime)
        .method("calculateOfflineTime", &M::calculateOfflineTime)
        .method("loadData", &M::loadData)
        .method("saveData", &M::saveData);
}

std::shared_ptr<TimeManager> newTimeManager(engine::App& app, const Value& params) {
    TimeManager::Params p;
    // A field of the wrong kind counts as absent instead of raising an error.
    const auto field = [&](const Value& from, const char* name) {
        Value f = from.isTable() ? from.get(name) : Value();
        return f.isFunction() ? f : Value();
    };
    // Made from the manager passed at each call. Capturing the manager in callbacks it stores
    // itself would be an ownership cycle.
    const auto self = [](TimeManager& m) { return Value(std::static_pointer_cast<Object>(m.shared_from_this())); };
    const Value persistance = params.isTable() ? params.get("persistance") : Value();
    if (Value load = field(persistance, "load"), save = field(persistance, "save"); load.truthy() && save.truthy()) {
        p.load = [load, self](TimeManager& m) { return load.call({self(m)}); };
        p.save = [save, self](TimeManager& m, const Value& record) { save.call({self(m), record}); };
    }
    if (Value f = field(params, "onTimePassed"); f.truthy())
        p.onTimePassed = [f, self](TimeManager& m, double seconds) { return f.call({self(m), Value(seconds)}); };
    if (Value f = field(params, "onTimeTravel"); f.truthy()) p.onTimeTravel = [f, self](TimeManager& m) { f.call({self(m)}); };
    if (Value f = field(params, "fixTimeAfterTimeTravel"); f.truthy())
        p.fixTimeAfterTimeTravel = [f, self](TimeManager& m, double future) {
            const Value r = f.call({self(m), Value::record({{"futureTime", future}})});
            // The error leaves calculateOfflineTime before the record is saved, so a later check
            // meets the same set-back again.
            if (!r.isNumber())
                throw Error("ERROR : VLTimeManager : fixTimeAfterTimeTravel - expected number, got " +
                            std::string(kindOf(r)));
            return r.asNumber();
        };
    return TimeManager::create(app, std::move(p));
}

void TimeManagerModule::bind(Binder<TimeManagerModule>& b) { b.name("VLTimeManager").function("new", &newTimeManager); }

VL_REGISTER_MODULE(modules::VLTimeManager, moduleValue<TimeManagerModule>);

}  // namespace vl
