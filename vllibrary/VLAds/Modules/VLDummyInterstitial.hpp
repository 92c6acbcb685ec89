#pragma once
// VLDummyInterstitial (registry name "dummyInterstitial"): the interstitial network that needs no
// ad software and draws its interstitials itself. One instance serves every name; it reads no
// "networkParams"; the close callback is the one of the latest `init` that carried the
// interstitial callbacks.
//
// prepareInterstitial(placement, prepared): a stored interstitial of the placement is answered at
// once. Otherwise, after a random whole number of milliseconds from 1500 to 2500 (the App's
// random source), the interstitial is built, stored under the placement with `screen` = the
// placement, and answered (true, it); requests for a placement while its interstitial is being
// made are answered with the one made. It never answers false. displayInterstitial starts a
// stored interstitial (and forgets it); an ad object that is not a stored one shows nothing.
// getPreparedInterstitial answers the stored one; validateCache destroys the object's
// interstitial, forgets it and answers false: a dummy interstitial never survives a check.
//
// The interstitial on screen (built hidden on top of the stage; its ad object's `view`): a grey
// backdrop over the visible screen, the text "Dummy Interstitial Ad", a line break and the
// placement (40, centred, wrapped at 0.8 x the screen's diagonal and turned by minus the
// diagonal's angle, so it runs up along it) and the close button. Starting its life cycle shows
// it in front of everything and puts its close on top of the back-key stack. A touch that ends on
// the backdrop opens the maker's web site and closes it, outside the simulator (in the simulator
// the touch only stops there). The close button and the back key close it: the group goes, its
// back-key listener too, and the close callback runs.
#include <map>
#include <memory>
#include <string>

#include "engine/Binding.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"
#include "vllibrary/VLAds/Modules/VLDummyAdLook.hpp"

namespace engine {
class App;
}

namespace vl {

// A dummy interstitial on screen (and its ad object's `view`).
class DummyInterstitialView : public DummyAdView {
public:
    static std::shared_ptr<DummyInterstitialView> create(engine::App& app, const std::string& placement,
                                                         std::function<void()> onClose);
    using DummyAdView::DummyAdView;
    std::string typeName() const override { return "dummyInterstitial"; }
    VL_BOUND(DummyInterstitialView);

    const engine::DisplayObjectPtr& label() const { return label_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    engine::DisplayObjectPtr label_;
    std::function<void()> onClose_;
};

class DummyInterstitial : public AdNetwork {
public:
    static constexpr double kMinDelay = 1500, kMaxDelay = 2500;

    explicit DummyInterstitial(engine::App& app) : AdNetwork(app, "VLDummyInterstitial") {}
    VL_BOUND(DummyInterstitial);

    bool init(const Value& params, const NetworkCallbacks& callbacks) override;
    bool isAvailable() const override { return true; }
    void prepareInterstitial(const std::string& placement, const AdPrepared& prepared) override;
    void displayInterstitial(const AdObjectPtr& adObject, const std::string& placement) override;
    bool offersPreparedInterstitial() const override { return true; }
    AdObjectPtr getPreparedInterstitial(const std::string& placement) override;
    bool validateCache(const AdObjectPtr& adObject) override;

    // The stored interstitial of each placement.
    const std::map<std::string, AdObjectPtr>& stored() const { return stored_; }

private:
    void build(const std::string& placement);
    void closed();

    std::map<std::string, AdObjectPtr> stored_;
    std::function<void()> close_;
};

}  // namespace vl
