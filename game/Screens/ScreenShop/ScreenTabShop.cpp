/*
 * Builds the shop scene in create, then lets show and hide attach and release what listens to the
 * outside world. A tab press comes back from the tab view through a handler that ends in switchTo,
 * the same path show takes for focusOnTab, so tab_ and the list's focus are kept in one place. A
 * bought product goes first to the content on display and then to the counter. create has to run
 * before show, because switchTo uses the tab view without checking it. The tab, back key and
 * notification callbacks hold the scene weakly and do nothing once it is gone.
 */
#include "game/Screens/ScreenShop/ScreenTabShop.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLStyleConfig.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLStyle.hpp"

namespace game {

namespace {

using vl::Value;

constexpr double kTabCount = 3, kCoinShopTab = 3;
// The row of tabs is 3 * 96 + 2 * 4 = 296 wide, so it starts 148 left of the screen's centre.
constexpr double kTabWidth = 96, kTabGap = 4, kTabOverlap = 6;  // the panel's edge over the tabs' feet
// With the overlap taken off, the row is placed 47 - 6 = 41 above the panel's top edge.
constexpr double kTabHeight = 47;
constexpr double kBottomButtonsX = 74;

// The range is tested before the cast, so NaN and huge numbers never reach it. A fraction such as
// 2.5 is cut to 2 and fails the comparison.
bool isTab(double index) { return index >= 1 && index <= kTabCount && index == static_cast<int>(index); }

}  // namespace

// Gives nullptr also when the tab view's content is not a TabContent, so callers need just one
// check.
TabContentPtr ScreenTabShop::content() const {
    return tabView_ ? std::dynamic_pointer_cast<TabContent>(tabView_->getContent()) : nullptr;
}

void ScreenTabShop::create(const engine::SceneEvent& e) {
    const double initialTab = e.params["initialTab"].numberOr(1);
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    const auto& group = view();
    const auto self = std::static_pointer_cast<ScreenTabShop>(shared_from_this());

    // 1. The background.
    background_ = app_.get<ScreenBackgroundBuilder>().build();
    background_->setPosition(screen.centerX, screen.centerY);
    group->insert(background_);

    // 2. The tabs over the contents' panel, the contents drawn over the tabs' feet.
    vl::TabViewOptions tabs{
        .buttonViewParams = {.x = screen.centerX - (kTabCount * kTabWidth + (kTabCount - 1) * kTabGap) / 2,
                             .y = screen.centerY - TabContent::kPanelHeight / 2 - kTabHeight + kTabOverlap,
                             .zIndex = 1},
        .contentViewParams = {.x = 0, .y = 0, .zIndex = 2},
        .buttonOffset = {kTabGap, 0},
        .initialContentIndex = initialTab,
    };
    const auto& sound = app_.get<VLAudioConfig>().kSFXButtonGeneric;
    for (const char* label : {"CHARS", "UPGRADE", "SHOP"})
        tabs.buttons.push_back(
            {.label = label, .defaultStyle = style::kButtonTab, .selectedStyle = style::kButtonTabSelected, .sound = sound});
    // The scene owns the tab view, so a strong pointer kept in this callback would tie the two
    // into a cycle.
    tabs.contentCallback = [weak = std::weak_ptr<ScreenTabShop>(self)](double index) -> engine::DisplayObjectPtr {
        auto s = weak.lock();
        if (!s) return nullptr;
        auto& views = s->app_.get<TabViews>();
        if (index == 1) return views.charsTabView();
        if (index == 2) return views.upgradeTabView();
        if (index == 3) return views.shopTabView();
        return nullptr;
    };
    tabView_ = vl::TabView::create(app_, std::move(tabs));
    group->insert(tabView_);
    // The first tab is recorded by hand, because the handler that leads to switchTo is attached
    // only afterwards.
    tab_ = tabView_->getContent() ? initialTab : 0;
    // Every later switch goes through the screen.
    tabView_->setContentIndexHandler([weak = std::weak_ptr<ScreenTabShop>(self)](vl::TabView&, double index) {
        if (auto s = weak.lock()) s->switchTo(index);
    });

    // 3. The coin counter in the top-right corner.
    counter_ = menu::addCoinBalance(app_, *group);

    // 4. PLAY and HOME below the panel.
    const double buttonsY = (screen.centerY + TabContent::kPanelHeight / 2 + screen.screenBottom) / 2;
    // The references captured here are used only while create runs. What the button keeps is the
    // handler made from `self`.
    auto button = [&](const char* id, const char* label, void (ScreenTabShop::*method)(), double x) {
        menu::addButton(app_, *group, buttons_, {.id = id, .style = style::kButtonMenu, .label = label, .x = x,
                                                 .y = buttonsY, .onRelease = menu::handler(self, method)});
    };
    button("btPlay", "PLAY", &ScreenTabShop::playButtonEvent, screen.centerX + kBottomButtonsX);
    button("btBack", "HOME", &ScreenTabShop::homeButtonEvent, screen.centerX - kBottomButtonsX);

    // Publishes the objects on the view under names, for code that reaches the scene through its
    // view's Value rather than through this class.
    const Value fields(std::static_pointer_cast<vl::Object>(group));
    fields.set("tabView", Value(std::static_pointer_cast<vl::Object>(tabView_)));
    fields.set("coinCounter", Value(std::static_pointer_cast<vl::Object>(counter_)));
    fields.set("background", Value(std::static_pointer_cast<vl::Object>(background_)));
}

// Compares the content before and after the change. A press on the current tab, or a number that
// yields no content, therefore leaves tab_ and the list's focus alone.
void ScreenTabShop::switchTo(double index) {
    const auto before = tabView_->getContent();
    tabView_->setContentIndex(index);
    auto now = content();
    if (!now || now == before) return;
    tab_ = index;
    // Items count from 1, so focusing item 2 needs at least two. The table view is null for a tab
    // with no items.
    if (index == kCoinShopTab && now->tableView() && now->tableViewItems().size() >= 2) now->tableView()->focusOnItem(2.0);
}

void ScreenTabShop::show(const engine::SceneEvent& e) {
    if (e.phase != "did") return;
    const Value focus = e.params["focusOnTab"];
    if (focus.isNumber() && isTab(focus.asNumber())) switchTo(focus.asNumber());

    std::weak_ptr<ScreenTabShop> weak = std::static_pointer_cast<ScreenTabShop>(shared_from_this());
    // Kept in a member because hide must hand the same listener back to remove it.
    backKey_ = menu::backKeyListener([weak] {
        if (auto s = weak.lock()) s->homeButtonEvent();
    });
    app_.get<vl::BackKeyListeners>().getSharedInstance()->addBackKeyListener(backKey_);

    // Heard with the view as the observer, under the library's protected call.
    auto centre = vl::defaultNotificationCentre(app_);
    const Value observer(std::static_pointer_cast<vl::Object>(view()));
    didBuy_ = centre->registerObserver(vl::Signal(vl::kNotificationDidBuy), observer,
                                       Value(vl::Function([weak](const vl::Args& a) {
                                           // The product is the third argument. A shorter call
                                           // passes an empty Value on instead of reading past the
                                           // end.
                                           if (auto s = weak.lock()) s->didBuy(a.size() > 2 ? a[2] : Value());
                                           return Value();
                                       })));
    didBuyFacebook_ = centre->registerObserver(vl::Signal(kDidBuyFacebookProductNotification), observer,
                                               Value(vl::Function([weak](const vl::Args&) {
                                                   // The content is not told here, because
                                                   // TabContent::shareAnswered has already updated the
                                                   // cell before it sends this notification.
                                                   if (auto s = weak.lock()) s->updateCounter();
                                                   return Value();
                                               })));
    menu::playSound(app_, app_.get<VLAudioConfig>().kBGMMenu);
}

// Undoes show's registrations as the exit begins, so no purchase or back key reaches the scene
// while it fades out.
void ScreenTabShop::hide(const engine::SceneEvent& e) {
    if (e.phase != "will") return;
    if (background_) background_->stop();
    app_.get<vl::BackKeyListeners>().getSharedInstance()->removeBackKeyListener(backKey_);
    backKey_ = Value();
    didBuy_.disconnect();
    didBuyFacebook_.disconnect();
}

// The counter is refreshed after the content's handler, so it shows the balance that handler
// leaves behind.
void ScreenTabShop::didBuy(const Value& product) {
    if (auto c = content()) c->didBuyProduct(vl::objectOf<vl::Product>(product));
    updateCounter();
}

void ScreenTabShop::updateCounter() {
    if (counter_)
        vl::setTextOf(*counter_, menu::wholeNumber(app_.get<vl::VLCredits>().getCredits(std::string(kCreditCoins))));
}

void ScreenTabShop::playButtonEvent() {
    app_.get<vl::VLAudio>().playSound(app_.get<VLAudioConfig>().kSFXButtonPlay, 1, kPlayPitch);
    menu::goToScene(app_, gameScreenSceneFile, kFadeMs, {}, "ScreenTabShop");
}

void ScreenTabShop::homeButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    menu::goToScene(app_, homeScreenSceneFile, kFadeMs, {}, "ScreenTabShop");
}

// The scene must be owned by a shared_ptr, since create and show call shared_from_this.
VL_REGISTER_MODULE(modules::Screens::ScreenTabShop,
                   [](engine::App& app) { return vl::Value(std::make_shared<ScreenTabShop>(app)); });

}  // namespace game
