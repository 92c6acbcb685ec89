// The three tabs of the shop: which cells each lists and how it refreshes after a purchase.
#include "game/Screens/ScreenShop/TabViews.hpp"

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/FacebookShare.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/Screens/ScreenGame/Hero.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLConfig/VLUpgradableItemsConfig.hpp"
#include "game/VLStyleConfig.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLShop.hpp"

namespace game {

namespace {

using vl::Value;

// sellingRecord puts this size in each record in place of the record's own default of 245 by 245.
constexpr double kCellWidth = 236, kCellHeight = 220;
constexpr double kShineMs = 2000;

// The sheet and its info describe the same picture and must be changed together; only the frame
// name differs between callers.
vl::ImageParams shopImage(std::string_view name) {
    return {.imageSheet = std::string(shopResourcesFolder) + "Shop-sheet.png",
            .sheetInfo = Value(std::string(modules::assets::ScreenShop::ShopSheet.full())),
            .name = std::string(name)};
}

// A missing name gives a null product, not an error. The callers rely on this: charsTabView takes
// a hero without a product as one that needs no purchase.
vl::ProductPtr productNamed(engine::App& app, std::optional<std::string_view> name) {
    if (!name) return nullptr;
    return app.get<vl::VLProducts>().getProduct(std::string(*name));
}

// The record of a cell with the buy buttons' actions.
ShopCellRecord sellingRecord(engine::App& app, std::string title) {
    ShopCellRecord r{.width = kCellWidth, .height = kCellHeight, .titleLabel = std::move(title)};
    // The product is looked up on the cell when the button is pressed, not when the record is
    // made. Coin-shop cells fill productCoin and productIAP, the other kinds only product, hence
    // the fallback. An upgrade cell gets a new product after each level, so a product captured
    // here would go on selling the old one.
    r.buyCoinsButtonOnRelease = [&app](ShopCell& cell) {
        app.get<TabViews>().buyButtonEvent(cell.productCoin ? cell.productCoin : cell.product, false);
    };
    r.buyIAPButtonOnRelease = [&app](ShopCell& cell) {
        app.get<TabViews>().buyButtonEvent(cell.productIAP ? cell.productIAP : cell.product, true);
    };
    return r;
}

// Each tab's cell builder gives the share button the content's share action.
TabContent::CellBuilder builderOf(ShopCellKind kind) {
    // The share action is added here and not in sellingRecord because it needs the content, which
    // does not exist while the records are being made.
    return [kind](TabContent& content, double index) -> ShopCellPtr {
        // The list counts cells from 1 and the vector from 0, so index 1 takes element 0. An index
        // outside the list makes at() throw. The record is a copy, so it can be changed and moved
        // into the cell while the content keeps its own.
        ShopCellRecord record = content.tableViewItems().at(static_cast<std::size_t>(index) - 1);
        // The content holds its cells and each cell holds this callback, so a strong pointer would
        // form a cycle that keeps both alive.
        const std::weak_ptr<TabContent> weak = std::static_pointer_cast<TabContent>(content.self());
        record.buyFacebookProduct = [weak](ShopCell& cell) {
            if (auto c = weak.lock()) c->facebookButtonEvent(cell);
        };
        auto& app = content.app();
        return ShopCell::create(app, kind, std::move(record));
    };
}

// ---- characters ----

constexpr std::array<std::string_view, 6> kShopHeroes{kHeroTypeNimbo, kHeroTypePixie, kHeroTypeFloater,
                                                  kHeroTypeBill,  kHeroTypeBadger, kHeroTypeBat};

// Works as a radio group over the cells built so far. If the content is gone, the clearing is
// skipped, but the choice is still shown on the pressed cell and saved.
void selectHero(engine::App& app, const std::weak_ptr<TabContent>& weak, ShopCell& chosen, const std::string& heroType) {
    if (auto content = weak.lock())
        for (const auto& cell : content->cells()) cell->setSelected(false);
    // Must come after the loop, which clears the chosen cell along with the others.
    chosen.setSelected(true);
    menu::playSound(app, app.get<VLAudioConfig>().kSFXButtonGeneric);
    // charsTabView reads this setting back and compares it with each hero type, so the value has
    // to be the type string itself.
    app.get<vl::VLSettingsFile>().write(kCurrentHero, Value(heroType));
}

// The bought product is ignored and each cell's ownership is asked again, so one purchase that
// makes several heroes owned updates all of their cells.
void charactersBought(TabContent& content, const vl::ProductPtr&) {
    for (const auto& cell : content.cells()) {
        // A checkbox on show means the hero was already available, so the cell is left alone and
        // its shine does not play again. A cell without a checkbox yields nothing here, counts as
        // false and goes on to the ownership test.
        if (cell->getCheckboxEnabled().value_or(false)) continue;
        const bool got = (cell->product && cell->product->alreadyBoughtProduct()) ||
                         (cell->facebookProduct && cell->facebookProduct->alreadyBoughtProduct());
        if (!got) continue;
        cell->setBuyButtonsIsVisible(false);
        cell->setCheckboxEnabled(true);
        if (cell->shine) cell->shine->animate(kShineMs);
    }
}

// ---- upgrades ----

constexpr std::array<std::string_view, 5> kUpgradeOrder{kUpgradableItemSmasher, kUpgradableItemShield,
                                                        kUpgradableItemCoinRain, kUpgradableItemMagnetic,
                                                        kUpgradableItemStop};

void upgradeBought(TabContent& content, const vl::ProductPtr& product) {
    // Without this check a null product would match each cell whose own product is null.
    if (!product) return;
    for (const auto& cell : content.cells()) {
        // Products are compared by pointer, so the notification must carry the same object as the
        // cell. The test comes before updateItem, which replaces the cell's product with that of
        // the next level.
        if (cell->product != product) continue;
        cell->updateItem();
        if (cell->shine) cell->shine->animate(kShineMs);
    }
}

// ---- the coin shop ----

// A product sold both ways, or one for coins and one in the store.
struct Sold {
    // Catalogue names for the store and for coins. Equal names mean one product with both roles;
    // "Continue" names two different products.
    std::string_view iap, coin;
};
struct Gift {
    // The key is the settings entry that records the claim, separate from the product's name.
    std::string_view product, key;
};
struct ShopItem {
    std::string_view name;
    std::string_view description;  // a text, or a format of the credit below
    // The credit type whose amount is put into the description; when empty, the description is
    // used as it stands.
    std::optional<std::string_view> purchaseCredits;
    std::string_view image;
    std::variant<Sold, Gift> sold;
    // The credit whose balance the cell displays; when empty, shopTabView leaves the record's
    // field unset.
    std::optional<std::string_view> amountCredit;
};

const std::array<ShopItem, 8>& shopItems() {
    // The cells appear in this order. A description with a format needs a purchaseCredits entry
    // beside it, or the player would see the raw "%s".
    static const std::array<ShopItem, 8> items{{
        {"Facebook gift", "Share with your friends and get %d coins!", kCreditCoins, "icon_facebook",
         Gift{kProductFacebookCoinsPack, kFacebookCoinPackKey}, {}},
        {"Continue", "Use this when it\u2019s game over to be revived.", {}, "icon_revive",
         Sold{kProductContinueIAp, kProductContinue}, kCreditContinue},
        {"No Ads", "Get rid of the ads forever!", {}, "icon_noads", Sold{kProductRemoveAds, kProductRemoveAds}, {}},
        {"Some Coins", "%s coins for you to spend!", kCreditCoins, "icon_packcoin1",
         Sold{kProductCoinsPack1, kProductCoinsPack1}, {}},
        {"Many Coins", "Whoa! %s coins! That's much better!", kCreditCoins, "icon_packcoin2",
         Sold{kProductCoinsPack2, kProductCoinsPack2}, {}},
        {"Coin Bag", "This bag contains some whooping %s coins!", kCreditCoins, "icon_packcoin3",
         Sold{kProductCoinsPack3, kProductCoinsPack3}, {}},
        {"Coin Chest", "%s coins! That's unbelievable!", kCreditCoins, "icon_packcoin4",
         Sold{kProductCoinsPack4, kProductCoinsPack4}, {}},
        {"Big Treasure", "%s coins! You could buy anything with that!", kCreditCoins, "icon_packcoin5",
         Sold{kProductCoinsPack5, kProductCoinsPack5}, {}},
    }};
    return items;
}

// The format with the amount put in as a decimal number (its one "%d" or "%s").
std::string filled(std::string_view format, double amount) {
    std::string out(format);
    // The first specifier found is replaced and the text returned at once, so a second one would
    // stay. In "Whoa! %s coins!" the match is at position 6, and with 500 the two characters give
    // "Whoa! 500 coins!".
    for (const char* spec : {"%d", "%s"})
        if (const auto at = out.find(spec); at != std::string::npos) return out.replace(at, 2, menu::wholeNumber(amount));
    return out;
}

// A null product is not sold out, and neither is a consumable, which can be bought again however
// often it was bought before.
bool soldOut(const vl::ProductPtr& p) { return p && !p->record.consumable && p->alreadyBoughtProduct(); }

void coinShopBought(TabContent& content, const vl::ProductPtr& product) {
    for (const auto& cell : content.cells()) {
        // Runs for each cell before the product test, since a purchase made through one cell can
        // change the balance shown on another. With a null product this refresh is all that
        // happens.
        cell->updateAmount();
        // The null test matters for the gift cell: both its products are null and would equal a
        // null product.
        if (!product || (cell->productIAP != product && cell->productCoin != product)) continue;
        // Consumables keep their buttons for the next purchase; a one-time product swaps them for
        // the checkbox.
        if (!product->record.consumable) {
            cell->setBuyButtonsIsVisible(false);
            cell->setCheckboxEnabled(true);
        }
        if (cell->shine) cell->shine->animate(kShineMs);
    }
}

}  // namespace

TabViews::TabViews(engine::App& app) : ModuleObject(app) {}

void TabViews::buyButtonEvent(vl::ProductPtr product, bool isIAP) const {
    menu::playSound(app(), app().get<VLAudioConfig>().kSFXButtonGeneric);
    // Short of coins, the front end offers this product from the store where it is sold there.
    app().get<vl::VLShop>().buy(product, {.isIAP = isIAP});
}

TabContentPtr TabViews::charsTabView() {
    engine::App& a = app();
    // Until a hero has been chosen the setting is absent and Nimbo counts as the choice.
    const Value chosen = a.get<vl::VLSettingsFile>().read(kCurrentHero, Value(std::string(kHeroTypeNimbo)));
    std::vector<ShopCellRecord> records;
    // The checkbox callbacks need the content, but the content is created from the records that
    // hold them. They share this slot, which is filled once the content exists; it is weak so that
    // the callbacks do not keep their own content alive.
    auto weakContent = std::make_shared<std::weak_ptr<TabContent>>();
    for (std::string_view type : kShopHeroes) {
        const HeroInfo* info = Hero::newInfo(type);
        if (!info) continue;
        ShopCellRecord r = sellingRecord(a, info->name);
        r.descriptionLabel = info->description;
        r.image = vl::ImageParams{.imageSheet = info->iconImageSheet, .sheetInfo = Value(info->iconSheetInfo),
                                  .name = info->iconName};
        r.product = productNamed(a, info->product);
        // A hero without a product is never locked.
        const bool locked = r.product && !r.product->alreadyBoughtProduct();
        // Locked heroes get a checkbox too, only hidden, so that charactersBought can show it
        // after the purchase without rebuilding the cell.
        r.checkbox = ShopCellCheckbox{
            .isEnabled = !locked,
            .selected = chosen == Value(std::string(type)),
            .onReleaseCheckbox = [&a, weakContent, hero = std::string(type)](ShopCell& cell) {
                selectHero(a, *weakContent, cell, hero);
            }};
        records.push_back(std::move(r));
    }
    const vl::ProductPtr all = productNamed(a, kProductAllHeros);
    // The bundle comes last and is left out when it is owned or the catalogue does not have it.
    if (all && !all->alreadyBoughtProduct()) {
        ShopCellRecord r = sellingRecord(a, "All characters");
        r.cellStyle = style::kCellAllCharacters;
        r.descriptionLabel = "All characters for a very special price!";
        r.image = shopImage("icon_allchars");
        r.product = all;
        records.push_back(std::move(r));
    }
    auto content = TabContent::create(a, std::move(records), builderOf(ShopCellKind::Character), charactersBought);
    *weakContent = content;
    return content;
}

TabContentPtr TabViews::upgradeTabView() {
    engine::App& a = app();
    auto& items = a.get<vl::VLUpgradableItems>();
    std::vector<ShopCellRecord> records;
    for (std::string_view name : kUpgradeOrder) {
        auto item = items.item(name);
        if (!item) continue;
        // The record carries only the item and a placeholder title. The texts and the product
        // follow the item's current level, which lets updateItem move the cell on after a
        // purchase.
        ShopCellRecord r = sellingRecord(a, "Title");
        r.item = item;
        records.push_back(std::move(r));
    }
    return TabContent::create(a, std::move(records), builderOf(ShopCellKind::Upgrade), upgradeBought);
}

TabContentPtr TabViews::shopTabView() {
    engine::App& a = app();
    auto& settings = a.get<vl::VLSettingsFile>();
    std::vector<ShopCellRecord> records;
    for (const ShopItem& item : shopItems()) {
        ShopCellRecord r = sellingRecord(a, std::string(item.name));
        r.image = shopImage(item.image);
        if (item.amountCredit) r.amountCredit = std::string(*item.amountCredit);
        if (const auto* sold = std::get_if<Sold>(&item.sold)) {
            r.productIAP = productNamed(a, sold->iap);
            r.productCoin = productNamed(a, sold->coin);
            // Either product being sold out drops the whole cell; the record filled so far is
            // discarded.
            if (soldOut(r.productIAP) || soldOut(r.productCoin)) continue;
        } else {
            const auto& gift = std::get<Gift>(item.sold);
            r.facebookProduct = productNamed(a, gift.product);
            r.facebookProductKey = std::string(gift.key);
            // The claim is the key's, not the product's: the coins it grants would count as owned.
            if (settings.read(gift.key).truthy()) continue;
            r.facebookShareInfo = facebook::shareRecord(a, facebook::Share::Game);
        }
        if (item.purchaseCredits) {
            // A gift has neither a store nor a coin product, so its amount comes from the social
            // product. For goods the store product is asked first.
            const vl::ProductPtr source = r.productIAP ? r.productIAP : r.productCoin ? r.productCoin : r.facebookProduct;
            // With no product in the catalogue the amount is 0, and the text then reads "0 coins".
            const double amount = source ? source->purchasedCreditsOfType(std::string(*item.purchaseCredits)) : 0;
            r.descriptionLabel = filled(item.description, amount);
        } else {
            r.descriptionLabel = std::string(item.description);
        }
        records.push_back(std::move(r));
    }
    return TabContent::create(a, std::move(records), builderOf(ShopCellKind::CoinShop), coinShopBought);
}

void TabViews::bind(vl::Binder<TabViews>& b) {
    b.name("TabViews")
        .function("charsTabView", &TabViews::charsTabView)
        .function("upgradeTabView", &TabViews::upgradeTabView)
        .function("shopTabView", &TabViews::shopTabView)
        .function("newShine", &TabViews::newShine)
        .function("buyButtonEvent", &TabViews::buyButtonEvent);
}

VL_REGISTER_MODULE(modules::Screens::TabViews, vl::moduleValue<TabViews>);

}  // namespace game
