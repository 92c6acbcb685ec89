/*
 * Keeps the last update time in a database row, one row for each manager key.
 * `createDBPersistence` wraps a database class in a model, the model finds or creates the row, and
 * the resulting object holds both for its lifetime. Reads use the object's copy of the time while
 * `save` writes the row, so the two must be changed together.
 */
#include "vllibrary/VLTrialsManager/VLTrialsManagerDBPersistenceFactory.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

TrialsDBPersistence::TrialsDBPersistence(ModelClassPtr cls, engine::sql::RowObject row)
    : class_(std::move(cls)), row_(std::move(row)) {
    // A row whose field is missing or not a number leaves the copy empty, and the manager's `init`
    // then sets it to now.
    if (Value t = row_.get("lastUpdateTime"); t.isNumber()) lastUpdateTime_ = t.asNumber();
}

void TrialsDBPersistence::setLastUpdateTime(double time) {
    lastUpdateTime_ = time;
    row_.set("lastUpdateTime", time);
}

TrialsPersistencePtr TrialsDBPersistenceModel::newPersistence(const TrialsParams& params, const Value&) {
    const Value key(params.key);
    auto row = class_->find(key);
    // Saving the new row here lets a later construction with the same key continue from this time
    // even if no check ran in between.
    if (!row) {
        row.emplace();
        row->key = key;
        row->set("lastUpdateTime", wallSeconds(app_));
        class_->save(*row);
    }
    return std::make_shared<TrialsDBPersistence>(class_, std::move(*row));
}

void TrialsDBPersistenceModel::bind(Binder<TrialsDBPersistenceModel>& b) {
    b.name("TrialsDBPersistenceModel")
        .function("new", [](TrialsDBPersistenceModel& m, const Where& where, const Value& record) {
            // The record is parsed into parameters for its `key`; the row needs none of the
            // others.
            return m.newPersistence(fromValue<TrialsParams>(record, where, "argument #1"), record);
        });
}

std::shared_ptr<TrialsDBPersistenceModel> TrialsDBPersistenceFactoryModule::createDBPersistence(
    const ModelClassPtr& persistence) {
    // The model dereferences the class without a test, so a null one has to be stopped here.
    if (!persistence)
        throw Error("ERROR : VLTrialsManagerDBPersistenceFactory : createDBPersistence - Missing persistence database class");
    return std::make_shared<TrialsDBPersistenceModel>(app(), persistence);
}

void TrialsDBPersistenceFactoryModule::bind(Binder<TrialsDBPersistenceFactoryModule>& b) {
    using M = TrialsDBPersistenceFactoryModule;
    b.name("VLTrialsManagerDBPersistenceFactory")
        .function("createDBPersistence", [](M& m, const Where& where, const Value& params) {
            return m.createDBPersistence(fromValue<ModelClassPtr>(params.get("persistence"), where, "field 'persistence'"));
        });
}

VL_REGISTER_MODULE(modules::VLTrialsManager::VLTrialsManagerDBPersistenceFactory,
                   moduleValue<TrialsDBPersistenceFactoryModule>);

}  // namespace vl
