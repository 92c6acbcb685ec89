/*
 * Turns configured network names into loaded, initialised ad modules. resolve looks a name up in
 * the fixed table, getInstance loads and keeps the module behind it, and setUpNetwork runs init
 * and stores the weights; initializeNetwork adds a record per ad type on top. Two tables hold the
 * state: instances_ has what was loaded under each exact name, while initialized_ has only what
 * initializeNetwork completed. A module can therefore be in the first without being in the second.
 * The bound functions take ad types as text and convert them before calling these methods.
 */
#include "vllibrary/VLAds/NetworkLoader.hpp"

#include <algorithm>
#include <cctype>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
using T = AdType;
namespace ads = modules::VLAdsFolder::Modules;
namespace natives = modules::VLNatives;
namespace plugins = modules::VLPluginWrappers;
}  // namespace

// Row order is the order availableNetworksOfType answers in. Names must be unique, since resolve
// stops at the first match, and the size has to agree with the declaration in the header.
const std::array<RegisteredNetwork, 17> kNetworkRegistry = {{
    {"dummyBanner", ads::VLDummyBanner, {T::Banner}},
    {"dummyInterstitial", ads::VLDummyInterstitial, {T::Interstitial}},
    {"dummyIncentivizedInterstitial", ads::VLDummyIncentivizedInterstitial, {T::IncentivizedInterstitial}},
    {"chartboost", natives::VLChartboost, {T::Interstitial, T::IncentivizedInterstitial, T::MoreGames}},
    {"mopub", natives::VLMoPub, {T::Banner, T::Interstitial, T::IncentivizedInterstitial}},
    {"vungle", natives::VLVungle, {T::Interstitial, T::IncentivizedInterstitial}},
    {"applovin", natives::VLAppLovin, {T::Interstitial, T::IncentivizedInterstitial}},
    {"inmobi", natives::VLInMobi, {T::Banner, T::Interstitial}},
    {"adx", natives::VLAdX, {T::Banner, T::Interstitial}},
    {"mobilecore", natives::VLMobileCore, {T::Interstitial}},
    {"startapp", natives::VLStartApp, {T::Banner, T::Interstitial}},
    {"amazon", natives::VLAmazonAds, {T::Banner}},
    {"leadbolt", plugins::VLLeadbolt, {T::Interstitial}},
    {"vmax", natives::VLVmax, {T::Banner, T::Interstitial}},
    {"adcolony", natives::VLAdcolony, {T::Interstitial, T::IncentivizedInterstitial}},
    {"pubnative", plugins::VLPubNative, {T::Native}},
    {"supersonic", natives::VLSupersonic, {T::Interstitial, T::IncentivizedInterstitial}},
}};

// ---- network entries ----

void NetworkEntry::schema(Schema<NetworkEntry>& s) {
    using E = NetworkEntry;
    // The keys are the field names of the remote configuration, so renaming a member is harmless
    // but changing a text here stops that setting from being read.
    s.field("name", &E::name).field("type", &E::type).field("enabled", &E::enabled);
    s.field("networkParams", &E::networkParams).field("weight", &E::weight);
    s.field("bannerWeight", &E::bannerWeight).field("interstitialWeight", &E::interstitialWeight);
    s.field("incentivizedInterstitialWeight", &E::incentivizedInterstitialWeight);
    s.field("nativeWeight", &E::nativeWeight).field("moreGamesWeight", &E::moreGamesWeight);
    s.field("bannerBackfillPriority", &E::bannerBackfillPriority);
    s.field("interstitialBackfillPriority", &E::interstitialBackfillPriority);
    s.field("incentivizedInterstitialBackfillPriority", &E::incentivizedInterstitialBackfillPriority);
    s.field("nativeBackfillPriority", &E::nativeBackfillPriority);
    s.field("interstitialSimulateAutoCache", &E::interstitialSimulateAutoCache);
    s.field("incentivizedInterstitialSimulateAutoCache", &E::incentivizedInterstitialSimulateAutoCache);
}

// value_or falls back only when a field is absent, so an explicit 0 counts. With weight 5 and no
// bannerWeight a banner gets 5; with bannerWeight 0 it gets 0.
NetworkConfig NetworkEntry::configFor(AdType type) const {
    switch (type) {
        case T::Banner:
            return {bannerWeight.value_or(weight.value_or(0)),
                    bannerBackfillPriority.value_or(kDefaultBackfillPriority)};
        case T::Interstitial:
            return {interstitialWeight.value_or(weight.value_or(0)),
                    interstitialBackfillPriority.value_or(kDefaultBackfillPriority)};
        case T::IncentivizedInterstitial:
            return {incentivizedInterstitialWeight.value_or(weight.value_or(0)),
                    incentivizedInterstitialBackfillPriority.value_or(kDefaultBackfillPriority)};
        case T::Native:
            return {nativeWeight.value_or(weight.value_or(0)), nativeBackfillPriority.value_or(1)};
        // The general weight is not consulted here: an entry with weight 5 and no moreGamesWeight
        // still gets 1.
        case T::MoreGames:
            return {moreGamesWeight.value_or(1), std::nullopt};
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    return {};
}

// Only the two interstitial types have such a setting; the others answer false whatever the entry
// says.
bool NetworkEntry::simulatesAutoCache(AdType type) const {
    if (type == T::Interstitial) return interstitialSimulateAutoCache;
    if (type == T::IncentivizedInterstitial) return incentivizedInterstitialSimulateAutoCache;
    return false;
}

// ---- the registry ----

const RegisteredNetwork* NetworkLoader::resolve(std::string_view name) {
    // Answers a pointer into the static table, which stays valid for the whole run, so callers may
    // keep it and never free it.
    auto find = [](std::string_view n) -> const RegisteredNetwork* {
        for (const auto& r : kNetworkRegistry)
            if (r.name == n) return &r;
        return nullptr;
    };
    // The exact name is tried first, so a table name that itself contained a minus sign would
    // still be found whole.
    if (const auto* r = find(name)) return r;
    const auto minus = name.rfind('-');
    // The second test is needed because all_of is true for an empty range, which would let a name
    // with a bare trailing minus through.
    if (minus == std::string_view::npos || minus + 1 == name.size()) return nullptr;
    // For "adx-2" the minus is at index 3, the digits are "2" and the base is the first 3
    // characters, "adx".
    const std::string_view digits = name.substr(minus + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return nullptr;
    // The suffix is stripped once: "adx-2-3" leaves "adx-2", which is no table name, so the answer
    // is nullptr.
    return find(name.substr(0, minus));
}

bool NetworkLoader::isNetworkOfType(std::string_view name, AdType type) {
    const auto* r = resolve(name);
    return r && r->types.has(type);
}

std::vector<std::string> NetworkLoader::availableNetworksOfType(AdType type) {
    std::vector<std::string> names;
    for (const auto& r : kNetworkRegistry)
        if (r.types.has(type)) names.emplace_back(r.name);
    return names;
}

// The key is the full requested name, suffix included, so "adx" and "adx-2" get separate entries
// even when both hold the same object. Failures are not stored, so a later call tries the load
// again.
AdNetworkPtr NetworkLoader::getInstance(const std::string& name) {
    if (auto it = instances_.find(name); it != instances_.end()) return it->second;
    const auto* registered = resolve(name);
    if (!registered) return nullptr;
    const engine::ModuleResult loaded = app().modules().load(libModule(app(), registered->module));
    if (loaded.status != engine::ModuleStatus::Loaded) return nullptr;
    // The factory is checked first. If a factory answers nothing for the name, the result is
    // nullptr, with no second attempt to use the module itself as a network.
    AdNetworkPtr network;
    if (auto factory = objectOf<AdNetworkFactory>(loaded.value))
        network = factory->getInstance(name);
    else
        network = objectOf<AdNetwork>(loaded.value);
    if (!network) return nullptr;
    network->setName(name);
    instances_[name] = network;
    return network;
}

AdNetworkPtr NetworkLoader::setUpNetwork(const NetworkEntry& entry, AdType type, const NetworkCallbacks& callbacks) {
    // The registry decides whether the network serves the type; the entry's own type list is not
    // consulted.
    if (!entry.enabled || !isNetworkOfType(entry.name, type)) return nullptr;
    AdNetworkPtr ready;
    (void)safeCall(
        app(),
        [&] {
            // Configuration is stored only after init has answered true, so a refused network gets
            // no weight from this call.
            AdNetworkPtr network = getInstance(entry.name);
            if (!network || !network->init(entry.networkParams, callbacks)) return;
            if (entry.simulatesAutoCache(type) && network->offersSimulateAutoCache()) network->simulateAutoCache(type);
            network->addConfiguration(type, entry.configFor(type));
            // Set as the last step: an early return or an error caught by safeCall leaves ready
            // null, and that one test below covers each kind of failure.
            ready = network;
        },
        "NetworkLoader.initializeNetwork");
    if (!ready)
        app().console().print("VLAds :: Warning :: Network '" + entry.name +
                              "': Couldn't load module or failed to initialize.");
    return ready;
}

AdNetworkPtr NetworkLoader::initializeNetwork(const NetworkEntry& entry, AdType type,
                                              const NetworkCallbacks& callbacks) {
    AdNetworkPtr network = setUpNetwork(entry, type, callbacks);
    if (!network) return nullptr;
    // operator[] creates the type's list on first use, which happens only after a successful
    // set-up.
    auto& recorded = initialized_[type];
    // Setting up the same name again replaces the module in place, so it keeps its position in the
    // list and getInitializedNetworkOfType does not return it twice for that name.
    auto same = std::find_if(recorded.begin(), recorded.end(), [&](const auto& r) { return r.first == entry.name; });
    if (same != recorded.end())
        same->second = network;
    else
        recorded.emplace_back(entry.name, network);
    return network;
}

bool NetworkLoader::isInitializedForType(const std::string& name, AdType type) const {
    return initializedNetwork(name, type) != nullptr;
}

// Looks only at what is recorded and never loads a module, unlike getInstance. The match is on the
// full name, so a network recorded as "adx-2" is not found as "adx".
AdNetworkPtr NetworkLoader::initializedNetwork(const std::string& name, AdType type) const {
    auto it = initialized_.find(type);
    if (it == initialized_.end()) return nullptr;
    for (const auto& [n, network] : it->second)
        if (n == name) return network;
    return nullptr;
}

// Answers a copy of the list, so the caller can go through it while networks are being recorded.
// Two names served by one module give that module twice.
std::vector<AdNetworkPtr> NetworkLoader::getInitializedNetworkOfType(AdType type) const {
    std::vector<AdNetworkPtr> out;
    if (auto it = initialized_.find(type); it != initialized_.end())
        for (const auto& [name, network] : it->second) out.push_back(network);
    return out;
}

void NetworkLoader::addExtraConfigurationToNetwork(const std::string& name, const std::string& screen,
                                                   const Value& record) {
    // Goes through getInstance, so it may load the module, but it does not call init. A name that
    // gives no module is passed over silently.
    if (AdNetworkPtr network = getInstance(name)) network->addExtraConfigurationToScreen(screen, record);
}

namespace {
// Turns a text from a bound call into an AdType; an unknown one throws an Error built from the
// call's Where, so the methods behind the binding receive only real types.
AdType typeNamed(std::string_view name, const Where& where) {
    if (auto type = adTypeNamed(name)) return *type;
    throw Error(where.error("assertion failed: '" + std::string(name) + "' is no ad type"));
}
}  // namespace

void NetworkLoader::bind(Binder<NetworkLoader>& b) {
    using L = NetworkLoader;
    b.name("NetworkLoader")
        .function("networkExists", [](std::string_view name) { return L::networkExists(name); })
        .function("isNetworkOfType", [](std::string_view name, std::string_view type,
                                        const Where& w) { return L::isNetworkOfType(name, typeNamed(type, w)); })
        .function("availableNetworksOfType",
                  [](std::string_view type, const Where& w) { return L::availableNetworksOfType(typeNamed(type, w)); })
        .function("getInstance", [](L& l, const std::string& name) { return l.getInstance(name); })
        // The type's own callbacks, which the set-up hands to init under the type's key.
        .function("initializeNetwork",
                  [](L& l, const NetworkEntry& entry, std::string_view type, const Value& callbacks, const Where& w) {
                      const AdType t = typeNamed(type, w);
                      // NetworkCallbacks is read from a table keyed by ad type, so the caller's
                      // callbacks are wrapped under the type's name first. Nil becomes an empty
                      // table, which leaves the type's key present but without callbacks.
                      Value table = Value::table();
                      table.set(adTypeName(t), callbacks.isNil() ? Value::table() : callbacks);
                      NetworkCallbacks typed = fromValue<NetworkCallbacks>(table, w);
                      // Set by hand from the requested type, after the conversion, so it overrides
                      // whatever the table gave.
                      typed.native = t == AdType::Native;
                      return l.initializeNetwork(entry, t, typed);
                  })
        .function("isInitializedForType",
                  [](const L& l, const std::string& name, std::string_view type, const Where& w) {
                      return l.isInitializedForType(name, typeNamed(type, w));
                  })
        .function("getInitializedNetworkOfType",
                  [](const L& l, std::string_view type, const Where& w) {
                      return l.getInitializedNetworkOfType(typeNamed(type, w));
                  })
        .function("addExtraConfigurationToNetwork",
                  [](L& l, const std::string& name, const std::string& screen, const Value& record) {
                      l.addExtraConfigurationToNetwork(name, screen, record);
                  });
}

VL_REGISTER_MODULE(modules::VLAdsFolder::NetworkLoader, moduleValue<NetworkLoader>);

}  // namespace vl
