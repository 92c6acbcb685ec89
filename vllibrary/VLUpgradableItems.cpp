/*
 * Reads the configured items into ladders of levels and works out the current level of each from
 * the products already bought. The constructor fills `items_`; a script's record then goes through
 * `itemOf` to become an item, which the level queries take. Levels count from 1 while the ladder
 * is indexed from 0, hence the `level - 1` at each lookup.
 */
#include "vllibrary/VLUpgradableItems.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

void ItemImage::schema(Schema<ItemImage>& s) {
    s.field("name", &ItemImage::name).field("imageSheet", &ItemImage::imageSheet).field("sheetInfo", &ItemImage::sheetInfo);
}

void ItemLevel::schema(Schema<ItemLevel>& s) {
    s.field("title", &ItemLevel::title)
        .field("description", &ItemLevel::description)
        .field("image", &ItemLevel::image)
        .field("product", &ItemLevel::product)
        .field("facebookProduct", &ItemLevel::facebookProduct);
}

void UpgradableItemRecord::schema(Schema<UpgradableItemRecord>& s) {
    s.field("levels", &UpgradableItemRecord::levels).field("initialLevel", &UpgradableItemRecord::initialLevel);
}

Value UpgradableItemLevel::toValue() const {
    // The qualified name is needed: a plain `toValue` would find this member function instead of
    // the free conversion.
    Value v = vl::toValue(entry);
    if (entry.product) v.set("product", *entry.product);
    if (entry.facebookProduct) v.set("facebookProduct", *entry.facebookProduct);
    // "name" carries the item's whole config record, not its name string, so a script can pass
    // that field back to the bound functions. It is nil when there is no item.
    v.set("name", item ? item->record : Value());
    v.set("currentLevel", currentLevel);
    v.set("maxLevel", maxLevel);
    return v;
}

namespace {
UpgradableItemPtr readItem(engine::App& app, std::string name, const Value& record) {
    auto item = std::make_shared<UpgradableItem>();
    item->name = std::move(name);
    item->record = record;
    // The raw record is kept beside the parsed ladder because `itemOf` matches on it and `toValue`
    // hands it out.
    item->ladder = fromValue<UpgradableItemRecord>(record, Where{&app.console(), "VLUpgradableItems", "VLUpgradableItemsConfig"});
    return item;
}
}  // namespace

VLUpgradableItems::VLUpgradableItems(engine::App& app) : ModuleObject(app) {
    app.get<VLProducts>();
    const Value config = require(app, configModule(app, modules::VLConfig::VLUpgradableItemsConfig));
    const Value items = config.get("items");
    // Without an "items" table the list stays empty; `itemOf` can still read a record passed to
    // it.
    if (!items.isTable()) return;
    // Entries with a key that is no string, or a value that is no table, are skipped silently.
    for (const auto& [name, record] : items.asTable()->entries())
        if (name.isString() && record.isTable()) items_.push_back(readItem(app, name.asString(), record));
}

UpgradableItemPtr VLUpgradableItems::item(std::string_view name) const {
    for (const auto& i : items_)
        if (i->name == name) return i;
    return nullptr;
}

UpgradableItemPtr VLUpgradableItems::itemOf(const Value& record) const {
    if (!record.isTable()) return nullptr;
    for (const auto& i : items_)
        if (i->record == record) return i;
    // A record that matches no configured item is parsed afresh on each call, with an empty name,
    // and is not added to `items_`.
    return readItem(app(), "", record);
}

std::optional<std::pair<int, int>> VLUpgradableItems::getCurrentLevelForItem(const UpgradableItemPtr& item) const {
    if (!item) return std::nullopt;
    const int n = item->maxLevel();
    const auto& products = app().get<VLProducts>();
    // Searching from the top makes the highest bought level win, whatever is missing below it.
    // With four levels and products bought at 2 and 3 the answer is {3, 4}; with none bought it is
    // {1, 4}.
    for (int level = n; level >= 1; --level) {
        const auto& product = item->ladder.levels[static_cast<std::size_t>(level - 1)].product;
        // A level without a product cannot count as bought, so the search goes on below it; level
        // 1 needs no product, being the fallback.
        if (!product) continue;
        if (ProductPtr p = products.getProduct(product); p && p->alreadyBoughtProduct()) return std::pair{level, n};
    }
    return std::pair{1, n};
}

std::optional<UpgradableItemLevel> VLUpgradableItems::getItemLevel(const UpgradableItemPtr& item, int level) const {
    // Guards the index below. It also covers an item whose `maxLevel()` is 0: its current level is
    // reported as 1, which is refused here, so `getItem` gives nothing.
    if (!item || level < 1 || level > item->maxLevel()) return std::nullopt;
    return UpgradableItemLevel{item->ladder.levels[static_cast<std::size_t>(level - 1)], item, level, item->maxLevel()};
}

std::optional<UpgradableItemLevel> VLUpgradableItems::getItem(const UpgradableItemPtr& item) const {
    auto current = getCurrentLevelForItem(item);
    if (!current) return std::nullopt;
    return getItemLevel(item, current->first);
}

void VLUpgradableItems::bind(Binder<VLUpgradableItems>& b) {
    using M = VLUpgradableItems;
    b.name("VLUpgradableItems")
        // The dynamic form answers the pair as a list {level, number of levels}.
        .function("getCurrentLevelForItem",
                  [](const M& m, const Value& item) -> Value {
                      auto levels = m.getCurrentLevelForItem(m.itemOf(item));
                      return levels ? Value::array({Value(double(levels->first)), Value(double(levels->second))}) : Value();
                  })
        .function("getItemLevel",
                  [](const M& m, const Value& item, double level) -> Value {
                      // The cast drops the fraction: 2.9 asks for level 2, and 0.5 becomes 0,
                      // which `getItemLevel` refuses, so the script receives nil.
                      auto entry = m.getItemLevel(m.itemOf(item), static_cast<int>(level));
                      return entry ? entry->toValue() : Value();
                  })
        .function("getItem", [](const M& m, const Value& item) -> Value {
            auto entry = m.getItem(m.itemOf(item));
            return entry ? entry->toValue() : Value();
        });
}

VL_REGISTER_MODULE(modules::VLUpgradableItems, moduleValue<VLUpgradableItems>);

}  // namespace vl
