#pragma once
// VLAlert: native alert dialogs (engine::NativeUi) scheduled by title. Each launch registers its
// alerts (text, buttons, callback and limits); displayAlert(title) shows one only while its
// limits allow, in this order: the title is registered in this launch and has a row; now is not
// before the row's `dontShowBefore`; fewer displays in this launch than `timesPerSession` (when
// above 0); the row's `timesDisplayed` is not negative (-1: never again) and below
// `timesToDisplay` (when above 0). A display counts in the launch and in the row
// (`timesDisplayed` + 1, `lastDisplayed` = now), and a time-controlled alert's next display
// waits `timeInterval` minutes.
//
// The counters persist in the SQLite table "alerts" (title TEXT primary key, timesDisplayed,
// dontShowBefore and lastDisplayed INT, times in seconds since the epoch) of the library database
// "data.db" in the documents directory (VLDB), on the object model's shared connection, which
// the App keeps open; the table is made when the module loads. A title's row is made at its
// first registration and never replaced: a later launch keeps its counters, a never-again mark
// included. Every statement binds the title and the numbers, so a title may hold any characters.
// A statement that fails leaves the table as it was and shows nothing; a database that cannot
// be opened prints one warning at load and no alert is ever shown.
//
// Times: now is the App's wall clock (engine::WallClock), whole seconds; now plus n minutes is
// the local calendar time with n added to its minutes (60 n seconds, give or take a change of
// daylight-saving time).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Sqlite.hpp"
#include "engine/platform/NativeUi.hpp"

namespace engine {
class App;
}

namespace vl {

// One registered alert (rebuilt in every launch by the registrations).
struct AlertRecord {
    std::string title, message;
    std::vector<std::string> buttons;
    std::function<void(const engine::AlertAnswer& answer)> callback{};  // the native alert's listener
    double timesToDisplay = -1;    // 0 or less: no total limit
    double timesPerSession = 1;    // 0 or less: no limit in a launch
    int displayedThisSession = 0;
    bool timeControled = false;
    double timeInterval = 0;       // minutes between displays of a time-controlled alert
};

// A row of "alerts".
struct AlertRow {
    std::int64_t timesDisplayed = 0, dontShowBefore = 0, lastDisplayed = 0;
};

class VLAlert : public ModuleObject {
public:
    explicit VLAlert(engine::App& app);
    VL_BOUND(VLAlert);
    std::string typeName() const override { return "VLAlert"; }

    void addAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                  std::function<void(const engine::AlertAnswer&)> callback, std::optional<double> timesToDisplay = {},
                  std::optional<double> timesPerSession = {});
    // `hourInterval` counts minutes.
    void addTimeControledAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                               std::function<void(const engine::AlertAnswer&)> callback, std::optional<double> timesToDisplay,
                               double hourInterval);
    // True when the alert was shown.
    bool displayAlert(const std::string& title);
    void dontShowAgain(const std::string& title);
    void resetAlert(const std::string& title);
    std::optional<std::int64_t> getLastTimeDisplayed(const std::string& title);

    // ---- inspection ----
    std::optional<AlertRow> row(const std::string& title);
    const AlertRecord* record(const std::string& title) const;
    // Seconds since the epoch, whole; and that time plus `minutes` on the local calendar.
    std::int64_t now() const;
    std::int64_t nowPlusMinutes(double minutes) const;

private:
    void registerAlert(AlertRecord record, std::int64_t dontShowBefore);
    void setTimesDisplayed(const std::string& title, std::int64_t times);
    engine::App& app_;
    std::shared_ptr<engine::sql::Database> db_;
    std::map<std::string, AlertRecord> alerts_;
};

}  // namespace vl
