#pragma once
// VLTrialsManagerDBPersistenceFactory: `createDBPersistence(params)` makes the regenerating
// credit's persistence model over a database class (`persistence` of params, a ModelClass of
// the application with the attribute VLTrialsManagerDBPersistenceModel declares). Its
// `new(params)` finds the row whose primary key is the manager's `key`, or creates and saves at
// once the row {id = key, lastUpdateTime = now}. The object copies the row's time;
// setLastUpdateTime sets the copy and the row's field, and `save` saves the row. A failing
// database is reported by the class; the time then lives in memory only.
#include <memory>

#include "engine/Binding.hpp"
#include "engine/SqlObjects.hpp"
#include "vllibrary/VLDB.hpp"
#include "vllibrary/VLTrialsManager/VLTrialsManager.hpp"

namespace engine {
class App;
}

namespace vl {

class TrialsDBPersistence final : public TrialsPersistence {
public:
    TrialsDBPersistence(ModelClassPtr cls, engine::sql::RowObject row);
    std::optional<double> getLastUpdateTime() override { return lastUpdateTime_; }
    void setLastUpdateTime(double time) override;
    void save() override { class_->save(row_); }
    const engine::sql::RowObject& row() const { return row_; }

private:
    ModelClassPtr class_;
    engine::sql::RowObject row_;
    std::optional<double> lastUpdateTime_;
};

// The model createDBPersistence gives.
class TrialsDBPersistenceModel final : public Object, public TrialsPersistenceModel {
public:
    TrialsDBPersistenceModel(engine::App& app, ModelClassPtr cls) : app_(app), class_(std::move(cls)) {}
    VL_BOUND(TrialsDBPersistenceModel);
    std::string typeName() const override { return "TrialsDBPersistenceModel"; }
    TrialsPersistencePtr newPersistence(const TrialsParams& params, const Value& record) override;
    const ModelClassPtr& databaseClass() const { return class_; }

private:
    engine::App& app_;
    ModelClassPtr class_;
};

// The module "vllibrary.VLTrialsManager.VLTrialsManagerDBPersistenceFactory".
class TrialsDBPersistenceFactoryModule : public ModuleObject {
public:
    explicit TrialsDBPersistenceFactoryModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(TrialsDBPersistenceFactoryModule);
    // Raises without a class.
    std::shared_ptr<TrialsDBPersistenceModel> createDBPersistence(const ModelClassPtr& persistence);
};

}  // namespace vl
