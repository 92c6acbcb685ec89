/*
 * Registers local notifications through one of three back ends, chosen once at construction, and
 * keeps the user's on/off switch in the settings file. Registering works out the times of all
 * occurrences first, moving those outside the record's time window, and then passes them to
 * schedule, which together with cancel hides the back end from the rest. The switch gates
 * registerIfEnabled; registerNotification and registerUTC do not consult it. Turning the switch
 * off also cancels what was scheduled.
 */
#include "vllibrary/VLLocalNotifications.hpp"

#include <cmath>
#include <ctime>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/LocalNotifications.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTable.hpp"

namespace vl {

namespace {
constexpr double kDay = 86400;

Value listOf(const std::vector<ScheduleInfo>& infos) {
    Value list = Value::table();
    for (const auto& i : infos) list.asTable()->push(i.toValue());
    return list;
}
}  // namespace

// The key rescheduled appears only when true, so dynamic callers see nil for an occurrence that
// kept its time.
Value ScheduleInfo::toValue() const {
    Value v = Value::record({{"scheduled", scheduled}});
    if (rescheduled) v.set("rescheduled", true);
    v.set("secondsFromNow", secondsFromNow);
    return v;
}

// Dynamic callers get a pair: the overall flag and the list of occurrences, or false and a record
// with disabled set when the switch blocked the call.
Value RegisterResult::toValue() const {
    if (disabled) return Value::array({false, Value::record({{"disabled", true}})});
    return Value::array({scheduled, listOf(occurrences)});
}

VLLocalNotifications::VLLocalNotifications(engine::App& app) : ModuleObject(app) {
    // The configuration's records, each named in its custom data.
    config_ = require(app, configModule(app, modules::VLConfig::VLLocalNotificationsConfig));
    // A configuration that is not a table, and entries in it that are not tables, are passed over.
    // An entry without a custom table gets one, and a pretty name already present is kept.
    if (config_.isTable())
        for (const auto& [name, record] : config_.asTable()->entries()) {
            if (!record.isTable()) continue;
            Value custom = record.get("custom");
            if (!custom.isTable()) {
                custom = Value::table();
                record.set("custom", custom);
            }
            if (custom.get("pretty").isNil()) custom.set("pretty", name);
        }

    // The scheduler.
    bridge_ = objectOf<LocalNotificationScheduler>(require(app, libModule(app, modules::VLNatives::VLNativeLocalNotifications)));
    // The bridge is preferred, then the plugin, and the engine's own scheduler is the last resort.
    // The plugin is looked up quietly, so its absence is reported by the line printed below.
    if (bridge_ && bridge_->isAvailable()) {
        scheduler_ = Scheduler::Bridge;
    } else {
        plugin_ = Native::plugin(app, kPlugin, Native::Missing::Quiet);
        if (plugin_.module().isTable()) {
            scheduler_ = Scheduler::Plugin;
        } else {
            app.console().print("VLLocalNotifications - ERROR: plugin.notifications is missing");
            scheduler_ = Scheduler::Engine;
        }
    }
    // Has to come last: it reads config_, and when the switch is on it may schedule a probe, which
    // needs scheduler_ and its back end in place.
    initEnableLocalNotifications();
}

Value VLLocalNotifications::notification(std::string_view name) const { return config_.get(Value(name)); }

// ---- the scheduler ----

Value VLLocalNotifications::schedule(const Value& when, const Value& options) {
    // The bridge and the plugin receive the time as it came, number or date table; the engine case
    // leaves the switch and sorts out the two forms itself.
    switch (scheduler_) {
        case Scheduler::Bridge: return bridge_->scheduleNotification(when, options);
        case Scheduler::Plugin: return plugin_.call<Value>("scheduleNotification", when, options).value_or(Value());
        case Scheduler::Engine: break;
    }
    auto& engine = app().get<engine::LocalNotifications>();
    // A table is taken as a UTC date and becomes an absolute time. Anything else is a delay in
    // seconds, and a value that is not a number counts as 0.
    if (when.isTable()) return Value(engine.scheduleAt(engine::epochOfUtcDate(when), options));
    return Value(engine.scheduleAfter(when.numberOr(0), options));
}

Value VLLocalNotifications::cancel(const Value& id) {
    switch (scheduler_) {
        case Scheduler::Bridge: return bridge_->cancelNotification(id);
        case Scheduler::Plugin:
            // A nil id means cancel everything, in this case by calling the plugin with no
            // argument at all.
            return (id.isNil() ? plugin_.call<Value>("cancelNotification") : plugin_.call<Value>("cancelNotification", id))
                .value_or(Value());
        case Scheduler::Engine: break;
    }
    auto& engine = app().get<engine::LocalNotifications>();
    if (id.isNil()) {
        engine.cancelAll();
        return Value(true);
    }
    return Value(engine.cancel(id.toString()));
}

// ---- registering ----

ScheduleInfo VLLocalNotifications::throughWindow(double seconds, const Value& window) const {
    ScheduleInfo info{.scheduled = true, .rescheduled = false, .secondsFromNow = seconds};
    if (!window.isTable()) return info;
    const auto& clock = app().get<engine::WallClock>();
    const double now = clock.now();
    const double at = now + seconds;
    // The offset is taken for the moment of the notification, not for now, so a daylight saving
    // change in between is accounted for.
    const double local = at + clock.utcOffset(at);
    // Counts whole local days since the epoch; the remainder gives the local hour from 0 to 23.
    const double day = std::floor(local / kDay);
    const double hour = std::floor((local - day * kDay) / 3600);
    const double from = window.get("from").numberOr(0), to = window.get("to").numberOr(24);
    // The end hour is exclusive: with from 9 and to 21, 20:59 keeps its time and 21:00 does not.
    if (from <= hour && hour < to) return info;
    // Moves to the next opening of the window. With from 9 and to 21, 22:30 goes to 9:00 the next
    // day, 37800 seconds later, and 7:10 goes to 9:00 the same day, 6600 seconds later, if the
    // clocks do not change in between.
    const double target = (hour > from ? day + 1 : day) * kDay + from * 3600;
    info.secondsFromNow = clock.fromLocal(target) - now;
    info.rescheduled = true;
    // With dontReschedule the moved time is still reported, but the occurrence is marked as not
    // scheduled, which makes registerNotification drop the whole series.
    info.scheduled = !window.get("dontReschedule").truthy();
    return info;
}

std::optional<RegisterResult> VLLocalNotifications::registerNotification(const Value& notifOptions, double secondsFromNow,
                                                                         int repeatTimes, double repeatAfterSeconds) {
    // An infinite delay is reported as an error hit and gives no result, which dynamic callers see
    // as nil.
    if (std::isinf(secondsFromNow)) {
        sendErrorHit(app(), "VLLocalNotifications tried to register notification for inf");
        return std::nullopt;
    }
    if (!notifOptions.isTable()) {
        // Raises only in debug configurations; otherwise a record that is not a table is ignored
        // and gives no result.
        if (configVL(app()).debug) throw Error("Attempting to register a non-table notification.");
        return std::nullopt;
    }
    RegisterResult result;
    result.scheduled = true;
    const Value window = notifOptions.get("timeWindow");
    // repeatTimes counts the extra occurrences: a delay of 60 with 2 repeats every 3600 seconds
    // gives 60, 3660 and 7260. Each passes through the window separately.
    for (int i = 0; i <= repeatTimes; ++i) {
        result.occurrences.push_back(throughWindow(secondsFromNow + repeatAfterSeconds * i, window));
        result.scheduled = result.scheduled && result.occurrences.back().scheduled;
    }
    // All or nothing: one refused occurrence stops the series before anything reaches the
    // scheduler, and the times worked out are still returned.
    if (!result.scheduled) return result;
    // The scheduler gets a copy: the caller's record (a configuration's, often) stays as it is.
    Value options = VLTable::copy(notifOptions);
    // On Android the name "default" is removed from the copy, so the scheduler gets no sound field
    // there.
    if (platformFlag(app(), "android") && options.get("sound") == Value("default")) options.set("sound", Value());
    for (const auto& occurrence : result.occurrences) schedule(Value(occurrence.secondsFromNow), options);
    return result;
}

std::optional<RegisterResult> VLLocalNotifications::registerIfEnabled(const Value& notifOptions, double secondsFromNow,
                                                                      int repeatTimes, double repeatAfterSeconds) {
    // A switched-off module answers with a disabled result, which callers can tell apart from the
    // empty one given for bad input.
    if (!getEnableLocalNotifications()) return RegisterResult{.scheduled = false, .occurrences = {}, .disabled = true};
    return registerNotification(notifOptions, secondsFromNow, repeatTimes, repeatAfterSeconds);
}

void VLLocalNotifications::registerUTC(const Value& notifInfo, const Value& utcDate) {
    Value options = Value::table();
    // Only these three fields are passed on, so a timeWindow or custom table in the record has no
    // effect here.
    for (const char* field : {"alert", "badge", "sound"}) options.set(field, notifInfo.get(field));
    schedule(utcDate, options);
}

void VLLocalNotifications::unregisterAll() { cancel(); }

// ---- dates ----

Value VLLocalNotifications::formatUTCDate(double epochSeconds) const {
    // Rounds down rather than towards zero, so -0.5 becomes -1, the last second of 1969.
    const std::time_t t = static_cast<std::time_t>(std::floor(epochSeconds));
    std::tm parts{};
    gmtime_r(&t, &parts);
    // The C fields count years from 1900 and months, weekdays and days of the year from 0. Epoch 0
    // gives year 1970, month 1, day 1, wday 5 (Sunday is 1) and yday 1.
    return Value::record({{"year", parts.tm_year + 1900},
                          {"month", parts.tm_mon + 1},
                          {"day", parts.tm_mday},
                          {"hour", parts.tm_hour},
                          {"min", parts.tm_min},
                          {"sec", parts.tm_sec},
                          {"wday", parts.tm_wday + 1},
                          {"yday", parts.tm_yday + 1},
                          {"isdst", false}});
}

Value VLLocalNotifications::getUTCDate() const { return formatUTCDate(app().get<engine::WallClock>().now()); }

// ---- badge and switch ----

void VLLocalNotifications::clearBadge() { app().get<engine::LocalNotifications>().setBadge(0); }

bool VLLocalNotifications::initEnableLocalNotifications() {
    const bool startsDisabled = config_.get("startsDisabled").truthy();
    // The configuration supplies just the fallback for the saved setting; without startsDisabled
    // that fallback is on.
    const bool on = app().get<VLSettingsFile>().read(kEnabledSetting, Value(!startsDisabled)).truthy();
    if (on) permissionRequest();
    isEnabled_ = on;
    return on;
}

bool VLLocalNotifications::getEnableLocalNotifications() {
    if (!isEnabled_) return initEnableLocalNotifications();
    return *isEnabled_;
}

void VLLocalNotifications::setEnableLocalNotifications(bool enabled, bool force) {
    // An unset state equals neither value, so a first call goes through. With force, the saving,
    // the permission request or cancelling, and the analytics event are repeated for an unchanged
    // value.
    if (isEnabled_ == std::optional<bool>(enabled) && !force) return;
    isEnabled_ = enabled;
    app().get<VLSettingsFile>().write(kEnabledSetting, Value(enabled));
    // Switching off cancels every scheduled notification, and switching on again does not bring
    // them back.
    if (enabled)
        permissionRequest();
    else
        unregisterAll();
    app().get<VLAnalytics>().logEvent("vl_change_local_notification", Value::record({{"vl_local_notification", enabled}}));
}

void VLLocalNotifications::permissionRequest() {
    if (!platformFlag(app(), "ios")) return;
    // A probe with an empty alert is scheduled a minute ahead and withdrawn at once. Its id must
    // be checked before cancel, since a nil id would cancel everything.
    const Value id = schedule(Value(60), Value::record({{"alert", ""}, {"badge", 0}}));
    // Only the probe goes: the reminders already scheduled stay.
    if (id.truthy()) cancel(id);
}

// ---- the module's face ----

void VLLocalNotifications::bind(Binder<VLLocalNotifications>& b) {
    using M = VLLocalNotifications;
    // A missing result becomes nil for dynamic callers; omitted repeats and interval count as 0,
    // which means a single occurrence.
    auto answer = [](const std::optional<RegisterResult>& r) { return r ? r->toValue() : Value(); };
    b.name("VLLocalNotifications")
        .function("register",
                  [answer](M& m, const Value& record, double seconds, std::optional<int> repeats,
                           std::optional<double> interval) {
                      return answer(m.registerNotification(record, seconds, repeats.value_or(0), interval.value_or(0)));
                  })
        .function("registerIfEnabled",
                  [answer](M& m, const Value& record, double seconds, std::optional<int> repeats,
                           std::optional<double> interval) {
                      return answer(m.registerIfEnabled(record, seconds, repeats.value_or(0), interval.value_or(0)));
                  })
        .function("registerUTC", &M::registerUTC)
        .function("unregisterAll", &M::unregisterAll)
        .function("formatUTCDate", &M::formatUTCDate)
        .function("getUTCDate", &M::getUTCDate)
        .function("clearBadge", &M::clearBadge)
        .function("initEnableLocalNotifications", &M::initEnableLocalNotifications)
        .function("getEnableLocalNotifications", &M::getEnableLocalNotifications)
        .function("setEnableLocalNotifications",
                  [](M& m, bool enabled, std::optional<bool> force) { m.setEnableLocalNotifications(enabled, force.value_or(false)); })
        .property("isEnabled", [](const M& m) { return m.isEnabled_ ? Value(*m.isEnabled_) : Value(); });
}

VL_REGISTER_MODULE(modules::VLLocalNotifications, moduleValueAsGlobal<VLLocalNotifications>("VLLocalNotifications"));

}  // namespace vl
