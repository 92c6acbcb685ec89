#pragma once
// VLTableToDiskCommon: what the table persistence family shares. The vocabulary (a logical
// file's defaults, the back-end interface `TableStore`, what counts as a saved record), the
// opening and closing of a persistent class's database in a directory, and the reports: every
// run-time failure of the family is an analytics error hit (vl::sendErrorHit), and one made
// while a write is in progress goes to the console as well, since that write is lost.
//
// Damaged content is never dropped nor silently replaced: a database that SQLite finds is no
// database (or a corrupt one), one whose table has another shape, and anything at its path that
// is no file (a directory, a link to nothing) is moved aside with its journals
// (engine::Files::keepAside), said once, and a fresh one takes its place; the back ends do the
// same with a saved record that is not JSON.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Binding.hpp"
#include "engine/Files.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLUtil.hpp"

namespace engine {
class App;
namespace sql {
class PersistentClass;
}
}  // namespace engine

namespace vl {

// The logical file name taken when a caller gives none.
inline constexpr std::string_view kDefaultLogicalFileName = "data.txt";

// A logical file named as the default of a read (the file to copy from when nothing is found);
// each part may be left out.
struct LogicalFile {
    std::optional<std::string> name;
    std::optional<engine::Directory> directory;
};

// A `default` record of a read: {fileName, directory} (the facade's callers write `filename`);
// nil or a record without them is the default logical file.
template <>
struct Convert<LogicalFile> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isNil() || v.isTable(); }
    static LogicalFile from(const Value& v, const Where& where);
};

// A back end of table persistence: where logical files are kept. The facade knows a back end
// by the module path it was loaded by.
class TableStore : public Object {
public:
    // The record saved under `name` in `directory`; false when there is none. With `fallback`,
    // the record of that logical file when `name` has none, copied under `name`.
    virtual Value read(const std::string& name, engine::Directory directory,
                       const std::optional<LogicalFile>& fallback = std::nullopt) = 0;
    // Saves `record` whole under `name`; false when it could not be saved (the failure is
    // reported, and the previous record stays). A nil record raises vl::Error.
    virtual bool write(const Value& record, const std::string& name, engine::Directory directory) = 0;
};

// The record a saved JSON text holds, or nil when the text is no JSON or holds anything but a
// record (false, null, a number, a text): such a text counts as not a JSON file.
Value decodeRecord(std::string_view text);

// The JSON text a record is saved as. Text that is not valid UTF-8 is saved with replacement
// characters rather than not at all. Empty for a record JSON cannot hold (one that contains
// itself, or nests deeper than kMaxJsonDepth): the back ends refuse to save it.
std::string encodeRecord(const Value& record);

// A persistent class of the family (`TableToDB`, `VLTableToDiskMetadata`) as dynamic callers
// reach it: its name and database file, and the family's opening and closing as its own
// operations. It stands for the class of the module that holds it, while that module lives.
class DatabaseClass : public Object {
public:
    DatabaseClass(engine::App& app, std::weak_ptr<Object> owner, engine::sql::PersistentClass& cls)
        : app_(app), owner_(std::move(owner)), class_(cls) {}
    std::string typeName() const override { return "DatabaseClass"; }
    VL_BOUND(DatabaseClass);
    // The face of `owner`'s class `cls`, kept in `face` (made on the first call).
    static std::shared_ptr<DatabaseClass> of(std::shared_ptr<DatabaseClass>& face, engine::App& app, Object& owner,
                                             engine::sql::PersistentClass& cls) {
        if (!face) face = std::make_shared<DatabaseClass>(app, owner.weak_from_this(), cls);
        return face;
    }
    // The class (raises once the module holding it is gone).
    engine::sql::PersistentClass& persistentClass() const;
    engine::App& app() const { return app_; }

private:
    engine::App& app_;
    std::weak_ptr<Object> owner_;
    engine::sql::PersistentClass& class_;
};

// One per App (app.get<VLTableToDiskCommon>()). Its face: open_connection_with_directory(class,
// directory), close_connection_with_log(class), getDefaultParams(filename, directory) (the
// name and the directory, as a list of two).
class VLTableToDiskCommon : public Object {
public:
    explicit VLTableToDiskCommon(engine::App& app) : app_(app) {}
    VL_BOUND(VLTableToDiskCommon);

    // Opens the class's database in `directory` and makes its table when absent; false (and
    // reported) when that fails. A damaged database is kept aside and replaced by a new one.
    bool openConnectionWithDirectory(engine::sql::PersistentClass& cls, engine::Directory directory);
    // Closes the class's connection; a result other than SQLite's success is reported.
    void closeConnectionWithLog(engine::sql::PersistentClass& cls);
    // The name, or "data.txt"; the directory, or the documents directory.
    static std::pair<std::string, engine::Directory> getDefaultParams(const std::optional<std::string>& filename,
                                                                      std::optional<engine::Directory> directory);

    // Reports a run-time failure (an error hit; the console too while a write is in progress).
    void report(const std::string& text);
    // Moves the damaged file at `path` aside and reports where it went ("<who>: '<shown>' is
    // damaged, kept aside as '<copy>'.") or why it could not be moved. The copy's path, or
    // nothing.
    std::optional<std::string> keepAside(std::string_view who, const std::string& path, std::string_view shown);

    // While one lives, the reports belong to a write.
    class Writing {
    public:
        explicit Writing(VLTableToDiskCommon& common) : common_(common) { ++common_.writing_; }
        ~Writing() { --common_.writing_; }
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        VLTableToDiskCommon& common_;
    };

private:
    // Connects and makes the table; otherwise the report (`failure`), and `damaged` when what
    // is at the path can never serve (no database, a table of another shape, no file at all).
    bool connectAndCreate(engine::sql::PersistentClass& cls, const std::string& path, bool* damaged,
                          std::string* failure);
    engine::App& app_;
    int writing_ = 0;
};

// A back end's face (`read(fileName, directory, default)`, `write(table, fileName, directory)`,
// the defaults applied), declared in the back end's binding.
template <class Store>
void bindTableStore(Binder<Store>& b) {
    b.function("read",
               [](Store& store, const std::optional<std::string>& name, std::optional<engine::Directory> directory,
                  const std::optional<LogicalFile>& fallback) {
                   const auto params = VLTableToDiskCommon::getDefaultParams(name, directory);
                   return store.read(params.first, params.second, fallback);
               })
        .function("write", [](Store& store, const Value& record, const std::optional<std::string>& name,
                              std::optional<engine::Directory> directory) {
            const auto params = VLTableToDiskCommon::getDefaultParams(name, directory);
            store.write(record, params.first, params.second);
        });
}

}  // namespace vl
