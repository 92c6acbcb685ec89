#pragma once
// VLDameReader: reads a level's data module and links its items. A level record has `layers`,
// each with `items` (records, some with a `linkId`), and `links`, records {from, to} naming two
// link ids. Reading gives each linked item `linksTo` (the items its links lead to) and
// `linksFrom` (the items whose links lead to it), in the order of the links; a link naming an id
// that no item carries is skipped, and of two items with one id the later one is linked.
//
// The level module is loaded once and linked in place each time it is read: a second read of
// the same level appends its links again. Linked items refer to each other (a cycle of
// records), so the reader removes the links of the levels it read when it goes with the App.
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// Links the items of a level record in place and returns it.
Value linkLevel(const Value& level);
// Removes every item's `linksTo` and `linksFrom`.
void unlinkLevel(const Value& level);

class DameReader : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    ~DameReader() override;
    VL_BOUND(DameReader);
    // Loads the module `filePath` through the module loader and links it; nil when it is no record.
    Value readFile(const std::string& filePath);

private:
    std::vector<Value> read_;  // the levels linked, unlinked at the end
};

}  // namespace vl
