#pragma once
// VLAdsMoreGames: the ad type "moreGames", a page of the maker's other games that an ad network
// shows, with optional early caching of that page. The ads facade exposes showMoreGames and
// hasMoreGamesNetwork; the more-games entry of the home screen turns to them when a more-games
// network is configured.
//
// Networks (addNetwork): set up for the type through the registry (NetworkLoader::setUpNetwork)
// with the callbacks {moreGames = {close, fail}}; the module is kept when its `init` answers
// true, with the weight "moreGamesWeight", else 1 (the entry's "weight" is not used), read at
// "MoreGamesScreen". Otherwise "VLAds :: Warning :: Network '<name>': Couldn't load module or
// failed to initialize.".
//
// The callbacks: close posts "kMoreGamesClosedNotification"; fail posts it too, then shows the
// alert "VLMoreGames Title" / "VL Generic Request Error Description" with the one button "VL
// Generic Confirm" (all translated), which only dismisses it.
//
// The "moreGames" section of "configs" (setConfiguration, protected): with "cache" true, after
// "delayCacheFor" ms (0 when absent: the next frame, after the facade has added the document's
// networks) every kept network of weight above 0 is asked to enableMoreGamesCache, once.
// showMoreGames draws one kept network of weight above 0 in proportion to its weight (the
// library's weighted draw over the App's random source) and calls its showMoreGames; with none,
// nothing. hasMoreGamesNetwork: whether a kept network has a weight above 0.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "vllibrary/VLAdTypes.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"

namespace engine {
class App;
}

namespace vl {

// The "moreGames" section of "configs".
struct MoreGamesConfig {
    bool cache = false;
    double delayCacheFor = 0;  // ms
    static void schema(Schema<MoreGamesConfig>& s);
};

class VLAdsMoreGames : public ModuleObject, public MoreGamesAds {
public:
    explicit VLAdsMoreGames(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(VLAdsMoreGames);

    void addNetwork(const NetworkEntry& entry);
    void setConfiguration(const MoreGamesConfig& config);
    void configure(const Value& section) override;
    void addNetworkEntry(const Value& entry) override;

    void showMoreGames() override;
    bool hasMoreGamesNetwork() const override;

    // The kept networks, in the order they were added.
    const std::vector<AdNetworkPtr>& networks() const { return networks_; }

private:
    std::vector<AdNetworkPtr> weighted() const;
    void didClose();
    void didFail();

    std::vector<AdNetworkPtr> networks_;
    AdTimer cacheTimer_;
    bool cacheRequested_ = false;
};

}  // namespace vl
