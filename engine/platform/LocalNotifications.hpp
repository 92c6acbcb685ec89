#pragma once
// Local notifications and the application badge. The desktop service keeps its schedule in the
// documents directory; tests install a double with app.put<LocalNotifications>(...).
#include <optional>
#include <string>
#include <vector>

#include "engine/Value.hpp"

namespace engine {

class App;

struct ScheduledNotification {
    std::string id;
    double fireAt = 0;        // wall-clock seconds since the epoch
    vl::Value options;        // {alert=..., badge=..., sound=..., custom=...}
    int repeatCount = 0;      // further firings after the first (0 = none)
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
    // The notification the application was launched by, if any (its options record).
    virtual std::optional<vl::Value> launchNotification() const;

protected:
    App& app_;
};

}  // namespace engine
