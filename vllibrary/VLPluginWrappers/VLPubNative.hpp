#pragma once
// VLPubNative (registry name "pubnative"): native ads from the PubNative network's native-ad
// API, one ad per request, with the display object of an ad. Its own shape, not the adapter
// frame: `init(networkParams)` keeps the parameters ("app_token", which must be text: the
// assertion "PubNative: app_token missing"; "screens", from screen name to {icon_size = {width,
// height}, parameters = {...}}) and answers true; callbacks are ignored.
//
// prepareNative(screen, prepared): a screen without a numeric icon width and height answers
// (false) on the next pass and sends nothing. Otherwise the request's parameters, in order (a
// later value of a name replaces the earlier): "app_token", "bundle_id" (the build settings'),
// "ad_count" 1, on Android "android_advertiser_id" (VLNativeInfo's, when there is one), the
// screen's "parameters", "banner_size" "1200x627" unless the screen named one, and "icon_size"
// as twice the icon's size ("%dx%d"). The client (PubNativeClient below) sends them as the
// query of a GET to the setting `pubNativeAds` of vl::ServiceAddresses, reads the JSON answer's
// "ads" and downloads the first ad's icon into the caches directory; an error, no ad or no icon
// answers (false), else (true, {screen, image = the icon's file name, ad}).
//
// createNative(ad, screen): a group holding the icon, sized to the screen's icon size at (0, 0),
// as its `image`, with an `open` that opens the ad's click link outside the app (only an http
// or https one); each call confirms one impression to the network (its impression beacons).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"

namespace engine {
class App;
}

namespace vl {

// One ad of the network's answer.
struct PubNativeAd {
    std::string iconUrl{}, clickUrl{};
    std::vector<std::string> impressionBeacons{};
    std::string iconFile{};  // in the caches directory, once downloaded
    Value record{};          // the ad as the network sent it
};
using PubNativeAdPtr = std::shared_ptr<PubNativeAd>;

// The client of the network's native-ad API.
class PubNativeClient {
public:
    explicit PubNativeClient(engine::App& app) : app_(app) {}
    // The request's parameters, in order; a later value of a name replaces the earlier.
    void addParameter(const std::string& name, const std::string& value);
    const std::vector<std::pair<std::string, std::string>>& parameters() const { return parameters_; }
    std::string url() const;
    // Sends it; `done(error, ads)` with error empty on success (at least one ad, icons ready).
    void start(std::function<void(const std::string& error, const std::vector<PubNativeAdPtr>& ads)> done,
               std::weak_ptr<const void> owner);
    // Opens the ad's click link outside the app; confirms an impression.
    static void open(engine::App& app, const PubNativeAd& ad);
    static void confirmImpression(engine::App& app, const PubNativeAd& ad);

private:
    engine::App& app_;
    std::vector<std::pair<std::string, std::string>> parameters_;
};

class VLPubNative : public AdNetwork {
public:
    explicit VLPubNative(engine::App& app) : AdNetwork(app, "VLPubNative") {}
    VL_BOUND(VLPubNative);

    bool init(const Value& params, const NetworkCallbacks& callbacks) override;
    void prepareNative(const std::string& screen, const AdPrepared& prepared) override;
    engine::DisplayObjectPtr createNative(const AdObjectPtr& adObject, const std::string& screen,
                                          const Value& params) override;

    // The client of a request for the screen, its parameters set; nothing without a usable icon size.
    std::optional<PubNativeClient> requestFor(const std::string& screen) const;
    // The ad a prepared object stands for.
    PubNativeAdPtr adOf(const AdObjectPtr& adObject) const;

private:
    bool inited_ = false;
    Value config_;
    std::map<const AdObject*, std::pair<std::weak_ptr<AdObject>, PubNativeAdPtr>> ads_;
};

}  // namespace vl
