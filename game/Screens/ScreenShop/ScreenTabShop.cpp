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
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStyle.hpp"

namespace game {

void ScreenTabShop::create(const engine::SceneEvent& e) {
    tab_ = e.params["focusOnTab"].numberOr(e.params["initialTab"].numberOr(1));
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    const auto& group = view();
    const auto self = std::static_pointer_cast<ScreenTabShop>(shared_from_this());

    background_ = app_.get<ScreenBackgroundBuilder>().build();
    background_->setPosition(screen.centerX, screen.centerY);
    group->insert(background_);

    menu::addCoinBalance(app_, *group);
    auto header = vl::VLStyle::newHeader(app_, {.style = style::kHeaderTitle, .label = "Shop", .x = screen.centerX,
                                                .y = screen.screenTop + 86});
    group->insert(header);
    vl::followScreenEdges(app_, header, vl::ScreenEdge::Centre, vl::ScreenEdge::Start);

    auto button = [&](const char* id, const char* label, void (ScreenTabShop::*method)(), double x) {
        menu::addButton(app_, *group, buttons_, {.id = id, .style = style::kButtonMenu, .label = label, .x = x,
                                                 .y = screen.centerY + 40, .onRelease = menu::handler(self, method)});
    };
    button("btHome", "HOME", &ScreenTabShop::homeButtonEvent, screen.centerX - 74);
    button("btPlay", "PLAY", &ScreenTabShop::playButtonEvent, screen.centerX + 74);
}

void ScreenTabShop::show(const engine::SceneEvent& e) {
    if (e.phase != "did") return;
    std::weak_ptr<ScreenTabShop> weak = std::static_pointer_cast<ScreenTabShop>(shared_from_this());
    app_.get<vl::BackKeyListeners>().getSharedInstance()->addBackKeyListener(menu::backKeyListener([weak] {
        if (auto s = weak.lock()) s->homeButtonEvent();
    }));
    menu::playSound(app_, app_.get<VLAudioConfig>().kBGMMenu);
}

void ScreenTabShop::hide(const engine::SceneEvent& e) {
    if (e.phase != "will") return;
    if (background_) background_->stop();
    app_.get<vl::BackKeyListeners>().getSharedInstance()->removeBackKeyListener();
}

void ScreenTabShop::playButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonPlay);
    menu::goToScene(app_, gameScreenSceneFile, kFadeMs, {}, "ScreenTabShop");
}

void ScreenTabShop::homeButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    menu::goToScene(app_, homeScreenSceneFile, kFadeMs, {}, "ScreenTabShop");
}

VL_REGISTER_MODULE(modules::Screens::ScreenTabShop,
                   [](engine::App& app) { return vl::Value(std::make_shared<ScreenTabShop>(app)); });

}  // namespace game
