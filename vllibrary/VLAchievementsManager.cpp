/*
 * Tracks a game's achievements: the game posts named events with a value, and each one is judged
 * against the conditions of the achievements in a small buffer taken from the current level.
 * Definitions come from the config, progress lives in a separate saved table keyed by achievement
 * id and written to disk, and the current level lives in the settings file. Loading has to come
 * before everything else, since it gives ids and makes the saved records that the other steps look
 * up. Completions and level changes go out as runtime events, and a group of functions turns saved
 * progress into percentages.
 */
#include "vllibrary/VLAchievementsManager.hpp"

#include <algorithm>
#include <set>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

namespace {
// The table under `key` of `record`, made when missing.
Value ensureTable(const Value& record, const Value& key) {
    // The returned table is the one held in the record, so what callers write into it lands in the
    // saved data.
    Value t = record.get(key);
    if (!t.isTable()) {
        t = Value::table();
        record.set(key, t);
    }
    return t;
}

// The entry of `map` under a number key, looking also under its text, the form JSON gives a
// number key of a record that is no list; `move` puts a text-keyed entry back under the number.
Value entryOf(const Value& map, const Value& key, bool move) {
    if (!map.isTable()) return Value();
    Value entry = map.get(key);
    // An entry under the number wins; the text form is tried only when that is missing, so "2" is
    // looked up only after 2 gave nothing.
    if (!entry.isNil() || !key.isNumber()) return entry;
    const Value text(formatNumber(key.asNumber()));
    entry = map.get(text);
    if (move && !entry.isNil()) {
        // The text key goes away as the number key comes in, so one entry never sits under both
        // and later plain lookups by number find it.
        map.set(text, Value());
        map.set(key, entry);
    }
    return entry;
}

// The ordering comparisons by name; nothing for another name.
std::optional<bool> ordered(const std::string& evalFunc, double v, double goal) {
    if (evalFunc == "evalGreater") return v > goal;
    if (evalFunc == "evalGreaterOrEqual") return v >= goal;
    if (evalFunc == "evalLower") return v < goal;
    if (evalFunc == "evalLowerOrEqual") return v <= goal;
    return std::nullopt;
}

// Each name of a map of conditions, in the map's order.
template <class F>
void forEachName(const Value& conditions, F&& f) {
    if (!conditions.isTable()) return;
    for (const auto& [name, condition] : conditions.asTable()->entries()) f(name, condition);
}
}  // namespace

Value AchievementsEvent::toValue() const {
    Value e = engine::makeEvent(kName);
    e.set("phase", Value(kPhases.name(phase)));
    // Only a completion carries the list and the banner flag; a level-up event has its phase
    // alone.
    if (phase == AchievementsPhase::Completed) {
        e.set("achievements", vl::toValue(achievements));
        e.set("showBanner", showBanner);
    }
    return e;
}

// The reverse of toValue, with gaps filled: no readable phase counts as Completed, and a missing
// list becomes an empty one.
AchievementsEvent AchievementsEvent::fromValue(const Value& r) {
    Value list = r.get("achievements");
    return {kPhases.from(r.get("phase"), AchievementsPhase::Completed),
            list.isTable() ? list.asTable()->array() : std::vector<Value>{}, r.get("showBanner").truthy()};
}

void AchievementsConfig::schema(Schema<AchievementsConfig>& s) {
    using C = AchievementsConfig;
    s.field("achievements", &C::achievements)
        .field("achievementsBufferSize", &C::achievementsBufferSize)
        .field("json", &C::json)
        .field("currentLevelKey", &C::currentLevelKey)
        .completesRecord();
}

void AchievementCondition::schema(Schema<AchievementCondition>& s) {
    using C = AchievementCondition;
    s.field("value", &C::value).field("evalFunc", &C::evalFunc).field("cumulative", &C::cumulative).field("persists", &C::persists);
}

// Takes in a copy of the config and its settings but loads nothing; create follows up with init
// for that. Progress is written when the app is suspended or exits, so between those moments
// changes stay in memory unless save is called.
AchievementsManager::AchievementsManager(engine::App& app, const Value& config)
    : app_(app), config_(config.isTable() ? VLTable::copy(config) : Value::table()) {
    settings_ = fromValue<AchievementsConfig>(config_, Where{&app.console(), "VLAchievementsManager", "new"});
    onSystem_ = app.runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& event) {
        if (event.type == "applicationSuspend" || event.type == "applicationExit") save();
        return false;
    });
}

std::shared_ptr<AchievementsManager> AchievementsManager::create(engine::App& app, const Value& config) {
    auto manager = std::make_shared<AchievementsManager>(app, config);
    manager->init();
    return manager;
}

void AchievementsManager::warn(const std::string& text) const {
    app_.console().print("WARNING : VLAchievementsManager : postEvent - " + text);
}

AchievementCondition AchievementsManager::conditionOf(const Value& record) const {
    return fromValue<AchievementCondition>(record, Where{&app_.console(), "VLAchievementsManager", "condition"});
}

// ---- loading and saving ----

void AchievementsManager::load() {
    // Without an `achievements` table the config itself is taken as the list of achievements.
    achievements_ = settings_.achievements.isTable() ? settings_.achievements : config_;
    Value stored = app_.get<VLTableToDisk>().read(settings_.json);
    saved_ = stored.isTable() ? stored : Value::table();
    const auto& list = achievements_.asTable()->array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Value& achievement = list[i];
        if (!achievement.isTable()) continue;
        Value id = achievement.get("id");
        if (id.isNil()) {
            // An achievement without an id gets its position counted from 1, so the third becomes
            // 3. Saved progress hangs on that number, so inserting or reordering such entries
            // attaches old progress to other achievements.
            id = Value(static_cast<double>(i + 1));
            achievement.set("id", id);
        }
        // The move matters here: savedFor looks only under the id as it stands, so a number id
        // read back from JSON as text must return to its number key. An achievement with no record
        // yet gets an empty one.
        if (!entryOf(saved_, id, true).isTable()) saved_.set(id, Value::table());
    }
}

bool AchievementsManager::save() { return app_.get<VLTableToDisk>().write(saved_, settings_.json); }

// Conditions that do not persist are cleared before the save, so both memory and disk begin a
// session with them at zero while persisting ones carry on.
void AchievementsManager::init() {
    load();
    clean();
    save();
    totalLevels_ = 0;
    for (const auto& a : achievements_.asTable()->array())
        if (a.isTable()) totalLevels_ = std::max(totalLevels_, a.get("level").numberOr(0));
    currentLevel_ = getCurrentLevel();
    showBanner_ = true;
}

Value AchievementsManager::savedFor(const Value& achievement) const { return saved_.get(achievement.get("id")); }

// Finds or makes the saved record of one step; positions count from 1, while callers loop from 0
// and add one.
Value AchievementsManager::stepRecord(const Value& saved, double position) {
    Value steps = ensureTable(saved, Value("sequentialConditions"));
    Value step = entryOf(steps, Value(position), true);
    if (!step.isTable()) {
        step = Value::table();
        steps.set(Value(position), step);
    }
    return step;
}

// Gives every named condition a saved record, then zeroes those that do not persist. A persisting
// one keeps its sum and its completed flag.
void AchievementsManager::cleanConditions(const Value& conditions, const Value& savedMap) {
    forEachName(conditions, [&](const Value& name, const Value& condition) {
        Value record = ensureTable(savedMap, name);
        if (!condition.get("persists").truthy()) {
            record.set("accumulatedValue", 0);
            record.set("completed", false);
        }
    });
}

// Clears progress inside achievements only; the completed flag of the achievement itself is left
// alone, so one already earned stays earned.
void AchievementsManager::clean() {
    for (const auto& a : achievements_.asTable()->array()) {
        Value saved = savedFor(a);
        if (!saved.isTable()) continue;
        if (Value conditions = a.get("conditions"); conditions.isTable())
            cleanConditions(conditions, ensureTable(saved, Value("conditions")));
        if (Value steps = a.get("sequentialConditions"); steps.isTable()) {
            const auto& list = steps.asTable()->array();
            for (std::size_t j = 0; j < list.size(); ++j) cleanConditions(list[j], stepRecord(saved, static_cast<double>(j + 1)));
        }
    }
}

void AchievementsManager::reset() {
    // A nil buffer makes the next getCurrentAchievements build buffer and index anew from the
    // cleared progress.
    buffer_ = Value();
    index_ = Value();
    saved_ = Value::table();
    // The empty table must reach the disk before load, which reads the file again and would
    // otherwise bring the old progress back. Load then makes a fresh record for every achievement.
    save();
    load();
    setCurrentLevel(0.0);
}

// ---- levels ----

double AchievementsManager::getCurrentLevel() {
    auto& settings = app_.get<VLSettingsFile>();
    Value stored = settings.read(settings_.currentLevelKey);
    if (stored.isNumber()) return stored.asNumber();
    // On a first run the level 0 is written at once, so later reads find a number.
    settings.write(settings_.currentLevelKey, 0);
    return 0;
}

// Without a level this does nothing. Otherwise the member and the settings file change together;
// the level logic here reads the file through getCurrentLevel, not the member.
void AchievementsManager::setCurrentLevel(std::optional<double> level) {
    if (!level) return;
    currentLevel_ = *level;
    app_.get<VLSettingsFile>().write(settings_.currentLevelKey, *level);
}

// Moves up one level at most per call, once every achievement of the current level is saved as
// completed. With level 2 fully done, 3 is stored and Levelup is sent.
void AchievementsManager::updateLevel() {
    const double level = getCurrentLevel();
    const std::vector<Value> ofLevel = getAchievementsForLevel(level);
    // A level with no achievements ends here, so the level does not climb past the last defined
    // one plus one.
    if (ofLevel.empty()) return;
    for (const auto& a : ofLevel)
        if (!savedFor(a).get("completed").truthy()) return;
    // The new level is stored before the event goes out, so listeners already read it. The buffer
    // still holds the old level's achievements until it is reloaded.
    setCurrentLevel(level + 1);
    app_.runtime().dispatchEvent(AchievementsEvent{AchievementsPhase::Levelup});
}

// Copies the saved state onto the definition for callers to read. It can be const because it
// changes the achievement's table, not the manager; the copies are only as fresh as the last
// refresh.
void AchievementsManager::refresh(const Value& achievement) const {
    Value saved = savedFor(achievement);
    achievement.set("savedInfo", saved);
    achievement.set("completed", saved.get("completed"));
    achievement.set("open", saved.get("open"));
}

std::vector<Value> AchievementsManager::getAchievementsForLevel(double level) {
    std::vector<Value> out;
    for (const auto& a : achievements_.asTable()->array())
        if (a.isTable() && a.get("level").numberOr(0) == level) {
            refresh(a);
            out.push_back(a);
        }
    return out;
}

// ---- the buffer ----

std::pair<std::vector<Value>, Value> AchievementsManager::getCurrentAchievements(bool reload) {
    // The buffer is built on first use and then kept, even as its achievements complete; only a
    // reload or a reset makes room for the next ones.
    if (buffer_.isNil() || reload) {
        buffer_ = Value::table();
        index_ = Value::table();
        // Without a buffer size both tables stay empty, and posted events then reach no
        // achievement.
        if (settings_.achievementsBufferSize) {
            for (const auto& a : getAchievementsForLevel(getCurrentLevel())) {
                Value saved = savedFor(a);
                if (saved.get("completed").truthy()) continue;
                buffer_.asTable()->push(a);
                // An event name used in both the conditions and a step must list the achievement
                // once. Listed twice, a posted 5 would be added to a cumulative sum as 10.
                std::set<std::string> indexed;
                auto enter = [&](const Value& name, const Value&) {
                    if (indexed.insert(name.toString()).second) ensureTable(index_, name).asTable()->push(a);
                };
                forEachName(a.get("conditions"), enter);
                if (Value steps = a.get("sequentialConditions"); steps.isTable())
                    for (const auto& step : steps.asTable()->array()) forEachName(step, enter);
                if (!saved.get("open").truthy()) saved.set("open", true);
                refresh(a);
                // Checked after the push and counting only unfinished achievements: with size 3
                // and the first two of the level completed, the buffer takes the third, fourth and
                // fifth.
                if (static_cast<double>(buffer_.asTable()->length()) >= *settings_.achievementsBufferSize) break;
            }
        }
    }
    return {buffer_.asTable()->array(), index_};
}

// Finds those completed since the buffer was built, because completed ones are left out at
// building time.
std::vector<Value> AchievementsManager::getCurrentCompletedAchievements() {
    std::vector<Value> out;
    for (const auto& a : getCurrentAchievements().first)
        if (savedFor(a).get("completed").truthy()) out.push_back(a);
    return out;
}

// ---- game events ----

bool AchievementsManager::compare(const AchievementCondition& condition, const Value& v, const Value& achievement,
                                  const std::string& event) const {
    // Equality works for values of any type, so these two come before the checks that demand
    // numbers.
    if (condition.evalFunc == "evalEqual") return v == condition.value;
    if (condition.evalFunc == "evalNotEqual") return v != condition.value;
    const std::string where = "achievement " + achievement.get("id").toString() + ", event '" + event + "': ";
    // The trial call with zeros only asks whether the name is known, which keeps an unknown name
    // apart from a comparison that is false. The dereference at the end relies on it.
    if (!ordered(condition.evalFunc, 0, 0)) {
        warn(where + "'" + condition.evalFunc + "' is no comparison; the condition stays incomplete");
        return false;
    }
    if (!v.isNumber() || !condition.value.isNumber()) {
        warn(where + condition.evalFunc + " cannot order " + v.toString() + " and " + condition.value.toString() +
             "; the condition stays incomplete");
        return false;
    }
    return *ordered(condition.evalFunc, v.asNumber(), condition.value.asNumber());
}

// Applies one posted value to one condition's saved record. The completed flag is judged anew each
// time and is not latched: with evalGreater and a goal of 10, a 12 sets it and a following 8
// clears it, unless the achievement was completed in between.
void AchievementsManager::update(const Value& record, const Value& saved, const Value& value, const Value& achievement,
                                 const std::string& event) const {
    const AchievementCondition condition = conditionOf(record);
    if (condition.cumulative) {
        if (!value.isNumber()) {
            warn("achievement " + achievement.get("id").toString() + ", event '" + event + "': the value " +
                 value.toString() + " cannot be added up; the condition stays as it was");
            // Leaving early keeps the sum and the completed flag from the last good value.
            return;
        }
        const double sum = saved.get("accumulatedValue").numberOr(0) + value.asNumber();
        saved.set("accumulatedValue", sum);
        // The sum is compared, not the posted value: 3 and then 4 against evalGreaterOrEqual 5
        // gives 3, incomplete, then 7, complete.
        saved.set("completed", compare(condition, Value(sum), achievement, event));
    } else {
        saved.set("lastValue", value);
        saved.set("completed", compare(condition, value, achievement, event));
    }
}

// No conditions, or something that is no table, counts as all completed, so an empty step does not
// block the ones after it.
bool AchievementsManager::allCompleted(const Value& conditions, const Value& savedMap) {
    bool all = true;
    forEachName(conditions, [&](const Value& name, const Value&) {
        all = all && savedMap.get(name).get("completed").truthy();
    });
    return all;
}

// Looks the event up in the index, so only buffered achievements that name it are touched. For
// each it updates the plain conditions, walks the steps in order and then judges the whole; the
// first call also builds the buffer.
void AchievementsManager::postEvent(const std::string& name, const Value& value) {
    const Value event(name);
    const Value listed = getCurrentAchievements().second.get(event);
    if (!listed.isTable()) return;
    std::vector<Value> done;
    for (const Value& a : std::vector<Value>(listed.asTable()->array())) {
        Value saved = savedFor(a);
        // A completed achievement takes no more values, which also keeps postEvent from announcing
        // it twice.
        if (!saved.isTable() || saved.get("completed").truthy()) continue;
        const Value conditions = a.get("conditions");
        if (conditions.isTable()) {
            if (Value condition = conditions.get(event); condition.isTable())
                update(condition, ensureTable(ensureTable(saved, Value("conditions")), event), value, a, name);
        }
        bool stepsComplete = true;  // every step so far judged complete in this walk
        if (Value steps = a.get("sequentialConditions"); steps.isTable()) {
            const auto& list = steps.asTable()->array();
            for (std::size_t j = 0; j < list.size(); ++j) {
                // Steps before the first incomplete one are judged again with every event they
                // name, so an earlier step can fall back to incomplete.
                Value stepMap = stepRecord(saved, static_cast<double>(j + 1));
                if (!stepsComplete) {
                    // Steps behind an incomplete one are wiped on each walk, so progress cannot be
                    // gathered out of order; persisting conditions keep theirs.
                    cleanConditions(list[j], stepMap);
                    continue;
                }
                Value record = ensureTable(stepMap, event);
                if (Value condition = list[j].get(event); condition.isTable()) update(condition, record, value, a, name);
                // The result opens the next step within the same walk. If two steps both want
                // "jump" evalEqual 1, a single posted 1 completes both.
                stepsComplete = allCompleted(list[j], stepMap);
            }
        }
        // A missing part counts as met, so an achievement may have conditions, steps or both, and
        // with both it needs both.
        const bool conditionsMet = !conditions.isTable() || allCompleted(conditions, ensureTable(saved, Value("conditions")));
        if (conditionsMet && stepsComplete) done.push_back(a);
    }
    // Completions are gathered first and announced after the loop, so one event carries them all
    // and listeners run when every record is up to date.
    if (!done.empty()) complete(done);
}

// Marks both the definition and the saved record before the event is sent, so a listener that
// calls updateLevel sees them as completed. Nothing is written to disk here.
void AchievementsManager::complete(const std::vector<Value>& achievements) {
    auto& analytics = app_.get<VLAnalytics>();
    for (const auto& a : achievements) {
        a.set("completed", true);
        if (Value saved = savedFor(a); saved.isTable()) saved.set("completed", true);
        analytics.sendEventHit("VL-Achievement", "Complete Achievement", a.get("id").toString());
    }
    app_.runtime().dispatchEvent(AchievementsEvent{AchievementsPhase::Completed, achievements, showBanner_});
}

// Skips the conditions and leaves their saved records as they are, so the percentages, which read
// those records, may still be below 100 afterwards. Calling it again announces the achievement
// again.
void AchievementsManager::forceCompleteAchievement(const Value& achievement) {
    if (achievement.isTable()) complete({achievement});
}

// ---- percentages ----

double AchievementsManager::getConditionCompletePercent(const Value& record, const Value& saved) const {
    if (saved.get("completed").truthy()) return 100;
    const AchievementCondition condition = conditionOf(record);
    // A goal that is no number allows no fraction, so such a condition stands at 0 until it is
    // completed and then at 100.
    if (!condition.value.isNumber()) return 0;
    const double goal = condition.value.asNumber();
    Value progress = saved.get("accumulatedValue");
    if (!progress.isNumber()) progress = saved.get("lastValue");
    const double s = progress.numberOr(0);
    const std::string& f = condition.evalFunc;
    // The lower the value, the nearer the goal, so the fraction is turned over. The added 1 fits
    // the strict comparison in whole numbers: with a goal of 10, 19 gives 50 and 9 gives 100. The
    // test before it keeps the divisor above zero.
    if (f == "evalLower") return s > -1 ? 100 * goal / (s + 1) : 0;
    // No added 1 here, since reaching the goal is enough: with a goal of 10, 20 gives 50 and 10
    // gives 100.
    if (f == "evalLowerOrEqual") return s > 0 ? 100 * goal / s : 0;
    if (f == "evalEqual" || f == "evalNotEqual" || f == "evalGreater" || f == "evalGreaterOrEqual")
        return goal > 0 ? 100 * s / goal : 0;
    return 0;
}

// A plain average with equal weights: conditions at 100 and 40 give 70. With no conditions the
// result is 0, and one without a saved record is computed as if nothing had been posted.
double AchievementsManager::getConditionsCompletePercent(const Value& conditions, const Value& saved) const {
    double sum = 0;
    int count = 0;
    forEachName(conditions, [&](const Value& name, const Value& condition) {
        const Value record = saved.get(name);
        sum += getConditionCompletePercent(condition, record.isTable() ? record : Value::table());
        ++count;
    });
    return count > 1 ? sum / count : sum;
}

// Conditions that do not persist are left out of the count as well as the sum, so they do not pull
// the average down: a persisting one at 60 beside another at 0 gives 60.
double AchievementsManager::persistingPercent(const Value& conditions, const Value& saved) const {
    double sum = 0;
    int count = 0;
    forEachName(conditions, [&](const Value& name, const Value& condition) {
        if (!condition.get("persists").truthy()) return;
        const Value record = saved.get(name);
        sum += getConditionCompletePercent(condition, record.isTable() ? record : Value::table());
        ++count;
    });
    return count > 1 ? sum / count : sum;
}

namespace {
// The average over the steps of `part` (a step's map and its saved map); 0 without steps.
template <class F>
double overSteps(const Value& steps, const Value& saved, F&& part) {
    if (!steps.isTable() || steps.asTable()->length() == 0) return 0;
    const auto& list = steps.asTable()->array();
    double sum = 0;
    for (std::size_t j = 0; j < list.size(); ++j) {
        // Read without moving text keys, so asking for a percentage leaves the saved table
        // unchanged.
        const Value record = entryOf(saved, Value(static_cast<double>(j + 1)), false);
        sum += part(list[j], record.isTable() ? record : Value::table());
    }
    return sum / static_cast<double>(list.size());
}

// The average of an achievement's parts: its conditions and its steps, each when present; 100
// with neither.
template <class C, class S>
double averageOfParts(const Value& achievement, const Value& saved, C&& conditionsPart, S&& stepsPart) {
    double sum = 0;
    int parts = 0;
    auto savedPart = [&saved](const char* field) {
        Value v = saved.get(field);
        return v.isTable() ? v : Value::table();
    };
    if (Value conditions = achievement.get("conditions"); conditions.isTable()) {
        sum += conditionsPart(conditions, savedPart("conditions"));
        ++parts;
    }
    if (Value steps = achievement.get("sequentialConditions"); steps.isTable()) {
        sum += stepsPart(steps, savedPart("sequentialConditions"));
        ++parts;
    }
    // Conditions and steps weigh the same however many entries each has: one condition at 50 and
    // four steps averaging 100 give 75.
    return parts == 0 ? 100 : sum / parts;
}
}  // namespace

double AchievementsManager::getSequentialConditionsCompletePercent(const Value& steps, const Value& saved) const {
    return overSteps(steps, saved, [this](const Value& step, const Value& s) { return getConditionsCompletePercent(step, s); });
}

// Hands the two averaging functions to averageOfParts, which picks the saved part belonging to
// each.
double AchievementsManager::getAchievementCompletePercent(const Value& achievement) const {
    return averageOfParts(
        achievement, savedFor(achievement),
        [this](const Value& c, const Value& s) { return getConditionsCompletePercent(c, s); },
        [this](const Value& steps, const Value& s) { return getSequentialConditionsCompletePercent(steps, s); });
}

// Same averaging, but counting only what survives clean, both in the conditions and within each
// step. A part with no persisting condition still counts, as 0.
double AchievementsManager::getPersistAchievementCompletePercent(const Value& achievement) const {
    auto persisting = [this](const Value& c, const Value& s) { return persistingPercent(c, s); };
    return averageOfParts(achievement, savedFor(achievement), persisting, [&](const Value& steps, const Value& s) {
        return overSteps(steps, s, persisting);
    });
}

// Scripts pass postEvent a record whose `value` field is posted, while C++ callers pass the value
// itself.
void AchievementsManager::bind(Binder<AchievementsManager>& b) {
    using M = AchievementsManager;
    b.name("VLAchievementsManager")
        .method("init", &M::init)
        .method("save", [](M& m) { m.save(); })
        .method("postEvent", [](M& m, const std::string& name, const Value& params) { m.postEvent(name, params.get("value")); })
        .method("reset", &M::reset)
        .method("clean", &M::clean)
        .method("getCurrentLevel", &M::getCurrentLevel)
        .method("setCurrentLevel", &M::setCurrentLevel)
        .method("updateLevel", &M::updateLevel)
        .method("getAchievementsForLevel", &M::getAchievementsForLevel)
        .method("getCurrentAchievements",
                [](M& m, std::optional<bool> reload) {
                    auto [buffer, index] = m.getCurrentAchievements(reload.value_or(false));
                    // The pair becomes one array, the buffered achievements first and the index by
                    // event name second.
                    return Value::array({toValue(buffer), index});
                })
        .method("getCurrentCompletedAchievements", &M::getCurrentCompletedAchievements)
        .method("updateCurrentAchievements", &M::updateCurrentAchievements)
        .method("getConditionCompletePercent", &M::getConditionCompletePercent)
        .method("getConditionsCompletePercent", &M::getConditionsCompletePercent)
        .method("getSequentialConditionsCompletePercent", &M::getSequentialConditionsCompletePercent)
        .method("getAchievementCompletePercent", &M::getAchievementCompletePercent)
        .method("getPersistAchievementCompletePercent", &M::getPersistAchievementCompletePercent)
        .method("forceCompleteAchievement", &M::forceCompleteAchievement)
        .method("setShowBanner", &M::setShowBanner)
        .property("config", &M::config)
        .property("loadedAchievements", &M::loadedAchievements)
        .property("savedAchievementsInfo", &M::savedAchievementsInfo)
        .property("currentAchievements", &M::currentAchievements)
        .property("eventsLookupTable", &M::eventsLookupTable)
        .property("totalLevels", &M::totalLevels)
        .property("currentLevel", &M::currentLevel)
        .property("showBanner", &M::showBanner, &M::setShowBanner);
}

void AchievementsManagerModule::bind(Binder<AchievementsManagerModule>& b) {
    // Scripts get their manager through create, so it is loaded and initialised before they can
    // post to it.
    b.name("VLAchievementsManager").function("new", [](engine::App& app, const Value& config) {
        return AchievementsManager::create(app, config);
    });
}

VL_REGISTER_MODULE(modules::VLAchievementsManager, moduleValue<AchievementsManagerModule>);

}  // namespace vl
