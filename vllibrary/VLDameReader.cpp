/*
 * Turns the flat link list of a level into direct references between its items, and takes them out
 * again. linkLevel makes two passes: it first indexes the items of the layers by link id, then
 * resolves the links against that index, so a link may join items of different layers. DameReader
 * keeps the level records it linked, and its destructor runs unlinkLevel on them.
 */
#include "vllibrary/VLDameReader.hpp"

#include <map>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

namespace {
// Hands out a reference, so the empty list is static and outlives the call; a value that is no
// table simply yields no iterations.
const std::vector<Value>& listOf(const Value& v) {
    static const std::vector<Value> none;
    return v.isTable() ? v.asTable()->array() : none;
}

// Creates the list at the first link, so linking adds no empty field to an item without links.
void append(const Value& item, const char* field, const Value& other) {
    Value list = item.get(field);
    if (!list.isTable()) {
        list = Value::table();
        item.set(field, list);
    }
    list.asTable()->push(other);
}

template <class F>
void forEachItem(const Value& level, F f) {
    for (const Value& layer : listOf(level.get("layers")))
        for (const Value& item : listOf(layer.isTable() ? layer.get("items") : Value()))
            if (item.isTable()) f(item);
}
}  // namespace

Value linkLevel(const Value& level) {
    if (!level.isTable()) return {};
    std::map<Value, Value, Value::KeyLess> byId;
    forEachItem(level, [&byId](const Value& item) {
        if (Value id = item.get("linkId"); !id.isNil()) byId[id] = item;
    });
    for (const Value& link : listOf(level.get("links"))) {
        if (!link.isTable()) continue;
        auto from = byId.find(link.get("from")), to = byId.find(link.get("to"));
        if (from == byId.end() || to == byId.end()) continue;
        append(from->second, "linksTo", to->second);
        append(to->second, "linksFrom", from->second);
    }
    return level;
}

void unlinkLevel(const Value& level) {
    if (!level.isTable()) return;
    forEachItem(level, [](const Value& item) {
        item.set("linksTo", Value());
        item.set("linksFrom", Value());
    });
}

DameReader::~DameReader() {
    for (const Value& level : read_) unlinkLevel(level);
}

Value DameReader::readFile(const std::string& filePath) {
    Value level = linkLevel(vlRequire(app()).require(filePath));
    if (level.isTable()) read_.push_back(level);
    return level;
}

void DameReader::bind(Binder<DameReader>& b) { b.name("VLDameReader").function("readFile", &DameReader::readFile); }

VL_REGISTER_MODULE(modules::VLDameReader, moduleValue<DameReader>);

}  // namespace vl
