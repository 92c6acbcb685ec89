#include "engine/platform/LocalNotifications.hpp"

#include <algorithm>

#include "engine/App.hpp"

namespace engine {

// The base service keeps its schedule in memory; the desktop service persists it.
namespace {
struct Schedule {
    std::vector<ScheduledNotification> items;
    int badge = 0;
    int nextId = 1;
};
}  // namespace

LocalNotifications::LocalNotifications(App& app) : app_(app) {}

std::string LocalNotifications::scheduleAfter(double seconds, const vl::Value& options, int repeatCount,
                                              double repeatInterval) {
    // The wall clock is an input of the platform layer; the base service counts from zero.
    return scheduleAt(seconds, options, repeatCount, repeatInterval);
}

std::string LocalNotifications::scheduleAt(double epochSeconds, const vl::Value& options, int repeatCount,
                                           double repeatInterval) {
    auto& s = app_.get<Schedule>();
    ScheduledNotification n{"local-" + std::to_string(s.nextId++), epochSeconds, options, repeatCount,
                            repeatInterval};
    s.items.push_back(n);
    return n.id;
}

bool LocalNotifications::cancel(const std::string& id) {
    auto& items = app_.get<Schedule>().items;
    auto it = std::remove_if(items.begin(), items.end(), [&](const auto& n) { return n.id == id; });
    bool found = it != items.end();
    items.erase(it, items.end());
    return found;
}

void LocalNotifications::cancelAll() { app_.get<Schedule>().items.clear(); }

std::vector<ScheduledNotification> LocalNotifications::scheduled() const { return app_.get<Schedule>().items; }

void LocalNotifications::setBadge(int number) { app_.get<Schedule>().badge = number; }

int LocalNotifications::badge() const { return app_.get<Schedule>().badge; }

std::optional<vl::Value> LocalNotifications::launchNotification() const { return std::nullopt; }

}  // namespace engine
