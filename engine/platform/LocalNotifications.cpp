#include "engine/platform/LocalNotifications.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"

namespace engine {

// ---- LocalNotifications ----

LocalNotifications::LocalNotifications(App& app) : app_(app) {}

std::string LocalNotifications::scheduleAfter(double seconds, const vl::Value& options, int repeatCount,
                                              double repeatInterval) {
    return scheduleAt(now() + seconds, options, repeatCount, repeatInterval);
}

std::string LocalNotifications::scheduleAt(double epochSeconds, const vl::Value& options, int repeatCount,
                                           double repeatInterval) {
    ScheduledNotification n{"local-" + std::to_string(nextId_++), epochSeconds, options, std::max(0, repeatCount),
                            repeatInterval};
    items_.push_back(n);
    changed();
    return n.id;
}

bool LocalNotifications::cancel(const std::string& id) {
    auto it = std::remove_if(items_.begin(), items_.end(), [&](const auto& n) { return n.id == id; });
    bool found = it != items_.end();
    items_.erase(it, items_.end());
    if (found) changed();
    return found;
}

void LocalNotifications::cancelAll() {
    items_.clear();
    changed();
}

std::vector<ScheduledNotification> LocalNotifications::scheduled() const { return items_; }

void LocalNotifications::setBadge(int number) {
    badge_ = number;
    changed();
}

int LocalNotifications::badge() const { return badge_; }

std::optional<vl::Value> LocalNotifications::launchNotification() const { return launch_; }

vl::Value LocalNotifications::notificationEvent(const vl::Value& options, bool launch) {
    vl::Value e = makeEvent("notification");
    if (options.isTable())
        for (const auto& [k, v] : options.asTable()->entries())
            if (k != vl::Value("name")) e.set(k, v);
    e.set("type", "local");
    e.set("launch", launch);
    return e;
}

std::vector<ScheduledNotification> LocalNotifications::takeDue(double epochSeconds) {
    std::vector<ScheduledNotification> fired;
    std::vector<ScheduledNotification> kept;
    for (auto& n : items_) {
        if (!(n.fireAt <= epochSeconds)) {
            kept.push_back(n);
            continue;
        }
        // Skip the firings that passed, keep the next one ahead (if any repeat is left).
        ScheduledNotification last = n;
        while (n.fireAt <= epochSeconds && n.repeatCount > 0 && n.repeatInterval > 0) {
            last.fireAt = n.fireAt;
            n.fireAt += n.repeatInterval;
            --n.repeatCount;
        }
        if (n.fireAt <= epochSeconds) {
            last.fireAt = n.fireAt;
        } else {
            kept.push_back(n);
        }
        fired.push_back(last);
    }
    items_ = std::move(kept);
    std::stable_sort(fired.begin(), fired.end(), [](const auto& a, const auto& b) { return a.fireAt < b.fireAt; });
    return fired;
}

void LocalNotifications::applyBadges(const std::vector<ScheduledNotification>& fired) {
    for (const auto& n : fired) {
        vl::Value badge = n.options.get("badge");
        if (badge.isNumber()) badge_ = static_cast<int>(badge.asNumber());
    }
}

int LocalNotifications::deliverDue(double epochSeconds) {
    auto fired = takeDue(epochSeconds);
    if (fired.empty()) return 0;
    applyBadges(fired);
    changed();
    for (const auto& n : fired) app_.runtime().dispatchEvent(notificationEvent(n.options, false));
    return static_cast<int>(fired.size());
}

// ---- DesktopLocalNotifications ----

DesktopLocalNotifications::DesktopLocalNotifications(App& app, double pollMs) : LocalNotifications(app) {
    load();
    // What fell due while the game was closed: the latest one is what the player opened it by.
    auto fired = takeDue(now());
    if (!fired.empty()) {
        applyBadges(fired);
        launch_ = notificationEvent(fired.back().options, true);
        changed();
    }
    if (pollMs > 0) poll_ = app_.runtime().startTimer(pollMs, [this](const TimerEvent&) { deliverDue(now()); }, 0);
}

double DesktopLocalNotifications::now() const { return app_.get<WallClock>().now(); }

DesktopLocalNotifications::~DesktopLocalNotifications() {
    if (poll_) app_.runtime().cancelTimer(poll_);
}

void DesktopLocalNotifications::load() {
    auto text = Files::read(app_.files().pathFor(kFileName, Directory::Documents));
    if (!text) return;
    vl::Value doc = vl::decodeJson(*text);
    if (!doc.isTable()) return;  // malformed: an empty schedule
    badge_ = static_cast<int>(doc.get("badge").numberOr(0));
    nextId_ = std::max(1, static_cast<int>(doc.get("nextId").numberOr(1)));
    vl::Value items = doc.get("items");
    if (!items.isTable()) return;
    for (const auto& v : items.asTable()->array()) {
        vl::Value id = v.get("id"), at = v.get("fireAt");
        if (!id.isString() || !at.isNumber() || !std::isfinite(at.asNumber())) continue;
        ScheduledNotification n;
        n.id = id.asString();
        n.fireAt = at.asNumber();
        n.options = v.get("options").isTable() ? v.get("options") : vl::Value::table();
        n.repeatCount = std::max(0, static_cast<int>(v.get("repeatCount").numberOr(0)));
        n.repeatInterval = v.get("repeatInterval").numberOr(0);
        items_.push_back(std::move(n));
    }
}

void DesktopLocalNotifications::changed() {
    vl::Value doc = vl::Value::table();
    doc.set("badge", badge_);
    doc.set("nextId", nextId_);
    vl::Value items = vl::Value::table();
    for (const auto& n : items_) {
        vl::Value v = vl::Value::table();
        v.set("id", n.id);
        v.set("fireAt", n.fireAt);
        v.set("options", n.options);
        v.set("repeatCount", n.repeatCount);
        v.set("repeatInterval", n.repeatInterval);
        items.asTable()->push(v);
    }
    doc.set("items", items);
    FileError err;
    if (!Files::writeAtomic(app_.files().pathFor(kFileName, Directory::Documents), vl::encodeJson(doc), &err))
        app_.console().print("WARNING : LocalNotifications : could not save the schedule: " + err.reason);
}

// ---- LocalNotificationsDouble ----

std::string LocalNotificationsDouble::scheduleAfter(double seconds, const vl::Value& options, int repeatCount,
                                                    double repeatInterval) {
    calls_.push_back({"scheduleAfter", {seconds, options, repeatCount, repeatInterval}});
    return LocalNotifications::scheduleAt(now_ + seconds, options, repeatCount, repeatInterval);
}

std::string LocalNotificationsDouble::scheduleAt(double epochSeconds, const vl::Value& options, int repeatCount,
                                                 double repeatInterval) {
    calls_.push_back({"scheduleAt", {epochSeconds, options, repeatCount, repeatInterval}});
    return LocalNotifications::scheduleAt(epochSeconds, options, repeatCount, repeatInterval);
}

bool LocalNotificationsDouble::cancel(const std::string& id) {
    calls_.push_back({"cancel", {id}});
    return LocalNotifications::cancel(id);
}

void LocalNotificationsDouble::cancelAll() {
    calls_.push_back({"cancelAll", {}});
    LocalNotifications::cancelAll();
}

void LocalNotificationsDouble::setBadge(int number) {
    calls_.push_back({"setBadge", {number}});
    LocalNotifications::setBadge(number);
}

}  // namespace engine
