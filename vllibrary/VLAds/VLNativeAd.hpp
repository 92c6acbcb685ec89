#pragma once
// VLNativeAd: native ads, ad content a screen places inside its own layout. They are asked for
// per placement (a tag such as a screen name), each configured in the "native" member of the
// remote document's "types". A placement prepares an ad object as soon as the configuration
// arrives and keeps it in its cache; when a screen asks, the network's module builds a display
// object from a cached object, the screen gets it and the placement prepares the next one. The
// ads facade registers the native networks (only while the player holds no no-ads credit) and
// offers createNative and createNativeIfNoCredits.
//
// Networks (addNetwork): an entry is taken when it is "enabled" and the registry lists its name
// for the type "native". Under safeCall its module is got from the registry, `init` is called
// with its "networkParams" and the native call (its answer is not consulted), and its native
// record is set: weight "nativeWeight", else "weight", else 0; backfill priority
// "nativeBackfillPriority", else 1. A module that does not load or whose `init` raises is left out
// with "VLAds :: Warning :: Network '<name>': Couldn't load module or failed to initialize.".
//
// Placements (addScreensInfo, the "native" object; nil: none): each entry's "networks" (absent:
// no network, and no fall-back) lists names or records {name, nativeWeight,
// nativeBackfillPriority} whose fields replace the network's own within this placement only;
// only networks registered here count, each once, in list order. The placement gets its ordering
// (NetworkOrdering.hpp, at the placement's name), an empty cache unless it has one, and loads at
// once. A tag no entry names is no placement: "VLAds - VLNativeAd :: WARNING :: Unknown screen
// <tag>", and nothing.
//
// Loading a placement runs once at a time (a request meanwhile answers false at once): a fresh
// ordered list through the placement's AdObjectLoader (5000 ms before the next network is asked
// as well, 15000 ms before one counts as failed; ads prepared for another placement ignored);
// without networks "VLAds - VLNativeAd :: WARNING :: No networks configured for <name>". Each
// success adds its object to its placement's cache when it names one (`screen`), else to every
// placement whose ordering has its network; the first answer ends the load.
//
// createNative(tag, params): the cached object of the first network of the placement's current
// ordered list that has one (the oldest) goes to its network's createNative, under safeCall (an
// error gives nothing), leaves every cache, and the placement loads again; the display object is
// returned. Without one the placement loads and nothing is returned. Cached objects never expire;
// there are no resume rules, notifications, analytics or debug mode. All timers are the ad types'
// one-shot timers; they and the answers hold the module weakly.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "vllibrary/VLAdTypes.hpp"
#include "vllibrary/VLAds/AdObjectLoader.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLAds/NetworkOrdering.hpp"

namespace engine {
class App;
}

namespace vl {

// One element of a native placement's "networks": a name, or a record with overrides.
struct NativePlacementNetwork {
    std::string name{};
    std::optional<double> nativeWeight{}, nativeBackfillPriority{};
    static void schema(Schema<NativePlacementNetwork>& s);
};
template <>
struct Convert<NativePlacementNetwork> {
    static constexpr std::string_view kind = "string or table";
    static bool fits(const Value& v) { return v.isString() || v.isTable(); }
    static NativePlacementNetwork from(const Value& v, const Where& w);
};

// One entry of the "native" member of "types".
struct NativePlacementSection {
    std::vector<NativePlacementNetwork> networks{};
    static void schema(Schema<NativePlacementSection>& s);
};

class VLNativeAd : public ModuleObject, public NativeAds {
public:
    static constexpr double kTimeToTryNext = 5000;
    static constexpr double kPrepareTimeLimit = 15000;

    explicit VLNativeAd(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(VLNativeAd);

    // ---- fed by the facade ----
    void addNetwork(const NetworkEntry& entry);
    void addScreensInfo(const Value& screens);
    // Accepted and not read.
    void configure(const Value&) override {}
    void addNetworkEntry(const Value& entry) override;
    void addScreens(const Value& screens) override { addScreensInfo(screens); }

    // ---- the requests ----
    engine::DisplayObjectPtr createNative(const std::string& tag, const Value& params) override;
    // The object createNative would use, or nullptr (an unknown tag prints the warning).
    AdObjectPtr canCreateNative(const std::string& tag);

    // ---- state ----
    struct Placement {
        std::string name;
        NetworkOrderingPtr ordering;
        std::vector<AdObjectPtr> cache;
        bool loading = false;
    };
    const Placement* placement(const std::string& name) const;
    // The registered networks' names, in registration order.
    std::vector<std::string> networkNames() const;

private:
    Placement* find(const std::string& name);
    AdNetworkPtr registered(const std::string& name) const;
    std::weak_ptr<VLNativeAd> weakSelf();
    void cacheScreen(const std::string& name, std::function<void(bool)> done = {});
    const AdObjectLoaderPtr& loaderFor(const std::string& name);
    void addToCaches(const AdObjectPtr& adObject);

    std::vector<std::pair<std::string, AdNetworkPtr>> networks_;
    std::vector<Placement> placements_;
    std::map<std::string, AdObjectLoaderPtr> loaders_;
};

}  // namespace vl
