#include "vllibrary/VLDB.hpp"

#include <algorithm>
#include <cctype>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/SqlObjects.hpp"
#include "vllibrary/VLModuleNames.hpp"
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
