#pragma once
// VLPlayerLevelManager: one player's level and experience, kept as one record in the settings
// store under `key` ("VLPlayerLevelManager"), written at once after every change. Experience is
// the total over the whole game; the threshold of a level, T(L), is the total at which it is
// reached, and a level's span is T(L) - T(L - 1). Every gain and every level-up is announced,
// synchronously, as the runtime event "playerLevel" (PlayerLevelEvent) with the phase
// "experienceIncrease" or "levelIncrease".
//
// Its record: {name = "playerLevel", phase, target = the manager, currentLevel,
// currentExperience, experienceToLevelUp (T(currentLevel + 1)), currentExperienceDelta (gained
// in this level), experienceDeltaToLevelUp (the span stored at the last level-up), and, with
// "experienceIncrease", increasedExperience when the caller gave one}; an `eventInfo` record
// given to the dispatch is that record, the fields set on it.
//
// The saved record: currentLevel, currentExperience, currentExperienceDelta,
// experienceDeltaToLevelUp, experienceForLevel (level as decimal text -> T(level), filled as
// thresholds are needed and never recomputed), and copies of the parameters, put into it at
// every construction and never read back. A new record stands at the initial level and
// experience with T(initialLevel) and T(initialLevel + 1) stored. Later spans follow the
// progression: geometric (the previous span times `base`, at most `ceiling`), linear (plus
// `base`, at most `ceiling`), constant (`base`) or tabled (the table's span for the level, else
// the previous span). Loading the module sets the four type keys as globals.
//
// A gain that reaches the next threshold raises the level (one "levelIncrease" each) and
// carries the excess on, then ends with one "experienceIncrease" carrying the last excess. What
// the rules leave open, and is settled here so that every chain ends:
// - A threshold not stored is computed from the two levels below it, walking up from the
//   highest pair of consecutive stored thresholds below it (whatever starting level a caller
//   names); below the lowest pair the lowest span repeats downward. So thresholds grow with
//   every level, the levels' bounds playing no part. A walk of more than a million levels is
//   refused (nothing), and only a whole level has a threshold.
// - A span that is not positive (a constant `base` of 0, a table entry of 0) keeps the span of
//   the level below, with one warning; a threshold that the sum cannot raise (a span lost in the
//   rounding) is the next number above the one below.
// - At `maxLevel` (or when one gain has raised a thousand levels) a gain that reaches the next
//   threshold is not taken: the experience stays where it was, below the threshold, and the
//   "experienceIncrease" that ends the gain carries 0.
// - Within one gain the settings store holds every step as it happens (listeners read it), and
//   the file is saved once, when the gain ends, however many levels it raised.
// - A first span that is not positive (initialExperienceToLevelUp not above initialExperience)
//   and an unknown progression type are programming errors of `new`.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLEvents.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kPlayerLevelEvent = "playerLevel";
inline constexpr std::string_view kGeometricProgression = "kGeometricProgression";
inline constexpr std::string_view kLinearProgression = "kLinearProgression";
inline constexpr std::string_view kConstantProgression = "kConstantProgression";
inline constexpr std::string_view kTabledProgression = "kTabledProgression";

class PlayerLevelManager;

enum class PlayerLevelPhase { LevelIncrease, ExperienceIncrease };

// The event "playerLevel" (vllibrary/VLEvents.hpp).
struct PlayerLevelEvent {
    static constexpr std::string_view kName = kPlayerLevelEvent;
    static constexpr EventPhases<PlayerLevelPhase, 2> kPhases{{"levelIncrease", "experienceIncrease"}};
    PlayerLevelPhase phase = PlayerLevelPhase::ExperienceIncrease;
    std::shared_ptr<PlayerLevelManager> target;
    double currentLevel = 0;
    double currentExperience = 0;
    std::optional<double> experienceToLevelUp{};
    double currentExperienceDelta = 0;
    double experienceDeltaToLevelUp = 0;
    std::optional<double> increasedExperience{};  // "experienceIncrease" only
    Value info{};                                // the caller's eventInfo record, or nil
    Value toValue() const;
    static PlayerLevelEvent fromValue(const Value& record);
};

// The step parameters of a progression.
struct ProgressionStepParams {
    double base = 1.32;              // factor, addend or constant span
    std::optional<double> ceiling{};  // geometric and linear: the largest span (none: unlimited)
    Value progressionTable{};        // tabled: spans by level number
    static void schema(Schema<ProgressionStepParams>& s);
};

struct ExperienceProgression {
    std::string type{kGeometricProgression};
    ProgressionStepParams params{};
    static void schema(Schema<ExperienceProgression>& s);
};

// The parameters of `new`; the caller's record is completed with the defaults, nested records
// key by key.
struct PlayerLevelParams {
    std::string key = "VLPlayerLevelManager";
    double initialLevel = 1;
    double minLevel = 0;                 // the lowest level setLevel and increaseLevel accept
    std::optional<double> maxLevel{};    // none: unlimited
    double initialExperience = 0;        // T(initialLevel)
    double initialExperienceToLevelUp = 1500;  // T(initialLevel + 1)
    ExperienceProgression experienceProgression{};
    static void schema(Schema<PlayerLevelParams>& s);
};

class PlayerLevelManager : public Object {
public:
    // The most levels one gain raises, and the longest walk a threshold is computed over.
    static constexpr int kMaxLevelUpsPerGain = 1000;
    static constexpr double kMaxThresholdWalk = 1'000'000;

    // `new`: reads the record under the key, or makes and writes a new one.
    static std::shared_ptr<PlayerLevelManager> create(engine::App& app, PlayerLevelParams params = {});
    PlayerLevelManager(engine::App& app, PlayerLevelParams params);
    VL_BOUND(PlayerLevelManager);
    std::string typeName() const override { return "VLPlayerLevelManager"; }

    double getLevel();
    // Nothing for a missing level or one outside minLevel..maxLevel; changes no experience and
    // sends nothing.
    void setLevel(std::optional<double> level);
    // One level up, the experience set to the threshold reached (see above).
    void increaseLevel();
    // T(level), computed without storing it; nothing when it cannot be (see above).
    std::optional<double> calculateExperienceForLevel(double level, std::optional<double> fromLevel = std::nullopt);
    // T(level): the stored one, else computed and stored; nothing for no level.
    std::optional<double> getExperienceForLevel(std::optional<double> level, std::optional<double> fromLevel = std::nullopt);
    std::optional<double> getExperienceToLevelUp();
    double getExperienceDeltaToLevelUp();
    double getCurrentExperience();
    // Sets the total experience to `experience` (raising levels as it reaches thresholds);
    // `experienceDelta` is the gain the event reports. Nothing for no experience.
    void setCurrentExperience(std::optional<double> experience, std::optional<double> experienceDelta = std::nullopt);
    double getExperienceDelta();
    // Nothing for a missing or negative gain.
    void increaseExperience(std::optional<double> gain);
    bool isMaxed();
    // Starts the record over from its initial values and writes it; the old record. No event.
    Value reset();

    void dispatchLevelManagerEvent(PlayerLevelPhase phase, const Value& eventInfo = {},
                                   std::optional<double> increasedExperience = std::nullopt);
    void dispatchLevelUpEvent() { dispatchLevelManagerEvent(PlayerLevelPhase::LevelIncrease); }
    void dispatchExperienceChangedEvent(std::optional<double> increasedExperience) {
        dispatchLevelManagerEvent(PlayerLevelPhase::ExperienceIncrease, {}, increasedExperience);
    }

    const std::string& key() const { return params_.key; }
    // The player record (the settings store's own).
    const Value& savedInfo() const { return info_; }
    void setSavedInfo(const Value& record) { info_ = record; }

private:
    // The record, or the programming error of `method` when there is none.
    const Value& info(std::string_view method) const;
    double number(std::string_view method, std::string_view field);
    void setNumber(std::string_view field, double value) { info_.set(Value(field), value); }
    Value newRecord() const;
    void copyParams(const Value& record) const;
    void write();
    // The stored thresholds (level -> T), whole levels only.
    std::map<double, double> storedThresholds() const;
    // T(level) and, when the walk computed it, T(level - 1).
    std::optional<std::pair<double, std::optional<double>>> computeThreshold(double level) const;
    double span(double level, double previousSpan) const;
    double nextThreshold(double level, double below, double previousSpan) const;

    engine::App& app_;
    PlayerLevelParams params_;
    Value info_;
    bool gaining_ = false;  // within setCurrentExperience
    bool unsaved_ = false;  // the record changed since the file was last saved
};

// The module "vllibrary.VLPlayerLevelManager": `new` (parameters record) gives a manager.
class PlayerLevelModule : public ModuleObject {
public:
    explicit PlayerLevelModule(engine::App& app);
    VL_BOUND(PlayerLevelModule);
};

}  // namespace vl
