#include "vllibrary/VLTableToDiskCommon.hpp"

#include <cstdio>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/SqlObjects.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

Value decodeRecord(std::string_view text) {
    Value v = decodeJson(text);
    return v.isTable() ? v : Value();
}

std::string encodeRecord(const Value& record) { return encodeJson(record); }

std::pair<std::string, engine::Directory> VLTableToDiskCommon::getDefaultParams(
    const std::optional<std::string>& filename, std::optional<engine::Directory> directory) {
    return {filename.value_or(std::string(kDefaultLogicalFileName)), directory.value_or(engine::Directory::Documents)};
}

void VLTableToDiskCommon::report(const std::string& text) {
    // A hit that went out leaves the console to the write's own line; one that did not has
    // printed already.
    if (sendErrorHit(app_, text) && writing_ > 0) app_.console().print(text);
}

std::optional<std::string> VLTableToDiskCommon::keepAside(std::string_view who, const std::string& path,
                                                          std::string_view shown) {
    engine::FileError err;
    auto copy = engine::Files::keepAside(path, &err);
    if (copy)
        report(std::string(who) + ": '" + std::string(shown) + "' is damaged, kept aside as '" + *copy + "'.");
    else
        report(std::string(who) + ": '" + std::string(shown) +
               "' is damaged and could not be kept aside: " + err.reason);
    return copy;
}

namespace {
// True for a missing or empty file, and for one that starts with SQLite's header.
bool startsAsDatabase(const std::string& path) {
    constexpr std::string_view kHeader("SQLite format 3\0", 16);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return true;
    char head[16];
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == 0 || std::string_view(head, n) == kHeader;
}
}  // namespace

bool VLTableToDiskCommon::connectAndCreate(engine::sql::PersistentClass& cls, const std::string& path, bool* damaged,
                                           std::string* failure) {
    // Something at the path that is no file (a directory, a link to nothing) can never be a
    // database: damage, like a file that is none.
    if (engine::Files::blockedByNonFile(path)) {
        *damaged = true;
        *failure = cls.name() + ": establish_connection to '" + path + "' failed: no file stands there";
        return false;
    }
    // A file that does not begin as a database does is none, whatever a log beside it holds
    // (SQLite would lay the log's pages over it).
    if (!cls.connected() && !startsAsDatabase(path)) {
        *damaged = true;
        *failure = cls.name() + ": establish_connection to '" + path + "' failed: file is not a database";
        return false;
    }
    std::string error;
    bool connected = false;
    // The object model's failures are reports, never errors of the caller.
    if (auto raised = protectedCall([&] { connected = cls.connect(path, &error); })) error = *raised;
    if (!connected) {
        *failure = cls.name() + ": establish_connection to '" + path + "' failed: " + error;
        return false;
    }
    if (!cls.createTable(&error)) {
        *damaged = cls.connection()->damaged();
        cls.discard();
        *failure = cls.name() + ": execute sql_create to '" + path + "' failed: " + error;
        return false;
    }
    // A table of the class's name but another shape takes no row: damage too.
    if (!cls.tableHoldsRows(&error)) {
        *damaged = true;
        cls.discard();
        *failure = cls.name() + ": '" + path + "' cannot hold the table: " + error;
        return false;
    }
    return true;
}

bool VLTableToDiskCommon::openConnectionWithDirectory(engine::sql::PersistentClass& cls, engine::Directory directory) {
    const std::string path = app_.files().pathFor(cls.databaseFile(), directory);
    if (cls.connected()) report(cls.name() + ": trying to re-open connection to database " + path);
    bool damaged = false;
    std::string failure;
    if (connectAndCreate(cls, path, &damaged, &failure)) return true;
    // A damaged database would fail every later call, so every later save would be lost: it
    // goes aside with its journals (they belong to it, and must not touch the new one), and a
    // new database takes its place; the keeping aside is the one report of it. The resource
    // directory is never changed.
    if (!damaged || directory == engine::Directory::Resource) {
        report(failure);
        return false;
    }
    auto copy = keepAside(cls.name(), path, path);
    if (!copy) return false;
    // The journals go with it, under its new name, so that the copy opens as it was.
    for (const char* journal : {"-journal", "-wal", "-shm"}) {
        engine::FileError err;
        if (engine::Files::exists(path + journal) && !engine::Files::rename(path + journal, *copy + journal, &err))
            report(cls.name() + ": the journal '" + path + journal + "' could not go with it: " + err.reason);
    }
    if (connectAndCreate(cls, path, &damaged, &failure)) return true;
    report(failure);
    return false;
}

void VLTableToDiskCommon::closeConnectionWithLog(engine::sql::PersistentClass& cls) {
    if (int rc = cls.close(); rc != 0) report(cls.name() + ": close_connection failed: " + std::to_string(rc));
}

// ---- the faces ----

LogicalFile Convert<LogicalFile>::from(const Value& v, const Where& where) {
    LogicalFile file;
    if (!v.isTable()) return file;
    Value name = v.get("fileName");
    if (name.isNil()) name = v.get("filename");
    file.name = fromValue<std::optional<std::string>>(name, where, "field 'fileName'");
    file.directory = fromValue<std::optional<engine::Directory>>(v.get("directory"), where, "field 'directory'");
    return file;
}

engine::sql::PersistentClass& DatabaseClass::persistentClass() const {
    if (owner_.expired()) throw Error("ERROR : DatabaseClass : the module of '" + class_.name() + "' is gone");
    return class_;
}

namespace {
bool openClass(const DatabaseClass& cls, engine::Directory directory) {
    return cls.app().get<VLTableToDiskCommon>().openConnectionWithDirectory(cls.persistentClass(), directory);
}
void closeClass(const DatabaseClass& cls) {
    cls.app().get<VLTableToDiskCommon>().closeConnectionWithLog(cls.persistentClass());
}
}  // namespace

void DatabaseClass::bind(Binder<DatabaseClass>& b) {
    b.name("DatabaseClass")
        .property("name", [](const DatabaseClass& c) { return c.persistentClass().name(); })
        .property("databaseFile", [](const DatabaseClass& c) { return c.persistentClass().databaseFile(); })
        .method("open_connection_with_directory", &openClass)
        .method("close_connection_with_log", &closeClass);
}

void VLTableToDiskCommon::bind(Binder<VLTableToDiskCommon>& b) {
    using C = VLTableToDiskCommon;
    b.name("VLTableToDiskCommon")
        .function("open_connection_with_directory",
                  [](const std::shared_ptr<DatabaseClass>& cls, engine::Directory directory, const Where& where) {
                      if (!cls) throw Error(where.error("argument #1 expected a database class, got nil"));
                      return openClass(*cls, directory);
                  })
        .function("close_connection_with_log",
                  [](const std::shared_ptr<DatabaseClass>& cls, const Where& where) {
                      if (!cls) throw Error(where.error("argument #1 expected a database class, got nil"));
                      closeClass(*cls);
                  })
        .function("getDefaultParams", [](const std::optional<std::string>& filename,
                                         std::optional<engine::Directory> directory) {
            const auto params = C::getDefaultParams(filename, directory);
            return Value::array({Value(params.first), toValue(params.second)});
        });
}

VL_REGISTER_MODULE(modules::VLTableToDiskCommon, moduleValue<VLTableToDiskCommon>);

}  // namespace vl
