#pragma once
// Local notifications and the application badge.
//
// LocalNotifications: the base service, in memory; its clock counts from zero. What the
//   start-up code is written against.
// DesktopLocalNotifications: the desktop's, on the App's wall clock (engine::WallClock); keeps
//   the schedule and the badge in the documents directory ("LocalNotifications.json", written
//   atomically; a damaged file is moved aside with a warning, what could be read of it stays
//   scheduled, numbers out of range are held to it), delivers a notification that falls due
//   while the game runs as a runtime
//   "notification" event, and reports one that fell due while the game was closed as the
//   notification the game was launched by (missed repeats are found by a search, never
//   stepped through one by one).
// LocalNotificationsDouble: tests; a settable clock, a record of every call, a scripted launch.
// Installed with app.put<LocalNotifications>(...).
//
// The engine plug-in "plugin.notifications" (engine::modules::notificationsPlugin) is the
// script face of the App's service: scheduleNotification(when, options) schedules `options`
// at `when` (seconds from now, or a UTC date record {year, month, day, hour = 12, min, sec})
// and answers its id; cancelNotification(id) cancels that one, and every one without an id.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "engine/Value.hpp"

namespace engine {

class App;

struct ScheduledNotification {
    std::string id;
    double fireAt = 0;         // wall-clock seconds since the epoch
    vl::Value options;         // {alert=..., badge=..., sound=..., custom=...}
    int repeatCount = 0;       // further firings after the first (0 = none)
    double repeatInterval = 0; // seconds between repeated firings
};

class LocalNotifications {
public:
    explicit LocalNotifications(App& app);
    virtual ~LocalNotifications() = default;

    // Schedules `options` to fire `seconds` from now; returns its id.
    virtual std::string scheduleAfter(double seconds, const vl::Value& options, int repeatCount = 0,
                                      double repeatInterval = 0);
    // Schedules at wall-clock time `epochSeconds`; returns its id.
    virtual std::string scheduleAt(double epochSeconds, const vl::Value& options, int repeatCount = 0,
                                   double repeatInterval = 0);
    virtual bool cancel(const std::string& id);
    virtual void cancelAll();
    virtual std::vector<ScheduledNotification> scheduled() const;
    virtual void setBadge(int number);
    virtual int badge() const;
    // The notification the application was launched by, if any: its options record completed
    // as the runtime event to re-send ({name="notification", type="local", launch=true, alert,
    // badge, sound, custom}).
    virtual std::optional<vl::Value> launchNotification() const;

    // The service's wall clock, seconds since the epoch (the base counts from zero).
    virtual double now() const { return 0; }
    // Delivers every notification due at `epochSeconds` as a runtime "notification" event
    // {type="local", launch=false, alert, badge, sound, custom}, sets the badge
    // from it, and moves a repeating one to its next firing; returns how many were delivered.
    int deliverDue(double epochSeconds);

    // The runtime event a notification is delivered as; `launch`: it opened the application.
    static vl::Value notificationEvent(const vl::Value& options, bool launch);

protected:
    // Called after every change of the schedule or the badge (persistence).
    virtual void changed() {}
    // Removes or advances notifications due at `epochSeconds`; returns the fired ones in
    // firing order.
    std::vector<ScheduledNotification> takeDue(double epochSeconds);
    // The badge of the last fired notification that sets one.
    void applyBadges(const std::vector<ScheduledNotification>& fired);

    App& app_;
    std::vector<ScheduledNotification> items_;
    int badge_ = 0;
    long long nextId_ = 1;
    std::optional<vl::Value> launch_;
};

class DesktopLocalNotifications : public LocalNotifications {
public:
    static constexpr const char* kFileName = "LocalNotifications.json";
    // `pollMs` is how often (virtual clock) due notifications are looked for while the game runs.
    explicit DesktopLocalNotifications(App& app, double pollMs = 1000);
    ~DesktopLocalNotifications() override;

    // The App's wall clock.
    double now() const override;

protected:
    void changed() override;

private:
    void load();
    TimerId poll_ = 0;
};

class LocalNotificationsDouble : public LocalNotifications {
public:
    struct Call {
        std::string operation;  // "scheduleAfter", "scheduleAt", "cancel", "cancelAll", "setBadge"
        vl::Args args;
    };
    explicit LocalNotificationsDouble(App& app) : LocalNotifications(app) {}

    std::string scheduleAfter(double seconds, const vl::Value& options, int repeatCount = 0,
                              double repeatInterval = 0) override;
    std::string scheduleAt(double epochSeconds, const vl::Value& options, int repeatCount = 0,
                           double repeatInterval = 0) override;
    bool cancel(const std::string& id) override;
    void cancelAll() override;
    void setBadge(int number) override;
    double now() const override { return now_; }

    void setNow(double epochSeconds) { now_ = epochSeconds; }
    // Moves the clock on and delivers what fell due; returns how many were delivered.
    int advanceClock(double seconds) {
        now_ += seconds;
        return deliverDue(now_);
    }
    // The launch notification the service reports (its options record).
    void setLaunchNotification(const vl::Value& options) { launch_ = notificationEvent(options, true); }
    const std::vector<Call>& calls() const { return calls_; }

private:
    double now_ = 0;
    std::vector<Call> calls_;
};

// The epoch seconds of a UTC date record {year, month, day, hour (12 when absent), min, sec}.
double epochOfUtcDate(const vl::Value& date);

// The plug-in's record over `app`'s service (its functions reach the service at each call).
vl::Value notificationsPlugin(App& app);

}  // namespace engine
