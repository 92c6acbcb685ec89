/*
 * Turns records and booleans into text on their way into the object model and back, and wraps
 * persistent classes so that failed look-ups and saves go out as error hits. ModelClass::declare
 * reaches the model through objectModel(), which loads VLDB first, so both converters are
 * registered before the class is made. The database connection is opened next, and find() and
 * save() then work on the class kept in the shared Held.
 */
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
    // Taken straight from the app: objectModel() would ask for the VLDB that is still being built
    // here.
    auto& model = app.get<engine::sql::ObjectModel>();
    model.registerType("serializable", {
                                           [](const Value& v) { return Value(encodeJson(v)); },
                                           [](const Value& stored) {
                                               // A stored value that is not text is handed back
                                               // unchanged, since only text can be decoded as JSON.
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

// The base is initialised before held_, so it gets its own copy of the pointer and a reference
// into the same object; the move into held_ comes last and leaves that reference valid.
ModelClass::ModelClass(engine::App& app, std::shared_ptr<Held> held)
    : DatabaseClass(app, held, held->cls), held_(std::move(held)) {}

std::shared_ptr<ModelClass> ModelClass::declare(engine::App& app, engine::sql::ClassSchema schema) {
    auto held = std::make_shared<Held>(objectModel(app), std::move(schema));
    std::shared_ptr<ModelClass> cls(new ModelClass(app, held));
    app.get<VLTableToDiskCommon>().openConnectionWithDirectory(held->cls, engine::Directory::Documents);
    return cls;
}

void ModelClass::declareAttribute(const std::string& name, const std::string& type) { held_->cls.addAttribute({name, type}); }

std::optional<engine::sql::RowObject> ModelClass::find(const Value& key) {
    std::string error;
    // An empty row alone does not tell a missing row from a failed look-up; the error text does,
    // and only a failure is reported.
    auto row = held_->cls.findFirst("id", key, &error);
    if (!error.empty()) sendErrorHit(app(), "VLDB: " + name() + " could not look up the row " + key.toString() + ": " + error);
    return row;
}

bool ModelClass::save(engine::sql::RowObject& row) {
    std::string error;
    if (held_->cls.save(row, &error)) return true;
    sendErrorHit(app(), "VLDB: " + name() + " could not save the row " + row.key.toString() + ": " + error);
    return false;
}

void VLDB::bind(Binder<VLDB>& b) {
    b.name("VLDB")
        .constant("fileName", Value(fileName))
        .property("path", &VLDB::path)
        // Called with the module first, as VLDB:copyDefaultDB(...).
        .method("copyDefaultDB", [](VLDB& db, engine::Directory srcFolder, std::string_view srcFile) {
            db.copyDefaultDB(srcFolder, srcFile);
        });
}

VL_REGISTER_MODULE(modules::VLDB, moduleValue<VLDB>);

}  // namespace vl
