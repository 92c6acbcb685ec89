#pragma once
// VLAdsOverlay: an overlay scene of the scene manager that dims the screen (black at 190/255)
// and offers a close button ("adsOverlayCloseBtn": the library's close image, 26 x 26, embossed,
// 5 units in from the bottom-right corner of the visible screen) and, while the player does not
// own the remove-ads product (`removeAdsProductName` of VLConfig.VLAdsConfig), a "Remove Ads"
// button ("adsOverlayRemoveAdsBtn": HelveticaNeue-Bold 14, raised by 2, 100 x 25, embossed, 5
// units in from the bottom-left corner). No module opens it.
//
// The remove-ads button buys the product from the store (the shop's buy with the store route)
// and listens for the shop's three outcomes (not available, bought, not bought): the first one
// to come deregisters all three and closes the overlay. The close button closes it at once; a
// purchase under way still closes it (again) when its outcome comes. Closing hides the overlay.
//
// The ads facade offers no full-screen web-view ad, so the overlay shows none: it calls no
// facade member.
#include <memory>

#include "engine/Value.hpp"
#include "engine/scene/SceneManager.hpp"

namespace engine {
class App;
}

namespace vl {

class AdsOverlayScene : public engine::Scene {
public:
    static constexpr double kDim = 190.0 / 255.0;
    static constexpr double kCloseSize = 26, kMargin = 5;
    static constexpr double kRemoveAdsWidth = 100, kRemoveAdsHeight = 25;

    explicit AdsOverlayScene(engine::App& app) : app_(app) {}
    std::string typeName() const override { return "VLAdsOverlay"; }

    void create(const engine::SceneEvent& event) override;
    // Closes the overlay (the close button; the end of a purchase).
    void closeOverlay();
    // Whether the purchase listeners are registered.
    bool purchasePending() const { return !purchase_.empty(); }

private:
    void buyRemoveAds();
    void purchaseEnded();

    engine::App& app_;
    std::vector<engine::ScopedConnection> purchase_;
};

}  // namespace vl
