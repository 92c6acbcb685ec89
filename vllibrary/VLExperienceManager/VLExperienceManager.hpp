#pragma once
// VLExperienceManager: a level and the experience gained inside it for one owner (`id`). The
// experience that completes a level (moves the owner from it to the next) is
// `experienceFunction(level)` (vllibrary/VLProgressionsModule.hpp makes such functions).
// Experience starts at 0 on every level change; amounts are never rounded. Where the level and
// experience are kept is the persistence model's business (`persistentModel`): the settings
// store (VLExperienceManagerFilePersistent.hpp) or a row of the application's database class
// (VLExperienceManagerDBPersistentFactory.hpp), or any record whose `new(params)` gives an
// object with getLevel, setLevel, getExperience, setExperience and save (each called with the
// object first). Every change is saved at once.
//
// Notifications, on the default notification centre, with one record:
// - {id, "VLExperienceLevelChanged"} {level = the level after the change}: once for each level
//   gained (a jump of three levels sends three, each with the new level); with
//   `analyticsEventAction`, each is followed by the event hit "VL-Experience" <action>, label
//   and value the level.
// - {id, "VLExperienceExperienceChanged"} {experience, level, experienceForNextLevel =
//   experienceFunction(level)}: experience changed without a level change (from `update` with
//   its flag, as setExperience and increaseExperience run it).
//
// `update` climbs: while the level is below `maxLevel` and the experience reaches the need of
// the level, one level up and the excess carried on. At `maxLevel` the experience only grows,
// silently. What the rules leave open, settled here so that every climb ends:
// - a need that is no positive number (an experience function giving 0, less or nothing for a
//   level below the maximum) is never reached: the level stays, with one warning per level;
// - one update climbs at most a thousand levels; what is left stays as experience, and the next
//   update climbs on;
// - levels run up to a million: setLevel refuses a level above that (or one that is no
//   number), and the climb stops there.
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLProgressionsModule.hpp"

namespace engine {
class App;
}

namespace vl {

// What a persistence model keeps for one owner; the setters change the values in memory, and
// save stores them.
class ExperiencePersistence : public Object {
public:
    VL_BOUND(ExperiencePersistence);
    std::string typeName() const override { return "ExperiencePersistence"; }
    virtual double getLevel() = 0;
    virtual void setLevel(double level) = 0;
    virtual double getExperience() = 0;
    virtual void setExperience(double experience) = 0;
    virtual void save() = 0;
};
using ExperiencePersistencePtr = std::shared_ptr<ExperiencePersistence>;

// The parameters of `new`, handed as they are to the persistence model.
struct ExperienceParams {
    std::optional<std::string> id{};          // required: the owner
    Value persistentModel{};                  // required: a model object, or a record with `new`
    double initialLevel = 1;                  // the level of a new owner, and reset's
    std::optional<double> maxLevel{};         // none: unlimited
    Progression experienceFunction{};         // the experience that completes a level
    std::optional<std::string> analyticsEventAction{};
    static void schema(Schema<ExperienceParams>& s);
};

// A persistence model made in C++ (the settings model, a database model); `new(params)` of a
// model record does the same for dynamic ones.
class ExperiencePersistenceModel {
public:
    virtual ~ExperiencePersistenceModel() = default;
    // The persistence object of the owner `params.id`; `record` is the parameters' record.
    virtual ExperiencePersistencePtr newPersistence(const ExperienceParams& params, const Value& record) = 0;
};

class ExperienceManager : public Object {
public:
    static constexpr int kMaxLevelUpsPerUpdate = 1000;
    static constexpr double kHighestLevel = 1'000'000;

    // `new`: raises without a persistence model ("ERROR : ExperienceManager : Missing
    // persistentModel") or an id ("... Missing ExperienceManager id"). `record` is what the
    // persistence model receives (made from `params` when nil).
    static std::shared_ptr<ExperienceManager> create(engine::App& app, ExperienceParams params, Value record = {});
    ExperienceManager(engine::App& app, ExperienceParams params, Value record, ExperiencePersistencePtr persistence);
    VL_BOUND(ExperienceManager);
    std::string typeName() const override { return "ExperienceManager"; }

    double getLevel() { return persistence_->getLevel(); }
    // Stores the level and experience 0, saves, then one level-changed notification per level
    // gained.
    void setLevel(double level);
    void increaseLevel() { setLevel(getLevel() + 1); }
    double getExperience() { return persistence_->getExperience(); }
    // The experience that completes `level`.
    std::optional<double> getExperienceForLevel(double level);
    // The needs of levels 1 .. level - 1 plus the current experience.
    double getAccumulatedExperience();
    // Stores it, then update(true).
    void setExperience(double experience);
    // A negative amount is allowed.
    void increaseExperience(double amount) { setExperience(getExperience() + amount); }
    bool isMaxed() { return getLevel() >= maxLevel(); }
    double getMaxLevel() const { return maxLevel(); }
    void reset() { setLevel(params_.initialLevel); }
    // Negative experience becomes 0; the climb (see above); saves; the experience notification
    // when `dispatchExperienceNotification` and no level changed.
    void update(bool dispatchExperienceNotification);

    const std::string& id() const { return *params_.id; }
    const Value& params() const { return record_; }
    const ExperiencePersistencePtr& persistentModel() const { return persistence_; }

private:
    double maxLevel() const;
    // The need of `level` when it is a positive number; else nothing, warned once per level.
    std::optional<double> need(double level);

    engine::App& app_;
    ExperienceParams params_;
    Value record_;
    ExperiencePersistencePtr persistence_;
    std::set<double> warnedLevels_;
};

// The module "vllibrary.VLExperienceManager.VLExperienceManager": `new` (parameters record).
class ExperienceManagerModule : public ModuleObject {
public:
    explicit ExperienceManagerModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(ExperienceManagerModule);
};

}  // namespace vl
