#pragma once
// VLInMobi (registry name "inmobi"): banners and interstitials over VLNInMobi, or on Windows
// Phone without it the host wrapper InMobiWrapper. Parameters: "appId" (required once the
// native is there: "VLAds :: Error :: VLInMobi requires appId"), "tabletBannerSize"
// ("smallBanner"), "autorefresh" (false). The size name is "phone" (320 x 50) on phones; on
// tablets "smallBanner" (468 x 60) or "largeBanner" (728 x 90), and any other name raises
// "VLAds :: Error :: VLInMobi received unknown bannerSize: <name> (tablet: true,
// info.tabletBannerSize: <value>)" and leaves it uninited. The native's init(appId),
// setAutorefresh, the banner and interstitial loaded registrations; showBanner(x, y, size name);
// answers carry "inmobi". The rest is the adapter frame.
#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLInMobi : public AdapterFrame {
public:
    static constexpr const char* kNative = "VLNInMobi";
    explicit VLInMobi(engine::App& app);
    VL_BOUND(VLInMobi);

protected:
    bool setUp(const Value& params) override;
};

}  // namespace vl
