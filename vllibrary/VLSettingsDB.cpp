/*
 * Keeps settings as text rows of one SQL table in the database held by the global `db`.
 * Construction runs init, which makes the table and seeds the defaults; save then changes existing
 * rows only, so a key must have been seeded before it can be saved. Keys and values from the
 * module's face pass through the same text conversion, and each call looks the database up anew.
 */
#include "vllibrary/VLSettingsDB.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
constexpr const char* kCreate = "CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT)";
// A row that is there already keeps its value: the insert of its default is dropped.
constexpr const char* kInsertDefault = "INSERT OR IGNORE INTO settings (name, value) VALUES (?, ?)";
// The value is the first parameter here and the key the second, the reverse of the insert.
constexpr const char* kUpdate = "UPDATE settings SET value = ? WHERE name = ?";
constexpr const char* kSelect = "SELECT value FROM settings WHERE name = ?";
}  // namespace

VLSettingsDB::VLSettingsDB(engine::App& app) : ModuleObject(app) { init(); }

engine::sql::Database& VLSettingsDB::database(const char* fn) {
    // Looked up on every call, so a `db` global replaced between two calls takes effect at the
    // next one.
    auto handle = objectOf<DatabaseHandle>(global(app(), "db"));
    if (!handle || !handle->database())
        throw Error(std::string("ERROR : VLSettingsDB : ") + fn + " - the global db holds no open database");
    return *handle->database();
}

std::string VLSettingsDB::storedText(const Value& value) {
    if (value.isString()) return value.asString();
    if (value.isTable()) return encodeJson(value);
    return value.toString();
}

void VLSettingsDB::notFound(const std::string& key) {
    app().console().print("ERROR: [VLSettings DB] Key: " + key + " not found. Verify config file.");
}

void VLSettingsDB::failed(const char* fn, const std::string& key, const engine::sql::Statement& statement) {
    sendErrorHit(app(), std::string("VLSettingsDB: ") + fn + " of '" + key + "' failed: " + statement.errorMessage());
}

void VLSettingsDB::init() {
    auto& db = database("init");
    if (!db.exec(kCreate)) {
        sendErrorHit(app(), "VLSettingsDB: init failed: " + db.errorMessage());
        return;
    }
    const Value defaults = global(app(), "configVLSettings");
    if (!defaults.isTable()) return;
    // Entries run in list order, and the insert ignores a name already present, so of two defaults
    // with the same key the first one stays.
    for (const auto& entry : defaults.asTable()->array()) {
        const Value key = entry.get("key");
        if (key.isNil()) continue;
        const std::string name = storedText(key);
        auto insert = db.prepare(kInsertDefault);
        insert.bind(1, name).bind(2, storedText(entry.get("defaultValue")));
        if (!insert.run()) failed("init", name, insert);
    }
}

void VLSettingsDB::save(const std::string& key, const Value& value) {
    auto& db = database("save");
    auto update = db.prepare(kUpdate);
    update.bind(1, storedText(value)).bind(2, key);
    // An update that matches no row still succeeds, so success alone does not show that the value
    // was stored; the debug select below finds that out.
    if (!update.run()) return failed("save", key, update);
    if (!configVL(app()).debug) return;
    auto select = db.prepare(kSelect);
    select.bind(1, key);
    if (!select.step()) {
        // A step that yields no row means either an absent key or a failed statement; only the
        // former is reported as not found.
        if (select.failed()) return failed("save", key, select);
        notFound(key);
    }
}

std::optional<std::string> VLSettingsDB::load(const std::string& key) {
    auto select = database("load").prepare(kSelect);
    select.bind(1, key);
    // A row whose value is NULL gives nothing too, but without the not-found line, since the key
    // does exist.
    if (select.step()) return select.isNull(0) ? std::optional<std::string>() : select.columnText(0);
    if (select.failed()) {
        failed("load", key, select);
        return std::nullopt;
    }
    notFound(key);
    return std::nullopt;
}

void VLSettingsDB::bind(Binder<VLSettingsDB>& b) {
    b.name("VLSettingsDB")
        .function("init", &VLSettingsDB::init)
        .function("save", [](VLSettingsDB& s, const Value& key, const Value& value) { s.save(storedText(key), value); })
        .function("load", [](VLSettingsDB& s, const Value& key) { return s.load(storedText(key)); });
}

VL_REGISTER_MODULE(modules::VLSettingsDB, moduleValue<VLSettingsDB>);

}  // namespace vl
