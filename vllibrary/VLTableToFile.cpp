/*
 * Keeps records as JSON text files and reads them back, with an optional fallback file when the
 * wanted one gives no record. A read passes the raw text through decodeRecord and returns only
 * what decodes to a table; failing that, the fallback's text is decoded and copied under the
 * wanted name. A write goes the other way: the encoded text is staged beside the target, read back
 * and decoded, then renamed over it. Reports go through the shared VLTableToDiskCommon, while a
 * bad argument to write raises an Error.
 */
#include "vllibrary/VLTableToFile.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
std::string codeAndReason(const engine::FileError& e) {
    return ". Code " + std::to_string(e.code) + ", Reason: " + e.reason;
}
}  // namespace

VLTableToFile::VLTableToFile(engine::App& app) : app_(app), common_(app.get<VLTableToDiskCommon>()) {}

std::optional<std::string> VLTableToFile::readContentsOfFile(const std::string& name,
                                                             std::optional<engine::Directory> directory) {
    engine::FileError err;
    auto text = engine::Files::read(app_.files().pathFor(name, directory.value_or(engine::Directory::Resource)), &err);
    // A file that does not open is an ordinary miss, which read answers by trying its fallback;
    // only a file that opened and then failed is reported.
    if (!text && err.step != engine::FileStep::Open)
        common_.report("VLTableToFile: Failed to read '" + name + "'" + codeAndReason(err));
    return text;
}

Value VLTableToFile::read(const std::string& name, engine::Directory directory,
                          const std::optional<LogicalFile>& fallback) {
    if (auto text = readContentsOfFile(name, directory)) {
        Value record = decodeRecord(*text);
        if (record.isTable()) return record;
        common_.report("VLTableToFile: File '" + name + "' is not a JSON file.");
        // Once the damaged file has moved, its name is free for the fallback's copy below.
        if (directory != engine::Directory::Resource)
            common_.keepAside("VLTableToFile", app_.files().pathFor(name, directory), name);
    }
    if (fallback) {
        const std::string fromName = fallback->name.value_or(std::string(kDefaultLogicalFileName));
        if (auto text = readContentsOfFile(fromName, fallback->directory.value_or(engine::Directory::Resource))) {
            Value record = decodeRecord(*text);
            // Nil here, unlike the false at the end, lets a caller tell a broken fallback from
            // nothing found.
            if (record.isNil()) {
                common_.report("VLTableToFile: Default file '" + fromName + "' is not a JSON file.");
                return {};
            }
            // The copy is written whole (a temporary and a rename), and only when it is JSON; a
            // read never writes into the read-only resources.
            if (directory != engine::Directory::Resource) {
                // The guard sends a failed copy's report to the console too. The failure does not
                // reach the caller, who still gets the fallback's record.
                VLTableToDiskCommon::Writing writing(common_);
                engine::FileError err;
                if (!engine::Files::writeAtomic(app_.files().pathFor(name, directory), *text, &err))
                    common_.report("VLTableToFile: Failed to write to file '" + name + "'" + codeAndReason(err));
            }
            return record;
        }
    }
    return Value(false);
}

// False sends write on to its next attempt. True means only that the file was opened: after a
// failed write or close the text may still be whole, and write's read-back decides that.
bool VLTableToFile::writeText(const std::string& path, const std::string& name, const std::string& text) {
    engine::FileError err;
    if (engine::Files::writeInPlace(path, text, &err)) return true;
    switch (err.step) {
        case engine::FileStep::Open:
            common_.report("VLTableToFile: Failed to open '" + name + "' as 'w'" + codeAndReason(err));
            return false;
        case engine::FileStep::Close:
            common_.report("VLTableToFile: Failed to close file '" + name + "' after write" + codeAndReason(err));
            return true;
        default:
            common_.report("VLTableToFile: Failed to write to file '" + name + "'" + codeAndReason(err));
            return true;
    }
}

bool VLTableToFile::write(const Value& record, const std::string& name, engine::Directory directory) {
    if (record.isNil()) throw Error("ERROR : VLTableToFile : write - table to write is nil!");
    if (!record.isTable()) throw Error("ERROR : VLTableToFile : write - table to write is not a table!");
    if (directory == engine::Directory::Resource) throw Error("Can't write to ResourceDirectory");
    VLTableToDiskCommon::Writing writing(common_);
    // A record JSON cannot hold encodes to empty text, which does not read back as a table, so the
    // attempts run out and the old file stays.
    const std::string text = encodeRecord(record);
    const std::string path = app_.files().pathFor(name, directory);
    const std::string staged = path + std::string(kTemporarySuffix);
    const std::string stagedName = name + std::string(kTemporarySuffix);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (writeText(staged, stagedName, text)) {
            // What was staged is read back as it lies on the disk before it replaces anything.
            engine::FileError err;
            auto back = engine::Files::read(staged, &err);
            if (back && decodeRecord(*back).isTable()) {
                // The rename replaces the file in one step, on every platform this runs on: the
                // old file is never deleted first.
                if (engine::Files::rename(staged, path, &err)) return true;
                // A failed rename ends the write with no further attempt, and the staged file
                // stays behind.
                common_.report("VLTableToFile: Failed to rename '" + name + "-new'" + codeAndReason(err));
                return false;
            }
        }
        // Clears what this attempt staged, so that the next one starts without it.
        engine::Files::remove(staged);
    }
    common_.report("VLTableToFile: Failed to write '" + name + "': the previous contents are kept.");
    return false;
}

// The bound read and write fall back to the documents directory when none is given, while
// readContentsOfFile falls back to the resources.
void VLTableToFile::bind(Binder<VLTableToFile>& b) {
    b.name("VLTableToFile").function("readContentsOfFile", &VLTableToFile::readContentsOfFile);
    bindTableStore(b);
}

VL_REGISTER_MODULE(modules::VLTableToFile, moduleValueAsGlobal<VLTableToFile>("VLTableToFile"));

}  // namespace vl
