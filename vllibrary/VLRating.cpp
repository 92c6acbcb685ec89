/*
 * Decides when to ask the player for feedback or a rating and remembers the outcome. A status
 * record in the settings file holds the prompt date, the use and event counters, the rated and
 * cancelled flags and the version they belong to. Start and resume events and logged events raise
 * the counters; a check compares them with the configuration and pushes the feedback content when
 * one fits. Signals from the interaction centre then set a flag that blocks further prompts until
 * a reset, which a newer version code triggers at start-up.
 */
#include "vllibrary/VLRating.hpp"

#include <cerrno>
#include <cstdlib>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Runtime.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRate.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace vl {

// ---- the interaction centre ----

namespace interaction {

std::shared_ptr<NotificationCentre> centre(engine::App& app) {
    // The centre is looked up through the manager module at each call; callers test the result,
    // since there may be none.
    const Value manager = require(app, libModule(app, modules::VLInteraction::VLInteractionManager));
    return manager.get("notificationCenter").asObjectOf<NotificationCentre>();
}

void post(engine::App& app, std::string_view name, const Args& payload) {
    if (auto c = centre(app)) c->notify(Signal(name), payload);
}

void postDisplayed(engine::App& app) {
    // The clock is read once so that both signals carry the same time.
    const double now = app.get<engine::WallClock>().now();
    post(app, kDisplayedRateDialogue, {Value(now)});
    post(app, kDisplayedFeedbackContent, {Value(now)});
}

}  // namespace interaction

// ---- dates ----

Value localDateRecord(const engine::LocalTime& m) {
    return Value::record({{"year", m.year},
                          {"month", m.month},
                          {"day", m.day},
                          {"hour", m.hour},
                          {"min", m.min},
                          {"sec", m.sec},
                          {"wday", m.wday},
                          {"yday", m.yday},
                          {"isdst", m.isdst}});
}

// Reads back what localDateRecord writes, except wday and yday, which are not needed to name a
// moment. Year, month and day are required; without one of them there is no date. Fractions are
// cut toward zero.
std::optional<engine::LocalTime> localDateOf(const Value& record) {
    if (!record.isTable()) return std::nullopt;
    auto field = [&](const char* key) -> std::optional<int> {
        const Value v = record.get(key);
        if (!v.isNumber()) return std::nullopt;
        return static_cast<int>(v.asNumber());
    };
    const auto year = field("year"), month = field("month"), day = field("day");
    if (!year || !month || !day) return std::nullopt;
    engine::LocalTime m;
    m.year = *year;
    m.month = *month;
    m.day = *day;
    // The hour of a date record without one is noon, as the system's calendar takes it.
    m.hour = field("hour").value_or(12);
    m.min = field("min").value_or(0);
    m.sec = field("sec").value_or(0);
    m.isdst = record.get("isdst").truthy();
    return m;
}

// ---- the configuration ----

void RatingConfig::schema(Schema<RatingConfig>& s) {
    using C = RatingConfig;
    s.field("title", &C::title).field("message", &C::message);
    s.field("rateButton", &C::rateButton).field("rateLaterButton", &C::rateLaterButton);
    s.field("rateCancelButton", &C::rateCancelButton);
    s.field("androidURL", &C::androidURL).field("iOSURL", &C::iOSURL);
    // Both are kept as raw values here; numberSetting checks their type when they are used and
    // names the offending key.
    s.field("daysToPrompt", &C::daysToPrompt).field("usesToPrompt", &C::usesToPrompt);
    s.field("customEvents", &C::customEvents);
}

namespace {

constexpr const char* kRatingSchedulerModule = "VLRating";

// A version code as a number: a number itself, or a text that is one number; 0 otherwise.
double versionNumber(const Value& v) {
    if (v.isNumber()) return v.asNumber();
    if (!v.isString() || v.asString().empty()) return 0;
    const std::string& text = v.asString();
    // strtod sets errno on a range error but does not clear it, so an old error would otherwise
    // spoil a good number.
    errno = 0;
    char* end = nullptr;
    const double n = std::strtod(text.c_str(), &end);
    // The whole text has to be consumed: "42" gives 42, while "1.2.3" stops after "1.2" and gives
    // 0.
    if (errno != 0 || end != text.c_str() + text.size()) return 0;
    return n;
}

}  // namespace

Rating::Rating(engine::App& app) : ModuleObject(app) {
    record_ = require(app, configModule(app, modules::VLConfig::VLRatingConfig));
    // Unlike an optional configuration, this one is required, and loading the module fails without
    // it.
    if (!record_.isTable()) throw Error("ERROR : VLRating - VLRatingConfig not found!");
    const Where where{&app.console(), kRatingSchedulerModule, "VLRatingConfig"};
    config_ = fromValue<RatingConfig>(record_, where);
    if (config_.customEvents.isTable()) {
        for (const auto& [name, values] : config_.customEvents.asTable()->entries()) {
            // A malformed entry costs a warning and is skipped; the remaining events still load.
            // Inside a good list, values that are not numbers are dropped without a warning.
            if (!name.isString() || !values.isTable()) {
                where.warn("customEvents entry '" + name.toString() + "' expected a list of numbers, got " +
                           vl::typeName(values.type()));
                continue;
            }
            CustomEvent event{name.asString(), {}};
            for (const auto& [_, v] : values.asTable()->entries())
                if (v.isNumber()) event.values.push_back(v.asNumber());
            customEvents_.push_back(std::move(event));
        }
    }
    // Comes last because init may call reset, which reads config_ and walks customEvents_.
    init();
}

std::string Rating::currentVersion() const {
    return app().get<VLBuildSettingsInfo>().text("versionCode").value_or("0");
}

Value Rating::status() const {
    auto& settings = app().get<VLSettingsFile>();
    Value record = settings.read(kStatusKey);
    // On first use an empty table is stored and then read back, so callers get a table and need no
    // nil check of their own.
    if (!record.isTable()) {
        settings.write(kStatusKey, Value::table());
        record = settings.read(kStatusKey);
    }
    return record;
}

// Callers test for nil first, since a missing setting means that the condition is switched off;
// any other value that is not a number is an error.
double Rating::numberSetting(const Value& value, std::string_view key, std::string_view operation) const {
    if (!value.isNumber())
        throw Error("ERROR : VLRating : " + std::string(operation) + " - number expected on VLRatingConfig." +
                    std::string(key) + " ( got " + vl::typeName(value.type()) + ")!");
    return value.asNumber();
}

void Rating::init() {
    // A second pass would register the listeners again and count each start or resume twice.
    if (initialized_) return;
    const Value record = status();
    // The date is set only when none is stored, so the waiting period runs on across restarts
    // instead of beginning anew each time.
    if (record.get(kEventDays).isNil()) resetDaysEvent();
    const std::string current = currentVersion();
    const Value stored = record.get(kRatingVersion);
    // A missing stored version counts as the current one and causes no reset. Stored "41" against
    // current "42" resets, while an equal or lower current version keeps the flags. Stored text
    // that is no number counts as 0.
    if (versionNumber(stored.isNil() ? Value(current) : stored) < versionNumber(Value(current))) reset();

    contentStack_ = ContentStack::create(app());
    contentStack_->gameObject_start();

    // This only counts; the prompt itself waits for the next checkConditionsAndDisplay, called
    // directly or through logEvent.
    uses_ = app().runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& event) {
        if (event.type == "applicationStart" || event.type == "applicationResume") {
            const Value s = status();
            s.set(kEventUses, s.get(kEventUses).numberOr(0) + 1);
        }
        return false;
    });

    // Without a centre the module still works, but the player's answers do not reach it through
    // signals.
    if (auto centre = interaction::centre(app())) {
        auto listen = [&](std::string_view name, void (Rating::*mark)()) {
            outcomes_.emplace_back(centre->registerCallback(Signal(name), Value(Function([this, mark](const Args&) {
                                                                (this->*mark)();
                                                                return Value();
                                                            }))));
        };
        // An accepted rating marks the application as rated. The four other outcomes, accepted
        // mail among them, count as cancelled, so the player is not asked again for this version.
        listen(interaction::kAcceptedRating, &Rating::markRated);
        for (auto name : {interaction::kRefusedRating, interaction::kAcceptedMail, interaction::kRefusedMail,
                          interaction::kRefusedFeedback})
            listen(name, &Rating::cancelRate);
    }
    initialized_ = true;
}

void Rating::markRated() {
    const Value record = status();
    record.set(kApplicationRated, true);
    // The version is stored with the flag so that init can tell at a later start that the flag
    // belongs to an older version.
    record.set(kRatingVersion, currentVersion());
    app().get<VLSettingsFile>().write(kStatusKey, record);
}

void Rating::cancelRate() {
    const Value record = status();
    record.set(kRatingCanceled, true);
    record.set(kRatingVersion, currentVersion());
    app().get<VLSettingsFile>().write(kStatusKey, record);
}

bool Rating::didRate() const { return status().get(kApplicationRated).truthy(); }

bool Rating::rate() {
    const bool rated = app().get<Rate>().rate();
    // The flag is set only when the rating page was really shown or opened; otherwise later
    // prompts stay possible.
    if (rated) markRated();
    return rated;
}

void Rating::reset() {
    const Value record = status();
    record.set(kApplicationRated, false);
    record.set(kRatingCanceled, false);
    record.set(kRatingVersion, currentVersion());
    resetDaysEvent();
    // Counters are set to nil rather than 0; the counting code reads nil as 0, so the next use or
    // event gives 1.
    record.set(kEventUses, Value());
    for (const auto& event : customEvents_) record.set(event.name, Value());
}

void Rating::resetEvent(const std::optional<std::string>& name) {
    if (name) status().set(*name, Value());
}

void Rating::resetDaysEvent() {
    const Value record = status();
    // Without daysToPrompt the stored date is cleared, and dateConditionHolds then answers false.
    if (config_.daysToPrompt.isNil()) {
        record.set(kEventDays, Value());
        return;
    }
    const double days = numberSetting(config_.daysToPrompt, "daysToPrompt", "resetDaysEvent");
    engine::LocalTime moment = engine::localTime(app().get<engine::WallClock>().now());
    // The day is simply added to and may pass the end of the month: the 28th plus 7 is stored as
    // day 35. wday and yday keep today's values, which localDateOf does not read. A fraction is
    // cut, so 2.9 adds 2 days.
    moment.day += static_cast<int>(days);
    record.set(kEventDays, localDateRecord(moment));
}

bool Rating::dateConditionHolds(const Value& record) const {
    const auto moment = localDateOf(record.get(kEventDays));
    // The condition holds from the stored moment onwards, not just on that day; a missing or
    // incomplete date never fulfils it.
    return moment && engine::toEpoch(*moment) <= app().get<engine::WallClock>().now();
}

std::optional<std::string> Rating::checkConditionsAndDisplay() {
    const Value record = status();
    // Either flag ends the check before any setting is read.
    if (record.get(kApplicationRated).truthy() || record.get(kRatingCanceled).truthy()) return std::nullopt;
    std::optional<std::string> condition;
    // The order is fixed: date, then uses, then custom events, and the first that fits is the one
    // returned. Uses must equal the setting exactly: with usesToPrompt 5, a count of 4 or 6 does
    // not fit. A missing count is read as -1 so that it is not taken for 0.
    if (dateConditionHolds(record)) {
        condition = std::string(kEventDays);
    } else if (!config_.usesToPrompt.isNil() &&
               numberSetting(config_.usesToPrompt, "usesToPrompt", "checkConditionsAndDisplay") ==
                   record.get(kEventUses).numberOr(-1)) {
        condition = std::string(kEventUses);
    } else {
        for (const auto& event : customEvents_) {
            const Value counter = record.get(event.name);
            // An event that was not logged since the last reset has no counter and cannot fit.
            if (!counter.isNumber()) continue;
            for (double v : event.values)
                if (v == counter.asNumber()) condition = event.name;
            if (condition) break;
        }
    }
    if (!condition) return std::nullopt;
    displayFeedbackAlert(condition);
    // Done whichever condition fitted: it moves the date daysToPrompt ahead of now, since a date
    // already passed would otherwise prompt again at each check.
    resetDaysEvent();
    return condition;
}

std::optional<std::string> Rating::logEvent(const std::string& name, std::optional<double> value) {
    const Value record = status();
    // A given value replaces the counter, otherwise it grows by one. With a configured list of 3
    // and 10, the third plain call for that event reaches 3 and prompts.
    record.set(name, value ? *value : record.get(name).numberOr(0) + 1);
    return checkConditionsAndDisplay();
}

void Rating::displayFeedbackAlert(const std::optional<std::string>&) {
    // Made at start-up, the stack may lie under what came on the stage since: the prompt shows on top.
    contentStack_->toFront();
    // The content is named by its module path and started with an empty parameter table.
    contentStack_->pushContentAndStart(
        Value(libModule(app(), modules::VLContents::VLContentFeedback::VLContentFeedback)), {Value::table()});
}

void Rating::bind(Binder<Rating>& b) {
    using R = Rating;
    b.name("VLRating")
        .function("init", [](R& r) { r.init(); })
        .function("logEvent",
                  [](R& r, const std::string& name, std::optional<double> value) { return r.logEvent(name, value); })
        .function("checkConditionsAndDisplay", [](R& r) { return r.checkConditionsAndDisplay(); })
        .function("displayFeedbackAlert",
                  [](R& r, std::optional<std::string> condition) { r.displayFeedbackAlert(condition); })
        .function("rate", [](R& r) { return r.rate(); })
        .function("didRate", [](const R& r) { return r.didRate(); })
        .function("cancelRate", [](R& r) { r.cancelRate(); })
        .function("reset", [](R& r) { r.reset(); })
        .function("resetEvent", [](R& r, std::optional<std::string> name) { r.resetEvent(name); })
        .function("resetDaysEvent", [](R& r) { r.resetDaysEvent(); })
        .property("contentStack", [](const R& r) { return r.contentStack(); })
        .property("initialized", [](const R& r) { return r.initialized(); });
}

VL_REGISTER_MODULE(modules::VLRating, moduleValue<Rating>);

}  // namespace vl
