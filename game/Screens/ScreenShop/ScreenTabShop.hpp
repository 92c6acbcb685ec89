#pragma once
// The tabbed shop (module "Screens.ScreenShop.ScreenTabShop", the scene file
// tabShopScreenSceneFile): the scene between runs, where the player spends coins and real money
// on heroes, upgrades, continues, no ads and coin packs, picks the next run's hero and starts
// the run. Built afresh on every entry (scenes are purged), so it always shows the current
// balances and ownership.
//
// In drawing order: the menu background (its non-home form); the tab view, its three tabs
// "CHARS", "UPGRADE", "SHOP" (button styles 29 and 30, the button sound) in a row just above the
// tab contents' panel, which is drawn over them; the game sheet's coin corner in the top-right
// corner with the coin counter over it (text style 11, 100 wide, right-aligned); "PLAY"
// ("btPlay") at the bottom right and "HOME" ("btBack") at the bottom left (button style 1).
// The tab contents are TabViews' (TabViews.hpp).
//
// Params (all optional): `initialTab` (1 to 3, default 1) is the tab built at creation; another
// number builds no content and selects no tab. `focusOnTab` is switched to on entry; a number
// outside 1 to 3 changes nothing. Every switch after creation (tab presses and focusOnTab)
// goes through the screen's wrapper: switched to the coin shop, its list focuses the second
// cell at once (the first after the gift while the gift is offered).
//
// Entry registers the back key (its release does what HOME does) and, with the view as the
// observer, kNotificationDidBuy (the tab's didBuyProduct, then the counter) and
// kDidBuyFacebookProductNotification (the counter); exit releases all three and stops the
// background's clouds. The counter follows the coin balance at creation and after those two
// notifications only. PLAY plays kSFXButtonPlay (volume 1, pitch 1.2) and starts a run; HOME
// plays the button sound and goes home; both cross-fade over 400 ms.
#include <memory>

#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/Screens/ScreenBackgroundBuilder.hpp"
#include "game/Screens/ScreenShop/TabViews.hpp"
#include "vllibrary/VLTabView.hpp"

namespace engine {
class App;
}

namespace game {

class ScreenTabShop : public engine::Scene {
public:
    static constexpr double kFadeMs = 400;
    static constexpr double kPlayPitch = 1.2;

    explicit ScreenTabShop(engine::App& app) : app_(app) {}
    std::string typeName() const override { return "ScreenTabShop"; }

    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;

    void playButtonEvent();
    void homeButtonEvent();

    // The tab shown (1 to 3), or 0 while none is.
    double tab() const { return tab_; }
    const vl::TabViewPtr& tabView() const { return tabView_; }
    // The content shown, nullptr while none is.
    TabContentPtr content() const;
    const engine::DisplayObjectPtr& coinCounter() const { return counter_; }
    // "btPlay", "btBack".
    engine::DisplayObjectPtr button(std::string_view id) const { return menu::buttonOf(buttons_, id); }
    const std::shared_ptr<MenuBackground>& background() const { return background_; }

private:
    void switchTo(double index);
    void didBuy(const vl::Value& product);
    void updateCounter();
    engine::App& app_;
    double tab_ = 0;
    std::shared_ptr<MenuBackground> background_;
    vl::TabViewPtr tabView_;
    engine::DisplayObjectPtr counter_;
    menu::Buttons buttons_;
    vl::Value backKey_;
    engine::ScopedConnection didBuy_, didBuyFacebook_;
};

}  // namespace game
