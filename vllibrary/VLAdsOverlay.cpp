/*
 * Draws a dimmed scene over the game with a close button and, while the configured remove-ads
 * product is unsold, a button that buys it. create() lays out the views and hands both buttons a
 * weak reference to the scene. A press on the purchase button starts the store purchase and
 * subscribes to its possible outcomes; the first outcome drops the subscriptions and takes the
 * same closing path as the close button.
 */
#include "vllibrary/VLAdsOverlay.hpp"

#include "engine/App.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/widget/Button.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLShop.hpp"

namespace vl {

void AdsOverlayScene::create(const engine::SceneEvent&) {
    const ScreenGeometry screen = screenGeometry(app_);
    auto dim = engine::Rect::create(screen.screenWidth, screen.screenHeight);
    dim->setPosition(screen.centerX, (screen.screenTop + screen.screenBottom) / 2);
    dim->setFillColor(0, 0, 0, kDim);
    view()->insert(dim);

    // The handlers hold the scene weakly, because the buttons sit in the scene's own view: a
    // strong reference would form a cycle. A release that comes after the scene is gone does
    // nothing.
    const std::weak_ptr<AdsOverlayScene> weak = std::static_pointer_cast<AdsOverlayScene>(shared_from_this());
    const std::string image = configVL(app_).libAssetsFolder + "VLClose_button.png";
    engine::widget::ButtonOptions close;
    close.id = "adsOverlayCloseBtn";
    close.width = close.height = kCloseSize;
    close.defaultFile = close.overFile = image;
    close.emboss = true;
    // Positions name the button's centre, hence the half size: with the visible right edge at 320,
    // x is 320 - 5 - 13 = 302.
    close.x = screen.screenRight - kMargin - kCloseSize / 2;
    close.y = screen.screenBottom - kMargin - kCloseSize / 2;
    close.onRelease = [weak](const engine::widget::ButtonEvent&) {
        if (auto self = weak.lock()) self->closeOverlay();
    };
    view()->insert(engine::widget::Button::create(app_, std::move(close)));

    const Value config = require(app_, configModule(app_, modules::VLConfig::VLAdsConfig));
    const Value name = config.get("removeAdsProductName");
    const ProductPtr product = name.isString() ? app_.get<VLProducts>().getProduct(name.asString()) : nullptr;
    // With no configured name, an unknown product or one already owned, the overlay keeps just the
    // close button.
    if (!product || product->alreadyBoughtProduct()) return;
    engine::widget::ButtonOptions removeAds;
    removeAds.id = "adsOverlayRemoveAdsBtn";
    removeAds.label = "Remove Ads";
    removeAds.font = "HelveticaNeue-Bold";
    removeAds.fontSize = 14;
    removeAds.labelYOffset = -2;
    removeAds.width = kRemoveAdsWidth;
    removeAds.height = kRemoveAdsHeight;
    removeAds.emboss = true;
    removeAds.shape = "roundedRect";
    removeAds.fillColor = engine::widget::ButtonColors{engine::Color{0.16, 0.55, 0.2, 1}, engine::Color{0.1, 0.4, 0.14, 1}};
    removeAds.x = screen.screenLeft + kMargin + kRemoveAdsWidth / 2;
    removeAds.y = screen.screenBottom - kMargin - kRemoveAdsHeight / 2;
    removeAds.onRelease = [weak](const engine::widget::ButtonEvent&) {
        if (auto self = weak.lock()) self->buyRemoveAds();
    };
    view()->insert(engine::widget::Button::create(app_, std::move(removeAds)));
}

void AdsOverlayScene::buyRemoveAds() {
    const Value config = require(app_, configModule(app_, modules::VLConfig::VLAdsConfig));
    const ProductPtr product = app_.get<VLProducts>().getProduct(config.get("removeAdsProductName").toString());
    if (!product) return;
    app_.get<VLShop>().buy(product, {.isIAP = true});
    const std::weak_ptr<AdsOverlayScene> weak = std::static_pointer_cast<AdsOverlayScene>(shared_from_this());
    // One function serves all the outcomes, since each of them ends the wait in the same way.
    const Value ended = Value(Function([weak](const Args&) {
        if (auto self = weak.lock()) self->purchaseEnded();
        return Value();
    }));
    auto centre = defaultNotificationCentre(app_);
    // A second press replaces the listeners of the first instead of adding to them.
    purchase_.clear();
    for (const std::string_view signal : {kNotificationProductNotAvailable, kNotificationDidBuy, kNotificationDidNotBuy})
        purchase_.emplace_back(centre->registerCallback(Signal(signal), ended));
}

void AdsOverlayScene::purchaseEnded() {
    purchase_.clear();
    closeOverlay();
}

void AdsOverlayScene::closeOverlay() {
    auto& scenes = app_.get<engine::SceneManager>();
    // An outcome can come after the player has closed this overlay, so the current overlay is
    // compared first: another scene shown by then stays up.
    if (scenes.overlay().get() == this) scenes.hideOverlay();
}

}  // namespace vl

VL_REGISTER_MODULE(vl::modules::VLAdsOverlay,
                   [](engine::App& app) { return vl::Value(std::make_shared<vl::AdsOverlayScene>(app)); });
