#pragma once
// VLRealWorldAlarms: a schedule of alarms on the wall clock (app.get<engine::WallClock>()), each
// posting its notification on the default centre, with its time as the argument, when its time
// comes. The schedule is kept in ascending order of time (an alarm of an equal time goes after
// the others) and saved as the JSON array of its alarms {notification, time} in the documents
// directory. Alarms stay until their owner removes them.
//
// One engine timer, "kAlarm", waits for the next alarm; `skippedTime` is the time it waits for.
// When it fires, every alarm from that time up to now is posted, oldest first, so alarms that
// fell due while timers were held (a suspended application) come together; then the schedule is
// waited on again from the last one posted. An awaited alarm removed meanwhile posts nothing;
// the next wait is then for the first alarm after the firing's time.
//
// A game object: starting it clears skippedTime and loads the schedule; stopping it saves it and
// clears skippedTime (the stop also stops "kAlarm"). Alarms may be added while it is not started.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLGameObject.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kRealWorldAlarmsFile = "vlrealworldalarms.json";
inline constexpr std::string_view kAlarmTimer = "kAlarm";

struct Alarm {
    Value notification;  // a text, a number or a path of names
    double time = 0;     // s on the wall clock
};

class RealWorldAlarms : public Object, public GameObject {
public:
    // `new`: config {filename ("vlrealworldalarms.json"), gameObjectNotifications}.
    static std::shared_ptr<RealWorldAlarms> create(engine::App& app, const Value& config = {});
    RealWorldAlarms(engine::App& app, Value config);
    VL_BOUND(RealWorldAlarms);
    std::string typeName() const override { return "realWorldAlarms"; }

    // Writes the schedule; false when it could not be saved (reported).
    bool save();
    // Reads the schedule (empty when none is saved) and waits for the next alarm.
    void load();
    void newAbsoluteAlarm(const Value& notification, double time);
    void newAlarm(const Value& notification, double delayMs);
    // Removes the notification's alarms before `limit`, then reschedules and saves.
    void cleanAlarmsOfUpTo(const Value& notification, double limit);
    void cleanAlarmsOf(const Value& notification);
    void cancelAllAlarmsOf(const Value& notification);
    // Empties the schedule, stops "kAlarm", saves.
    void cancelAllAlarms();
    // Posts every alarm of the notification whose time is not after now (posted before or not).
    void notifyPastAlarmsOf(const Value& notification);

    const std::vector<Alarm>& schedule() const { return schedule_; }
    std::optional<double> skippedTime() const { return skippedTime_; }
    const Value& config() const { return config_; }
    // The schedule as its saved array.
    Value scheduleValue() const;

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    double now() const;
    // Waits for the next alarm after `from` (default now), from `base` (default the earlier of
    // `from` and skippedTime).
    void reschedule(std::optional<double> from = std::nullopt, std::optional<double> base = std::nullopt);
    void fire(double awaited);
    void post(const Alarm& alarm);

    engine::App& app_;
    Value config_;
    std::vector<Alarm> schedule_;
    std::optional<double> skippedTime_;
};

// The module "vllibrary.VLRealWorldAlarms": `new`.
class RealWorldAlarmsModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(RealWorldAlarmsModule);
};

}  // namespace vl
