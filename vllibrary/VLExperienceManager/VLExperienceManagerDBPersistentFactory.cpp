/*
 * Stores each owner's level and experience as a row of a database class, keyed by the owner's id.
 * The factory checks the class and wraps it in a model; the model's newPersistence finds or
 * creates the row and hands it, with the class, to a persistence object for the manager to use.
 */
#include "vllibrary/VLExperienceManager/VLExperienceManagerDBPersistentFactory.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

ExperiencePersistencePtr ExperienceDBPersistentModel::newPersistence(const ExperienceParams& params, const Value&) {
    if (!params.id) throw Error("ERROR : VLExperienceManagerDBPersistentFactory : new - Missing id");
    const Value key(*params.id);
    auto row = class_->find(key);
    // Only a new owner gets initialLevel; a row found keeps its stored values, even if the
    // parameter has changed since. The new row is saved at once, so it exists before the manager's
    // first change.
    if (!row) {
        row.emplace();
        row->key = key;
        row->set("level", params.initialLevel);
        row->set("experience", 0);
        class_->save(*row);
    }
    // The row is moved out, so it must not be used here afterwards.
    return std::make_shared<ExperienceDBPersistence>(class_, std::move(*row));
}

void ExperienceDBPersistentModel::bind(Binder<ExperienceDBPersistentModel>& b) {
    b.name("ExperienceDBPersistentModel")
        .function("new", [](ExperienceDBPersistentModel& m, const Where& where, const Value& record) {
            // Lets a script call the model's `new` with a plain record, converted to the same
            // parameters C++ callers pass.
            return m.newPersistence(fromValue<ExperienceParams>(record, where, "argument #1"), record);
        });
}

std::shared_ptr<ExperienceDBPersistentModel> ExperienceDBPersistentFactoryModule::createDBPersistent(
    const ModelClassPtr& persistent) {
    // Refused here, because newPersistence uses the class without testing it.
    if (!persistent)
        throw Error("ERROR : VLExperienceManagerDBPersistentFactory : createDBPersistent - Missing persistent database class");
    return std::make_shared<ExperienceDBPersistentModel>(persistent);
}

void ExperienceDBPersistentFactoryModule::bind(Binder<ExperienceDBPersistentFactoryModule>& b) {
    b.name("VLExperienceManagerDBPersistentFactory").function("createDBPersistent", [](const Where& where, const Value& params) {
        // The class comes from the `persistent` field of the record, not as a direct argument.
        return createDBPersistent(fromValue<ModelClassPtr>(params.get("persistent"), where, "field 'persistent'"));
    });
}

VL_REGISTER_MODULE(modules::VLExperienceManager::VLExperienceManagerDBPersistentFactory,
                   moduleValue<ExperienceDBPersistentFactoryModule>);

}  // namespace vl
