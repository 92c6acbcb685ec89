#include "vllibrary/VLDB.hpp"

#include <algorithm>
#include <cctype>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/SqlObjects.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTableToDiskCommon.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
bool storedTrue(const Value& stored) {
    std::string text = stored.stringOr("");
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text == "true";
}
}  // namespace

VLDB::VLDB(engine::App& app) : app_(app), path_(app.files().pathFor(fileName, engine::Directory::Documents)) {
    auto& model = app.get<engine::sql::ObjectModel>();
    model.registerType("serializable", {
                                           [](const Value& v) { return Value(encodeJson(v)); },
                                           [](const Value& stored) {
                                               return stored.isString() ? decodeJson(stored.asString()) : stored;
                                           },
                                       });
    model.registerType("bool", {
                                   [](const Value& v) { return Value(v.truthy() ? "true" : "false"); },
                                   [](const Value& stored) { return Value(storedTrue(stored)); },
                               });
}

void VLDB::copyDefaultDB(engine::Directory srcFolder, std::string_view srcFile) {
    copyFile(app_, srcFile, srcFolder, fileName, engine::Directory::Documents, true);
}

engine::sql::ObjectModel& objectModel(engine::App& app) {
    app.get<VLDB>();
    return app.get<engine::sql::ObjectModel>();
}

DatabaseClass::DatabaseClass(engine::App& app, engine::sql::ClassSchema schema)
    : app_(app), class_(objectModel(app), std::move(schema)) {}

std::shared_ptr<DatabaseClass> DatabaseClass::declare(engine::App& app, engine::sql::ClassSchema schema) {
    auto cls = std::make_shared<DatabaseClass>(app, std::move(schema));
    app.get<VLTableToDiskCommon>().openConnectionWithDirectory(cls->class_, engine::Directory::Documents);
    return cls;
}

void DatabaseClass::declareAttribute(const std::string& name, const std::string& type) {
    class_.addAttribute({name, type});
}

std::optional<engine::sql::RowObject> DatabaseClass::find(const Value& key) {
    std::string error;
    auto row = class_.findFirst("id", key, &error);
    if (!error.empty()) sendErrorHit(app_, "VLDB: " + class_.name() + " could not look up the row " + key.toString() + ": " + error);
    return row;
}

bool DatabaseClass::save(engine::sql::RowObject& row) {
    std::string error;
    if (class_.save(row, &error)) return true;
    sendErrorHit(app_, "VLDB: " + class_.name() + " could not save the row " + row.key.toString() + ": " + error);
    return false;
}

VL_REGISTER_MODULE(modules::VLDB, moduleValue<VLDB>);

}  // namespace vl
