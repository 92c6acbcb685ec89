#pragma once
// NetworkLoader: the ad network registry. It maps a network's name, as the remote ad
// configuration writes it, to the network module that serves it, loads and keeps the modules,
// and performs the common set-up of a network for one ad type.
//
// The registry is one fixed table (kNetworkRegistry): seventeen names, each with its module and
// the ad types it serves. A name of the form base, minus sign, digits ("adx-2") resolves to the
// base's module (the last minus sign; the base must be a name of the table) and serves the same
// types; "adx-", "adx-2b" and "foo-1" resolve to nothing. Type membership is the module's.
//
// getInstance(name): the module handed out before under exactly that name; else the module is
// loaded through the module table (engine::Modules, by the library's path) and, when it is an
// AdNetworkFactory, asked for the instance of that name, else used itself; its `name` becomes
// the requested one and it is kept under it. A name that does not resolve, or a module that does
// not load or is no network module, gives nothing, without a message. So a module without a
// factory is one object for every name that resolves to it, named as last requested, its
// configuration shared; the dummy rewarded video makes one per name.
//
// setUpNetwork(entry, type, callbacks), the set-up every ad type shares: an entry that is not
// "enabled", whose name is not in the registry or whose module does not serve the type is
// skipped without a message. Otherwise, under safeCall: getInstance, `init` with the entry's
// "networkParams" and the callbacks (those of the type only); when `init` answers true the
// module's simulateAutoCache is called for the type when the entry's "<type>SimulateAutoCache"
// is true and the module offers it, and its base configuration record for the type is set:
// weight = "<type>Weight", else "weight", else 0 ("moreGamesWeight", else 1, for more games);
// backfill priority = "<type>BackfillPriority", else 1000 (1 for native; more games keeps no
// priority). Anything else, an error included (reported by safeCall as "unhandledError"), prints
// "VLAds :: Warning :: Network '<name>': Couldn't load module or failed to initialize." and gives
// nothing. initializeNetwork is the same and records the module in the initialised-network table
// of the type (kept for the interstitial and rewarded types; the others keep their own lists).
//
// The ad types' screen names: the placement tag (interstitials, native ads), "BannerScreen",
// "IncentivizedScreen" and "MoreGamesScreen"; the three fixed names never get override records.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kBannerScreen = "BannerScreen";
inline constexpr std::string_view kIncentivizedScreen = "IncentivizedScreen";
inline constexpr std::string_view kMoreGamesScreen = "MoreGamesScreen";

// A set of ad types.
class AdTypeSet {
public:
    constexpr AdTypeSet() = default;
    constexpr AdTypeSet(std::initializer_list<AdType> types) {
        for (AdType t : types) bits_ |= bit(t);
    }
    constexpr bool has(AdType type) const { return (bits_ & bit(type)) != 0; }

private:
    static constexpr std::uint8_t bit(AdType t) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(t)); }
    std::uint8_t bits_ = 0;
};

struct RegisteredNetwork {
    std::string_view name;
    engine::ModuleId module;
    AdTypeSet types;
};
extern const std::array<RegisteredNetwork, 17> kNetworkRegistry;

// A network entry of the remote ad configuration ("networks").
struct NetworkEntry {
    std::string name{};
    std::vector<std::string> type{};
    bool enabled = false;
    Value networkParams{};
    std::optional<double> weight{}, bannerWeight{}, interstitialWeight{}, incentivizedInterstitialWeight{},
        nativeWeight{}, moreGamesWeight{};
    std::optional<double> bannerBackfillPriority{}, interstitialBackfillPriority{},
        incentivizedInterstitialBackfillPriority{}, nativeBackfillPriority{};
    bool interstitialSimulateAutoCache = false, incentivizedInterstitialSimulateAutoCache = false;
    static void schema(Schema<NetworkEntry>& s);

    // The entry's configuration record for one ad type, with the defaults above.
    NetworkConfig configFor(AdType type) const;
    bool simulatesAutoCache(AdType type) const;
};

class NetworkLoader : public ModuleObject {
public:
    explicit NetworkLoader(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(NetworkLoader);

    // The registry entry a name resolves to (name resolution), or nothing.
    static const RegisteredNetwork* resolve(std::string_view name);
    static bool networkExists(std::string_view name) { return resolve(name) != nullptr; }
    static bool isNetworkOfType(std::string_view name, AdType type);
    // The registry names (without suffix) that serve the type, each once.
    static std::vector<std::string> availableNetworksOfType(AdType type);

    AdNetworkPtr getInstance(const std::string& name);
    AdNetworkPtr setUpNetwork(const NetworkEntry& entry, AdType type, const NetworkCallbacks& callbacks);
    AdNetworkPtr initializeNetwork(const NetworkEntry& entry, AdType type, const NetworkCallbacks& callbacks);
    bool isInitializedForType(const std::string& name, AdType type) const;
    // The modules recorded for the type, in the order they were recorded.
    std::vector<AdNetworkPtr> getInitializedNetworkOfType(AdType type) const;
    // The module recorded for the type under that name; nullptr when none.
    AdNetworkPtr initializedNetwork(const std::string& name, AdType type) const;
    // Copies the record's fields into the per-screen table `extraConfig` of the name's module.
    void addExtraConfigurationToNetwork(const std::string& name, const std::string& screen, const Value& record);

private:
    std::map<std::string, AdNetworkPtr> instances_;
    // type -> (name, module), in the order of recording.
    std::map<AdType, std::vector<std::pair<std::string, AdNetworkPtr>>> initialized_;
};

}  // namespace vl
