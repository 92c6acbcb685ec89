/*
 * Keeps a time-ordered list of wall-clock alarms and posts their notifications with a single
 * engine timer. Adding or removing alarms edits the list, then reschedule() picks the alarm to
 * wait for and the list is written to disk. When the timer expires, fire() posts what has come due
 * and calls reschedule() again. skippedTime_ links these steps: it holds the time being waited
 * for, and reschedule() uses it to tell an overdue wait from a future one. The search for the next
 * alarm takes the first match, so the list must stay sorted.
 */
#include "vllibrary/VLRealWorldAlarms.hpp"

#include <algorithm>
#include <limits>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

namespace {
// Serves both as a limit that no finite time reaches and as the awaited time when there is none.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The same value, or two paths that are equal.
bool sameNotification(const Value& a, const Value& b) { return a == b || (a.isTable() && b.isTable() && VLTable::equals(a, b)); }
}  // namespace

namespace {
// The file the alarms are saved in; a wrong-kind name is replaced by the default.
struct AlarmsConfig {
    std::string filename{kRealWorldAlarmsFile};
    static void schema(Schema<AlarmsConfig>& s) { s.field("filename", &AlarmsConfig::filename); }
};
}  // namespace

RealWorldAlarms::RealWorldAlarms(engine::App& app, Value config) : GameObject(app), app_(app), config_(std::move(config)) {
    // The checked name is written back, so save() and load() can read it as a string without
    // testing it again.
    config_.set("filename", schemaOf<AlarmsConfig>().read(config_, Where{&app.console(), "VLRealWorldAlarms", "new"}).filename);
}

std::shared_ptr<RealWorldAlarms> RealWorldAlarms::create(engine::App& app, const Value& config) {
    // Works on a copy because the constructor writes the file name into the record.
    auto alarms = std::make_shared<RealWorldAlarms>(app, config.isTable() ? VLTable::copy(config) : Value::table());
    const Where where{&app.console(), "VLRealWorldAlarms", "new"};
    return addFeaturesTo(alarms, {},
                         fromValue<GameObjectNotifications>(alarms->config_.get("gameObjectNotifications"), where));
}

// In seconds, while engine timers and newAlarm() count in milliseconds.
double RealWorldAlarms::now() const { return app_.get<engine::WallClock>().now(); }

Value RealWorldAlarms::scheduleValue() const {
    Value out = Value::table();
    for (const auto& a : schedule_)
        out.asTable()->push(Value::record({{"notification", a.notification}, {"time", a.time}}));
    return out;
}

bool RealWorldAlarms::save() {
    return app_.get<VLTableToDisk>().write(scheduleValue(), config_.get("filename").asString());
}

// Replaces the list in memory; alarms added before the start come back from the file that
// newAbsoluteAlarm() wrote. Alarms already past are kept but not posted here, since a fresh wait
// looks only for times after now; notifyPastAlarmsOf() posts them on request.
void RealWorldAlarms::load() {
    schedule_.clear();
    Value saved = app_.get<VLTableToDisk>().read(config_.get("filename").asString());
    if (saved.isTable())
        for (const Value& a : saved.asTable()->array()) {
            const Value n = a.get("notification");
            const Value t = a.get("time");
            if (n.isNil() || !t.isNumber()) continue;  // not an alarm
            schedule_.push_back({n, t.asNumber()});
        }
    // The file's order is the schedule's; a hand-edited one is put back in order.
    std::stable_sort(schedule_.begin(), schedule_.end(), [](const Alarm& x, const Alarm& y) { return x.time < y.time; });
    reschedule();
}

void RealWorldAlarms::newAbsoluteAlarm(const Value& notification, double time) {
    // upper_bound finds the first later alarm, which keeps the order and puts equals last: adding
    // 20 to 10, 20, 30 inserts it just before 30.
    auto at = std::upper_bound(schedule_.begin(), schedule_.end(), time,
                               [](double t, const Alarm& a) { return t < a.time; });
    schedule_.insert(at, Alarm{notification, time});
    reschedule();
    (void)save();
}

void RealWorldAlarms::newAlarm(const Value& notification, double delayMs) {
    // A delay of 1500 ms asked for at 100 s gives an alarm at 101.5 s.
    newAbsoluteAlarm(notification, now() + delayMs * 0.001);
}

void RealWorldAlarms::cleanAlarmsOfUpTo(const Value& notification, double limit) {
    // The limit itself is excluded: with a limit of 20, an alarm at 19.9 goes and one at 20 stays.
    std::erase_if(schedule_, [&](const Alarm& a) { return a.time < limit && sameNotification(a.notification, notification); });
    reschedule();
    (void)save();
}

void RealWorldAlarms::cleanAlarmsOf(const Value& notification) { cleanAlarmsOfUpTo(notification, now()); }

void RealWorldAlarms::cancelAllAlarmsOf(const Value& notification) { cleanAlarmsOfUpTo(notification, kInfinity); }

void RealWorldAlarms::cancelAllAlarms() {
    schedule_.clear();
    stopTimer(Value(kAlarmTimer));
    (void)save();
}

void RealWorldAlarms::post(const Alarm& alarm) {
    const Where where{&app_.console(), "VLRealWorldAlarms", "notify"};
    // Observers get the scheduled time, not the time of posting, so they can work out how late an
    // alarm is.
    defaultNotificationCentre(app_)->notify(Convert<Signal>::from(alarm.notification, where), {Value(alarm.time)});
}

void RealWorldAlarms::notifyPastAlarmsOf(const Value& notification) {
    const double t = now();
    const std::vector<Alarm> due = schedule_;  // observers may change the schedule
    for (const auto& a : due)
        if (a.time <= t && sameNotification(a.notification, notification)) post(a);
}

void RealWorldAlarms::reschedule(std::optional<double> from, std::optional<double> base) {
    // With no wait recorded, s is infinite and the first alarm strictly after t is chosen, so one
    // just posted is not picked again. If the awaited time has already passed, the search starts
    // at that time instead, so an overdue alarm that has not fired yet is not jumped over.
    const double t = from.value_or(now());
    const double s = skippedTime_.value_or(kInfinity);
    const Alarm* next = nullptr;
    for (const auto& a : schedule_)
        if (t < s ? a.time > t : a.time >= s) {
            next = &a;
            break;
        }
    if (!next) return;  // a pending wait stays
    // For an overdue alarm still in the list the base is its own time, which makes the delay 0 and
    // fires it at once.
    if (!base) base = std::min(t, s);
    const double awaited = next->time;
    skippedTime_ = awaited;
    std::weak_ptr<RealWorldAlarms> weak = std::static_pointer_cast<RealWorldAlarms>(shared_from_this());
    // Seconds become milliseconds, and an alarm earlier than the base gets 0 instead of a negative
    // delay. The awaited time is captured by value because skippedTime_ may change before the
    // timer expires.
    startTimer(std::string(kAlarmTimer), std::max(0.0, (awaited - *base) * 1000), [weak, awaited](const TimerEvent&) {
        if (auto alarms = weak.lock()) alarms->fire(awaited);
    });
}

void RealWorldAlarms::fire(double awaited) {
    // Must come before the posting and the final reschedule(), which would otherwise treat the
    // finished wait as still pending.
    skippedTime_.reset();
    const double t = now();
    // Collected first, because observers may add or remove alarms while these are posted. With
    // alarms at 10, 20 and 30, a wait for 10 that fires at 25 posts 10 and 20, then waits 5 s for
    // 30. If the wall clock still reads less than the awaited time, nothing is posted and the
    // remainder is waited for.
    std::vector<Alarm> due;
    for (const auto& a : schedule_)
        if (a.time >= awaited && a.time <= t) due.push_back(a);
    for (const auto& a : due) post(a);
    // The next alarm is the first after the last one posted (with none posted, the awaited alarm
    // went meanwhile: the first after this firing); it is waited for from now, so a late firing
    // does not make the next alarm late too.
    reschedule(due.empty() ? t : due.back().time, t);
}

void RealWorldAlarms::gameObject_onStart(const Args& args) {
    // Cleared before load(), whose reschedule() then searches from now and not from a wait of an
    // earlier run.
    skippedTime_.reset();
    load();
    GameObject::gameObject_onStart(args);
}

void RealWorldAlarms::gameObject_onStop(const Args& args) {
    (void)save();
    skippedTime_.reset();
    GameObject::gameObject_onStop(args);
}

void RealWorldAlarms::bind(Binder<RealWorldAlarms>& b) {
    using A = RealWorldAlarms;
    b.name("VLRealWorldAlarms")
        .include<GameObject>()
        .method("save", &A::save)
        .method("load", &A::load)
        .method("newAbsoluteAlarm", &A::newAbsoluteAlarm)
        .method("newAlarm", &A::newAlarm)
        .method("cleanAlarmsOfUpTo", &A::cleanAlarmsOfUpTo)
        .method("cleanAlarmsOf", &A::cleanAlarmsOf)
        .method("cancelAllAlarmsOf", &A::cancelAllAlarmsOf)
        .method("cancelAllAlarms", &A::cancelAllAlarms)
        .method("notifyPastAlarmsOf", &A::notifyPastAlarmsOf)
        .property("config", &A::config)
        .property("schedule", &A::scheduleValue)
        .property("skippedTime", &A::skippedTime);
}

void RealWorldAlarmsModule::bind(Binder<RealWorldAlarmsModule>& b) {
    b.name("VLRealWorldAlarms").function("new", &RealWorldAlarms::create);
}

VL_REGISTER_MODULE(modules::VLRealWorldAlarms, moduleValue<RealWorldAlarmsModule>);

}  // namespace vl
