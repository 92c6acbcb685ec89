/*
 * Holds the settings record in memory and writes it whole through VLTableToDisk. The constructor
 * loads the configuration defaults and then the file, and saves again on suspend and exit. Reads
 * try the record, the caller's fallback and the defaults, in that order.
 */
#include "vllibrary/VLSettingsFile.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

VLSettingsFile::VLSettingsFile(engine::App& app) : app_(app) {
    require(app, libModule(app, modules::VLTable));
    defaults_ = require(app, configModule(app, modules::VLConfig::VLSettingsConfig));
    settings_ = app.get<VLTableToDisk>().read(std::string(kFileName));
    // Whatever is not a table is replaced by an empty one, so the other methods can set and get
    // without checking.
    if (!settings_.isTable()) settings_ = Value::table();
    onSystem_ = app.runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& event) {
        if (event.type == "applicationSuspend" || event.type == "applicationExit") save();
        return false;
    });
}

VLSettingsFile::~VLSettingsFile() = default;

bool VLSettingsFile::save() { return app_.get<VLTableToDisk>().write(settings_, std::string(kFileName)); }

void VLSettingsFile::write(std::string_view key, Value value, bool dontSave) {
    // Memory changes before the save, so a value whose save fails is still read back and goes out
    // with the next save.
    settings_.set(Value(key), std::move(value));
    if (!dontSave) save();
}

Value VLSettingsFile::read(std::string_view key, const Value& fallback) const {
    if (Value stored = settings_.get(Value(key)); !stored.isNil()) return stored;
    if (!fallback.isNil()) return fallback;
    return defaults_.isTable() ? defaults_.get(Value(key)) : Value();
}

void VLSettingsFile::bind(Binder<VLSettingsFile>& b) {
    using S = VLSettingsFile;
    b.name("VLSettingsFile")
        .function("get", &S::get)
        .function("save", [](S& s) { s.save(); })
        .function("write", [](S& s, std::string_view key, const Value& value, const Value& dontSave) {
            // A script that leaves dontSave out passes nil, which is not truthy, so the write is
            // saved.
            s.write(key, value, dontSave.truthy());
        })
        .function("read", &S::read);
}

VL_REGISTER_MODULE(modules::VLSettingsFile, moduleValueAsGlobal<VLSettingsFile>("VLSettingsFile"));

}  // namespace vl
