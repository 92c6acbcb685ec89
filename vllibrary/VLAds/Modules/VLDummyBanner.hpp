#pragma once
// VLDummyBanner (registry name "dummyBanner"): the banner network that needs no ad software and
// draws its banner itself, so banner rotation runs end to end on any machine. One instance serves
// every name that resolves to it. It reads no "networkParams".
//
// showBanner(x, y, anchor, loaded) moves the corner by the anchor (dx * 320, dy * 50) and puts
// a 320 x 50 grey banner with the black text "Dummy Banner Ad" (30) on top of the stage, its
// top-left corner at (x, y); then it answers loaded(true, its registry name) at once, before it
// returns. It shows at most one banner: a second showBanner replaces the first. A touch on the
// banner goes no further, and its end opens the maker's web site. hideBanner removes it.
#include <memory>

#include "engine/Binding.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"

namespace engine {
class App;
}

namespace vl {

class DummyBanner : public AdNetwork {
public:
    explicit DummyBanner(engine::App& app) : AdNetwork(app, "VLDummyBanner") {}
    VL_BOUND(DummyBanner);

    bool init(const Value& params, const NetworkCallbacks& callbacks) override;
    bool isAvailable() const override { return true; }
    void showBanner(double x, double y, const std::optional<BannerAnchor>& anchor, const BannerLoaded& loaded) override;
    void hideBanner() override;

    // The banner on screen, or nullptr.
    const engine::GroupPtr& banner() const { return banner_; }

private:
    engine::GroupPtr banner_;
};

}  // namespace vl
