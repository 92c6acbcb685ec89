#include "vllibrary/old/VLTrialsManager-v1.hpp"

#include <cmath>
#include <limits>

#include "engine/App.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"

namespace vl {

namespace {
// The current manager's parameters for the first form's: its key, and no lower bound.
TrialsParams legacyParams(engine::App& app, const Value& record) {
    Value own = record.isNil() ? Value::table() : record;
    auto params = fromValue<TrialsParams>(own, Where{&app.console(), "VLTrialsManager-v1", "init"}, "argument #1");
    params.key = TrialsManagerV1::kKey;
    params.minTrials = -std::numeric_limits<double>::infinity();
    return params;
}
}  // namespace

TrialsManager& TrialsManagerV1::manager() {
    if (!manager_) manager_ = TrialsManager::create(app(), legacyParams(app(), {}));
    return *manager_;
}

void TrialsManagerV1::init(const Value& params) {
    manager_ = TrialsManager::create(app(), legacyParams(app(), params));
    // The settings model answers a time for a record it never stored; storing it now keeps the
    // first init's time for every later start (an existing record is written back unchanged).
    manager_->init();
    manager_->persistenceModel()->save();
}

void TrialsManagerV1::check() {
    TrialsManager& m = manager();
    const double now = wallSeconds(app());
    const double elapsed = now - m.getLastUpdateTime().value_or(now);
    if (elapsed < m.getUpdateTime()) return;
    m.persistenceModel()->setLastUpdateTime(now);
    m.persistenceModel()->save();
    m.update(std::floor(elapsed / m.getUpdateTime()));
}

void TrialsManagerV1::update(std::optional<double> periods) { manager().update(periods.value_or(1)); }

double TrialsManagerV1::timeToUpdate() { return manager().timeToUpdate(); }

bool TrialsManagerV1::isMaxed() { return manager().isMaxed(); }

double TrialsManagerV1::timeToFullTrials() {
    TrialsManager& m = manager();
    if (m.isMaxed()) return 0;
    return (m.getMaxTrials() - m.getCurrentTrials()) * m.getUpdateTime();
}

void TrialsManagerV1::bind(Binder<TrialsManagerV1>& b) {
    using M = TrialsManagerV1;
    b.name("VLTrialsManager-v1")
        .function("init", [](M& m, const Value& params) { m.init(params); })
        .function("check", &M::check)
        .function("update", [](M& m, std::optional<double> periods) { m.update(periods); })
        .function("timeToUpdate", &M::timeToUpdate)
        .function("isMaxed", &M::isMaxed)
        .function("timeToFullTrials", &M::timeToFullTrials);
}

VL_REGISTER_MODULE(modules::old::VLTrialsManager_v1, moduleValue<TrialsManagerV1>);

}  // namespace vl
