/*
 * Keeps a list of scheduled notifications with a badge number, and turns the entries that fall due
 * into "notification" events. Changes to that state end in changed(), which the desktop service
 * implements by writing the whole state to a file. At start the desktop service loads the file,
 * takes what is already due as the launch notification, and then polls deliverDue() with the wall
 * clock. The double logs its calls and schedules against its own now_. The plug-in at the end
 * offers scheduling and cancelling to scripts through whichever service the App holds.
 */
#include "engine/platform/LocalNotifications.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/StandInFile.hpp"

namespace engine {

namespace {
// The whole numbers a double holds exactly: ids up to here never repeat.
constexpr long long kLargestExactWholeNumber = 1LL << 53;
// load() recognises ids made here by this prefix and reads the number after it, so scheduleAt()
// and load() must agree on the form "local-7".
constexpr std::string_view kIdPrefix = "local-";

// `v` as a whole number of Int, held to [lo, hi] (NaN gives `lo`): the cast itself would be
// undefined out of range.
template <class Int>
Int wholeNumberWithin(double v, Int lo, Int hi) {
    // Written as a negation because comparisons with NaN are false: `v <= lo` would let NaN
    // through to the cast. For int, 2.9 gives 2 and 1e12 gives INT_MAX.
    if (!(v > static_cast<double>(lo))) return lo;
    if (v >= static_cast<double>(hi)) return hi;
    return static_cast<Int>(v);
}
}  // namespace
// ---- LocalNotifications ----

LocalNotifications::LocalNotifications(App& app) : app_(app) {}

std::string LocalNotifications::scheduleAfter(double seconds, const vl::Value& options, int repeatCount,
                                              double repeatInterval) {
    return scheduleAt(now() + seconds, options, repeatCount, repeatInterval);
}

std::string LocalNotifications::scheduleAt(double epochSeconds, const vl::Value& options, int repeatCount,
                                           double repeatInterval) {
    // The number is used up even if the entry is cancelled later, so an id still held by a caller
    // does not come to mean another notification. A negative repeat count becomes 0, a single
    // firing.
    ScheduledNotification n{std::string(kIdPrefix) + std::to_string(nextId_++), epochSeconds, options,
                            std::max(0, repeatCount), repeatInterval};
    items_.push_back(n);
    changed();
    return n.id;
}

// A repeating notification is one entry, so cancelling it ends all its remaining firings. The
// state is saved only when something was removed.
bool LocalNotifications::cancel(const std::string& id) {
    auto it = std::remove_if(items_.begin(), items_.end(), [&](const auto& n) { return n.id == id; });
    bool found = it != items_.end();
    items_.erase(it, items_.end());
    if (found) changed();
    return found;
}

// The badge and nextId_ stay as they are.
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
    // The options are copied first, without their "name", and type and launch are set afterwards,
    // so options can neither rename the event nor override these two fields.
    if (options.isTable())
        for (const auto& [k, v] : options.asTable()->entries())
            if (k != vl::Value("name")) e.set(k, v);
    e.set("type", "local");
    e.set("launch", launch);
    return e;
}

// Removes the due entries and returns one record for each, however many of its firings have
// passed; a repeating entry goes back into the list with its next firing. The caller has to apply
// the badges and call changed(). Example: fireAt 100, interval 10, 5 repeats, time 125. The
// firings at 100, 110 and 120 have passed, so the record says 120 and the entry stays with fireAt
// 130 and 2 repeats.
std::vector<ScheduledNotification> LocalNotifications::takeDue(double epochSeconds) {
    std::vector<ScheduledNotification> fired;
    std::vector<ScheduledNotification> kept;
    for (auto& n : items_) {
        if (!(n.fireAt <= epochSeconds)) {
            kept.push_back(n);
            continue;
        }
        // Skip the firings that passed, keep the next one ahead (if any repeat is left). The
        // last passed firing is searched for, not stepped to: a file may hold a huge count with
        // a tiny interval.
        ScheduledNotification last = n;
        // A repeat count without a positive interval counts as a single firing, and the entry is
        // dropped after it.
        if (n.repeatCount > 0 && n.repeatInterval > 0) {
            const double first = n.fireAt, step = n.repeatInterval;
            const long long repeats = n.repeatCount;
            auto at = [&](long long k) { return first + static_cast<double>(k) * step; };
            // k: the last firing at or before `epochSeconds`; the first (0) is.
            long long k = 0, upper = repeats;
            while (k < upper) {
                // Rounds up, so that `k = mid` makes progress. Rounding down would give mid == k
                // once upper is k + 1, and the loop would never end.
                const long long mid = k + (upper - k + 1) / 2;
                if (at(mid) <= epochSeconds)
                    k = mid;
                else
                    upper = mid - 1;
            }
            last.fireAt = at(k);
            // When k equals repeats, the last firing has passed and the entry is not kept.
            if (k < repeats) {
                n.fireAt = at(k + 1);
                n.repeatCount = static_cast<int>(repeats - k - 1);
                kept.push_back(n);
            }
        } else {
            last.fireAt = n.fireAt;
        }
        fired.push_back(last);
    }
    items_ = std::move(kept);
    // Callers rely on this order: applyBadges() lets the latest badge win, and the desktop
    // constructor takes back() as the launch notification. Equal times keep their order in the
    // list.
    std::stable_sort(fired.begin(), fired.end(), [](const auto& a, const auto& b) { return a.fireAt < b.fireAt; });
    return fired;
}

// Expects the records in firing order, since each numeric badge overwrites the one before. A
// notification without one leaves the badge alone.
void LocalNotifications::applyBadges(const std::vector<ScheduledNotification>& fired) {
    for (const auto& n : fired) {
        vl::Value badge = n.options.get("badge");
        if (badge.isNumber()) badge_ = wholeNumberWithin(badge.asNumber(), INT_MIN, INT_MAX);
    }
}

// The entries are taken out and the new state is saved before any event goes out, and the loop
// runs over a local list, so a listener may schedule or cancel freely. With nothing due it returns
// early, which spares a file write on each poll. The result counts notifications, not the repeats
// that were skipped.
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
    // load() must come first, since takeDue() works on the loaded list. Of several overdue
    // notifications only the latest becomes launch_; the others still affect the badge but produce
    // no event.
    load();
    // What fell due while the game was closed: the latest one is what the player opened it by.
    auto fired = takeDue(now());
    if (!fired.empty()) {
        applyBadges(fired);
        launch_ = notificationEvent(fired.back().options, true);
        changed();
    }
    // With pollMs at 0 or below there is no timer, and notifications go out only when deliverDue()
    // is called.
    if (pollMs > 0) poll_ = app_.runtime().startTimer(pollMs, [this](const TimerEvent&) { deliverDue(now()); }, 0);
}

double DesktopLocalNotifications::now() const { return app_.get<WallClock>().now(); }

DesktopLocalNotifications::~DesktopLocalNotifications() {
    // The timer's callback holds `this`, so it must not outlive the service.
    if (poll_) app_.runtime().cancelTimer(poll_);
}

void DesktopLocalNotifications::load() {
    auto doc = readStandInFile(app_, "LocalNotifications", kFileName);
    if (!doc) return;
    // Anything of the wrong kind, and any entry that cannot be scheduled, makes the file damaged.
    bool whole = doc->isTable();
    // A missing number quietly takes the fallback; a value of another kind takes it too but marks
    // the file as damaged.
    auto number = [&whole](const vl::Value& v, double fallback) {
        if (v.isNil()) return fallback;
        if (!v.isNumber()) whole = false;
        return v.numberOr(fallback);
    };
    badge_ = wholeNumberWithin(number(doc->get("badge"), 0), INT_MIN, INT_MAX);
    nextId_ = wholeNumberWithin(number(doc->get("nextId"), 1), 1LL, kLargestExactWholeNumber);
    vl::Value items = doc->get("items");
    // The items must form a plain array. Named keys mark the file as damaged, yet the array part
    // is still read.
    if (!items.isTable() || items.asTable()->hashSize() != 0) whole = false;
    if (items.isTable())
        for (const auto& v : items.asTable()->array()) {
            vl::Value id = v.get("id"), at = v.get("fireAt"), options = v.get("options");
            // A bad entry is skipped by itself and the rest still load. The time must be finite,
            // since the search in takeDue() calculates with it.
            if (!id.isString() || !at.isNumber() || !std::isfinite(at.asNumber()) ||
                !(options.isNil() || options.isTable())) {
                whole = false;
                continue;
            }
            ScheduledNotification n;
            n.id = id.asString();
            n.fireAt = at.asNumber();
            n.options = options.isTable() ? options : vl::Value::table();
            n.repeatCount = wholeNumberWithin(number(v.get("repeatCount"), 0), 0, INT_MAX);
            n.repeatInterval = number(v.get("repeatInterval"), 0);
            items_.push_back(std::move(n));
        }
    // A damaged nextId must not hand out the id of one already scheduled.
    for (const auto& n : items_) {
        if (n.id.rfind(kIdPrefix, 0) != 0) continue;
        const char* last = n.id.data() + n.id.size();
        long long used = 0;
        auto [end, ec] = std::from_chars(n.id.data() + kIdPrefix.size(), last, used);
        // Only a suffix that is a number to its end counts, so "local-7x" is ignored. With nextId
        // 3 in the file and "local-7" in the list, the next id becomes 8. The upper bound keeps
        // used + 1 within the whole numbers a double holds exactly.
        if (ec == std::errc() && end == last && used < kLargestExactWholeNumber) nextId_ = std::max(nextId_, used + 1);
    }
    // What could be read stays scheduled; the file itself is kept for whoever wants the rest.
    if (!whole) keepDamagedStandInFile(app_, "LocalNotifications", kFileName, "not a schedule");
}

// Rewrites the whole document each time, under the keys that load() reads, so the two must change
// together. nextId is saved as well, so a restart does not reuse the ids of notifications that are
// gone. A failed write only prints a warning, and the schedule in memory stays in force.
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
    std::string why;
    if (!writeStandInFile(app_, kFileName, doc, &why))
        app_.console().print("WARNING : LocalNotifications : could not save the schedule: " + why);
}

// ---- LocalNotificationsDouble ----

std::string LocalNotificationsDouble::scheduleAfter(double seconds, const vl::Value& options, int repeatCount,
                                                    double repeatInterval) {
    calls_.push_back({"scheduleAfter", {seconds, options, repeatCount, repeatInterval}});
    // Calls the base class's scheduleAt() by name: the double's own would log a second call for
    // the same request.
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

// ---- the plug-in ----

double epochOfUtcDate(const vl::Value& date) {
    std::tm parts{};
    auto field = [&](const char* name, double fallback) {
        // Half the int range leaves room for the subtractions of 1900 and 1 below, which could
        // otherwise overflow.
        return wholeNumberWithin(date.get(name).numberOr(fallback), INT_MIN / 2, INT_MAX / 2);
    };
    parts.tm_year = field("year", 1970) - 1900;
    parts.tm_mon = field("month", 1) - 1;
    parts.tm_mday = field("day", 1);
    parts.tm_hour = field("hour", 12);
    parts.tm_min = field("min", 0);
    parts.tm_sec = field("sec", 0);
    // timegm() reads the fields as UTC and carries values out of range, so month 13 is January of
    // the next year. The hour defaults to noon: year 2024, month 1, day 1 gives 1704110400, which
    // is 12:00 UTC.
    return static_cast<double>(timegm(&parts));
}

vl::Value notificationsPlugin(App& app) {
    // The functions keep this pointer, so the App must outlive them. They look the service up at
    // each call, not when the record is built.
    App* a = &app;
    auto arg = [](const vl::Args& args, std::size_t i) { return i < args.size() ? args[i] : vl::Value(); };
    return vl::Value::record({
        {"scheduleNotification", vl::Function([a, arg](const vl::Args& args) {
             auto& service = a->get<LocalNotifications>();
             const vl::Value when = arg(args, 0), options = arg(args, 1);
             // A table is a UTC date and anything else a delay in seconds. A missing or
             // non-numeric delay counts as 0, which is due at once.
             if (when.isTable()) return vl::Value(service.scheduleAt(epochOfUtcDate(when), options));
             return vl::Value(service.scheduleAfter(when.numberOr(0), options));
         })},
        {"cancelNotification", vl::Function([a, arg](const vl::Args& args) {
             auto& service = a->get<LocalNotifications>();
             const vl::Value id = arg(args, 0);
             // A nil or missing id cancels everything and returns true even when nothing was
             // scheduled, so a script that passes an unset variable clears the whole schedule.
             if (id.isNil()) {
                 service.cancelAll();
                 return vl::Value(true);
             }
             return vl::Value(service.cancel(id.toString()));
         })},
    });
}

VL_REGISTER_MODULE(modules::notificationsPlugin, notificationsPlugin);

}  // namespace engine
