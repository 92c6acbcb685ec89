#pragma once
// VLAds: the ads facade, the one entry point through which the game uses advertising (module
// "vllibrary.VLAds", the global VLAds of the library's start-up). It owns no ad logic: it
// downloads the remote ad configuration of the build's store, hands each part of it to the ad
// type that consumes it (the banner rotation, the interstitials, the rewarded videos, the native
// ads and the more-games type of the VLAds folder, reached through vllibrary/VLAdTypes.hpp), and
// offers the screens a few operations that apply the no-ads rule before forwarding.
//
// Loading it loads the configuration VLAdsConfig (it may be absent), the five ad types,
// AdConstants and the credit ledger; sets the global kVLAdsIncentivizedInterstitialType; makes
// the nine banner anchors (members of its face: topLeft {dx 0, dy 0} ... bottomRight {1, 1});
// hides the banner on "applicationSuspend" (nothing shows it again on resume); and runs `init`.
//
// init: the URL is VLAdsConfig's entry for the current store (the store selector's `ads` mapping:
// urliOS, urlAndroid, urlAmazon, urlMicrosoft). A text: one GET through the engine's HTTP, once
// per process, never retried. Otherwise the error hit "Missing ads url for store '<store>'."
// ("nil" without a store) and no download. Until the answer is processed no ad type has a
// network, so every request finds nothing to show.
//
// The answer:
//   - a failed request, a status other than 2xx, or an empty body: "VLAds :: Error ::  Download of
//     ads information failed";
//   - a body that is no JSON (bounded as vl::decodeJson is: vl::kMaxJsonDepth levels):
//     "VLAds :: Error :: Ad info response contained invalid json";
//   - a document that is no JSON object, or lacks the array "networks" or the object "types":
//     "VLAds :: Error :: Ad info response is no ad configuration: <why>".
//   Each leaves advertising without networks for the rest of the process. Otherwise, in order:
//   1. "configs", when present: the debug rule (its "debug", configVL.debug, and outside the
//      simulator or without VLAdsConfig's disableDummyOnSimulator: "VLAds :: Warning ::  Using
//      Dummy Ads !!!" and debug mode for the banner, interstitial and rewarded types), then the
//      sections "banner", "interstitial", "incentivizedInterstitial", "moreGames", "native" to
//      their types, each when present;
//   2. each entry of "networks", in order, to the types its "type" list names, tested in the
//      fixed order banner, interstitial, moreGames, incentivizedInterstitial, native (banner,
//      interstitial and native only while the player holds no no-ads credit, asked afresh each
//      time); "alert" and "sound" print "alert network" and "sound network"; an element that is
//      no object is skipped with a warning;
//   3. "types"."interstitials" to the interstitials, the rewarded type's `setup` (always),
//      "types"."native" to the native ads;
//   4. a banner asked for while the document was on its way (showingBanner) is shown now.
//
// The no-ads rule: hasNoAdsCredits is true when VLAdsConfig names a `noAdsCredit` whose balance
// is above 0; shouldShowAds is false without VLAdsConfig and otherwise the opposite. It silences
// banners, interstitials and native ads (their networks are not registered while the credit is
// held, and the ...IfNoCredits operations refuse); rewarded videos and more games are offered
// whatever the balance.
//
// The banner: showingBanner is true from showBanner to hideBanner, whether or not a banner
// appeared; showBanner while it is does nothing. setBannerPosition while it is hides the banner
// and asks for one at the new place. showInterstitial first hides a showing banner.
//
// Rewarded offers: showIncentivizedOffer(callback, offer type, params) raises "VLAds :: Error ::
// showIncentivizedInterstitial requires a callback function" without a callback and "VLAds ::
// Error must specify and incentivedOffer type" without a type. For
// "kVLAdsIncentivizedInterstitialType" the rewarded type shows a video; its answer sends the
// event hit ("VL-Ads", "Accepted and Watched Ad" or "Accepted and Skipped Ad", "Reward : " and
// params' text `reward`, else "Reward : Unknown"), then reaches the callback, all under safeCall.
// Another type does nothing and the callback is never called.
//
// The download is over HTTPS: the address of this game's documents is the setting `adServer` of
// vl::ServiceAddresses (game/VLConfig/VLAdsConfig.hpp).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLAdTypes.hpp"

namespace engine {
class App;
struct HttpResponse;
}  // namespace engine

namespace vl {

// The configuration module VLAdsConfig, as the facade reads it.
struct AdsConfig {
    std::optional<std::string> urliOS{}, urlAndroid{}, urlAmazon{}, urlMicrosoft{};
    std::optional<std::string> noAdsCredit{};
    std::optional<std::string> removeAdsProductName{};  // the ads overlay's
    bool disableDummyOnSimulator = false;
    static void schema(Schema<AdsConfig>& s);
};

class VLAds : public ModuleObject {
public:
    enum class Download { NotStarted, InFlight, Answered };

    static constexpr BannerAnchor topLeft{0, 0}, topCenter{0.5, 0}, topRight{1, 0}, centerLeft{0, 0.5},
        center{0.5, 0.5}, centerRight{1, 0.5}, bottomLeft{0, 1}, bottomCenter{0.5, 1}, bottomRight{1, 1};

    explicit VLAds(engine::App& app);
    VL_BOUND(VLAds);

    // Chooses the URL and starts the download; only its first call does anything.
    void init();

    // ---- the banner ----
    virtual void showBanner();
    void hideBanner();
    void showBannerIfNoCredits();
    void setBannerPosition(double x, double y);
    void setBannerAnchorPoint(const BannerAnchor& anchor);
    bool showingBanner() const { return showingBanner_; }

    // ---- interstitials ----
    virtual bool showInterstitial(const std::string& tag);
    bool showInterstitialIfNoCredits(const std::string& tag);
    void ignorePendingInterstitial();
    // The ad object ready for the tag's placement, or nullptr.
    ObjectPtr hasInterstitialReadyForScreen(const std::string& tag);

    // ---- the no-ads rule ----
    bool hasNoAdsCredits() const;
    bool shouldShowAds() const;

    // ---- rewarded offers ----
    std::vector<std::string> getIncentivizedOfferTypesAvaible() const;
    bool hasIncentivizedOfferAvailable() const { return !getIncentivizedOfferTypesAvaible().empty(); }
    void showIncentivizedOffer(std::function<void(bool completed)> callback, const std::optional<std::string>& offerType,
                               const Value& params = {});

    // ---- native ads and more games ----
    engine::DisplayObjectPtr createNative(const std::string& tag, const Value& params = {});
    engine::DisplayObjectPtr createNativeIfNoCredits(const std::string& tag, const Value& params = {});
    bool hasMoreGamesNetwork() const;
    void showMoreGames();

    // ---- state ----
    Download download() const { return download_; }
    const std::optional<AdsConfig>& adsConfig() const { return config_; }

private:
    void initRequestListener(const engine::HttpResponse& response);
    void process(const Value& document);
    void processConfigs(const Value& configs);
    void processNetwork(const Value& entry, std::size_t index);

    std::optional<AdsConfig> config_;
    Value configRecord_;
    std::weak_ptr<BannerAds> banner_;
    std::weak_ptr<InterstitialAds> interstitial_;
    std::weak_ptr<IncentivizedAds> incentivized_;
    std::weak_ptr<NativeAds> native_;
    std::weak_ptr<MoreGamesAds> moreGames_;
    bool showingBanner_ = false;
    Download download_ = Download::NotStarted;
    engine::ScopedConnection request_;
    engine::ScopedConnection onSystem_;
};

}  // namespace vl
