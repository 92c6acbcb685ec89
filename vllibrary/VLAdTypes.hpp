#pragma once
// What the ads facade (vllibrary/VLAds.hpp) asks of the five ad types of the VLAds folder: the
// banner rotation, the interstitials, the rewarded videos, the native ads and the more-games type.
// The facade stands at the library's root and the types in a folder that includes the root, so
// the facade cannot name their classes (docs/ARCHITECTURE.md §1); it loads each type's module by
// name and calls it, typed, through the face below, which the type's class implements.
//
// Every type takes the remote ad configuration's parts as records, as the document holds them,
// and reads them through its own schemas: `configure` gets the type's section of "configs",
// `addNetworkEntry` one element of "networks" whose "type" list names the type.
//
// Also here, because both sides need it: the banner anchor, the fractions of the banner's width
// and height by which it moves left and up from its position.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "engine/display/DisplayObject.hpp"

namespace vl {

struct BannerAnchor {
    double dx = 0, dy = 0;
    static void schema(Schema<BannerAnchor>& s) { s.field("dx", &BannerAnchor::dx).field("dy", &BannerAnchor::dy); }
};

// The part every ad type shares: the document goes in.
class AdTypeFace {
public:
    virtual ~AdTypeFace() = default;
    virtual void configure(const Value& section) = 0;
    virtual void addNetworkEntry(const Value& entry) = 0;
};

// The banner rotation (vllibrary/VLAds/VLBanner.hpp).
class BannerAds : public AdTypeFace {
public:
    virtual void setDebugMode(bool on) = 0;
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    virtual void setBannerPosition(double x, double y) = 0;
    virtual void setAnchorPoint(const std::optional<BannerAnchor>& anchor) = 0;
};

// The interstitials (vllibrary/VLAds/VLInterstitial.hpp).
class InterstitialAds : public AdTypeFace {
public:
    virtual void setDebugMode(bool on) = 0;
    // The "interstitials" member of "types".
    virtual void addScreens(const Value& screens) = 0;
    virtual bool showInterstitial(const std::string& tag) = 0;
    // The ad object ready for the placement of that tag, or nullptr.
    virtual ObjectPtr readyInterstitial(const std::string& tag) = 0;
    virtual void ignorePendingInterstitial() = 0;
};

// The rewarded videos (vllibrary/VLAds/VLIncentivizedInterstitial.hpp).
class IncentivizedAds : public AdTypeFace {
public:
    virtual void setDebugMode(bool on) = 0;
    virtual void setup() = 0;
    virtual bool hasOfferAvailable() const = 0;
    // `finished` hears once whether the video was watched to the end, never within the call.
    virtual void showIncentivizedInterstitial(std::function<void(bool completed)> finished) = 0;
};

// The native ads (vllibrary/VLAds/VLNativeAd.hpp).
class NativeAds : public AdTypeFace {
public:
    // The "native" member of "types".
    virtual void addScreens(const Value& screens) = 0;
    virtual engine::DisplayObjectPtr createNative(const std::string& tag, const Value& params) = 0;
};

// The more-games type (vllibrary/VLAds/VLAdsMoreGames.hpp).
class MoreGamesAds : public AdTypeFace {
public:
    virtual void showMoreGames() = 0;
    virtual bool hasMoreGamesNetwork() const = 0;
};

}  // namespace vl
