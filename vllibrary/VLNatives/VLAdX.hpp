#pragma once
// VLAdX (registry names "adx" and "adx-<digits>"): banners and interstitials over the AdX
// factory VLNAdXFactory, one instance per registry name, each with its own native: the first
// request of a name makes an instance, whose native is the module named by the factory's `new()`
// (loaded through the library's loader). On Windows Phone without the factory the host wrapper
// AdxFactoryWrapper stands in for it; without either the instance's native is absent.
//
// Parameters: "bannerId", "interstitialId" (at least one, checked also without a native:
// "VLAds :: Error :: VLAdX requires at least a bannerId or an interstitialId"),
// "tabletBannerSize" ("smallBanner"), "autorefresh" (false). The banner is 320 x 50 named
// "phone" on phones; on tablets "smallBanner" is 480 x 60 and any other name 728 x 90, the
// name handed on as it is. The native's init(bannerId, interstitialId), setAutorefresh, then
// its banner and interstitial loaded registrations. A banner is asked for only with a banner
// id, an interstitial only with an interstitial id; every banner answer carries the instance's
// registry name. The rest is the adapter frame (AdapterFrame.hpp).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class AdXAdapter : public AdapterFrame {
public:
    AdXAdapter(engine::App& app, Native native) : AdapterFrame(app, "VLAdX", std::move(native)) {}
    VL_BOUND(AdXAdapter);

protected:
    bool setUp(const Value& params) override;
    bool canShowBanner() const override { return native_.present() && bannerId_.has_value(); }
    bool canLoadInterstitial() const override { return native_.present() && interstitialId_.has_value(); }

private:
    std::optional<std::string> bannerId_, interstitialId_;
};

class VLAdX : public ModuleObject, public AdNetworkFactory {
public:
    static constexpr const char* kFactory = "VLNAdXFactory";
    explicit VLAdX(engine::App& app);
    VL_BOUND(VLAdX);

    AdNetworkPtr getInstance(const std::string& name) override;

private:
    Native factory_;
    std::map<std::string, std::shared_ptr<AdXAdapter>> instances_;
};

}  // namespace vl
