#pragma once
// TabViews (module "Screens.ScreenShop.TabViews", app.get<game::TabViews>()): the three tab
// contents of the tabbed shop (ScreenTabShop) and what they share: the tab content, the shop
// cell record, the three cells built from it, the buy and share-to-claim actions and the shine.
// charsTabView, upgradeTabView and shopTabView build a new content on every call, from the
// ledger, the catalogue, the upgrade levels and the settings as they stand.
//
// A tab content is a group: the panel (box style 2, the screen's width, 292 high, centred, over
// a transparent full-screen rectangle) and on it the list (list style 1: across, centred on the
// screen, settling on the nearest cell), whose cells are built on demand as they scroll near;
// `cells` holds those built so far, in the order the list asked for them.
//
// A cell is a card (the cell style's box, 236 x 220 in every tab) over an invisible column the
// cell's width and a screen high, which gives the list the cell's extent. On the card: the title
// ribbon at the top, the picture, the description under it (180 x 55), the buy buttons at the
// bottom, half over the card's edge. The three kinds:
//   character  the hero's picture and texts; the buy buttons for its product, or in their place
//              the selection checkbox (never both shown); the share button at the right edge.
//   coin shop  the shine behind the picture; the coins button buys `productCoin`, the store
//              button `productIAP`; the amount holder (holder style 5) at the upper right shows
//              the balance of `amountCredit`; the share button "Ok!" at the bottom centre.
//   upgrade    the item's current level: title, picture, a multi-line description and the level
//              indicator (one marker per level above the first, 30 apart: the full ones are the
//              levels bought); one coins button for the next level's product.
// Buy buttons of a product: none when it is owned and not consumable; else a coins button
// ("btCredits", labelled with the coin price) when credits buy it and a store button ("btiAP",
// no label) when the store sells it; the coins button stands at the bottom right, or at the
// bottom left beside a store button.
//
// The buy action plays the button sound and hands the product to VLShop's buy (coins or store);
// the cell changes nothing itself: the outcome comes back as kNotificationDidBuy, on which the
// shop screen calls the tab's `didBuyProduct`. Share-to-claim (the gift cell): the buttons hide,
// the share record goes to the player's wall through VLFB (the request blocks the interface);
// a failure shows the share button again with the alert "Share on Facebook" / "Error posting
// message." and an error hit, granting nothing; a success grants the social product as a store
// grant (nothing charged), writes true under the cell's settings key, shows the checkbox, plays
// the shine and posts kDidBuyFacebookProductNotification with the product.
//
// The shine (the Shop sheet's "highlight_itemgot" with its own tween registry, hidden at rest):
// animate(t) grows it in (alpha to 1 in 250 ms, scale to 1 in 500 ms, "outBack"), spins it a turn
// every 5000 ms, and shrinks it away after t ms (to 0.001 in 500 ms, "inBack"; the fade to 0
// starts 250 ms into the shrink and takes 250 ms), hiding it then; the spin goes on until the next
// animate or the shine's end.
//
// Ownership: the content owns its panel and list, the list its cells; `cells` holds them too.
// The cells' and buttons' callbacks hold the cell and the content weakly.
//
// The dynamic face: the module's charsTabView, upgradeTabView, shopTabView, newShine and
// buyButtonEvent(product, isIAP); a content's cells, tableView, didBuyProduct(content, centre,
// product) and facebookButtonEvent(content, cell); a cell's fields and operations
// (setBuyButtonsIsVisible, setCheckboxEnabled, getCheckboxEnabled, setSelected, updateAmount,
// updateItem); a shine's animate.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/widget/Button.hpp"
#include "vllibrary/VLLevelIndicator.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLScrollList.hpp"
#include "vllibrary/VLStateButton.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTransitionImproved.hpp"
#include "vllibrary/VLUpgradableItems.hpp"

namespace engine {
class App;
}

namespace game {

class ShopCell;
class TabContent;
using ShopCellPtr = std::shared_ptr<ShopCell>;
using TabContentPtr = std::shared_ptr<TabContent>;

// ---- the shine ----

class Shine : public engine::Group, public vl::ImprovedTransitionControls {
public:
    static constexpr double kGrowMs = 500, kFadeMs = 250, kShrinkMs = 500, kTurnMs = 5000;
    // Hidden, the image at its centre.
    static std::shared_ptr<Shine> create(engine::App& app);
    VL_BOUND(Shine);
    std::string typeName() const override { return "shine"; }
    // Every caller gives 2000: it pops up, spins for two seconds and shrinks away.
    void animate(double timeMs);
    const engine::DisplayObjectPtr& image() const { return image_; }

protected:
    void finalizeTree() override;

private:
    explicit Shine(engine::App& app) : app_(&app) {}
    void turn();
    engine::App* app_;
    engine::DisplayObjectPtr image_;
};

// ---- the shop cell record ----

enum class ShopCellKind { Character, CoinShop, Upgrade };

struct ShopCellCheckbox {
    bool isEnabled = true;  // shown
    bool selected = false;  // the state it starts in
    std::function<void(ShopCell& cell)> onReleaseCheckbox{};
};

// One thing on sale, what a tab gives its cell builder.
struct ShopCellRecord {
    int cellStyle = 1;
    double width = 245, height = 245;  // every tab gives 236 x 220
    std::string titleLabel = "Title";
    std::optional<std::string> descriptionLabel{};
    std::optional<vl::ImageParams> image{};
    vl::ProductPtr product{};                  // character and upgrade cells
    vl::ProductPtr productCoin{}, productIAP{};  // coin-shop cells
    std::function<void(ShopCell& cell)> buyCoinsButtonOnRelease{}, buyIAPButtonOnRelease{};
    std::optional<ShopCellCheckbox> checkbox{};
    vl::ProductPtr facebookProduct{};
    std::optional<std::string> facebookProductKey{};  // the settings key recording the claim
    vl::Value facebookShareInfo{};                    // nil: shareInfo of VLFBConfig
    std::function<void(ShopCell& cell)> buyFacebookProduct{};
    std::optional<std::string> amountCredit{};  // coin-shop cells: the credit shown
    vl::UpgradableItemPtr item{};               // upgrade cells
};

// ---- a cell ----

class ShopCell : public engine::Group {
public:
    static constexpr double kCardInsetBottom = 10;  // the buy buttons' centre below the card's bottom

    static ShopCellPtr create(engine::App& app, ShopCellKind kind, ShopCellRecord record);
    VL_BOUND(ShopCell);
    std::string typeName() const override { return "shopCell"; }

    // ---- operations ----
    // Shows or hides the coins, store and share buttons that exist.
    void setBuyButtonsIsVisible(bool visible);
    void setCheckboxEnabled(bool enabled);
    // Whether the checkbox is shown; nothing for a cell without one.
    std::optional<bool> getCheckboxEnabled() const;
    void setSelected(bool selected);
    // Coin-shop cells: the holder shows the balance of `amountCredit` (nothing without one).
    void updateAmount();
    // Upgrade cells: the title, description, markers and next product of the current level.
    void updateItem();

    // ---- fields ----
    ShopCellKind cellKind() const { return kind_; }
    // The title's wording.
    std::string titleLabel() const;
    const ShopCellRecord& record() const { return record_; }
    vl::ProductPtr product, productCoin, productIAP, facebookProduct;
    std::optional<std::string> facebookProductKey;
    vl::Value facebookShareInfo;
    engine::widget::ButtonPtr buyCoinsButton, buyIAPButton, buyFacebookButton;
    vl::StateButtonPtr checkbox;
    std::shared_ptr<Shine> shine;
    std::shared_ptr<vl::Header> title;
    engine::DisplayObjectPtr picture, description;
    std::optional<std::string> amountCredit;
    std::shared_ptr<vl::Holder> amountHolder;
    vl::UpgradableItemPtr itemName;
    std::shared_ptr<vl::LevelIndicator> levelIndicator;

private:
    ShopCell(engine::App& app, ShopCellKind kind, ShopCellRecord record)
        : app_(app), kind_(kind), record_(std::move(record)) {}
    void build();
    // The coins and store buttons for these products, by the rules above.
    void addBuyButtons(const vl::ProductPtr& coins, const vl::ProductPtr& store);
    void addShareButton(double x, double y, const std::string& label);
    void addCheckbox(const ShopCellCheckbox& box, double x, double y);
    engine::widget::ButtonPtr addButton(const char* id, const vl::StyleRef& style, std::string label, double x, double y,
                                        std::function<void(ShopCell&)> action);
    // The coins button's label and coin: the product's price in coins.
    void setCoinsLabel(const vl::Product& product);
    std::weak_ptr<ShopCell> weakSelf();
    engine::App& app_;
    ShopCellKind kind_;
    ShopCellRecord record_;
    vl::Value cellStyle_;
    engine::DisplayObjectPtr buyCoinsButtonCoin_;
    engine::ScopedConnection touch_, focus_;
};

// ---- a tab content ----

class TabContent : public engine::Group {
public:
    static constexpr double kPanelHeight = 292;
    using DidBuy = std::function<void(TabContent& content, const vl::ProductPtr& product)>;
    using CellBuilder = std::function<ShopCellPtr(TabContent& content, double index)>;

    // The panel and the list of `records`; `builder` makes cell `index` (from 1) of them.
    static TabContentPtr create(engine::App& app, std::vector<ShopCellRecord> records, CellBuilder builder, DidBuy didBuy);
    VL_BOUND(TabContent);
    std::string typeName() const override { return "tabContent"; }

    // The tab's refresh after a purchase (any product the shop heard of).
    void didBuyProduct(const vl::ProductPtr& product);
    // The share-to-claim action of a cell's share button.
    void facebookButtonEvent(ShopCell& cell);
    // The cell the list asks for: built and appended to `cells`.
    ShopCellPtr newTableViewItem(double index);

    engine::App& app() const { return app_; }
    const std::vector<ShopCellRecord>& tableViewItems() const { return items_; }
    const std::vector<ShopCellPtr>& cells() const { return cells_; }
    const vl::ScrollListPtr& tableView() const { return tableView_; }
    // The built cell whose title reads `title`; nullptr for none.
    ShopCellPtr cellTitled(const std::string& title) const;

private:
    explicit TabContent(engine::App& app) : app_(app) {}
    void shareAnswered(const std::weak_ptr<ShopCell>& cell, const vl::Value& answer);
    engine::App& app_;
    std::vector<ShopCellRecord> items_;
    std::vector<ShopCellPtr> cells_;
    vl::ScrollListPtr tableView_;
    CellBuilder builder_;
    DidBuy didBuy_;
};

// ---- the module ----

class TabViews : public vl::ModuleObject {
public:
    explicit TabViews(engine::App& app);
    VL_BOUND(TabViews);

    // The characters tab: the six heroes and, until all are owned, the all-characters cell;
    // each owned hero's checkbox chooses the hero of the next run (the setting kCurrentHero).
    TabContentPtr charsTabView();
    // The upgrades tab: smasher, shield, coin rain, magnet and freeze, a level at a time.
    TabContentPtr upgradeTabView();
    // The coin shop: the gift for a share, continues, no ads and five coin packs, less what is
    // sold out or claimed.
    TabContentPtr shopTabView();
    std::shared_ptr<Shine> newShine() const { return Shine::create(app()); }
    // Plays the button sound and buys the product with coins or (isIAP) in the store; short of
    // coins, the front end offers the product from the store where it is sold there.
    // The product is taken by value: the purchase's notifications may give the cell that held it
    // its next product before the front end is done with this one.
    void buyButtonEvent(vl::ProductPtr product, bool isIAP) const;
};

}  // namespace game
