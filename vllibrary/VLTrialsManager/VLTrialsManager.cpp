/*
 * Regenerates a ledger credit from elapsed wall-clock time. `create` settles the persistence model
 * and builds the object that keeps the last update time; from then on `check` does the work: it
 * reads the clock, counts the whole periods since that time, stores the new time and hands the
 * count of periods to `update`, which changes the ledger. The parameters live twice, as the typed
 * `params_` the arithmetic reads and as the `record_` scripts see, so a setter has to write both.
 * The number of trials is not held here but asked of VLCredits at each use.
 */
#include "vllibrary/VLTrialsManager/VLTrialsManager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLPersistenceModels.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

namespace {
// The persistence object of a script's record.
class RecordTrialsPersistence final : public TrialsPersistence {
public:
    explicit RecordTrialsPersistence(PersistenceRecord record) : record_(std::move(record)) {}
    // A result that is not a number, nil included, counts as no stored time, which is what makes
    // `init` write one.
    std::optional<double> getLastUpdateTime() override {
        Value t = record_.call("getLastUpdateTime");
        return t.isNumber() ? std::optional<double>(t.asNumber()) : std::nullopt;
    }
    void setLastUpdateTime(double time) override { record_.call("setLastUpdateTime", time); }
    void save() override { record_.call("save"); }

private:
    PersistenceRecord record_;
};

void requirePositivePeriod(std::string_view operation, double seconds) {
    // Written as a negated comparison so that NaN is refused too; `seconds <= 0` would let it
    // through.
    if (!(seconds > 0))
        throw Error("ERROR : VLTrialsManager : " + std::string(operation) + " - the period must be a positive number of seconds, got " +
                    formatNumber(seconds));
}
}  // namespace

// Both ends of an interval are floored, so a measured difference can be off by less than a second:
// from 10.9 to 20.0 it counts 10 s.
double wallSeconds(engine::App& app) { return std::floor(app.get<engine::WallClock>().now()); }

void TrialsPersistence::bind(Binder<TrialsPersistence>& b) {
    using P = TrialsPersistence;
    b.name("TrialsPersistence")
        .method("getLastUpdateTime", &P::getLastUpdateTime)
        .method("setLastUpdateTime", &P::setLastUpdateTime)
        .method("save", &P::save);
}

void TrialsParams::schema(Schema<TrialsParams>& s) {
    using P = TrialsParams;
    s.field("persistenceModel", &P::persistenceModel)
        .field("key", &P::key)
        .field("trialsCredit", &P::trialsCredit)
        .field("trialsForUpdate", &P::trialsForUpdate)
        .field("maxTrials", &P::maxTrials)
        .field("minTrials", &P::minTrials)
        .field("updateTime", &P::updateTime)
        .completesRecord();
}

TrialsManager::TrialsManager(engine::App& app, TrialsParams params, Value record, TrialsPersistencePtr persistence)
    : app_(app), params_(std::move(params)), record_(std::move(record)), persistence_(std::move(persistence)) {}

std::shared_ptr<TrialsManager> TrialsManager::create(engine::App& app, TrialsParams params, Value record) {
    // Checked before anything is built, because `check` divides by this period.
    requirePositivePeriod("new", params.updateTime);
    if (params.persistenceModel.isNil())
        params.persistenceModel = require(app, libModule(app, modules::VLTrialsManager::VLTrialsManagerFilePersistenceModel));
    // Without a caller's record one is made from the parameters, so the setters and `params()`
    // have a table to work on.
    if (record.isNil()) record = toValue(params);
    // The record gets the model actually used, so a script reading it finds the default model
    // rather than nil.
    record.set("persistenceModel", params.persistenceModel);
    // `params` and `record` are still read here, so they may be moved only in the final statement.
    // RecordTrialsPersistence is the adapter that lets a script's record serve as a
    // TrialsPersistence.
    auto persistence = persistenceFrom<TrialsPersistence, TrialsPersistenceModel, RecordTrialsPersistence>(
        params.persistenceModel, params, record, "VLTrialsManager");
    app.get<VLCredits>();
    return std::make_shared<TrialsManager>(app, std::move(params), std::move(record), std::move(persistence));
}

double TrialsManager::now() const { return wallSeconds(app_); }

// Mirrors a changed parameter into the record. The calculations read `params_` alone, so a script
// that writes the record directly does not change the regeneration.
void TrialsManager::set(const char* field, double value) { record_.set(field, value); }

// Pairs the two calls because setting the time does not store it; every path of the manager that
// moves the time goes through here.
void TrialsManager::markUpdated(double time) {
    persistence_->setLastUpdateTime(time);
    persistence_->save();
}

// Does nothing once a time is known, even one held only in memory, so it can be called repeatedly
// without restarting the period.
void TrialsManager::init() {
    if (!persistence_->getLastUpdateTime()) markUpdated(now());
}

double TrialsManager::getCurrentTrials() const { return app_.get<VLCredits>().getCredits(params_.trialsCredit); }

double TrialsManager::addCurrentTrials(std::optional<double> amount) {
    return app_.get<VLCredits>().addCredits(params_.trialsCredit, amount);
}

void TrialsManager::update(double times, bool dontSave) {
    const double count = getCurrentTrials();
    double change = params_.trialsForUpdate * times;
    // Limits the change, not the resulting count. With count 48, bounds 0 and 50, step 1 and 5
    // periods, the change of 5 is cut to 50 - 48 = 2. A count already outside the bounds is
    // brought back to the nearer one: 60 gives a change of -10.
    change = std::max(params_.minTrials - count, std::min(params_.maxTrials - count, change));
    // With nothing to change the ledger is not called at all. A NaN, which a NaN count produces,
    // is dropped instead of being added to the credit.
    if (change == 0 || std::isnan(change)) return;
    app_.get<VLCredits>().addCredits(params_.trialsCredit, change, dontSave);
}

// The order matters: the restart at a bound and `init` both come before the elapsed time is
// computed, so in either case it comes out as 0 and the method returns without granting anything.
void TrialsManager::check(bool dontSave) {
    const double time = now();
    const double count = getCurrentTrials(), step = params_.trialsForUpdate;
    // Time spent full (or empty) earns nothing.
    if ((step > 0 && count >= params_.maxTrials) || (step < 0 && count <= params_.minTrials)) markUpdated(time);
    init();
    // If the persistence object still answers no time after `init`, `value_or` makes the elapsed
    // time 0.
    const double elapsed = time - persistence_->getLastUpdateTime().value_or(time);
    if (elapsed < params_.updateTime) return;  // within a period, or the clock was set back
    // With a period of 10 s and 37 s elapsed this gives 3 periods; the clock then restarts at now,
    // not 7 s ago.
    const double times = std::floor(elapsed / params_.updateTime);
    // Stored before the ledger is changed: if the ledger call raises, these periods are lost
    // rather than granted again by the next check.
    markUpdated(time);
    update(times, dontSave);
}

// With a period of 10 and the last update at 100, now = 104 gives 6, 115 gives -5 and 95 gives 15.
// Without a stored time the full period is returned.
double TrialsManager::timeToUpdate() {
    const double time = now();
    return params_.updateTime - (time - persistence_->getLastUpdateTime().value_or(time));
}

double TrialsManager::timeToTrials(double trials) const {
    const double step = params_.trialsForUpdate, count = getCurrentTrials(), delta = trials - count;
    constexpr double kNever = std::numeric_limits<double>::infinity();
    // Tested before the step, so a count already at the target gives 0 even when nothing
    // regenerates.
    if (trials == count) return 0;
    if (step > 0) {
        if (delta < 0) return kNever;
        if (count >= params_.maxTrials) return 0;
        // With count 4, target 10, step 2 and a period of 10 s: 6 * 10 / 2 = 30 s.
        return delta * params_.updateTime / step;
    }
    if (step < 0) {
        if (delta > 0) return kNever;
        if (count <= params_.minTrials) return 0;
        // Both `delta` and `step` are negative here, so the result is positive: from 10 to 4 with
        // step -2 is -6 * 10 / -2 = 30 s.
        return delta * params_.updateTime / step;
    }
    // Reached with a step of 0, which moves the count nowhere.
    return kNever;
}

// The answer describes the state before the correction: last update 100 and now 70 give {true, 30,
// -30} even when the time is then moved to 70. Without a stored time the difference is 0.
NegativeTime TrialsManager::checkForNegativeTime(bool shouldFix) {
    const double time = now();
    const double difference = time - persistence_->getLastUpdateTime().value_or(time);
    const bool negative = difference < 0;
    if (shouldFix && negative) markUpdated(time);
    return {negative, std::fabs(difference), difference};
}

// Only the limit changes; the ledger is not touched, so a count above the new maximum stays as it
// is for now.
void TrialsManager::setMaxTrials(double maxTrials) {
    params_.maxTrials = maxTrials;
    set("maxTrials", maxTrials);
}

void TrialsManager::setMinTrials(double minTrials) {
    params_.minTrials = minTrials;
    set("minTrials", minTrials);
}

void TrialsManager::setTrialsForUpdate(double trialsForUpdate) {
    params_.trialsForUpdate = trialsForUpdate;
    set("trialsForUpdate", trialsForUpdate);
}

void TrialsManager::setUpdateTime(double updateTime) {
    // Comes first so that a refused period leaves both the parameters and the record unchanged.
    requirePositivePeriod("setUpdateTime", updateTime);
    params_.updateTime = updateTime;
    set("updateTime", updateTime);
}

namespace {
// The dynamic setters' checks, with their messages.
double numberArgument(const char* setter, const Value& v, bool showValue) {
    if (v.isNumber()) return v.asNumber();
    // The manager itself is argument #1 of a method call, hence #2 for the value.
    throw Error("ERROR : VLTrialsManager : " + std::string(setter) + " - expected type number on argument #2 got " +
                std::string(kindOf(v)) + " instead" + (showValue ? ", with value " + v.toString() : std::string()));
}
}  // namespace

void TrialsManager::bind(Binder<TrialsManager>& b) {
    using M = TrialsManager;
    // Lambdas stand where a script may omit an argument or where a setter needs its own type
    // message; the rest binds directly.
    b.name("VLTrialsManager")
        .method("init", &M::init)
        .method("check", [](M& m, std::optional<bool> dontSave) { m.check(dontSave.value_or(false)); })
        .method("update", [](M& m, std::optional<double> times, std::optional<bool> dontSave) {
            m.update(times.value_or(1), dontSave.value_or(false));
        })
        .method("timeToUpdate", &M::timeToUpdate)
        .method("getLastUpdateTime", &M::getLastUpdateTime)
        .method("getCurrentTrials", &M::getCurrentTrials)
        .method("addCurrentTrials", &M::addCurrentTrials)
        .method("getMaxTrials", &M::getMaxTrials)
        .method("setMaxTrials", [](M& m, const Value& v) { m.setMaxTrials(numberArgument("setMaxTrials", v, true)); })
        .method("getMinTrials", &M::getMinTrials)
        .method("setMinTrials", [](M& m, const Value& v) { m.setMinTrials(numberArgument("setMinTrials", v, true)); })
        .method("getTrialsForUpdate", &M::getTrialsForUpdate)
        .method("setTrialsForUpdate",
                [](M& m, const Value& v) { m.setTrialsForUpdate(numberArgument("setTrialsForUpdate", v, false)); })
        .method("getUpdateTime", &M::getUpdateTime)
        .method("setUpdateTime", [](M& m, const Value& v) { m.setUpdateTime(numberArgument("setUpdateTime", v, false)); })
        .function("isMaxed",
                  [](const Value& self) {
                      // Bound as a plain function, so `self` arrives as an unchecked value and a
                      // wrong one gets this message.
                      auto m = objectOf<M>(self);
                      if (!m)
                          throw Error("ERROR : VLTrialsManager : isMaxed : trialsManager instance expected got " +
                                      self.toString() + " instead.");
                      return m->isMaxed();
                  })
        .method("isMin", &M::isMin)
        .method("timeToTrials", &M::timeToTrials)
        .method("timeToMinTrials", &M::timeToMinTrials)
        .method("timeToMaxTrials", &M::timeToMaxTrials)
        .method("timeToFullTrials", &M::timeToFullTrials)
        .method("checkForNegativeTime",
                [](M& m, std::optional<bool> shouldFix) {
                    const NegativeTime t = m.checkForNegativeTime(shouldFix.value_or(false));
                    return Value::array({t.negative, t.size, t.difference});
                })
        .property("params", &M::params)
        .property("persistenceModel", &M::persistenceModel);
}

void TrialsManagerModule::bind(Binder<TrialsManagerModule>& b) {
    b.name("VLTrialsManager").function("new", [](engine::App& app, const Where& where, const Value& record) {
        // A missing record becomes an empty table to be filled with the defaults. The same value
        // is then kept as the manager's record, so later setters write into the caller's own
        // table.
        Value own = record.isNil() ? Value::table() : record;
        return TrialsManager::create(app, fromValue<TrialsParams>(own, where, "argument #1"), own);
    });
}

VL_REGISTER_MODULE(modules::VLTrialsManager::VLTrialsManager, moduleValue<TrialsManagerModule>);

}  // namespace vl
