#pragma once
// AdNetwork: the network module contract, the one set of operations through which every ad type
// talks to an ad network, and AdObject, what a network module hands out for one prepared ad.
//
// AdNetwork itself is the absent network, the way engine::AppStore is the absent store: a network
// whose software is not there. Its `init` answers false; `isAvailable` false; `showBanner` answers
// loaded(false, name) at once, before it returns; `prepareInterstitial` and
// `prepareIncentivizedInterstitial` answer (false) at once; `getPreparedInterstitial` nothing;
// `validateCache` true; `showIncentivizedInterstitial` never calls back; `createNative` nothing;
// everything else does nothing. A network module is a subclass that overrides what its network
// serves: the dummy networks (vllibrary/VLAds/Modules/) draw their own ads, and the adapters of the
// real networks reach their native software through a vl::Native.
//
// The contract (the ad types call these, and nothing else):
//   init(params, callbacks)          once per ad type the remote document assigns, each time with
//                                    that type's callbacks only; true when the network can serve.
//                                    `params` is the entry's "networkParams", read through the
//                                    network's own parameter struct (readParams below)
//   showBanner(x, y, anchor, loaded) the banner's top-left corner at x - dx * width,
//                                    y - dy * height; then loaded(ok, name) with the module's
//                                    registry name (the one rule: a network always answers with
//                                    its `name`, as the registry last handed it out)
//   hideBanner()                     removes the banner, also one still loading
//   prepareInterstitial(screen, prepared) / displayInterstitial(ad, screen) /
//   getPreparedInterstitial(screen) (when offersPreparedInterstitial) / validateCache(ad)
//   prepareIncentivizedInterstitial(prepared) / showIncentivizedInterstitial(ad, finished)
//   simulateAutoCache(type) (when offersSimulateAutoCache)
//   showMoreGames() / enableMoreGamesCache()
//   prepareNative(screen, prepared) / createNative(ad, screen, params)
// Answers may come synchronously, inside the asking operation, or on a later frame; callers
// handle both.
//
// Besides its own operations a module carries, as the registry (NetworkLoader.hpp) hands it out,
// its registry `name` (suffix included), a base configuration record per ad type ({weight,
// backfillPriority}), override records per ad type and screen name, and its printable form
// "network <name>:<identity>". getConfigurationField reads the override's field when the
// override exists and has it, else the base record's.
//
// Parameters: each network reads "networkParams" through a parameter struct P that declares
// `static void networkParams(NetworkParamsSchema<P>&)`: its keys with their defaults and which
// keys it needs. A key of the wrong kind, a key the network does not know and a needed key that
// is missing are one warning each ("WARNING : <module> : init - ..."), never a silent default.
//
// Ownership: the registry holds every network module for the App's life; an ad object refers to
// its network weakly (networks keep their ready ad objects), and a network module holds the ad
// types' callbacks, which capture their type weakly.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLAdTypes.hpp"
#include "vllibrary/VLAds/AdConstants.hpp"

namespace engine {
class App;
}

namespace vl {

class AdNetwork;
using AdNetworkPtr = std::shared_ptr<AdNetwork>;

// ---- ad objects ----

// One prepared ad, compared by identity. The network that prepared it makes it (create) and the
// ad types tag it with that network (convertTable, vllibrary/VLAds/AdObject.hpp).
class AdObject : public Object {
public:
    static std::shared_ptr<AdObject> create() { return std::make_shared<AdObject>(); }
    VL_BOUND(AdObject);
    std::string typeName() const override { return "adObject"; }

    AdNetworkPtr network() const { return network_.lock(); }
    void setNetwork(const AdNetworkPtr& network) { network_ = network; }
    // The placement it was prepared for; absent: it serves every placement of its network.
    std::optional<std::string> screen{};
    // What the network shows for it, when the network draws it itself (the dummy networks).
    engine::DisplayObjectPtr view{};

    // "{ adObject: 0x...; network <name>:0x... }" ("network nil" when untagged).
    std::string describe() const;

private:
    std::weak_ptr<AdNetwork> network_;
};
using AdObjectPtr = std::shared_ptr<AdObject>;

// ---- what the contract passes ----

// How a banner sits on its position: BannerAnchor (vllibrary/VLAdTypes.hpp), shared with the facade.

using BannerLoaded = std::function<void(bool ok, const std::string& networkName)>;
using AdPrepared = std::function<void(bool ok, const AdObjectPtr& adObject)>;
using VideoFinished = std::function<void(bool completed)>;

// The callbacks the ad types hand to `init`, by the key of their type; one call carries one.
struct BannerCallbacks {
    std::function<void()> blockUI{};
    static void schema(Schema<BannerCallbacks>& s);
};
struct InterstitialCallbacks {
    std::function<void()> close{};
    std::function<void(const AdObjectPtr&)> invalidate{};
    static void schema(Schema<InterstitialCallbacks>& s);
};
struct IncentivizedCallbacks {
    std::function<void(const AdObjectPtr&)> available{}, invalidate{};
    static void schema(Schema<IncentivizedCallbacks>& s);
};
struct MoreGamesCallbacks {
    std::function<void()> close{}, fail{};
    static void schema(Schema<MoreGamesCallbacks>& s);
};
struct NetworkCallbacks {
    std::optional<BannerCallbacks> banner{};
    std::optional<InterstitialCallbacks> interstitial{};
    std::optional<IncentivizedCallbacks> incentivizedInterstitial{};
    std::optional<MoreGamesCallbacks> moreGames{};
    bool native = false;  // the native type's call (it hands no callbacks; a record has no such key)
    static void schema(Schema<NetworkCallbacks>& s);
};

// A configuration record of a network for one ad type (and, as an override, one screen).
struct NetworkConfig {
    std::optional<double> weight{}, backfillPriority{};
    static void schema(Schema<NetworkConfig>& s);
};
enum class NetworkField { Weight, BackfillPriority };

// ---- network parameters ----

// The keys a network reads from its "networkParams": declared once per parameter struct.
template <class P>
class NetworkParamsSchema {
public:
    template <class M>
    NetworkParamsSchema& field(std::string name, M P::*member) {
        keys_.push_back(name);
        schema_.field(std::move(name), member);
        return *this;
    }
    // The record must hold this key...
    NetworkParamsSchema& needs(std::string key) {
        needs_.push_back({std::move(key)});
        return *this;
    }
    // ...or at least one of these.
    NetworkParamsSchema& needsOneOf(std::initializer_list<std::string> keys) {
        needs_.emplace_back(keys);
        return *this;
    }

    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<std::vector<std::string>>& needs() const { return needs_; }
    const Schema<P>& schema() const { return schema_; }

private:
    Schema<P> schema_;
    std::vector<std::string> keys_;
    std::vector<std::vector<std::string>> needs_;
};

// A network that reads no parameters.
struct NoNetworkParams {
    static void networkParams(NetworkParamsSchema<NoNetworkParams>&) {}
};

// The checks readParams makes beyond the fields' kinds, on the record's keys (a record or nil).
void checkNetworkParams(const Value& params, const std::vector<std::string>& keys,
                        const std::vector<std::vector<std::string>>& needs, const Where& where);

// ---- the network module ----

class AdNetwork : public ModuleObject {
public:
    // `moduleName` is the module's own name in messages ("VLDummyBanner").
    AdNetwork(engine::App& app, std::string moduleName);
    VL_BOUND(AdNetwork);
    std::string typeName() const override { return "network"; }

    // ---- identity ----
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& moduleName() const { return moduleName_; }
    // "network <name>:<identity>".
    std::string describe() const;

    // ---- the contract (the absent network's answers) ----
    virtual bool init(const Value& params, const NetworkCallbacks& callbacks);
    virtual bool isAvailable() const { return false; }
    virtual void showBanner(double x, double y, const std::optional<BannerAnchor>& anchor, const BannerLoaded& loaded);
    virtual void hideBanner() {}
    virtual void prepareInterstitial(const std::string& screen, const AdPrepared& prepared);
    virtual void displayInterstitial(const AdObjectPtr& adObject, const std::string& screen);
    virtual bool offersPreparedInterstitial() const { return false; }
    virtual AdObjectPtr getPreparedInterstitial(const std::string& screen);
    virtual bool validateCache(const AdObjectPtr& adObject);
    virtual void prepareIncentivizedInterstitial(const AdPrepared& prepared);
    virtual void showIncentivizedInterstitial(const AdObjectPtr& adObject, const VideoFinished& finished);
    virtual bool offersSimulateAutoCache() const { return false; }
    virtual void simulateAutoCache(AdType type);
    virtual void showMoreGames() {}
    virtual void enableMoreGamesCache() {}
    virtual void prepareNative(const std::string& screen, const AdPrepared& prepared);
    virtual engine::DisplayObjectPtr createNative(const AdObjectPtr& adObject, const std::string& screen,
                                                  const Value& params);

    // ---- configuration ----
    void addConfiguration(AdType type, NetworkConfig config);
    void addExtraConfiguration(AdType type, const std::string& screen, NetworkConfig config);
    std::optional<double> getConfigurationField(AdType type, const std::string& screen, NetworkField field) const;
    // The per-screen table `extraConfig` (made on demand), which nothing reads.
    void addExtraConfigurationToScreen(const std::string& screen, const Value& record);
    const Value& extraConfig() const { return extraConfig_; }

protected:
    // The network's parameters from `params` (its "networkParams", a record or nil) through P's
    // declaration, with one warning per fault.
    template <class P>
    P readParams(const Value& params, std::string_view operation = "init") const {
        static const NetworkParamsSchema<P> declared = [] {
            NetworkParamsSchema<P> s;
            P::networkParams(s);
            return s;
        }();
        const Where where = whereFor(operation);
        checkNetworkParams(params, declared.keys(), declared.needs(), where);
        return declared.schema().read(params, where);
    }
    Where whereFor(std::string_view operation) const;

private:
    std::string moduleName_;
    std::string name_;
    std::map<AdType, NetworkConfig> configs_;
    std::map<std::pair<AdType, std::string>, NetworkConfig> overrides_;
    Value extraConfig_;
};

// Lists and sets of network modules (orderings, backfill queues).
using NetworkList = std::vector<AdNetworkPtr>;
using NetworkSet = std::set<AdNetworkPtr>;
// "{ <network>, <network>, }".
std::string describe(const NetworkList& list);

// A network module's module that makes one instance per registry name (created on the first
// request, then reused); the registry asks it when the module offers it.
class AdNetworkFactory {
public:
    virtual ~AdNetworkFactory() = default;
    virtual AdNetworkPtr getInstance(const std::string& name) = 0;
};

}  // namespace vl
