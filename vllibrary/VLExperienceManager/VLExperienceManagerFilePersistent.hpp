#pragma once
// VLExperienceManagerFilePersistent: the experience manager's persistence model in the settings
// store. The owner's record {level, experience} is the settings value under the owner's `id`:
// the store's own record when one is stored (so any save of the settings writes its changes
// too), else a new one at the initial level and experience 0, stored at its first save.
#include <memory>

#include "engine/Binding.hpp"
#include "vllibrary/VLExperienceManager/VLExperienceManager.hpp"

namespace engine {
class App;
}

namespace vl {

class ExperienceFilePersistence final : public ExperiencePersistence {
public:
    ExperienceFilePersistence(engine::App& app, std::string id, Value record);
    double getLevel() override { return record_.get("level").numberOr(0); }
    void setLevel(double level) override { record_.set("level", level); }
    double getExperience() override { return record_.get("experience").numberOr(0); }
    void setExperience(double experience) override { record_.set("experience", experience); }
    // Writes the record under the id (which saves the settings).
    void save() override;
    const Value& record() const { return record_; }

private:
    engine::App& app_;
    std::string id_;
    Value record_;
};

// The module "vllibrary.VLExperienceManager.VLExperienceManagerFilePersistent": the model
// itself (`new(params)`), and what a manager's `persistentModel` names for the settings store.
class ExperienceFilePersistentModule : public ModuleObject, public ExperiencePersistenceModel {
public:
    explicit ExperienceFilePersistentModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(ExperienceFilePersistentModule);
    ExperiencePersistencePtr newPersistence(const ExperienceParams& params, const Value& record) override;
};

}  // namespace vl
