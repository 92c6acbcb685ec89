#pragma once
// VLAchievementsManager: the library's achievement engine, also the global VLAchievementsManager
// (set by the module VL; its value offers `new`). A game makes a manager from an achievements
// configuration and posts named game events with a value to it; the manager advances the
// conditions of a small buffer of open achievements of the current achievement level, marks
// achievements completed and announces completions and level-ups, synchronously, as the runtime
// event "achievements" (AchievementsEvent): {name = "achievements", phase = "completed",
// achievements = the records one post or force completed, in buffer order, showBanner = the
// manager's flag} or {name, phase = "levelup"}. Each completed achievement first sends the event
// hit "VL-Achievement" "Complete Achievement" labelled with its id.
//
// Configuration (a deep copy is kept; the caller's record never changes): `achievements` (the
// list of achievement records, in offer order; absent: the record itself is the list),
// `achievementsBufferSize` (the most open achievements tracked at once; absent: none is;
// below 1: one), `json` (the progress file, "VLAchievementsManagerFile.json") and
// `currentLevelKey` (the settings key of the level, "VLAchievementsManagerCurrentLevel").
//
// An achievement record: `id` (its position when absent), `level` (0 when absent), `conditions`
// (event name -> condition, all met at one moment) and `sequentialConditions` (a list of steps,
// each such a map, a step advancing only while every step before it is complete); the manager
// writes `savedInfo`, `completed` and `open` onto its copy. A condition: `value` (the goal),
// `evalFunc` (evalEqual, evalNotEqual, evalGreater, evalGreaterOrEqual (the default),
// evalLower, evalLowerOrEqual), `cumulative` (events add up) and `persists` (its progress
// outlives a clean). The ordering comparisons take numbers; an `evalFunc` of another name, or a
// value a cumulative condition cannot add or a comparison cannot order, prints one warning and
// leaves the condition incomplete.
//
// Saved progress (the logical file `json`, table persistence): id -> {completed, open,
// conditions = event name -> {accumulatedValue, lastValue, completed}, sequentialConditions =
// by step, such maps}. It is written by `new`, `reset`, `save` and on suspend and exit, never
// by a post. Every clean (one at each `new`) restarts the conditions that do not persist. An id
// saved as a number comes back under its number even where JSON turned it into text, so each
// achievement finds its record again. The level is a settings value, written when first read
// (0), by setCurrentLevel, updateLevel and reset.
//
// The buffer holds, in list order, the uncompleted achievements of the current level, up to the
// buffer size; entering it opens an achievement. Completions and level-ups do not refill it: the
// game calls updateCurrentAchievements (or getCurrentAchievements with reload). updateLevel moves
// to the next level when every achievement of the current one is completed (a level without
// achievements never is). In the dynamic face getCurrentAchievements answers the buffer and the
// event index as a list of two.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Events.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLEvents.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kAchievementsEvent = "achievements";

enum class AchievementsPhase { Completed, Levelup };

// The event "achievements" (vllibrary/VLEvents.hpp).
struct AchievementsEvent {
    static constexpr std::string_view kName = kAchievementsEvent;
    static constexpr EventPhases<AchievementsPhase, 2> kPhases{{"completed", "levelup"}};
    AchievementsPhase phase = AchievementsPhase::Completed;
    std::vector<Value> achievements{};  // "completed" only
    bool showBanner = false;            // "completed" only
    Value toValue() const;
    static AchievementsEvent fromValue(const Value& record);
};

// The configuration's own fields.
struct AchievementsConfig {
    Value achievements{};
    std::optional<double> achievementsBufferSize{};
    std::string json = "VLAchievementsManagerFile.json";
    std::string currentLevelKey = "VLAchievementsManagerCurrentLevel";
    static void schema(Schema<AchievementsConfig>& s);
};

// A condition record.
struct AchievementCondition {
    Value value{};
    std::string evalFunc = "evalGreaterOrEqual";
    bool cumulative = false;
    bool persists = false;
    static void schema(Schema<AchievementCondition>& s);
};

class AchievementsManager : public Object {
public:
    // `new`: copies the configuration, saves on suspend and exit, and runs init.
    static std::shared_ptr<AchievementsManager> create(engine::App& app, const Value& config);
    AchievementsManager(engine::App& app, const Value& config);
    VL_BOUND(AchievementsManager);
    std::string typeName() const override { return "VLAchievementsManager"; }

    // Loads, cleans, saves, counts the levels, reads the level and sets showBanner.
    void init();
    // Writes the progress; false when it could not be saved (reported by table persistence).
    bool save();
    // Advances the buffered achievements that test the event; completes those that are done.
    void postEvent(const std::string& name, const Value& value);
    // Forgets every progress (saved) and goes back to level 0.
    void reset();
    // Restarts every condition that does not persist (the achievements' own flags stay).
    void clean();
    // The stored level; 0, stored, when there is none.
    double getCurrentLevel();
    // Nothing for no level.
    void setCurrentLevel(std::optional<double> level);
    void updateLevel();
    std::vector<Value> getAchievementsForLevel(double level);
    // The buffer and the event index (event name -> buffered achievements), built when there
    // is none or when `reload`.
    std::pair<std::vector<Value>, Value> getCurrentAchievements(bool reload = false);
    std::vector<Value> getCurrentCompletedAchievements();
    void updateCurrentAchievements() { getCurrentAchievements(true); }

    // Percentages of progress (not clamped: an incomplete condition may report more than 100).
    double getConditionCompletePercent(const Value& condition, const Value& saved) const;
    double getConditionsCompletePercent(const Value& conditions, const Value& saved) const;
    double getSequentialConditionsCompletePercent(const Value& steps, const Value& saved) const;
    double getAchievementCompletePercent(const Value& achievement) const;
    double getPersistAchievementCompletePercent(const Value& achievement) const;

    // Completes it at once, whatever its conditions (again, when it was).
    void forceCompleteAchievement(const Value& achievement);
    void setShowBanner(bool flag) { showBanner_ = flag; }

    const Value& config() const { return config_; }
    const Value& loadedAchievements() const { return achievements_; }
    const Value& savedAchievementsInfo() const { return saved_; }
    const Value& currentAchievements() const { return buffer_; }
    const Value& eventsLookupTable() const { return index_; }
    double totalLevels() const { return totalLevels_; }
    double currentLevel() const { return currentLevel_; }
    bool showBanner() const { return showBanner_; }

private:
    void load();
    Value savedFor(const Value& achievement) const;
    void refresh(const Value& achievement) const;
    // Cleans the conditions of `conditions` into the saved map (made when missing).
    static void cleanConditions(const Value& conditions, const Value& savedMap);
    // The saved record of the step at `position` (made when missing).
    static Value stepRecord(const Value& saved, double position);
    void update(const Value& condition, const Value& savedCondition, const Value& value, const Value& achievement,
                const std::string& event) const;
    bool compare(const AchievementCondition& condition, const Value& v, const Value& achievement,
                 const std::string& event) const;
    static bool allCompleted(const Value& conditions, const Value& savedMap);
    double persistingPercent(const Value& conditions, const Value& savedMap) const;
    AchievementCondition conditionOf(const Value& record) const;
    void complete(const std::vector<Value>& achievements);
    void warn(const std::string& text) const;

    engine::App& app_;
    Value config_;
    AchievementsConfig settings_;
    Value achievements_ = Value::table();
    Value saved_ = Value::table();
    Value buffer_{};
    Value index_{};
    double totalLevels_ = 0;
    double currentLevel_ = 0;
    bool showBanner_ = false;
    engine::ScopedConnection onSystem_;
};

// The module "vllibrary.VLAchievementsManager": `new` (configuration) gives a manager.
class AchievementsManagerModule : public ModuleObject {
public:
    explicit AchievementsManagerModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(AchievementsManagerModule);
};

}  // namespace vl
