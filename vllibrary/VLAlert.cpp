/*
 * Shows native alerts by title, subject to limits per launch, in total and in time. Registration
 * puts the text, buttons, callback and limits in a map that lives for one launch, and makes a
 * database row for the counters that must outlive it. displayAlert() needs both halves: it checks
 * the row and the record against the clock, updates them, and then hands the alert to the native
 * interface. An alert therefore has to be registered in the current launch before it can be
 * displayed.
 */
#include "vllibrary/VLAlert.hpp"

#include <cmath>
#include <ctime>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/SqlObjects.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLDB.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS alerts (title TEXT PRIMARY KEY, timesDisplayed INT, dontShowBefore INT, lastDisplayed INT)";
// The title is the primary key, so OR IGNORE turns a repeated registration into no change: the
// counters and the waiting time of earlier launches survive.
constexpr const char* kInsert =
    "INSERT OR IGNORE INTO alerts (title, timesDisplayed, dontShowBefore, lastDisplayed) VALUES (?, 0, ?, ?)";
constexpr const char* kSelect = "SELECT timesDisplayed, dontShowBefore, lastDisplayed FROM alerts WHERE title = ?";
constexpr const char* kCount = "UPDATE alerts SET timesDisplayed = ?, lastDisplayed = ? WHERE title = ?";
constexpr const char* kWait = "UPDATE alerts SET dontShowBefore = ? WHERE title = ?";
}  // namespace

// A null db_ is the sign that the table is unusable. The methods that use the database test it
// directly or through row(), so a failed opening or table creation leads to no alerts instead of a
// crash.
VLAlert::VLAlert(engine::App& app) : ModuleObject(app), app_(app) {
    std::string error;
    db_ = objectModel(app).connect(app.get<VLDB>().path(), &error);
    if (!db_ || !db_->exec(kCreate)) {
        app.console().print("WARNING : VLAlert : load - the alerts table cannot be used: " +
                            (db_ ? db_->errorMessage() : error));
        db_.reset();
    }
}

std::int64_t VLAlert::now() const { return static_cast<std::int64_t>(std::floor(app_.get<engine::WallClock>().now())); }

std::int64_t VLAlert::nowPlusMinutes(double minutes) const {
    const std::time_t t = static_cast<std::time_t>(now());
    std::tm local{};
    localtime_r(&t, &local);
    // mktime accepts minutes beyond 59 and carries them over: 23:50 plus 30 minutes is minute 80
    // of hour 23, which becomes 00:20 on the next day.
    local.tm_min += static_cast<int>(std::lround(minutes));
    local.tm_isdst = -1;  // the calendar says which
    return static_cast<std::int64_t>(std::mktime(&local));
}

// The two halves behave differently on a repeated title: the stored row is kept, while the record
// in the map is replaced and its count for this launch starts again at 0.
void VLAlert::registerAlert(AlertRecord record, std::int64_t dontShowBefore) {
    if (db_) {
        auto insert = db_->prepare(kInsert);
        insert.bind(1, record.title).bind(2, dontShowBefore).bind(3, now());
        (void)insert.run();  // a row that exists stays as it is
    }
    record.displayedThisSession = 0;
    alerts_[record.title] = std::move(record);
}

void VLAlert::addAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                       std::function<void(const engine::AlertAnswer&)> callback, std::optional<double> timesToDisplay,
                       std::optional<double> timesPerSession) {
    AlertRecord r{.title = title, .message = message, .buttons = std::move(buttons), .callback = std::move(callback)};
    // Without arguments an alert has no total limit (-1) and is shown at most once in a launch.
    r.timesToDisplay = timesToDisplay.value_or(-1);
    r.timesPerSession = timesPerSession.value_or(1);
    registerAlert(std::move(r), now());
}

void VLAlert::addTimeControledAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                                    std::function<void(const engine::AlertAnswer&)> callback,
                                    std::optional<double> timesToDisplay, double hourInterval) {
    AlertRecord r{.title = title, .message = message, .buttons = std::move(buttons), .callback = std::move(callback)};
    r.timesToDisplay = timesToDisplay.value_or(-1);
    r.timesPerSession = 1;
    r.timeControled = true;
    r.timeInterval = hourInterval;
    // The first display waits as well: with an interval of 60, an alert first registered at 10:00
    // is held back until 11:00. Registering it again in a later launch does not move that time,
    // because the existing row wins.
    registerAlert(std::move(r), nowPlusMinutes(hourInterval));
}

// Gives nothing both when the database is unusable and when the title has no row; callers treat
// the two alike.
std::optional<AlertRow> VLAlert::row(const std::string& title) {
    if (!db_) return std::nullopt;
    auto select = db_->prepare(kSelect);
    select.bind(1, title);
    if (!select.step()) return std::nullopt;
    return AlertRow{select.columnInt(0), select.columnInt(1), select.columnInt(2)};
}

const AlertRecord* VLAlert::record(const std::string& title) const {
    auto it = alerts_.find(title);
    // The pointer goes into the map, where entries are not erased; registering the title again
    // overwrites the record it points to.
    return it == alerts_.end() ? nullptr : &it->second;
}

bool VLAlert::displayAlert(const std::string& title) {
    auto it = alerts_.find(title);
    if (it == alerts_.end()) return false;
    AlertRecord& alert = it->second;
    const auto stored = row(title);
    // A row proves that db_ is set, so the statement prepared further down needs no test of its
    // own.
    if (!stored) return false;
    const std::int64_t t = now();
    if (t < stored->dontShowBefore) return false;
    // With a limit of 1 the first call compares 0 with 1 and goes on; the second compares 1 with 1
    // and is refused.
    if (alert.timesPerSession > 0 && alert.displayedThisSession >= alert.timesPerSession) return false;
    if (stored->timesDisplayed < 0) return false;
    if (alert.timesToDisplay > 0 && static_cast<double>(stored->timesDisplayed) >= alert.timesToDisplay) return false;
    // The next waiting period runs from this display, not from the end of the previous period.
    if (alert.timeControled) {
        auto wait = db_->prepare(kWait);
        wait.bind(1, nowPlusMinutes(alert.timeInterval)).bind(2, title);
        (void)wait.run();
    }
    // Both counters are raised before the alert is handed over. A callback that calls
    // dontShowAgain() therefore writes its -1 after this count, and the mark is not overwritten.
    ++alert.displayedThisSession;
    setTimesDisplayed(title, stored->timesDisplayed + 1);
    engine::AlertListener listener;
    if (alert.callback) listener = engine::AlertListener(alert.callback);
    app_.get<engine::NativeUi>().showAlert(alert.title, alert.message, alert.buttons, std::move(listener));
    return true;
}

void VLAlert::setTimesDisplayed(const std::string& title, std::int64_t times) {
    if (!db_) return;
    auto update = db_->prepare(kCount);
    update.bind(1, times).bind(2, now()).bind(3, title);
    (void)update.run();
}

// displayAlert() refuses a negative count, and the mark lasts through later launches because
// registration leaves the row alone.
void VLAlert::dontShowAgain(const std::string& title) { setTimesDisplayed(title, -1); }

// Zero lifts a never-again mark and restarts the total count. The waiting time in the row and the
// count for this launch stay as they are, so either can still hold the alert back.
void VLAlert::resetAlert(const std::string& title) { setTimesDisplayed(title, 0); }

std::optional<std::int64_t> VLAlert::getLastTimeDisplayed(const std::string& title) {
    const auto stored = row(title);
    if (!stored) return std::nullopt;
    // Until the first display this is the time at which the row was made, since the insert fills
    // the column with now.
    return stored->lastDisplayed;
}

// ---- the face ----

namespace {
// A dynamic callback hears the native alert's event record.
std::function<void(const engine::AlertAnswer&)> callbackOf(const Value& f) {
    // Anything but a function gives an empty callback, and displayAlert() then passes an empty
    // listener.
    if (!f.isFunction()) return {};
    return [f](const engine::AlertAnswer& answer) { f.call({answer.toEvent()}); };
}
}  // namespace

void VLAlert::bind(Binder<VLAlert>& b) {
    b.name("VLAlert")
        .function("addAlert",
                  [](VLAlert& m, const std::string& title, const std::string& message, std::vector<std::string> buttons,
                     const Value& callback, std::optional<double> timesToDisplay, std::optional<double> timesPerSession) {
                      m.addAlert(title, message, std::move(buttons), callbackOf(callback), timesToDisplay, timesPerSession);
                  })
        .function("addTimeControledAlert",
                  [](VLAlert& m, const std::string& title, const std::string& message, std::vector<std::string> buttons,
                     const Value& callback, std::optional<double> timesToDisplay, double hourInterval) {
                      m.addTimeControledAlert(title, message, std::move(buttons), callbackOf(callback), timesToDisplay,
                                              hourInterval);
                  })
        .function("displayAlert", [](VLAlert& m, const std::string& title) { m.displayAlert(title); })
        .function("dontShowAgain", &VLAlert::dontShowAgain)
        .function("resetAlert", &VLAlert::resetAlert)
        .function("getLastTimeDisplayed", [](VLAlert& m, const std::string& title) -> std::optional<double> {
            const auto t = m.getLastTimeDisplayed(title);
            if (!t) return std::nullopt;
            return static_cast<double>(*t);
        });
}

VL_REGISTER_MODULE(modules::VLAlert, moduleValue<VLAlert>);

}  // namespace vl
