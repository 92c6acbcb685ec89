#pragma once
// VLTableToFile: the simulator back end of table persistence, and the reader of the JSON files
// of the resources (build settings, remote-tag defaults). Each logical file is a plain file of
// that name in its directory holding the record's JSON text alone.
//
// A write stages the text in "<name>-new" (written and synced), reads it back, and renames it
// over the file, up to three attempts: the file holds the old or the new record whole, never a
// part, at any moment (at worst a stray "-new" stays, which the next write replaces). A file
// that is not JSON is reported and kept aside ("<name>.damaged", engine::Files::keepAside),
// never replaced unseen; files of the resource directory are never changed.
#include <optional>
#include <string>

#include "vllibrary/VLTableToDiskCommon.hpp"

namespace engine {
class App;
}

namespace vl {

class VLTableToFile : public TableStore {
public:
    // The temporary file of a write is the logical name followed by this.
    static constexpr std::string_view kTemporarySuffix = "-new";
    static constexpr int kAttempts = 3;

    explicit VLTableToFile(engine::App& app);
    std::string typeName() const override { return "VLTableToFile"; }
    // The module's face: readContentsOfFile, read, write.
    VL_BOUND(VLTableToFile);

    // The whole text of `name` in `directory` (the resource directory when none); nothing when
    // the file does not open (not reported) or cannot be read (reported).
    std::optional<std::string> readContentsOfFile(const std::string& name,
                                                  std::optional<engine::Directory> directory = std::nullopt);
    // The record of the file, else (with `fallback`, looked up in the resources when it names
    // no directory) the fallback file's record, copied under `name` (never into the resource
    // directory); nil when the fallback file is not JSON; false when there is nothing.
    Value read(const std::string& name, engine::Directory directory,
               const std::optional<LogicalFile>& fallback = std::nullopt) override;
    // Raises "ERROR : VLTableToFile : write - table to write is nil!" for a nil record and
    // "Can't write to ResourceDirectory" for the resource directory.
    bool write(const Value& record, const std::string& name, engine::Directory directory) override;

private:
    // Writes `text` to `path` in place; false only when the file did not open (other failures
    // are reported and left to the read-back).
    bool writeText(const std::string& path, const std::string& name, const std::string& text);
    engine::App& app_;
    VLTableToDiskCommon& common_;
};

}  // namespace vl
