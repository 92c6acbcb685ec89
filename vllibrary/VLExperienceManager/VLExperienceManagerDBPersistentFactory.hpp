#pragma once
// VLExperienceManagerDBPersistentFactory: `createDBPersistent(params)` makes an experience
// manager's persistence model over a database class (`persistent` of params, a ModelClass of
// the application with the attributes VLExperienceSaveModel declares). Its `new(params)` finds
// the row whose primary key is the owner's `id` (a number or a text), or creates and saves at
// once the row {id, level = initialLevel, experience = 0}. The object keeps the row: its getters
// and setters read and change the row's fields, and `save` saves the row. A failing database is
// reported by the class; the values then live in memory only.
#include <memory>
#include <optional>

#include "engine/Binding.hpp"
#include "engine/SqlObjects.hpp"
#include "vllibrary/VLDB.hpp"
#include "vllibrary/VLExperienceManager/VLExperienceManager.hpp"

namespace engine {
class App;
}

namespace vl {

class ExperienceDBPersistence final : public ExperiencePersistence {
public:
    ExperienceDBPersistence(ModelClassPtr cls, engine::sql::RowObject row) : class_(std::move(cls)), row_(std::move(row)) {}
    double getLevel() override { return row_.get("level").numberOr(0); }
    void setLevel(double level) override { row_.set("level", level); }
    double getExperience() override { return row_.get("experience").numberOr(0); }
    void setExperience(double experience) override { row_.set("experience", experience); }
    void save() override { class_->save(row_); }
    const engine::sql::RowObject& row() const { return row_; }

private:
    ModelClassPtr class_;
    engine::sql::RowObject row_;
};

// The model createDBPersistent gives.
class ExperienceDBPersistentModel final : public Object, public ExperiencePersistenceModel {
public:
    explicit ExperienceDBPersistentModel(ModelClassPtr cls) : class_(std::move(cls)) {}
    VL_BOUND(ExperienceDBPersistentModel);
    std::string typeName() const override { return "ExperienceDBPersistentModel"; }
    ExperiencePersistencePtr newPersistence(const ExperienceParams& params, const Value& record) override;
    const ModelClassPtr& databaseClass() const { return class_; }

private:
    ModelClassPtr class_;
};

// The module "vllibrary.VLExperienceManager.VLExperienceManagerDBPersistentFactory".
class ExperienceDBPersistentFactoryModule : public ModuleObject {
public:
    explicit ExperienceDBPersistentFactoryModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(ExperienceDBPersistentFactoryModule);
    // Raises without a class.
    static std::shared_ptr<ExperienceDBPersistentModel> createDBPersistent(const ModelClassPtr& persistent);
};

}  // namespace vl
