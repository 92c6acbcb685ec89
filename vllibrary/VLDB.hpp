#pragma once
// VLDB: the library database "data.db" in the documents directory, and the two value types it
// gives the object model (engine/SqlObjects.hpp): "serializable", a record stored as its JSON
// text, and "bool", a boolean stored as "true" or "false" (a stored text reads as true exactly
// when its lower-case form is "true"). Nothing here writes "data.db"; the product catalogue
// keeps its table there.
//
// ModelClass is a persistent class as the application's model declarations hand it to the
// library: declared by the application (its table, its primary key `id`, its database file in
// the documents directory) and set as a global (VLExperienceSave, VLTrialsManagerPersistence),
// to which the library's save models add their attributes. It owns its class, and its dynamic
// face is the persistence family's (DatabaseClass, vllibrary/VLTableToDiskCommon.hpp). Its
// failures are error hits.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Files.hpp"
#include "engine/SqlObjects.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLTableToDiskCommon.hpp"

namespace engine {
class App;
namespace sql {
class ObjectModel;
}
}  // namespace engine

namespace vl {

class VLDB : public Object {
public:
    static constexpr std::string_view fileName = "data.db";

    // Registers the value types and takes the database's path, once.
    explicit VLDB(engine::App& app);
    std::string typeName() const override { return "VLDB"; }
    // The module's face: `fileName`, `path`, copyDefaultDB(VLDB, srcFolder, srcFile).
    VL_BOUND(VLDB);

    // The full path of "data.db" in the documents directory.
    const std::string& path() const { return path_; }
    // Copies `srcFile` of `srcFolder` over "data.db", replacing the one there (copyFile).
    void copyDefaultDB(engine::Directory srcFolder, std::string_view srcFile);

private:
    engine::App& app_;
    std::string path_;
};

// The App's object model, with VLDB loaded (so its value types are there).
engine::sql::ObjectModel& objectModel(engine::App& app);

class ModelClass final : public DatabaseClass {
public:
    // Declares the class: connects it to its database file in the documents directory and makes
    // its table when missing (a damaged database is kept aside and replaced). A class that
    // cannot be connected is declared all the same: its look-ups find nothing and its saves
    // fail, each reported.
    static std::shared_ptr<ModelClass> declare(engine::App& app, engine::sql::ClassSchema schema);
    std::string typeName() const override { return "ModelClass"; }

    const std::string& name() const { return held_->cls.name(); }
    // Adds an attribute (of a registered value type, or "" for numbers and texts as they are).
    void declareAttribute(const std::string& name, const std::string& type = "");
    // The row whose id is `key`; nothing when there is none (a failure is reported).
    std::optional<engine::sql::RowObject> find(const Value& key);
    // Saves the row (see PersistentClass::save); false when it failed (reported).
    bool save(engine::sql::RowObject& row);

private:
    struct Held : Object {
        Held(engine::sql::ObjectModel& model, engine::sql::ClassSchema schema) : cls(model, std::move(schema)) {}
        engine::sql::PersistentClass cls;
    };
    ModelClass(engine::App& app, std::shared_ptr<Held> held);
    std::shared_ptr<Held> held_;  // the class, which the face refers to
};
using ModelClassPtr = std::shared_ptr<ModelClass>;

}  // namespace vl
