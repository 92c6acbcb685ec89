/*
 * Keeps the last update time as a small record in the settings file. `newPersistence` reads the
 * stored record or starts a new one, the object changes that record in memory, and `save` writes
 * it back under the same key.
 */
#include "vllibrary/VLTrialsManager/VLTrialsManagerFilePersistenceModel.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace vl {

TrialsFilePersistence::TrialsFilePersistence(engine::App& app, std::string key, Value record)
    : app_(app), key_(std::move(key)), record_(std::move(record)) {}

// Read from the record at each call; there is no separate copy to keep in step with
// `setLastUpdateTime`.
std::optional<double> TrialsFilePersistence::getLastUpdateTime() {
    Value t = record_.get("lastUpdateTime");
    return t.isNumber() ? std::optional<double>(t.asNumber()) : std::nullopt;
}

void TrialsFilePersistence::save() { app_.get<VLSettingsFile>().write(key_, record_); }

TrialsPersistencePtr TrialsFilePersistenceModule::newPersistence(const TrialsParams& params, const Value&) {
    Value record = app().get<VLSettingsFile>().read(params.key);
    // Anything but a table under the key, including nothing, is replaced in memory by a record at
    // the current time. The manager then finds a time present, so its `init` does not save it.
    if (!record.isTable()) record = Value::record({{"lastUpdateTime", wallSeconds(app())}});
    return std::make_shared<TrialsFilePersistence>(app(), params.key, record);
}

void TrialsFilePersistenceModule::bind(Binder<TrialsFilePersistenceModule>& b) {
    b.name("VLTrialsManagerFilePersistenceModel")
        .function("new", [](TrialsFilePersistenceModule& m, const Where& where, const Value& record) {
            return m.newPersistence(fromValue<TrialsParams>(record, where, "argument #1"), record);
        });
}

VL_REGISTER_MODULE(modules::VLTrialsManager::VLTrialsManagerFilePersistenceModel, moduleValue<TrialsFilePersistenceModule>);

}  // namespace vl
