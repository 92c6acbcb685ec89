#pragma once
// VLTableToDisk: the facade through which the library and the game read and write saved
// records (logical JSON files). It hands the work to a back end, known by its module path:
// "vllibrary.VLTableToDB" on devices, "vllibrary.VLTableToFile" on the simulator (the --simulator
// option; the configuration module VLTableToDiskConfig may name others). The writer record,
// the table `vltabletodiskmetadata` of "VLTableToDiskMetadata.db" in each directory, names the
// back end that last wrote each logical file, so that reads follow a change of back end; a file
// that has none (a plain JSON file saved without the facade) is found through the fallbacks.
//
// Reading: the recorded back end (in the resource directory always the file back end), then,
// when the writer record names none or the back end it names holds nothing, the primary, then
// the fallbacks in order, then the `fallback` logical file, copied under the requested name
// (never into the resources). Writing: the primary writes the record; only once it is written,
// and only when the back end changed, does the writer record change to name it. Only the known
// back-end paths (the configured ones and the two of the library) are taken from a writer
// record. No run-time failure raises: each is an error hit (VLTableToDiskCommon); only misuse
// does (a nil record, a write to the resources, a primary that is no back end).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/SqlObjects.hpp"
#include "vllibrary/VLTableToDiskCommon.hpp"

namespace engine {
class App;
}

namespace vl {

class VLTableToDisk : public Object {
public:
    // The persistent class of the writer record: "VLTableToDiskMetadata", its database file
    // "VLTableToDiskMetadata.db".
    static engine::sql::ClassSchema metadataSchema();

    // Takes the configuration and loads the back ends through the module loader; raises
    // "VLTableToDisk: invalid primary module" when the primary is no back end.
    explicit VLTableToDisk(engine::App& app);
    std::string typeName() const override { return "VLTableToDisk"; }
    // The module's face: read(filename, directory, default), write(data, filename, directory),
    // and `VLTableToDiskMetadata`, the persistent class of the writer record.
    VL_BOUND(VLTableToDisk);

    // The saved record of `filename` (default "data.txt") in `directory` (default the documents
    // directory), or nil; with `fallback`, that logical file's record when the name has none.
    Value read(const std::optional<std::string>& filename = std::nullopt,
               std::optional<engine::Directory> directory = std::nullopt,
               const std::optional<LogicalFile>& fallback = std::nullopt);
    // Saves `data` whole; false when it could not be saved (reported; the previous copy stays).
    // Raises "Can't write to ResourceDirectory" for the resource directory.
    bool write(const Value& data, const std::optional<std::string>& filename = std::nullopt,
               std::optional<engine::Directory> directory = std::nullopt);

    const std::string& primaryPath() const { return primary_.path; }
    std::vector<std::string> fallbackPaths() const;

private:
    struct BackEnd {
        std::shared_ptr<TableStore> store;
        std::string path;  // the module path it was loaded by
    };
    std::optional<BackEnd> load(const std::string& path);
    // The back end the writer record names for `name` in `directory`, when it is a usable one.
    std::optional<BackEnd> recordedBackEnd(const std::string& name, engine::Directory directory);
    void recordWriter(const std::string& name, engine::Directory directory);
    bool acceptable(const std::string& path) const;

    engine::App& app_;
    VLTableToDiskCommon& common_;
    engine::sql::PersistentClass metadata_;
    std::shared_ptr<DatabaseClass> metadataFace_;  // made when first asked for
    BackEnd primary_;
    std::vector<BackEnd> fallbacks_;
};

}  // namespace vl
