/*
 * Stores each record as JSON text in one database row keyed by its file name. Reads and writes
 * share one persistent class, which is opened for a directory, used and closed again before it can
 * be opened for another. Run-time failures go to the common report and come back as false, while
 * misuse of write raises before the database is touched. A read that finds undecodable text
 * renames that row, and then may answer from a fallback file, which it saves under the requested
 * name through write.
 */
#include "vllibrary/VLTableToDB.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLDB.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
constexpr std::string_view kWho = "VLTableToDB";
}

engine::sql::ClassSchema VLTableToDB::schema() {
    return {"TableToDB",
            "tables.db",
            "CREATE TABLE IF NOT EXISTS tabletodb (id INTEGER PRIMARY KEY, file CHAR UNIQUE NOT NULL, content CHAR)",
            {{"file", ""}, {"content", ""}}};
}

VLTableToDB::VLTableToDB(engine::App& app)
    : app_(app), common_(app.get<VLTableToDiskCommon>()), class_(objectModel(app), schema()) {}

std::optional<engine::sql::RowObject> VLTableToDB::findRow(const std::string& name, bool* failed) {
    std::string error;
    std::optional<engine::sql::RowObject> row;
    // A search can fail by raising or by filling the error text; both end up in one string, so the
    // test below covers them alike.
    if (auto raised = protectedCall([&] { row = class_.findFirst("file", Value(name), &error); })) error = *raised;
    // No row and no error text means simply not found, which is not reported. The flag is only
    // ever set to true, so the caller must start it at false.
    if (!row && !error.empty()) {
        common_.report("VLTableToDB: Error searching for file '" + name + "': " + error);
        if (failed) *failed = true;
    }
    return row;
}

void VLTableToDB::keepRowAside(engine::sql::RowObject row, const std::string& name) {
    // The first free name of "<name>.damaged", "<name>.damaged-2", ...
    const std::string base = name + ".damaged";
    std::string aside = base;
    bool failed = false;
    // The loop stops at a free name and also when a search fails, which is why the flag is checked
    // before saving. With 'a.damaged' and 'a.damaged-2' taken, the row becomes 'a.damaged-3'.
    for (int n = 2; findRow(aside, &failed); ++n) aside = base + "-" + std::to_string(n);
    std::string error;
    // Only the file column changes: the damaged text stays in the row and the original name
    // becomes free for the next write.
    row.set("file", Value(aside));
    if (!failed && class_.save(row, &error))
        common_.report(std::string(kWho) + ": '" + name + "' is damaged, kept aside as '" + aside + "'.");
    else
        common_.report(std::string(kWho) + ": '" + name + "' is damaged and could not be kept aside: " + error);
}

Value VLTableToDB::read(const std::string& name, engine::Directory directory,
                        const std::optional<LogicalFile>& fallback) {
    Value record;
    if (common_.openConnectionWithDirectory(class_, directory)) {
        if (auto row = findRow(name)) {
            Value content = row->get("content");
            if (!content.isNil()) {
                record = decodeRecord(content.stringOr(""));
                if (record.isNil()) {
                    common_.report("VLTableToDB: File '" + name + "' is not a JSON file.");
                    // This must run before the close below, as it searches and saves on the open
                    // connection.
                    if (directory != engine::Directory::Resource) keepRowAside(*row, name);
                }
            }
        }
        common_.closeConnectionWithLog(class_);
    }
    if (record.isTable()) return record;
    if (fallback) {
        auto [fromName, fromDirectory] = VLTableToDiskCommon::getDefaultParams(fallback->name, fallback->directory);
        // This reopens the same persistent class, perhaps for another directory, so it has to come
        // after the close above. It passes no fallback of its own, so the recursion is one level
        // deep.
        Value copy = read(fromName, fromDirectory);
        if (copy.isTable()) {
            // A read never writes into the read-only resources.
            if (directory != engine::Directory::Resource) write(copy, name, directory);
            // The copy is returned even when write reported that it could not be saved.
            return copy;
        }
    }
    return Value(false);
}

bool VLTableToDB::write(const Value& record, const std::string& name, engine::Directory directory) {
    if (record.isNil()) throw Error("ERROR : VLTableToDB : write - table to write is nil!");
    if (!record.isTable()) throw Error("ERROR : VLTableToDB : write - table to write is not a table!");
    if (directory == engine::Directory::Resource) throw Error("Can't write to ResourceDirectory");
    VLTableToDiskCommon::Writing writing(common_);
    if (!common_.openConnectionWithDirectory(class_, directory)) return false;
    bool saved = false;
    {
        // Find, set and save land together or not at all.
        engine::sql::Transaction transaction(*class_.connection());
        std::string error = transaction.ok() ? "" : class_.connection()->errorMessage();
        bool failed = !transaction.ok();
        std::optional<engine::sql::RowObject> row;
        // A failed search must not look like a missing row: inserting then could collide with the
        // unique file name.
        if (!failed) row = findRow(name, &failed);
        if (!failed) {
            if (!row) {
                row.emplace();
                row->set("file", Value(name));
            }
            row->set("content", Value(encodeRecord(record)));
            saved = class_.save(*row, &error) && transaction.commit();
            // A failed commit leaves the error text empty, so the connection's own message is
            // used.
            if (!saved && error.empty()) error = class_.connection()->errorMessage();
        }
        // After a failed search the text is still empty, because findRow has already reported it.
        if (!saved && !error.empty()) common_.report("VLTableToDB: Failed to write to '" + name + "': " + error);
    }
    common_.closeConnectionWithLog(class_);
    return saved;
}

void VLTableToDB::bind(Binder<VLTableToDB>& b) {
    b.name("VLTableToDB");
    bindTableStore(b);
    b.property("TableToDB",
               [](VLTableToDB& m) { return DatabaseClass::of(m.classFace_, m.app_, m, m.class_); });
}

VL_REGISTER_MODULE(modules::VLTableToDB, moduleValue<VLTableToDB>);

}  // namespace vl
