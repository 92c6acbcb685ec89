#pragma once
// VLUpgradableItems: the upgrade ladders of the power-ups. Each item of the configuration module
// VLUpgradableItemsConfig (its `items` map: item name to {levels, initialLevel}) is a list of
// levels; level 1 is "not unlocked yet" and every further level is bought as a product of the
// catalogue (VLProducts). An item's current level is never stored: it is the highest level whose
// product the player owns (the catalogue's ownership rule), scanned from the top, so owning only
// the third step gives level 4 and selling a step back lowers the level at once.
//
// Items are identified by their record: the configuration sets the globals
// kUpgradableItemMagnetic, ... to the records, the dynamic operations take a record (a record
// that is no configured item is read as one on the spot) and answer `name` = that record. Typed
// callers find an item by its name (`item`). The level entries handed out are copies: changing
// one changes nothing else. The module is no global; it reads the catalogue, which it loads.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// An image parameter record: a frame of a sprite sheet.
struct ItemImage {
    std::string name;        // the frame
    std::string imageSheet;  // the sheet's image file
    std::string sheetInfo;   // the sheet's data module
    static void schema(Schema<ItemImage>& s);
};

// One level of an item as configured.
struct ItemLevel {
    std::string title;
    std::string description;
    ItemImage image;
    std::optional<std::string> product;          // absent on level 1
    std::optional<std::string> facebookProduct;  // granted for a social share instead
    static void schema(Schema<ItemLevel>& s);
};

struct UpgradableItemRecord {
    std::vector<ItemLevel> levels;
    int initialLevel = 1;
    static void schema(Schema<UpgradableItemRecord>& s);
};

struct UpgradableItem {
    std::string name;  // the configuration's key ("kUpgradableItemMagnetic"); empty for an ad-hoc record
    Value record;      // the configured record: the item's identity in the dynamic face
    UpgradableItemRecord ladder;
    int maxLevel() const { return static_cast<int>(ladder.levels.size()); }
};
using UpgradableItemPtr = std::shared_ptr<const UpgradableItem>;

// A copy of one level entry, with the item, the level copied and the number of levels.
struct UpgradableItemLevel {
    ItemLevel entry;
    UpgradableItemPtr item;
    int currentLevel = 1;
    int maxLevel = 1;
    // {title, description, image, product, facebookProduct, name = the item's record,
    // currentLevel, maxLevel}: a fresh table each time.
    Value toValue() const;
};

class VLUpgradableItems : public ModuleObject {
public:
    explicit VLUpgradableItems(engine::App& app);
    VL_BOUND(VLUpgradableItems);

    // The configured item of that name, nothing for another.
    UpgradableItemPtr item(std::string_view name) const;
    // Every configured item, in configuration order.
    const std::vector<UpgradableItemPtr>& items() const { return items_; }

    // The current level and the number of levels; nothing for an absent item.
    std::optional<std::pair<int, int>> getCurrentLevelForItem(const UpgradableItemPtr& item) const;
    // The copy of the entry at `level` (its currentLevel is `level`); nothing for an absent item
    // or a level outside 1 to the number of levels.
    std::optional<UpgradableItemLevel> getItemLevel(const UpgradableItemPtr& item, int level) const;
    // getItemLevel at the current level.
    std::optional<UpgradableItemLevel> getItem(const UpgradableItemPtr& item) const;

    // The item a dynamic caller passes: a configured record by identity, another record read on the
    // spot, nothing for anything else.
    UpgradableItemPtr itemOf(const Value& record) const;

private:
    std::vector<UpgradableItemPtr> items_;
};

}  // namespace vl
