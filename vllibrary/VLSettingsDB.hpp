#pragma once
// VLSettingsDB: the older settings module, which keeps settings as rows of the table `settings`
// (name TEXT PRIMARY KEY, value TEXT) of a database the application opens and hands over as the
// global `db` (a vl::DatabaseHandle). Its defaults are the global list `configVLSettings`, each
// entry {key, defaultValue}. The library ships it; this game supplies neither global and never
// loads it.
//
// `init` (also the module's load-time work) makes the table when absent and inserts a row per
// default, keeping any row already there. `save(key, value)` updates the row of `key` (a key
// without a row stores nothing; in debug builds that is said); `load(key)` gives the stored
// text, or nothing with the same line in every build:
//     ERROR: [VLSettings DB] Key: <key> not found. Verify config file.
// Values are stored as text: a text as it is, a number as the library prints it, a boolean as
// "true" or "false", a record as its JSON. Keys and values reach SQLite as bound parameters
// only. A statement that fails is an analytics error hit ("VLSettingsDB: ..."), as for table
// persistence, and the call goes on; a `db` that holds no open database raises.
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Sqlite.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// An open database as dynamic values carry it (the global `db`).
class DatabaseHandle : public Object {
public:
    explicit DatabaseHandle(std::shared_ptr<engine::sql::Database> db) : db_(std::move(db)) {}
    std::string typeName() const override { return "database"; }
    engine::sql::Database* database() const { return db_.get(); }

private:
    std::shared_ptr<engine::sql::Database> db_;
};

class VLSettingsDB : public ModuleObject {
public:
    // Runs init.
    explicit VLSettingsDB(engine::App& app);
    std::string typeName() const override { return "VLSettingsDB"; }
    // The module's face: init, save(key, value), load(key).
    VL_BOUND(VLSettingsDB);

    void init();
    void save(const std::string& key, const Value& value);
    std::optional<std::string> load(const std::string& key);

    // The text a value is stored as.
    static std::string storedText(const Value& value);

private:
    // The database of the global `db`; raises "ERROR : VLSettingsDB : <fn> - ..." without one.
    engine::sql::Database& database(const char* fn);
    void notFound(const std::string& key);
    void failed(const char* fn, const std::string& key, const engine::sql::Statement& statement);
};

}  // namespace vl
