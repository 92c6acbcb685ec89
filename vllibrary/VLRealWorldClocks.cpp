/*
 * Keeps named clocks as start and end times in an observable store and works out from the wall
 * clock how far each has run. `create` completes the config, and starting the object restores the
 * saved entries before the timer begins to post them. The operations that change an existing clock
 * read its entry through `existing`, build a fresh one with `clockEntryOf` and hand it to `store`,
 * which also decides on saving. Progress is never stored: `clockValuesOf` derives it from an entry
 * and a given now. Whether a clock is paused rests on its `pauseTime` alone.
 */
#include "vllibrary/VLRealWorldClocks.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTable.hpp"

namespace vl {

namespace {
// The fields of a config the clocks read; a wrong-kind one is replaced by its default.
struct ClocksConfig {
    std::string filename{kRealWorldClocksFile};
    double tickDelay = 1000;
    TablePtr gameObjectNotifications{};
    static void schema(Schema<ClocksConfig>& s) {
        s.field("filename", &ClocksConfig::filename)
            .field("tickDelay", &ClocksConfig::tickDelay)
            .field("gameObjectNotifications", &ClocksConfig::gameObjectNotifications);
    }
};

// A copy of the config, completed.
Value completedConfig(engine::App& app, const Value& given) {
    Value config = given.isTable() ? VLTable::copy(given) : Value::table();
    const auto read = schemaOf<ClocksConfig>().read(config, Where{&app.console(), "VLRealWorldClocks", "new"});
    // The checked values go back into the table, because the constructor and `gameObject_onStart`
    // read the config table and not the struct.
    config.set("filename", read.filename);
    config.set("tickDelay", read.tickDelay);
    if (!read.gameObjectNotifications) config.set("gameObjectNotifications", Value::table());
    // Set after the copy, so a value given by the caller is overridden.
    config.set("shouldNotifyNils", false);
    return config;
}

// `pauseTime` is left out for a running clock, since its mere presence marks a clock as paused.
Value clockEntryOf(double start, double end, std::optional<double> pause) {
    Value e = Value::record({{"startTime", start}, {"endTime", end}});
    if (pause) e.set("pauseTime", *pause);
    return e;
}
}  // namespace

// There is no field for the paused state; a script recognises it by an infinite `endTime`.
void ClockValues::schema(Schema<ClockValues>& s) {
    s.field("elapsedFraction", &ClockValues::elapsedFraction)
        .field("now", &ClockValues::now)
        .field("startTime", &ClockValues::startTime)
        .field("endTime", &ClockValues::endTime);
}

// `data_` is built from the completed `config_`, so `config_` has to stay declared before it in
// the class.
RealWorldClocks::RealWorldClocks(engine::App& app, Value config)
    : GameObject(app), app_(app), config_(completedConfig(app, config)), data_(AsyncData::create(app, config_)) {}

std::shared_ptr<RealWorldClocks> RealWorldClocks::create(engine::App& app, const Value& config) {
    auto clocks = std::make_shared<RealWorldClocks>(app, config);
    const Where where{&app.console(), "VLRealWorldClocks", "new"};
    return addFeaturesTo(clocks, {}, fromValue<GameObjectNotifications>(clocks->config_.get("gameObjectNotifications"), where));
}

double RealWorldClocks::now() const { return app_.get<engine::WallClock>().now(); }

Value RealWorldClocks::existing(const Value& key, const char* operation) const {
    Value entry = data_->getLocalData(key);
    // Anything but a table counts as no clock, so callers can read the entry's fields without a
    // check of their own.
    if (!entry.isTable())
        throw Error(std::string("ERROR : VLRealWorldClocks : ") + operation + " - no clock " + key.toString());
    return entry;
}

void RealWorldClocks::store(const Value& key, const Value& entry, bool dontSave) {
    if (dontSave)
        data_->writeLocalData(key, entry);
    else
        data_->writeLocalDataAndSave(key, entry);
}

// Progress moves with the wall clock although no entry changes, so listeners need this regular
// posting to follow it.
void RealWorldClocks::update() { data_->notifyAllCurrentData(); }

void RealWorldClocks::setAbsoluteClock(const Value& key, double start, double end, std::optional<double> pauseTime,
                                       bool dontSave) {
    store(key, clockEntryOf(start, end, pauseTime), dontSave);
}

void RealWorldClocks::setClock(const Value& key, double durationMs, bool dontSave) {
    // Now is read once, so the two times differ by exactly the duration: 1500 ms set at 100 gives
    // 100 to 101.5.
    const double t = now();
    setAbsoluteClock(key, t, t + durationMs * 0.001, std::nullopt, dontSave);
}

void RealWorldClocks::clearClock(const Value& key) { data_->writeLocalDataAndSave(key, Value()); }

void RealWorldClocks::clearAllClocks() { data_->clearLocalDataAndSave(); }

Value RealWorldClocks::getClock(const Value& key) const { return data_->getLocalData(key); }

void RealWorldClocks::pauseClock(const Value& key, std::optional<double> pauseTime, bool dontSave) {
    Value e = existing(key, "pauseClock");
    // A second pause keeps the first pause time and writes nothing; a later time would count the
    // stretch between the two as run.
    if (!e.get("pauseTime").isNil()) return;
    store(key, clockEntryOf(e.get("startTime").asNumber(), e.get("endTime").asNumber(), pauseTime.value_or(now())), dontSave);
}

void RealWorldClocks::resumeClock(const Value& key, std::optional<double> resumeTime, bool dontSave) {
    Value e = existing(key, "resumeClock");
    if (e.get("pauseTime").isNil()) return;
    // Shifting both ends by the time spent paused keeps what was left. A clock from 100 to 200
    // paused at 150 and resumed at 400 shifts by 250 to 350 and 450, with 50 s still to go.
    const double shift = resumeTime.value_or(now()) - e.get("pauseTime").asNumber();
    store(key, clockEntryOf(e.get("startTime").asNumber() + shift, e.get("endTime").asNumber() + shift, std::nullopt),
          dontSave);
}

void RealWorldClocks::scaleClockRelativeTo(const Value& key, double scale, double anchor, bool dontSave) {
    Value e = existing(key, "scaleClockRelativeTo");
    const Value pause = e.get("pauseTime");
    // The pause time replaces the caller's anchor so that the frozen fraction survives. With 100
    // to 200 paused at 150 and scale 2 the ends become 50 and 250, and 150 is still halfway. The
    // anchor maps to itself, which is why the pause time is stored unchanged below.
    if (pause.isNumber()) anchor = pause.asNumber();
    const auto scaled = [&](double t) { return (t - anchor) * scale + anchor; };
    store(key,
          clockEntryOf(scaled(e.get("startTime").asNumber()), scaled(e.get("endTime").asNumber()),
                  pause.isNumber() ? std::optional<double>(pause.asNumber()) : std::nullopt),
          dontSave);
}

void RealWorldClocks::scaleClock(const Value& key, double scale, bool dontSave) {
    scaleClockRelativeTo(key, scale, now(), dontSave);
}

void RealWorldClocks::translateClock(const Value& key, double seconds, bool dontSave) {
    Value e = existing(key, "translateClock");
    const Value pause = e.get("pauseTime");
    store(key,
          clockEntryOf(e.get("startTime").asNumber() + seconds, e.get("endTime").asNumber() + seconds,
                  pause.isNumber() ? std::optional<double>(pause.asNumber() + seconds) : std::nullopt),
          dontSave);
}

// The key is ignored, so one call after several `dontSave` changes saves them together.
void RealWorldClocks::saveClock(const Value&) { (void)data_->overwriteSavedData(); }

void RealWorldClocks::startUpdateTask(double tickMs) {
    // The timer holds only a weak reference, so it does not keep the clocks alive.
    // `shared_from_this` needs an object already owned by a shared pointer, as `create` makes it.
    std::weak_ptr<RealWorldClocks> weak = std::static_pointer_cast<RealWorldClocks>(shared_from_this());
    startTimer(
        std::string(kRealWorldClocksUpdateTimer), tickMs,
        [weak](const TimerEvent&) {
            if (auto c = weak.lock()) c->update();
        },
        0);
}

// The entry must hold numeric start and end times. For a paused one the window slides along with
// now: 100 to 200 paused at 150 and read at 400 becomes 350 to 450, so the fraction stays 0.5.
ClockValues clockValuesOf(double now, const Value& entry) {
    ClockValues v;
    v.now = now;
    v.startTime = entry.get("startTime").asNumber();
    v.endTime = entry.get("endTime").asNumber();
    const Value pause = entry.get("pauseTime");
    if (pause.isNumber()) {
        v.startTime += v.now - pause.asNumber();
        v.endTime += v.now - pause.asNumber();
    }
    // A clock of no length read at its very start would give 0/0, so it counts as finished. Read
    // later it divides by zero to positive infinity, which `clampElapsedFraction` turns into 1.
    v.elapsedFraction = (v.startTime == v.endTime && v.now == v.startTime)
                            ? 1
                            : (v.now - v.startTime) / (v.endTime - v.startTime);
    // This comes after the fraction, which needs the finite end; dividing by an infinite length
    // would give 0.
    if (pause.isNumber()) v.endTime = std::numeric_limits<double>::infinity();
    return v;
}

ClockValues RealWorldClocks::getValuesOf(const Value& entry) const { return clockValuesOf(now(), entry); }

// The raw fraction is negative before the start and passes 1 after the end: 100 to 200 read at 250
// gives 1.5, clamped to 1.
double RealWorldClocks::clampElapsedFraction(double fraction) { return std::clamp(fraction, 0.0, 1.0); }

void RealWorldClocks::gameObject_onStart(const Args& args) {
    // The entries are restored before the timer starts, so its ticks find them in place.
    data_->restoreLocalData();
    startUpdateTask(config_.get("tickDelay").asNumber());
    GameObject::gameObject_onStart(args);
}

void RealWorldClocks::gameObject_onStop(const Args& args) {
    // Timers stop first, so no tick posts from the store once it has been saved and cleared.
    stopAllTimers();
    data_->hibernateData();
    GameObject::gameObject_onStop(args);
}

void RealWorldClocks::bind(Binder<RealWorldClocks>& b) {
    using C = RealWorldClocks;
    b.name("VLRealWorldClocks")
        .include<GameObject>()
        .method("update", &C::update)
        // The trailing `dontSave` (and the optional times) may be left out.
        .method("setAbsoluteClock", withDefaults(&C::setAbsoluteClock, false))
        .method("setClock", withDefaults(&C::setClock, false))
        .method("clearClock", &C::clearClock)
        .method("clearAllClocks", &C::clearAllClocks)
        .method("getClock", &C::getClock)
        .method("pauseClock", withDefaults(&C::pauseClock, false))
        .method("resumeClock", withDefaults(&C::resumeClock, false))
        .method("scaleClockRelativeTo", withDefaults(&C::scaleClockRelativeTo, false))
        .method("scaleClock", withDefaults(&C::scaleClock, false))
        .method("translateClock", withDefaults(&C::translateClock, false))
        .method("saveClock", &C::saveClock)
        .method("startUpdateTask", &C::startUpdateTask)
        .method("getValuesOf", &C::getValuesOf)
        .method("clampElapsedFraction", [](C&, double f) { return C::clampElapsedFraction(f); })
        .property("config", &C::config)
        .property("asyncData", &C::asyncData);
}

RealWorldClocksModule::RealWorldClocksModule(engine::App& app) : ModuleObject(app) {}

void RealWorldClocksModule::bind(Binder<RealWorldClocksModule>& b) {
    b.name("VLRealWorldClocks")
        .function("new", &RealWorldClocks::create)
        .function("getValuesOf",
                  [](engine::App& app, const Value& entry) {
                      return clockValuesOf(app.get<engine::WallClock>().now(), entry);
                  })
        .function("clampElapsedFraction", &RealWorldClocks::clampElapsedFraction);
}

VL_REGISTER_MODULE(modules::VLRealWorldClocks, moduleValue<RealWorldClocksModule>);

}  // namespace vl
