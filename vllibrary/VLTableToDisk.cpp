/*
 * Routes reads and writes of saved records to interchangeable back ends and remembers, per
 * directory and file name, which one wrote last. The constructor settles the primary and the
 * ordered fallbacks, and each later call uses that choice. A write goes to the primary alone and
 * then updates the writer record; a read starts from the writer record and tries further back ends
 * until one returns a table. The writer record is only a hint, so losing it costs extra lookups
 * rather than the file.
 */
#include "vllibrary/VLTableToDisk.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLDB.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

namespace {
// The simulator keeps plain files: the `platform` record says so once VLDevices is loaded,
// the App's options (--simulator) before.
bool onSimulator(engine::App& app) {
    Value platform = global(app, "platform");
    return platform.isTable() ? platform["simulator"].truthy() : app.options().simulator;
}

std::optional<engine::sql::RowObject> metadataRow(VLTableToDiskCommon& common, engine::sql::PersistentClass& metadata,
                                                  const std::string& name, bool* failed) {
    std::string error;
    std::optional<engine::sql::RowObject> row;
    if (auto raised = protectedCall([&] { row = metadata.findFirst("filename", Value(name), &error); }))
        error = *raised;
    // A missing row without error text is a normal result: nothing is reported and the flag keeps
    // the value the caller gave it.
    if (!row && !error.empty()) {
        common.report("VLTableToDiskMetadata: Failed to read '" + name + "': " + error);
        *failed = true;
    }
    return row;
}
}  // namespace

engine::sql::ClassSchema VLTableToDisk::metadataSchema() {
    return {"VLTableToDiskMetadata",
            "VLTableToDiskMetadata.db",
            "CREATE TABLE IF NOT EXISTS vltabletodiskmetadata (id INTEGER PRIMARY KEY AUTOINCREMENT, filename TEXT "
            "NOT NULL UNIQUE, usedModulePath TEXT NOT NULL)",
            {{"filename", ""}, {"usedModulePath", ""}}};
}

VLTableToDisk::VLTableToDisk(engine::App& app)
    : app_(app), common_(app.get<VLTableToDiskCommon>()), metadata_(objectModel(app), metadataSchema()) {
    // VLDevices has to load first, because onSimulator prefers the platform record over the App's
    // options, and that choice sets the default primary below.
    require(app, libModule(app, modules::VLDevices));
    std::string primary = libModule(app, onSimulator(app) ? modules::VLTableToFile : modules::VLTableToDB);
    std::vector<std::string> fallbacks{libModule(app, modules::VLTableToFile)};
    Value config = require(app, configModule(app, modules::VLConfig::VLTableToDiskConfig));
    if (config.isTable()) {
        // A configuration table replaces the default primary even when it holds no text under this
        // key; the default is not kept in that case.
        primary = config["primary"].stringOr("");
        if (Value list = config["fallback"]; list.isTable()) {
            // A configured list replaces the default fallback instead of extending it, so an empty
            // list leaves no fallbacks. Entries that are not texts are skipped, and the order of
            // the rest is the order in which reads try them.
            fallbacks.clear();
            for (const auto& path : list.asTable()->array())
                if (path.isString()) fallbacks.push_back(path.asString());
        }
    }
    auto loaded = load(primary);
    if (!loaded) throw Error("VLTableToDisk: invalid primary module");
    primary_ = *loaded;
    // Unlike the primary, a fallback that turns out to be no back end is dropped without an error.
    for (const auto& path : fallbacks)
        if (auto fallback = load(path)) fallbacks_.push_back(*fallback);
}

std::optional<VLTableToDisk::BackEnd> VLTableToDisk::load(const std::string& path) {
    // Loading goes through the module loader, and the result counts only if it is a TableStore;
    // any other module value gives nullopt.
    if (auto store = objectOf<TableStore>(require(app_, path))) return BackEnd{store, path};
    return std::nullopt;
}

std::vector<std::string> VLTableToDisk::fallbackPaths() const {
    std::vector<std::string> out;
    for (const auto& f : fallbacks_) out.push_back(f.path);
    return out;
}

// Accepts the primary, the two library back ends and the configured fallbacks. The library ones
// stay accepted when the configuration names neither, so files they wrote earlier can still be
// read through their writer record.
bool VLTableToDisk::acceptable(const std::string& path) const {
    if (path == primary_.path || path == libModule(app_, modules::VLTableToDB) ||
        path == libModule(app_, modules::VLTableToFile))
        return true;
    return std::any_of(fallbacks_.begin(), fallbacks_.end(), [&](const BackEnd& f) { return f.path == path; });
}

std::optional<VLTableToDisk::BackEnd> VLTableToDisk::recordedBackEnd(const std::string& name,
                                                                     engine::Directory directory) {
    // Resource files are read as plain files, without opening a metadata database there.
    if (directory == engine::Directory::Resource) return load(libModule(app_, modules::VLTableToFile));
    if (!common_.openConnectionWithDirectory(metadata_, directory)) return std::nullopt;
    bool failed = false;
    auto row = metadataRow(common_, metadata_, name, &failed);
    common_.closeConnectionWithLog(metadata_);
    // Covers both a file with no writer record and a failed search, which metadataRow has already
    // reported; in either case read carries on with the primary and the fallbacks.
    if (!row) return std::nullopt;
    // A writer record is data on the disk: it may name only a back end, never just any module.
    const std::string path = row->get("usedModulePath").stringOr("");
    // The path is checked before load, because load would run whatever module it names. A path
    // that is refused, or that loads as no back end, is reported below and treated as no record.
    if (acceptable(path))
        if (auto recorded = load(path)) return recorded;
    common_.report("VLTableToDiskMetadata: Invalid module for '" + name + "': " + path);
    return std::nullopt;
}

Value VLTableToDisk::read(const std::optional<std::string>& filename, std::optional<engine::Directory> directory,
                          const std::optional<LogicalFile>& fallback) {
    auto [name, dir] = VLTableToDiskCommon::getDefaultParams(filename, directory);
    auto recorded = recordedBackEnd(name, dir);
    if (recorded) {
        Value record = recorded->store->read(name, dir);
        // Only a table counts as found; nil and false alike send the search on to the next back
        // end.
        if (record.isTable()) return record;
        common_.report("VLTableToDisk: read for '" + name + "' failed with saved module '" + recorded->path + "'");
    }
    std::vector<const BackEnd*> next;
    // With no usable writer record (none written yet, or a record lost with its database), or
    // one that names a back end holding nothing (its file removed), the primary may still hold
    // the file: a missing copy never hides an intact one.
    const bool primaryIsFallback =
        std::any_of(fallbacks_.begin(), fallbacks_.end(), [&](const BackEnd& f) { return f.store == primary_.store; });
    // Adds the primary unless it was just tried as the recorded back end or already has its place
    // among the fallbacks. With the database as primary and the file back end as fallback, a file
    // without a writer record is tried in the database, then as a file; if the recorded primary
    // returned nothing, only the file back end is left.
    if ((!recorded || recorded->store != primary_.store) && dir != engine::Directory::Resource && !primaryIsFallback)
        next.push_back(&primary_);
    for (const auto& f : fallbacks_) next.push_back(&f);
    for (const BackEnd* backEnd : next) {
        Value record = backEnd->store->read(name, dir);
        if (record.isTable()) return record;
    }
    if (fallback) {
        // This call passes no fallback, so the recursion ends after one level. A missing directory
        // means the documents directory, not the directory of the requested file.
        Value record = read(fallback->name, fallback->directory.value_or(engine::Directory::Documents));
        if (record.isTable()) {
            // A read never writes into the read-only resources.
            if (dir != engine::Directory::Resource) write(record, name, dir);
            // The record is returned whether or not the copy could be saved under the requested
            // name.
            return record;
        }
    }
    return {};
}

bool VLTableToDisk::write(const Value& data, const std::optional<std::string>& filename,
                          std::optional<engine::Directory> directory) {
    auto [name, dir] = VLTableToDiskCommon::getDefaultParams(filename, directory);
    // Raises before any back end or metadata database is opened.
    if (dir == engine::Directory::Resource) throw Error("Can't write to ResourceDirectory");
    VLTableToDiskCommon::Writing writing(common_);
    // The writer record names a back end only once that back end holds the record.
    if (!primary_.store->write(data, name, dir)) return false;
    // A failure here is reported but does not change the result, since the record itself is
    // already saved.
    recordWriter(name, dir);
    return true;
}

void VLTableToDisk::recordWriter(const std::string& name, engine::Directory directory) {
    if (!common_.openConnectionWithDirectory(metadata_, directory)) return;
    bool failed = false;
    auto row = metadataRow(common_, metadata_, name, &failed);
    // After a failed search the row is empty although one may exist, and inserting another would
    // break the unique file name, so nothing is written.
    if (!failed) {
        if (!row) {
            row.emplace();
            row->set("filename", Value(name));
        }
        // Repeated writes by the same back end stop at this comparison and save nothing. A new row
        // has no path yet, so it differs and is saved.
        if (row->get("usedModulePath") != Value(primary_.path)) {
            row->set("usedModulePath", Value(primary_.path));
            std::string error;
            if (!metadata_.save(*row, &error))
                common_.report("VLTableToDiskMetadata: Failed to write to '" + name + "': " + error);
        }
    }
    // Reached on each path once the open succeeded, so the connection is closed after a failed
    // search or save too.
    common_.closeConnectionWithLog(metadata_);
}

// The bound write drops the bool, so a script learns of a failed save only through the report,
// while C++ callers get the result.
void VLTableToDisk::bind(Binder<VLTableToDisk>& b) {
    b.name("VLTableToDisk")
        .function("read", &VLTableToDisk::read)
        .function("write", [](VLTableToDisk& m, const Value& data, const std::optional<std::string>& filename,
                              std::optional<engine::Directory> directory) { m.write(data, filename, directory); })
        .property("VLTableToDiskMetadata", [](VLTableToDisk& m) {
            return DatabaseClass::of(m.metadataFace_, m.app_, m, m.metadata_);
        });
}

VL_REGISTER_MODULE(modules::VLTableToDisk, moduleValue<VLTableToDisk>);

}  // namespace vl
