#pragma once
// VLTrialsManager: one credit of the ledger (VLCredits), the player's trials, regenerating with
// real time: every `updateTime` seconds of the wall clock (engine/WallClock.hpp) it adds
// `trialsForUpdate` credits (removes them with a negative step), holding the count inside
// `minTrials` .. `maxTrials`, and it catches up for the time the application was closed. The
// count lives in the ledger (a credit it never stored counts 0); the manager keeps only the time
// of the last regeneration, through its persistence model: the settings store
// (VLTrialsManagerFilePersistenceModel.hpp, the default), a row of the application's database
// class (VLTrialsManagerDBPersistenceFactory.hpp), or any record whose `new(params)` gives an
// object with getLastUpdateTime, setLastUpdateTime and save (called with the object first).
// Times are whole seconds since the epoch. The manager has no timer: its owner calls `check`.
//
// `check`: while the count is full (empty, for a negative step) the clock restarts at every
// check, so time spent full earns nothing; otherwise every whole period since the last update
// is applied at once, and the next period starts at the check (the part of a period beyond the
// whole ones is dropped). The time is saved whenever it moves, whatever `dontSave` says (which
// only keeps the ledger from saving).
//
// The wall clock moved by hand: set forward, the count gains what the whole periods give, held
// inside the bounds, as for any absence; set back (now before the last update), nothing is
// granted or taken and the stored time stays, so regeneration resumes once the clock passes it
// again, or at once after checkForNegativeTime(true), which restarts the period now. A period
// of zero or less seconds is refused (it would make every check apply endless periods).
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// What a persistence model keeps: the time of the last regeneration (setLastUpdateTime only
// changes it in memory; save stores it).
class TrialsPersistence : public Object {
public:
    VL_BOUND(TrialsPersistence);
    std::string typeName() const override { return "TrialsPersistence"; }
    virtual std::optional<double> getLastUpdateTime() = 0;
    virtual void setLastUpdateTime(double time) = 0;
    virtual void save() = 0;
};
using TrialsPersistencePtr = std::shared_ptr<TrialsPersistence>;

// The parameters of `new`; the caller's record is completed with the defaults.
struct TrialsParams {
    Value persistenceModel{};          // nil: VLTrialsManagerFilePersistenceModel
    std::string key = "kTrialsManagerDefaultKey";
    std::string trialsCredit = "kCreditTrial";
    double trialsForUpdate = 1;        // per period; negative: removed; 0: none
    double maxTrials = 50;
    double minTrials = 0;
    double updateTime = 10;            // seconds of a period
    static void schema(Schema<TrialsParams>& s);
};

// A persistence model made in C++; `new(params)` of a model record does the same for dynamic ones.
class TrialsPersistenceModel {
public:
    virtual ~TrialsPersistenceModel() = default;
    virtual TrialsPersistencePtr newPersistence(const TrialsParams& params, const Value& record) = 0;
};

// What checkForNegativeTime answers.
struct NegativeTime {
    bool negative = false;    // now is earlier than the last update
    double size = 0;          // the difference's size, s
    double difference = 0;    // now - last update, s
};

class TrialsManager : public Object {
public:
    // `new`: the persistence object of the model; nothing regenerates until `check`. Raises for
    // a period of zero or less.
    static std::shared_ptr<TrialsManager> create(engine::App& app, TrialsParams params = {}, Value record = {});
    TrialsManager(engine::App& app, TrialsParams params, Value record, TrialsPersistencePtr persistence);
    VL_BOUND(TrialsManager);
    std::string typeName() const override { return "VLTrialsManager"; }

    // Without a last update time: now, saved.
    void init();
    void check(bool dontSave = false);
    // `times` periods at once (the change held inside the bounds).
    void update(double times = 1, bool dontSave = false);
    // Seconds left in the current period (negative when overdue, above a period after the clock
    // was set back).
    double timeToUpdate();
    std::optional<double> getLastUpdateTime() { return persistence_->getLastUpdateTime(); }
    double getCurrentTrials() const;
    // The ledger's addCredits, no bounds; the new count.
    double addCurrentTrials(std::optional<double> amount = std::nullopt);

    double getMaxTrials() const { return params_.maxTrials; }
    void setMaxTrials(double maxTrials);
    double getMinTrials() const { return params_.minTrials; }
    void setMinTrials(double minTrials);
    double getTrialsForUpdate() const { return params_.trialsForUpdate; }
    void setTrialsForUpdate(double trialsForUpdate);
    double getUpdateTime() const { return params_.updateTime; }
    // Raises for zero or less.
    void setUpdateTime(double updateTime);

    bool isMaxed() const { return getCurrentTrials() >= params_.maxTrials; }
    bool isMin() const { return getCurrentTrials() <= params_.minTrials; }
    // Seconds until the count reaches `trials` (infinity when it never does), whole periods from
    // the count, not less the part of the current period already passed.
    double timeToTrials(double trials) const;
    double timeToMinTrials() const { return timeToTrials(params_.minTrials); }
    double timeToMaxTrials() const { return timeToTrials(params_.maxTrials); }
    double timeToFullTrials() const { return timeToMaxTrials(); }
    // With `shouldFix` and now before the last update, the last update becomes now (saved).
    NegativeTime checkForNegativeTime(bool shouldFix = false);

    const Value& params() const { return record_; }
    const TrialsPersistencePtr& persistenceModel() const { return persistence_; }

private:
    double now() const;
    void set(const char* field, double value);
    void markUpdated(double time);

    engine::App& app_;
    TrialsParams params_;
    Value record_;
    TrialsPersistencePtr persistence_;
};

// The module "vllibrary.VLTrialsManager.VLTrialsManager": `new` (parameters record).
class TrialsManagerModule : public ModuleObject {
public:
    explicit TrialsManagerModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(TrialsManagerModule);
};

// Whole seconds of the App's wall clock.
double wallSeconds(engine::App& app);

}  // namespace vl
