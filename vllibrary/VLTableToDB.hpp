#pragma once
// VLTableToDB: the device back end of table persistence. Each logical file is one row of the
// table `tabletodb` (id, file, content) of the SQLite database "tables.db" in its directory,
// its content the record's JSON text. Every call opens the database, works and closes it (the
// object model keeps the SQLite connection open until the App ends, so a save costs no reopen).
//
// A write is one transaction (find the row, set its content, save), so a failure at any step
// leaves the previous row as it was. A row whose content is not JSON is reported and kept aside
// under "<name>.damaged" (then "-2", ...), so that the next write does not replace it unseen.
#include <memory>
#include <optional>
#include <string>

#include "engine/SqlObjects.hpp"
#include "vllibrary/VLTableToDiskCommon.hpp"

namespace engine {
class App;
}

namespace vl {

class VLTableToDB : public TableStore {
public:
    // The persistent class of the rows: "TableToDB", database file "tables.db".
    static engine::sql::ClassSchema schema();

    explicit VLTableToDB(engine::App& app);
    std::string typeName() const override { return "VLTableToDB"; }
    // The module's face: read, write, and `TableToDB`, its persistent class.
    VL_BOUND(VLTableToDB);

    // The record of `name`, else (with `fallback`) the fallback's record copied under `name`
    // (never into the resource directory), else false.
    Value read(const std::string& name, engine::Directory directory,
               const std::optional<LogicalFile>& fallback = std::nullopt) override;
    // Raises "ERROR : VLTableToDB : write - table to write is nil!" for a nil record and
    // "Can't write to ResourceDirectory" for the resource directory.
    bool write(const Value& record, const std::string& name, engine::Directory directory) override;

private:
    // The row of `name` on the open connection; `failed` when the search failed (reported).
    std::optional<engine::sql::RowObject> findRow(const std::string& name, bool* failed = nullptr);
    void keepRowAside(engine::sql::RowObject row, const std::string& name);
    engine::App& app_;
    VLTableToDiskCommon& common_;
    engine::sql::PersistentClass class_;
    std::shared_ptr<DatabaseClass> classFace_;  // made when first asked for
};

}  // namespace vl
