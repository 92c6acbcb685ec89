#pragma once
// VLTrialsManagerFilePersistenceModel: the regenerating credit's persistence model in the
// settings store, the manager's default. The record {lastUpdateTime} is the settings value under
// the manager's `key`: the store's own record when one is stored, else a new one at the current
// time, stored at its first save (so a manager whose record was never saved starts its clock
// again at the next construction).
#include <memory>
#include <string>

#include "engine/Binding.hpp"
#include "vllibrary/VLTrialsManager/VLTrialsManager.hpp"

namespace engine {
class App;
}

namespace vl {

class TrialsFilePersistence final : public TrialsPersistence {
public:
    TrialsFilePersistence(engine::App& app, std::string key, Value record);
    std::optional<double> getLastUpdateTime() override;
    void setLastUpdateTime(double time) override { record_.set("lastUpdateTime", time); }
    // Writes the record under the key (which saves the settings).
    void save() override;
    const Value& record() const { return record_; }

private:
    engine::App& app_;
    std::string key_;
    Value record_;
};

// The module "vllibrary.VLTrialsManager.VLTrialsManagerFilePersistenceModel": the model itself.
class TrialsFilePersistenceModule : public ModuleObject, public TrialsPersistenceModel {
public:
    explicit TrialsFilePersistenceModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(TrialsFilePersistenceModule);
    TrialsPersistencePtr newPersistence(const TrialsParams& params, const Value& record) override;
};

}  // namespace vl
