/*
 * Keeps one owner's level and experience through a persistence object and turns experience into
 * levels. Changes of experience go through setExperience into update, which loops: it corrects
 * negative amounts, climbs a level at a time through setLevel, then saves and notifies. Level and
 * experience are not cached here but read from the persistence object whenever they are needed.
 * Scripts reach the same methods through the bindings, and a script's own persistence record is
 * wrapped to look like a C++ one.
 */
#include "vllibrary/VLExperienceManager/VLExperienceManager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLPersistenceModels.hpp"

namespace vl {

namespace {
// The persistence object of a script's record.
class RecordExperiencePersistence final : public ExperiencePersistence {
public:
    explicit RecordExperiencePersistence(PersistenceRecord record) : record_(std::move(record)) {}
    // An answer that is not a number counts as 0, here and in getExperience.
    double getLevel() override { return record_.call("getLevel").numberOr(0); }
    void setLevel(double level) override { record_.call("setLevel", level); }
    double getExperience() override { return record_.call("getExperience").numberOr(0); }
    void setExperience(double experience) override { record_.call("setExperience", experience); }
    void save() override { record_.call("save"); }

private:
    PersistenceRecord record_;
};
}  // namespace

// Binds the C++ persistence objects under the same five names that a script's persistence record
// provides, so scripts can use either kind alike.
void ExperiencePersistence::bind(Binder<ExperiencePersistence>& b) {
    using P = ExperiencePersistence;
    b.name("ExperiencePersistence")
        .method("getLevel", &P::getLevel)
        .method("setLevel", &P::setLevel)
        .method("getExperience", &P::getExperience)
        .method("setExperience", &P::setExperience)
        .method("save", &P::save);
}

void ExperienceParams::schema(Schema<ExperienceParams>& s) {
    using P = ExperienceParams;
    s.field("id", &P::id)
        .field("persistentModel", &P::persistentModel)
        .field("initialLevel", &P::initialLevel)
        .field("maxLevel", &P::maxLevel)
        .field("experienceFunction", &P::experienceFunction)
        .field("analyticsEventAction", &P::analyticsEventAction);
}

ExperienceManager::ExperienceManager(engine::App& app, ExperienceParams params, Value record,
                                     ExperiencePersistencePtr persistence)
    : app_(app), params_(std::move(params)), record_(std::move(record)), persistence_(std::move(persistence)) {}

std::shared_ptr<ExperienceManager> ExperienceManager::create(engine::App& app, ExperienceParams params, Value record) {
    if (params.persistentModel.isNil()) throw Error("ERROR : ExperienceManager : Missing persistentModel");
    // id() dereferences the optional without a test and relies on this check.
    if (!params.id) throw Error("ERROR : ExperienceManager : Missing ExperienceManager id");
    // Must happen before params is moved into the manager below; the persistence model is given
    // both forms.
    if (record.isNil()) record = toValue(params);
    auto persistence =
        persistenceFrom<ExperiencePersistence, ExperiencePersistenceModel, RecordExperiencePersistence>(
            params.persistentModel, params, record, "ExperienceManager");
    return std::make_shared<ExperienceManager>(app, std::move(params), std::move(record), std::move(persistence));
}

// A missing maximum counts as infinity, so the result is then kHighestLevel; a larger maximum is
// cut to it as well.
double ExperienceManager::maxLevel() const { return std::min(params_.maxLevel.value_or(HUGE_VAL), kHighestLevel); }

void ExperienceManager::setLevel(double level) {
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(level <= kHighestLevel))
        throw Error("ERROR : ExperienceManager : setLevel - level " + formatNumber(level) + " is above the highest (" +
                    formatNumber(kHighestLevel) + ")");
    // Read before the store, since the loop below counts the levels gained from it.
    const double old = getLevel();
    persistence_->setLevel(level);
    persistence_->setExperience(0);
    persistence_->save();
    auto centre = defaultNotificationCentre(app_);
    // From level 2 to 5 this runs for 3, 4 and 5, sending level 5 each time. Setting the same or a
    // lower level, as reset may, sends nothing, though the experience is still zeroed and saved.
    for (double reached = old + 1; reached <= level; ++reached) {
        centre->notify(Signal{id(), "VLExperienceLevelChanged"}, Args{Value::record({{"level", level}})});
        if (params_.analyticsEventAction)
            app_.get<VLAnalytics>().sendEventHit("VL-Experience", *params_.analyticsEventAction, formatNumber(level), level);
    }
}

// Raises without an experienceFunction, so update needs one whenever the level is below the
// maximum. The result may be empty if the function gives nothing for the level.
std::optional<double> ExperienceManager::getExperienceForLevel(double level) {
    if (!params_.experienceFunction) throw Error("ERROR : ExperienceManager : Missing experienceFunction");
    return params_.experienceFunction(level);
}

double ExperienceManager::getAccumulatedExperience() {
    double total = 0;
    // Capped so that the loop stays bounded even if the stored level is larger. At level 4 it adds
    // the needs of levels 1, 2 and 3; a level without a need adds 0.
    const double level = std::min(getLevel(), kHighestLevel);
    for (double i = 1; i < level; ++i) total += getExperienceForLevel(i).value_or(0);
    return total + getExperience();
}

void ExperienceManager::setExperience(double experience) {
    persistence_->setExperience(experience);
    update(true);
}

std::optional<double> ExperienceManager::need(double level) {
    auto n = getExperienceForLevel(level);
    // Only a need above 0 counts: with 0 or less, update could climb without using up any
    // experience. NaN fails the test too.
    if (n && *n > 0) return n;
    // insert reports whether the level was new to the set, which limits the warning to one per
    // level for this manager.
    if (warnedLevels_.insert(level).second)
        app_.console().print("WARNING : ExperienceManager : update - the experience function gives level " +
                             formatNumber(level) + " " + (n ? formatNumber(*n) : std::string("nothing")) +
                             ", no positive need: the level is not gained on it");
    return std::nullopt;
}

// With 250 experience at level 1 and needs of 100 and 200, the first pass moves to level 2 with
// 150 left; the second finds 150 below 200, saves and notifies. The counter grows on every pass,
// including one spent on negative experience.
void ExperienceManager::update(bool dispatchExperienceNotification) {
    bool notify = dispatchExperienceNotification;
    for (int levelUps = 0;; ++levelUps) {
        const double experience = getExperience();
        // Taking 50 from 30 stores -20; this pass makes it 0 and the next one goes on from there.
        if (experience < 0) {
            // setExperience(0) runs update again with the flag set.
            persistence_->setExperience(0);
            notify = true;
            continue;
        }
        const double level = getLevel();
        if (level < maxLevel() && levelUps < kMaxLevelUpsPerUpdate) {
            // Asked only below the maximum, so no warning arises for a level that cannot be left
            // anyway.
            const auto needed = need(level);
            if (needed && *needed <= experience) {
                increaseLevel();
                // increaseLevel has just set the experience to 0, so the excess is worked out from
                // the amount read before it.
                persistence_->setExperience(experience - *needed);
                notify = true;
                continue;
            }
        }
        // The setters change values in memory only; this stores the corrected or carried-on
        // experience, and it runs even when nothing changed.
        persistence_->save();
        // A level gained or a negative amount corrected turns the flag on, so a climb ending below
        // the maximum also reports its remaining experience. getExperienceForLevel is used rather
        // than need, to pass on the function's answer unfiltered.
        if (notify && level < maxLevel()) {
            const auto next = getExperienceForLevel(level);
            defaultNotificationCentre(app_)->notify(
                Signal{id(), "VLExperienceExperienceChanged"},
                Args{Value::record({{"experience", experience}, {"level", level},
                                    {"experienceForNextLevel", next ? Value(*next) : Value()}})});
        }
        return;
    }
}

// The flag of `update` is optional for scripts and counts as false when left out.
void ExperienceManager::bind(Binder<ExperienceManager>& b) {
    using M = ExperienceManager;
    b.name("ExperienceManager")
        .method("getLevel", &M::getLevel)
        .method("setLevel", &M::setLevel)
        .method("increaseLevel", &M::increaseLevel)
        .method("getExperience", &M::getExperience)
        .method("getExperienceForLevel", &M::getExperienceForLevel)
        .method("getAccumulatedExperience", &M::getAccumulatedExperience)
        .method("setExperience", &M::setExperience)
        .method("increaseExperience", &M::increaseExperience)
        .method("isMaxed", &M::isMaxed)
        .method("getMaxLevel", &M::getMaxLevel)
        .method("reset", &M::reset)
        .method("update", [](M& m, std::optional<bool> flag) { m.update(flag.value_or(false)); })
        .property("id", &M::id)
        .property("params", &M::params)
        .property("persistentModel", &M::persistentModel);
}

void ExperienceManagerModule::bind(Binder<ExperienceManagerModule>& b) {
    // The script's record is passed along with the typed parameters, so create does not build one
    // from them.
    b.name("ExperienceManager").function("new", [](engine::App& app, const Where& where, const Value& record) {
        return ExperienceManager::create(app, fromValue<ExperienceParams>(record, where, "argument #1"), record);
    });
}

VL_REGISTER_MODULE(modules::VLExperienceManager::VLExperienceManager, moduleValue<ExperienceManagerModule>);

}  // namespace vl
