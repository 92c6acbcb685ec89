/*
 * Draws a banner as a group of a grey background and a text, and keeps it in banner_ while it is
 * shown. Showing goes through hideBanner first, so banner_ can hold the new group without leaving
 * the old one on the stage. Everything happens within the call, with no timer and no download.
 */
#include "vllibrary/VLAds/Modules/VLDummyBanner.hpp"

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLAds/Modules/VLDummyAdLook.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLStyle.hpp"

namespace vl {

bool DummyBanner::init(const Value& params, const NetworkCallbacks&) {
    (void)readParams<NoNetworkParams>(params);
    return true;
}

void DummyBanner::showBanner(double x, double y, const std::optional<BannerAnchor>& anchor,
                             const BannerLoaded& loaded) {
    using namespace dummy_ads;
    // The anchor is a fraction of the banner's size. With dx 0.5 and dy 1, the point (160, 480)
    // becomes the corner (0, 430), which puts the banner's bottom centre on the point.
    if (anchor) {
        x -= anchor->dx * kBannerWidth;
        y -= anchor->dy * kBannerHeight;
    }
    hideBanner();
    banner_ = engine::Group::create();
    auto background = VLStyle::newBackground(app(), {.style = "DummyBanner", .styleSheet = styleSheet(app())});
    background->setPosition(kBannerWidth / 2, kBannerHeight / 2);
    banner_->insert(background);
    banner_->insert(text(app(), "DummyBanner", "Dummy Banner Ad", kBannerWidth / 2, kBannerHeight / 2));
    banner_->setPosition(x, y);
    // The handler captures the app and not this network, as it needs nothing else.
    engine::App* a = &app();
    (void)banner_->on<engine::TouchEvent>(banner_, [a](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Ended) openMakerWebsite(*a);
        return true;
    });
    app().get<engine::Display>().stage()->insert(banner_);
    // Comes last, so a callback that asks for banner() or calls hideBanner finds the new banner in
    // place.
    if (loaded) loaded(true, name());
}

void DummyBanner::hideBanner() {
    if (banner_) banner_->removeSelf();
    banner_.reset();
}

void DummyBanner::bind(Binder<DummyBanner>& b) {
    b.name("VLDummyBanner").include<AdNetwork>().property("banner", [](const DummyBanner& d) { return d.banner(); });
}

VL_REGISTER_MODULE(modules::VLAdsFolder::Modules::VLDummyBanner, moduleValue<DummyBanner>);

}  // namespace vl
