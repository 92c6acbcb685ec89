// The shop's cells, their tab content and the shine (TabViews.hpp tells what each does).
#include <algorithm>
#include <string>
#include <utility>

#include "engine/App.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Text.hpp"
#include "engine/platform/NativeUi.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/FacebookShare.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/Screens/ScreenShop/TabViews.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLStyleConfig.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace game {

namespace {

using vl::Value;

// Where the elements stand on a card 236 x 220 (y from its centre, downwards).
constexpr double kTitleBelowTop = 10;     // the ribbon's centre below the card's top edge
constexpr double kPictureY = -42;         // characters and the coin shop
constexpr double kUpgradePictureY = -42;  // above the level indicator
constexpr double kMarkersY = 8;
constexpr double kDescriptionY = 38, kUpgradeDescriptionY = 50;
constexpr double kDescriptionWidth = 180, kDescriptionHeight = 55;
// Two buttons stand at -58 and +58. A lone one takes +58.
constexpr double kButtonsX = 58;          // a buy button's distance from the card's middle
constexpr double kMarkerStep = 30;
constexpr double kPictureWidth = 110, kPictureHeight = 90, kMaxPictureScale = 1.4;
constexpr double kUpgradePictureHeight = 72;  // the level indicator stands below

// Only describes a frame of the shop's sheet. The sheet's info is given as a module name, not as a
// loaded table.
vl::ImageParams shopFrame(const char* name) {
    return {.imageSheet = std::string(shopResourcesFolder) + "Shop-sheet.png",
            .sheetInfo = Value(std::string(modules::assets::ScreenShop::ShopSheet.full())),
            .name = name};
}

// The coin beside a price.
engine::DisplayObjectPtr priceCoin(engine::App& app) {
    auto coin = vl::VLStyle::newImage(
        app, {.imageSheet = std::string(gameResourcesFolder) + "Items-sheet.png",
              .sheetInfo = Value(std::string(modules::assets::ScreenGame::ItemsSheet.full())),
              .name = "coin1"});
    coin->setScale(0.5, 0.5);
    return coin;
}

// A missing product counts as not owned, so callers that offer a share test the pointer as well.
bool owned(const vl::ProductPtr& p) { return p && p->alreadyBoughtProduct(); }
// A product gets buy buttons only while it is consumable or not owned yet.
bool onSale(const vl::ProductPtr& p) { return p && (p->record.consumable || !p->alreadyBoughtProduct()); }

void cellButtonSound(engine::App& app) { menu::playSound(app, app.get<VLAudioConfig>().kSFXButtonGeneric); }

}  // namespace

// ---- the shine ----

std::shared_ptr<Shine> Shine::create(engine::App& app) {
    auto shine = std::shared_ptr<Shine>(new Shine(app));
    vl::addImprovedTransitionControlsToTable(*shine);
    shine->image_ = vl::VLStyle::newImage(app, shopFrame("highlight_itemgot"));
    shine->insert(shine->image_);
    // Stays hidden until animate is called, so a new cell shows no shine.
    shine->setVisible(false);
    return shine;
}

void Shine::finalizeTree() {
    // The spin would otherwise outlive the shine's removal, and be cancelled with a warning.
    cancelAllTransitions();
    engine::Group::finalizeTree();
}

// Grows and fades the shine in, lets it spin, and shrinks it away after `timeMs`. All the
// transitions are set up in this one call, and the shrink waits on its delay. Calling it again
// restarts the whole sequence.
void Shine::animate(double timeMs) {
    // Without this, the shrink of an earlier call would still complete and hide the shine in the
    // middle of the new run.
    cancelAllTransitions();
    setVisible(false);
    setAlpha(1);
    setScale(1, 1);
    const std::weak_ptr<Shine> weak = std::static_pointer_cast<Shine>(self());
    auto tween = [this](vl::TweenParams p) {
        startTransition(vl::VLTransitionImproved::to(*app_, vl::TweenObject(std::static_pointer_cast<Shine>(self())),
                                                     std::move(p)));
    };
    // The shrink, after `timeMs`; the fade starts halfway through it.
    vl::TweenParams shrink{.xScale = 0.001, .yScale = 0.001, .transition = "inBack", .time = kShrinkMs, .delay = timeMs};
    // The fade's delay of kShrinkMs - kFadeMs and its own kFadeMs add up to kShrinkMs, so the
    // alpha reaches 0 just as the scale reaches its smallest.
    shrink.onStart = [weak](const Value&) {
        if (auto s = weak.lock())
            s->startTransition(vl::VLTransitionImproved::to(
                *s->app_, vl::TweenObject(s), {.alpha = 0.0, .time = kFadeMs, .delay = kShrinkMs - kFadeMs}));
    };
    // Hiding does not end the spin. Its turns go on following each other until
    // cancelAllTransitions is called by animate or finalizeTree.
    shrink.onComplete = [weak](const Value&) {
        if (auto s = weak.lock()) s->setVisible(false);
    };
    tween(std::move(shrink));
    // The growth.
    setAlpha(0);
    setScale(0.001, 0.001);
    setVisible(true);
    // Fade and growth are separate transitions because they differ in length and easing.
    tween({.alpha = 1.0, .time = kFadeMs});
    tween({.xScale = 1.0, .yScale = 1.0, .transition = "outBack", .time = kGrowMs});
    turn();
}

// Makes one full turn and starts the next from its completion, which gives an endless spin. The
// rotation is relative, so it runs on from 360 to 720 without jumping back.
void Shine::turn() {
    const std::weak_ptr<Shine> weak = std::static_pointer_cast<Shine>(self());
    vl::TweenParams spin{.delta = true, .rotation = 360.0, .time = kTurnMs};
    spin.onComplete = [weak](const Value&) {
        if (auto s = weak.lock()) s->turn();
    };
    startTransition(vl::VLTransitionImproved::to(*app_, vl::TweenObject(std::static_pointer_cast<Shine>(self())),
                                                 std::move(spin)));
}

void Shine::bind(vl::Binder<Shine>& b) {
    b.name("shine").include<engine::Group>().include<vl::ImprovedTransitionControls>().method("animate", &Shine::animate);
}

// ---- a cell ----

ShopCellPtr ShopCell::create(engine::App& app, ShopCellKind kind, ShopCellRecord record) {
    // build runs only once a shared_ptr owns the cell, because the button callbacks made there
    // need weakSelf. It could not be called from the constructor.
    auto cell = ShopCellPtr(new ShopCell(app, kind, std::move(record)));
    cell->build();
    return cell;
}

std::weak_ptr<ShopCell> ShopCell::weakSelf() { return std::static_pointer_cast<ShopCell>(self()); }

// Fills the cell from its record: the card first, then shine, picture, description and title, and
// last the controls that depend on the kind. The shine goes in before the picture it belongs to.
// Members for parts the cell does not have stay null, which is why the later operations test them.
void ShopCell::build() {
    const ShopCellRecord& r = record_;
    cellStyle_ = vl::VLStyle::of(app_).getCellStyle(r.cellStyle, {});
    // The cell's origin is its centre, so a card 220 high runs from -110 to 110.
    const double top = -r.height / 2, bottom = r.height / 2;

    // The column that gives the list the cell's extent, and the card.
    auto column = engine::Rect::create(r.width, vl::screenGeometry(app_).screenHeight);
    column->setVisible(false);
    insert(column);
    insert(vl::VLStyle::newBox(app_, {.style = vl::StyleRef(cellStyle_["boxStyle"]), .x = 0, .y = 0, .width = r.width,
                                      .height = r.height}));

    // These copies are the cell's live state. updateItem replaces product and facebookProduct
    // later, while record_ keeps the values the cell was built from and still supplies the button
    // actions.
    product = r.product;
    productCoin = r.productCoin;
    productIAP = r.productIAP;
    facebookProduct = r.facebookProduct;
    facebookProductKey = r.facebookProductKey;
    facebookShareInfo = r.facebookShareInfo;
    amountCredit = r.amountCredit;
    itemName = r.item;

    // What an upgrade cell shows is its item's current level.
    std::string titleText = r.titleLabel, descriptionText = r.descriptionLabel.value_or("");
    std::optional<vl::ImageParams> image = r.image;
    std::optional<vl::UpgradableItemLevel> level;
    if (kind_ == ShopCellKind::Upgrade && itemName) {
        // When the item is not found, the record's own title, description and picture stay in use.
        level = app_.get<vl::VLUpgradableItems>().getItem(itemName);
        if (level) {
            titleText = level->entry.title;
            descriptionText = level->entry.description;
            image = vl::ImageParams{.imageSheet = level->entry.image.imageSheet,
                                    .sheetInfo = Value(level->entry.image.sheetInfo),
                                    .name = level->entry.image.name};
        }
    }

    const double pictureY = kind_ == ShopCellKind::Upgrade ? kUpgradePictureY : kPictureY;
    if (kind_ == ShopCellKind::CoinShop) {
        shine = Shine::create(app_);
        shine->setPosition(0, pictureY);
        insert(shine);
    }
    if (image) {
        picture = vl::VLStyle::newImage(app_, *image);
        if (picture) {
            // Small pictures (the heroes) are drawn larger, so that every card is filled alike.
            const double w = picture->width(), h = picture->height();
            const double fitHeight = kind_ == ShopCellKind::Upgrade ? kUpgradePictureHeight : kPictureHeight;
            // The smallest ratio wins, so the picture stays inside its box. A 40 x 50 picture
            // gives 2.75, 1.8 and the cap 1.4, and is drawn at 56 x 70. A 100 x 80 one gives 1.1
            // and is drawn at 110 x 88. Pictures larger than the box keep their size, as only a
            // scale above 1 is applied. The test on w and h avoids a division by zero.
            const double scale = w > 0 && h > 0 ? std::min({kPictureWidth / w, fitHeight / h, kMaxPictureScale}) : 1;
            if (scale > 1) picture->setScale(scale, scale);
            picture->setPosition(0, pictureY);
            insert(picture);
        }
    }
    const vl::TextParams text{.style = vl::StyleRef(cellStyle_["descriptionStyle"]),
                              .label = descriptionText,
                              .x = 0,
                              .y = kind_ == ShopCellKind::Upgrade ? kUpgradeDescriptionY : kDescriptionY,
                              .width = kDescriptionWidth,
                              .height = kDescriptionHeight,
                              .align = "center"};
    // The two kinds of text are different objects, so updateItem changes the description through
    // vl::setTextOf.
    description = kind_ == ShopCellKind::Upgrade ? vl::VLStyle::newMultilineText(app_, text) : vl::VLStyle::newText(app_, text);
    insert(description);
    title = vl::VLStyle::newHeader(app_, {.style = vl::StyleRef(cellStyle_["titleStyle"]), .label = titleText, .x = 0,
                                          .y = top + kTitleBelowTop});
    insert(title);

    const double buttonsY = bottom - kCardInsetBottom;
    switch (kind_) {
        case ShopCellKind::Character:
            // The same product is passed for both buttons. addBuyButtons then makes only those the
            // product can be paid with.
            if (onSale(product)) addBuyButtons(product, product);
            if (facebookProduct && !owned(facebookProduct)) addShareButton(r.width / 2, 0, "");
            // The checkbox shares the buy buttons' row but stands in the middle, between their
            // places at -58 and +58.
            if (r.checkbox) addCheckbox(*r.checkbox, 0, buttonsY);
            break;
        case ShopCellKind::CoinShop: {
            // The coin and store products are separate here and each call passes only one, so
            // addBuyButtons looks at productIAP itself to place the coins button.
            if (onSale(productCoin)) addBuyButtons(productCoin, nullptr);
            if (onSale(productIAP)) addBuyButtons(nullptr, productIAP);
            // Where the cell has a settings key, the stored flag decides instead of ownership.
            // shareAnswered writes that flag after a successful share.
            const bool claimed = facebookProductKey ? app_.get<vl::VLSettingsFile>().read(*facebookProductKey).truthy()
                                                    : owned(facebookProduct);
            if (facebookProduct && !claimed) addShareButton(0, buttonsY, "Ok!");
            if (r.checkbox) addCheckbox(*r.checkbox, r.width / 2 - 30, buttonsY);
            if (amountCredit) {
                amountHolder = vl::VLStyle::newHolder(app_, {.style = style::kHolderAmount, .label = "",
                                                             .x = r.width / 2 - 34, .y = top + 68});
                amountHolder->setScale(0.8, 0.8);
                insert(amountHolder);
                // The holder was made with an empty label, and this fills in the balance.
                updateAmount();
            }
            break;
        }
        case ShopCellKind::Upgrade: {
            // Without a level both numbers are 1, which gives no markers and no buttons below.
            const int levels = level ? level->maxLevel : 1, current = level ? level->currentLevel : 1;
            // One marker stands for each level above the first, so 5 levels give 4. The max keeps
            // a level count of 0 from turning into a huge size in the unsigned cast.
            std::vector<vl::LevelMarkerImages> markers(
                static_cast<std::size_t>(std::max(0, levels - 1)),
                {shopFrame("upgrade_bullet_off"), shopFrame("upgrade_bullet_on")});
            // The indicator counts from 0 while item levels count from 1, so an item on level 3
            // starts it at 2.
            levelIndicator = vl::LevelIndicator::create(
                app_, {.levels = markers, .offset = {.x = kMarkerStep}, .initialLevel = static_cast<double>(current - 1)});
            // Centres the row: 4 markers start at -30 * 3 / 2 = -45 and stand at -45, -15, 15 and
            // 45. The size becomes a double before 1 is taken off, so an empty row does not wrap
            // around.
            levelIndicator->setPosition(-kMarkerStep * (static_cast<double>(markers.size()) - 1) / 2, kMarkersY);
            insert(levelIndicator);
            // What is sold is the step to the next level, so the products come from level current
            // + 1 and replace those of the record.
            if (level && current < levels) {
                auto& items = app_.get<vl::VLUpgradableItems>();
                auto next = items.getItemLevel(itemName, current + 1);
                auto& products = app_.get<vl::VLProducts>();
                product = next ? products.getProduct(next->entry.product) : nullptr;
                if (onSale(product)) addBuyButtons(product, product);
                facebookProduct = next ? products.getProduct(next->entry.facebookProduct) : nullptr;
                if (facebookProduct && !owned(facebookProduct)) addShareButton(r.width / 2, 30, "");
            } else {
                // On the last level, or with no level found, there is nothing left to buy.
                product = nullptr;
            }
            break;
        }
    }

    // The list hands a cell its taps and tells it of the focus; the cell does nothing with them.
    touch_ = on<engine::TouchEvent>([](const engine::TouchEvent&) { return false; });
    focus_ = on<vl::FocusEvent>([](const vl::FocusEvent&) { return false; });
}

engine::widget::ButtonPtr ShopCell::addButton(const char* id, const vl::StyleRef& style, std::string label, double x,
                                              double y, std::function<void(ShopCell&)> action) {
    // The button is a child of the cell, so its callback holds the cell weakly to avoid a cycle.
    // With an empty action the button is still shown, but a press does nothing.
    auto button = vl::VLStyle::newButton(
        app_, {.id = id, .style = style, .label = std::move(label), .x = x, .y = y,
               .onRelease = [weak = weakSelf(), action = std::move(action)](const engine::widget::ButtonEvent&) {
                   auto cell = weak.lock();
                   if (cell && action) action(*cell);
               }});
    insert(button);
    return button;
}

// Either product may be null, and each gets a button only if it can be paid for that way. The
// caller checks onSale first.
void ShopCell::addBuyButtons(const vl::ProductPtr& coins, const vl::ProductPtr& store) {
    const double y = record_.height / 2 - kCardInsetBottom;
    // In a coin-shop cell the coins button moves left when the cell's store product is sold there.
    const bool besideStore = (store && store->productIsIAP()) || (kind_ == ShopCellKind::CoinShop && productIAP &&
                                                                 productIAP->productIsIAP() && onSale(productIAP));
    // Sold both ways, a product gets its coins button at -58 and its store button at +58. Sold for
    // coins alone, the coins button takes +58. An owned store product that is not consumable gets
    // no button, so it does not push the coins button aside either.
    if (coins && coins->productIsCreditPurchaseable()) {
        buyCoinsButton = addButton("btCredits", vl::StyleRef(cellStyle_["buyCoinsButtonStyle"]), "",
                                   besideStore ? -kButtonsX : kButtonsX, y, record_.buyCoinsButtonOnRelease);
        // Called only after buyCoinsButton is assigned, because setCoinsLabel works on that member
        // and needs the button's label to measure.
        setCoinsLabel(*coins);
    }
    if (store && store->productIsIAP())
        buyIAPButton = addButton("btiAP", vl::StyleRef(cellStyle_["buyIAPButtonStyle"]), "", kButtonsX, y,
                                 record_.buyIAPButtonOnRelease);
}

// Serves both the first build and updateItem. It does nothing in a cell that was built without a
// coins button, and a product with no coin price shows 0.
void ShopCell::setCoinsLabel(const vl::Product& p) {
    if (!buyCoinsButton) return;
    buyCoinsButton->setLabel(menu::wholeNumber(p.quantityChargeCredit(std::string(kCreditCoins)).value_or(0)));
    // The coin stands left of the price, the pair centred on the button.
    if (!buyCoinsButtonCoin_) {
        // The coin is made once and then only moved, so a new price does not add a second one.
        buyCoinsButtonCoin_ = priceCoin(app_);
        buyCoinsButton->insert(buyCoinsButtonCoin_);
    }
    // Measured after setLabel, since the width changes with the price. A label at x 0 that is 40
    // wide puts the coin at 0 - 20 - 12 = -32.
    if (const auto& label = buyCoinsButton->labelObject())
        buyCoinsButtonCoin_->setPosition(label->x() - label->width() / 2 - 12, label->y());
}

void ShopCell::addShareButton(double x, double y, const std::string& label) {
    buyFacebookButton = addButton("btFacebook", vl::StyleRef(cellStyle_["buyFacebookButtonStyle"]), label, x, y,
                                  record_.buyFacebookProduct);
}

void ShopCell::addCheckbox(const ShopCellCheckbox& box, double x, double y) {
    auto release = [weak = weakSelf(), fn = box.onReleaseCheckbox](const engine::widget::ButtonEvent&) {
        auto cell = weak.lock();
        if (cell && fn) fn(*cell);
    };
    // The two looks are keyed by the states false and true, the values setSelected passes to
    // setState. Both run the same release action.
    checkbox = vl::VLStyle::newStateButton(
        app_, {.states = {{.id = "btCheckbox", .style = vl::StyleRef(cellStyle_["checkboxStyle1"]), .onRelease = release,
                           .state = false},
                          {.id = "btCheckbox", .style = vl::StyleRef(cellStyle_["checkboxStyle2"]), .onRelease = release,
                           .state = true}},
               .initialState = box.selected,
               .x = x,
               .y = y});
    // A disabled checkbox is still made, only hidden, so that setCheckboxEnabled can show it
    // later, for example after a share.
    checkbox->setVisible(box.isEnabled);
    insert(checkbox);
}

// ---- cell operations ----

std::string ShopCell::titleLabel() const {
    // Reads the text on display, not the record's. It is empty when the title has no text object.
    auto text = title ? std::dynamic_pointer_cast<engine::Text>(title->label()) : nullptr;
    return text ? text->text() : std::string();
}

// Works only on buttons that build has made. It never adds one, so a cell without a store button
// stays without it.
void ShopCell::setBuyButtonsIsVisible(bool visible) {
    for (const auto& b : {buyCoinsButton, buyIAPButton, buyFacebookButton})
        if (b) b->setVisible(visible);
}

void ShopCell::setCheckboxEnabled(bool enabled) {
    if (checkbox) checkbox->setVisible(enabled);
}

// Enabled means visible here. The empty answer tells a cell with no checkbox from one whose
// checkbox is hidden.
std::optional<bool> ShopCell::getCheckboxEnabled() const {
    if (!checkbox) return std::nullopt;
    return checkbox->isVisible();
}

void ShopCell::setSelected(bool selected) {
    if (checkbox) checkbox->setState(Value(selected));
}

// Reads the balance anew each time. Cells without an amount holder or a credit name are left
// alone.
void ShopCell::updateAmount() {
    if (!amountHolder || !amountCredit) return;
    amountHolder->setValue(menu::wholeNumber(app_.get<vl::VLCredits>().getCredits(*amountCredit)));
}

// Brings an upgrade cell in line with its item's current level after that has changed. Title,
// description, markers and products follow the level, while the picture stays as built. An item
// that is not found leaves the cell untouched.
void ShopCell::updateItem() {
    if (!itemName) return;
    auto& items = app_.get<vl::VLUpgradableItems>();
    const auto level = items.getItem(itemName);
    if (!level) return;
    title->setText(level->entry.title);
    vl::setTextOf(*description, level->entry.description);
    if (levelIndicator) levelIndicator->setLevel(level->currentLevel - 1);
    // At the top level the products are cleared along with the buttons, so code that reads them
    // finds nothing more to buy.
    if (level->currentLevel >= level->maxLevel) {
        product = nullptr;
        facebookProduct = nullptr;
        setBuyButtonsIsVisible(false);
        return;
    }
    // The cell moves on to the step after the one just reached: an item now on level 3 offers the
    // product of level 4.
    const auto next = items.getItemLevel(itemName, level->currentLevel + 1);
    auto& products = app_.get<vl::VLProducts>();
    product = next ? products.getProduct(next->entry.product) : nullptr;
    facebookProduct = next ? products.getProduct(next->entry.facebookProduct) : nullptr;
    if (product) setCoinsLabel(*product);
    setBuyButtonsIsVisible(product || facebookProduct);
}

void ShopCell::bind(vl::Binder<ShopCell>& b) {
    using C = ShopCell;
    // Most properties hand out the member itself. titleLabel is read from the title's text, and
    // itemName gives the item's record or an empty Value.
    b.name("shopCell")
        .include<engine::Group>()
        .property("product", &C::product)
        .property("productCoin", &C::productCoin)
        .property("productIAP", &C::productIAP)
        .property("facebookProduct", &C::facebookProduct)
        .property("facebookProductKey", &C::facebookProductKey)
        .property("facebookShareInfo", &C::facebookShareInfo)
        .property("buyCoinsButton", &C::buyCoinsButton)
        .property("buyIAPButton", &C::buyIAPButton)
        .property("buyFacebookButton", &C::buyFacebookButton)
        .property("checkbox", &C::checkbox)
        .property("shine", &C::shine)
        .property("title", &C::title)
        .property("titleLabel", [](const C& c) { return c.titleLabel(); })
        .property("description", &C::description)
        .property("amountCredit", &C::amountCredit)
        .property("amountHolder", &C::amountHolder)
        .property("levelIndicator", &C::levelIndicator)
        .property("itemName", [](const C& c) { return c.itemName ? c.itemName->record : Value(); })
        .method("setBuyButtonsIsVisible", &C::setBuyButtonsIsVisible)
        .method("setCheckboxEnabled", &C::setCheckboxEnabled)
        .method("getCheckboxEnabled", &C::getCheckboxEnabled)
        .method("setSelected", &C::setSelected)
        .method("updateAmount", &C::updateAmount)
        .method("updateItem", &C::updateItem);
}

// ---- a tab content ----

TabContentPtr TabContent::create(engine::App& app, std::vector<ShopCellRecord> records, CellBuilder builder, DidBuy didBuy) {
    // The records, builder and callback are stored before the list is made, because the list gets
    // its cells through newTableViewItem, which needs the first two.
    auto content = TabContentPtr(new TabContent(app));
    content->items_ = std::move(records);
    content->builder_ = std::move(builder);
    content->didBuy_ = std::move(didBuy);
    const vl::ScreenGeometry screen = vl::screenGeometry(app);

    auto backdrop = engine::Rect::create(screen.screenWidth, screen.screenHeight);
    backdrop->setPosition(screen.centerX, screen.centerY);
    // An alpha of 0 keeps the backdrop unseen, while its size spans the whole screen.
    backdrop->setFillColor(0, 0, 0, 0);
    content->insert(backdrop);
    content->insert(vl::VLStyle::newBox(app, {.style = style::kBoxShopPanel, .x = screen.centerX, .y = screen.centerY,
                                              .width = screen.screenWidth, .height = kPanelHeight}));

    // The content owns the table view, so the view's callback must not own the content in return.
    const std::weak_ptr<TabContent> weak = content;
    const Value params = Value::record({
        {"style", style::kTableViewShop},
        {"x", screen.centerX},
        {"y", screen.centerY},
        {"numItems", static_cast<double>(content->items_.size())},
        {"itemCallback", Value(vl::Function([weak](const vl::Args& a) {
             auto self = weak.lock();
             // A missing or non-numeric index becomes 0, which newTableViewItem refuses because
             // items count from 1. The list then receives an empty Value.
             const double index = a.empty() ? 0 : a[0].numberOr(0);
             auto cell = self ? self->newTableViewItem(index) : nullptr;
             return cell ? Value(std::static_pointer_cast<vl::Object>(cell)) : Value();
         }))},
    });
    // A list of no items cannot be made: such a tab shows its panel alone.
    if (!content->items_.empty()) {
        content->tableView_ = vl::VLStyle::of(app).newTableView(params);
        if (content->tableView_) content->insert(content->tableView_);
    }
    return content;
}

ShopCellPtr TabContent::newTableViewItem(double index) {
    // With 5 records, indexes 1 to 5 are accepted. The builder gets the index rather than the
    // record and finds the record itself.
    if (!builder_ || index < 1 || index > static_cast<double>(items_.size())) return nullptr;
    auto cell = builder_(*this, index);
    // Cells are listed in the order they were asked for, which need not be the order of the
    // records.
    if (cell) cells_.push_back(cell);
    return cell;
}

// What a purchase changes in a tab is decided by the callback given to create. Without one the
// cells stay as they are.
void TabContent::didBuyProduct(const vl::ProductPtr& product) {
    if (didBuy_) didBuy_(*this, product);
}

// Searches only the cells built so far and returns the first match. It compares the titles now
// shown, which for upgrades can change with the level.
ShopCellPtr TabContent::cellTitled(const std::string& wanted) const {
    for (const auto& c : cells_)
        if (c->titleLabel() == wanted) return c;
    return nullptr;
}

// Starts a share for the cell, whose outcome arrives later in shareAnswered. The buttons are
// hidden before the post, so that a second press cannot start another one while the answer is
// awaited.
void TabContent::facebookButtonEvent(ShopCell& cell) {
    cellButtonSound(app_);
    cell.setBuyButtonsIsVisible(false);
    // A cell without a share record of its own posts the general one for the game.
    Value share = cell.facebookShareInfo.isTable() ? cell.facebookShareInfo : facebook::shareRecord(app_, facebook::Share::Game);
    // The answer may come after the shop has been left, so neither the cell nor the content is
    // kept alive for it. `this` is used only once `keep` shows that the content still exists.
    const std::weak_ptr<ShopCell> weak = std::static_pointer_cast<ShopCell>(cell.self());
    facebook::post(app_, share, weak, [this, weak, keep = std::weak_ptr<TabContent>(std::static_pointer_cast<TabContent>(self()))](
                                          const Value& answer) {
        if (keep.lock()) shareAnswered(weak, answer);
    });
}

// Locking the cell first keeps it alive to the end of the call. On an error the Facebook button
// returns so that the player can try again. On success the product is granted and the cell
// updated.
void TabContent::shareAnswered(const std::weak_ptr<ShopCell>& weak, const Value& answer) {
    auto cell = weak.lock();
    if (!cell) return;
    if (answer["isError"].truthy()) {
        if (cell->buyFacebookButton) cell->buyFacebookButton->setVisible(true);
        (void)app_.get<engine::NativeUi>().showAlert("Share on Facebook", "Error posting message.", {"Ok"});
        app_.get<vl::VLAnalytics>().sendErrorHit("Failed Facebook Share: " + answer["response"].toString());
        return;
    }
    // The product is read when the answer arrives, not when the button was pressed. If the cell no
    // longer has one, nothing is granted and no notification goes out.
    if (!cell->facebookProduct) return;
    app_.get<vl::VLProducts>().buyProduct(*cell->facebookProduct, true);
    // build reads this flag back as `claimed`, so the share button does not return when the shop
    // is next opened.
    if (cell->facebookProductKey) app_.get<vl::VLSettingsFile>().write(*cell->facebookProductKey, true);
    cell->setCheckboxEnabled(true);
    // The shine begins to shrink after 2000 ms. Only coin-shop cells have one.
    if (cell->shine) cell->shine->animate(2000);
    // Sent last, so that listeners find the purchase already made. ScreenTabShop reads the new
    // coin balance when it hears this.
    vl::defaultNotificationCentre(app_)->notify(std::string(kDidBuyFacebookProductNotification),
                                                {Value(std::static_pointer_cast<vl::Object>(cell->facebookProduct))});
}

void TabContent::bind(vl::Binder<TabContent>& b) {
    using T = TabContent;
    // didBuyProduct takes the product as its second argument and ignores the first.
    // facebookButtonEvent checks for a null cell here, because the method behind it takes a
    // reference.
    b.name("tabContent")
        .include<engine::Group>()
        .property("cells", [](const T& t) { return t.cells(); })
        .property("tableView", [](const T& t) { return t.tableView(); })
        .method("didBuyProduct", [](T& t, const Value&, const vl::ProductPtr& product) { t.didBuyProduct(product); })
        .method("facebookButtonEvent", [](T& t, const ShopCellPtr& cell) {
            if (cell) t.facebookButtonEvent(*cell);
        })
        .method("newTableViewItem", &T::newTableViewItem);
}

}  // namespace game
