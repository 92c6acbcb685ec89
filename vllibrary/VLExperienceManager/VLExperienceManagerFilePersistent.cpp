/*
 * Keeps an owner's level and experience as one record in the settings store. `newPersistence`
 * finds or builds the record and hands it to an `ExperienceFilePersistence`, whose setters change
 * it in memory until `save` writes it under the id.
 */
#include "vllibrary/VLExperienceManager/VLExperienceManagerFilePersistent.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace vl {

ExperienceFilePersistence::ExperienceFilePersistence(engine::App& app, std::string id, Value record)
    : app_(app), id_(std::move(id)), record_(std::move(record)) {}

void ExperienceFilePersistence::save() { app_.get<VLSettingsFile>().write(id_, record_); }

ExperiencePersistencePtr ExperienceFilePersistentModule::newPersistence(const ExperienceParams& params, const Value&) {
    // The id is the settings key, so without it there is nothing to read or write.
    if (!params.id) throw Error("ERROR : VLExperienceManagerFilePersistent : new - Missing id");
    Value record = app().get<VLSettingsFile>().read(*params.id);
    // A stored value that is not a table counts as no record and is replaced.
    if (!record.isTable()) record = Value::record({{"level", params.initialLevel}, {"experience", 0}});
    return std::make_shared<ExperienceFilePersistence>(app(), *params.id, record);
}

void ExperienceFilePersistentModule::bind(Binder<ExperienceFilePersistentModule>& b) {
    b.name("VLExperienceManagerFilePersistent")
        .function("new", [](ExperienceFilePersistentModule& m, const Where& where, const Value& record) {
            return m.newPersistence(fromValue<ExperienceParams>(record, where, "argument #1"), record);
        });
}

VL_REGISTER_MODULE(modules::VLExperienceManager::VLExperienceManagerFilePersistent,
                   moduleValue<ExperienceFilePersistentModule>);

}  // namespace vl
