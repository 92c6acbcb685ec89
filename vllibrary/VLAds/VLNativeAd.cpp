/*
 * Keeps a stock of prepared native ads per placement and turns one into a display object on
 * request. Networks have to be added before placements, because addScreensInfo looks names up in
 * the registered list at that moment and drops those it does not find. From there the flow is a
 * cycle: cacheScreen asks the networks through a loader, the answers land in addToCaches, and
 * createNative consumes one object and calls cacheScreen again. Requests and loader answers share
 * the placements' caches and loading flags.
 */
#include "vllibrary/VLAds/VLNativeAd.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "vllibrary/VLAds/AdObject.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

void NativePlacementNetwork::schema(Schema<NativePlacementNetwork>& s) {
    s.field("name", &NativePlacementNetwork::name).field("nativeWeight", &NativePlacementNetwork::nativeWeight);
    s.field("nativeBackfillPriority", &NativePlacementNetwork::nativeBackfillPriority);
}

// A plain name leaves both overrides empty, so addScreensInfo sets no extra configuration for it.
NativePlacementNetwork Convert<NativePlacementNetwork>::from(const Value& v, const Where& w) {
    if (v.isString()) return NativePlacementNetwork{v.asString()};
    return schemaOf<NativePlacementNetwork>().read(v, w);
}

void NativePlacementSection::schema(Schema<NativePlacementSection>& s) {
    s.field("networks", &NativePlacementSection::networks);
}

std::weak_ptr<VLNativeAd> VLNativeAd::weakSelf() { return std::static_pointer_cast<VLNativeAd>(shared_from_this()); }

// The pointer goes into a vector and holds only until the next placement is added; code that runs
// later must look the name up again.
VLNativeAd::Placement* VLNativeAd::find(const std::string& name) {
    for (auto& p : placements_)
        if (p.name == name) return &p;
    return nullptr;
}

const VLNativeAd::Placement* VLNativeAd::placement(const std::string& name) const {
    return const_cast<VLNativeAd*>(this)->find(name);
}

AdNetworkPtr VLNativeAd::registered(const std::string& name) const {
    for (const auto& [n, module] : networks_)
        if (n == name) return module;
    return nullptr;
}

std::vector<std::string> VLNativeAd::networkNames() const {
    std::vector<std::string> names;
    for (const auto& [n, module] : networks_) names.push_back(n);
    return names;
}

// ---- networks and placements ----

void VLNativeAd::addNetwork(const NetworkEntry& entry) {
    if (!entry.enabled || !NetworkLoader::isNetworkOfType(entry.name, AdType::Native)) return;
    // Assigned as the last step inside the guarded call, so a null module and an error in init or
    // addConfiguration all leave it empty and end in the same warning.
    AdNetworkPtr taken;
    (void)safeCall(
        app(),
        [&] {
            AdNetworkPtr module = app().get<NetworkLoader>().getInstance(entry.name);
            if (!module) return;
            NetworkCallbacks callbacks;
            callbacks.native = true;
            (void)module->init(entry.networkParams, callbacks);
            module->addConfiguration(AdType::Native, entry.configFor(AdType::Native));
            taken = module;
        },
        "VLNativeAd.addNetwork");
    if (!taken) {
        app().console().print("VLAds :: Warning :: Network '" + entry.name +
                              "': Couldn't load module or failed to initialize.");
        return;
    }
    // A name added again swaps the module in place and keeps its position in the registration
    // order.
    auto same = std::find_if(networks_.begin(), networks_.end(), [&](const auto& n) { return n.first == entry.name; });
    if (same != networks_.end())
        same->second = taken;
    else
        networks_.emplace_back(entry.name, taken);
}

void VLNativeAd::addNetworkEntry(const Value& entry) {
    addNetwork(fromValue<NetworkEntry>(entry, Where{&app().console(), "VLNativeAd", "addNetwork"}));
}

void VLNativeAd::addScreensInfo(const Value& screens) {
    if (!screens.isTable()) return;
    const Where where{&app().console(), "VLNativeAd", "addScreensInfo"};
    // Loading waits until every entry has its ordering: an ad that names no screen is offered to
    // all placements, and addToCaches dereferences each one's ordering.
    std::vector<std::string> added;
    for (const auto& [key, entry] : screens.asTable()->entries()) {
        const std::string name = key.isString() ? key.asString() : key.toString();
        const auto section = fromValue<NativePlacementSection>(entry.isTable() ? entry : Value(), where);
        NetworkList modules;
        for (const auto& n : section.networks) {
            const AdNetworkPtr module = registered(n.name);
            if (!module) continue;
            // Runs before the duplicate check, so with the list "a", "b", {a, nativeWeight 5} the
            // modules are a, b and the weight 5 still reaches a.
            if (n.nativeWeight || n.nativeBackfillPriority)
                module->addExtraConfiguration(AdType::Native, name, {n.nativeWeight, n.nativeBackfillPriority});
            if (std::find(modules.begin(), modules.end(), module) == modules.end()) modules.push_back(module);
        }
        Placement* p = find(name);
        if (!p) {
            placements_.push_back(Placement{name, nullptr, {}, false});
            p = &placements_.back();
        }
        // Only the ordering is replaced; the cache and the loading flag of an existing placement
        // stay, so a load already running makes the later cacheScreen answer false.
        p->ordering = NetworkOrdering::create(app(), AdType::Native, name, std::move(modules));
        (void)p->ordering->generateNewOrderedNetworkList();
        added.push_back(name);
    }
    for (const auto& name : added) cacheScreen(name);
}

// ---- loading ----

const AdObjectLoaderPtr& VLNativeAd::loaderFor(const std::string& name) {
    // References to map elements survive later insertions, so the returned reference stays valid
    // when other placements get their loaders.
    auto& loader = loaders_[name];
    if (!loader) {
        // The loader's function captures the app and not the module, so the loader stored in the
        // module does not keep its owner alive.
        engine::App* a = &app();
        loader = AdObjectLoader::create(app(), {kTimeToTryNext, kPrepareTimeLimit, name, std::string(adTypeName(AdType::Native))},
                                        [a, name](const AdNetworkPtr& network, const AdPrepared& answer) {
                                            (void)safeCall(
                                                *a, [&] { network->prepareNative(name, answer); },
                                                "VLNativeAd.prepareNative");
                                        });
    }
    return loader;
}

void VLNativeAd::cacheScreen(const std::string& name, std::function<void(bool)> done) {
    if (!done) done = [](bool) {};
    Placement* p = find(name);
    if (p && p->loading) return done(false);
    if (!p) {
        app().console().print("VLAds - VLNativeAd :: WARNING :: Unknown screen " + name);
        return done(false);
    }
    NetworkList list = p->ordering->generateNewOrderedNetworkList();
    if (list.empty()) {
        app().console().print("VLAds - VLNativeAd :: WARNING :: No networks configured for " + name);
        return done(false);
    }
    // Set before the loader is asked, so that an answer arriving during the call itself can clear
    // it.
    p->loading = true;
    const AdNetworkPtr first = list.front();
    list.erase(list.begin());
    // One flag per load, shared by all copies of the callback. If a second network answers first
    // and the slower one succeeds afterwards, the late ad is still cached, but it neither calls
    // done again nor clears the flag of a newer load.
    auto answered = std::make_shared<bool>(false);
    const std::weak_ptr<VLNativeAd> weak = weakSelf();
    // The ad is cached before the flag is cleared and done runs, so done already finds it there.
    // The placement is looked up by name because the vector may have moved meanwhile.
    loaderFor(name)->prepareNetwork(first, list, [weak, name, answered, done = std::move(done)](bool ok, const AdObjectPtr& ad) {
        auto self = weak.lock();
        if (self && ok && ad) self->addToCaches(ad);
        if (*answered) return;
        *answered = true;
        if (self)
            if (Placement* placement = self->find(name)) placement->loading = false;
        done(ok);
    });
}

void VLNativeAd::addToCaches(const AdObjectPtr& ad) {
    auto put = [&ad](Placement& p) {
        if (std::find(p.cache.begin(), p.cache.end(), ad) == p.cache.end()) p.cache.push_back(ad);
    };
    // An ad naming a screen that is no placement is dropped, not shared among the others.
    if (ad->screen) {
        if (Placement* p = find(*ad->screen)) put(*p);
        return;
    }
    // One object may sit in several caches at once, which is why createNative removes it from all
    // of them.
    for (auto& p : placements_)
        if (p.ordering->hasNetwork(ad->network())) put(p);
}

// ---- the requests ----

AdObjectPtr VLNativeAd::canCreateNative(const std::string& tag) {
    Placement* p = find(tag);
    if (!p) {
        app().console().print("VLAds - VLNativeAd :: WARNING :: Unknown screen " + tag);
        return nullptr;
    }
    // Network order outranks age: with the list B, A and the cache a1, b1, b2 the result is b1. An
    // ad whose network is not in the current list is passed over.
    for (const auto& network : p->ordering->getOrderedNetworkList())
        for (const auto& ad : p->cache)
            if (ad->network() == network) return ad;
    return nullptr;
}

engine::DisplayObjectPtr VLNativeAd::createNative(const std::string& tag, const Value& params) {
    // Checked here first so that an unknown tag warns once and starts no load.
    if (!find(tag)) {
        app().console().print("VLAds - VLNativeAd :: WARNING :: Unknown screen " + tag);
        return nullptr;
    }
    const AdObjectPtr ad = canCreateNative(tag);
    engine::DisplayObjectPtr view;
    if (ad) {
        if (const AdNetworkPtr network = ad->network())
            (void)safeCall(
                app(), [&] { view = network->createNative(ad, tag, params); }, "VLNativeAd.createNative");
        // Done even when the network gave no view, so a failing object is not picked again by the
        // next request.
        for (auto& p : placements_) p.cache.erase(std::remove(p.cache.begin(), p.cache.end(), ad), p.cache.end());
    }
    // Comes after the removal and also runs when nothing was cached; while a load is in progress
    // it returns at once.
    cacheScreen(tag);
    return view;
}

void VLNativeAd::bind(Binder<VLNativeAd>& b) {
    using N = VLNativeAd;
    b.name("VLNativeAd")
        .function("createNative",
                  [](N& m, const std::string& tag, const Value& params) { return m.createNative(tag, params); })
        .function("addNetwork", [](N& m, const NetworkEntry& entry) { m.addNetwork(entry); })
        .function("addScreensInfo", [](N& m, const Value& screens) { m.addScreensInfo(screens); })
        .function("setConfiguration", [](N& m, const Value& section) { m.configure(section); })
        .constant("kTimeToTryNext", kTimeToTryNext)
        .constant("kPrepareTimeLimit", kPrepareTimeLimit);
}

VL_REGISTER_MODULE(modules::VLAdsFolder::VLNativeAd, moduleValue<VLNativeAd>);

}  // namespace vl
