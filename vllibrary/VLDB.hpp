#pragma once
// VLDB: the library database "data.db" in the documents directory, and the two value types it
// gives the object model (engine/SqlObjects.hpp): "serializable", a record stored as its JSON
// text, and "bool", a boolean stored as "true" or "false" (a stored text reads as true exactly
// when its lower-case form is "true"). Nothing here writes "data.db"; the product catalogue
// keeps its table there.
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Files.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
namespace sql {
class ObjectModel;
}
}  // namespace engine

namespace vl {

class VLDB : public Object {
public:
    static constexpr std::string_view fileName = "data.db";

    // Registers the value types and takes the database's path, once.
    explicit VLDB(engine::App& app);
    std::string typeName() const override { return "VLDB"; }
    // The module's face: `fileName`, `path`, copyDefaultDB(VLDB, srcFolder, srcFile).
    VL_BOUND(VLDB);

    // The full path of "data.db" in the documents directory.
    const std::string& path() const { return path_; }
    // Copies `srcFile` of `srcFolder` over "data.db", replacing the one there (copyFile).
    void copyDefaultDB(engine::Directory srcFolder, std::string_view srcFile);

private:
    engine::App& app_;
    std::string path_;
};

// The App's object model, with VLDB loaded (so its value types are there).
engine::sql::ObjectModel& objectModel(engine::App& app);

}  // namespace vl
