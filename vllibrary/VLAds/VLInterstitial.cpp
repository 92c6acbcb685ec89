/*
 * Shows interstitials at named placements and keeps their caches filled. A show request passes the
 * refusals, then uses a cached ad, one a network has ready, or a queued load that displays when it
 * arrives. Loads run one at a time through a queue that halts while an interstitial is on screen
 * and restarts when it closes. Placements share ads, the cut-off clock and the on-screen network,
 * so a change for one can affect the others. Networks and configuration come before
 * addScreensInfo, which builds the placements from the networks initialised by then.
 */
#include "vllibrary/VLAds/VLInterstitial.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLAds/AdObject.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTableToDisk.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

// ---- records ----

void InterstitialConfig::schema(Schema<InterstitialConfig>& s) {
    // Both may be absent; at their points of use a missing cutOffTimer becomes -1, no limit, and a
    // missing showAfterCalls becomes 0, no skipping.
    s.field("cutOffTimer", &InterstitialConfig::cutOffTimer)
        .field("showAfterCalls", &InterstitialConfig::showAfterCalls);
}

void InterstitialInfo::schema(Schema<InterstitialInfo>& s) {
    // These two counters outlive the session: they are written to disk after each change.
    s.field("showCount", &InterstitialInfo::showCount).field("impressionTotal", &InterstitialInfo::impressionTotal);
}

void PlacementNetwork::schema(Schema<PlacementNetwork>& s) {
    s.field("name", &PlacementNetwork::name).field("interstitialWeight", &PlacementNetwork::interstitialWeight);
    s.field("interstitialBackfillPriority", &PlacementNetwork::interstitialBackfillPriority);
}

PlacementNetwork Convert<PlacementNetwork>::from(const Value& v, const Where& w) {
    // A bare string is shorthand for a network without overrides, so addPlacement records no extra
    // configuration for it.
    if (v.isString()) return PlacementNetwork{v.asString()};
    return schemaOf<PlacementNetwork>().read(v, w);
}

void PlacementSection::schema(Schema<PlacementSection>& s) {
    // addPlacement fills in what is absent: probability 1, load priority last, and the available
    // interstitial networks.
    s.field("prob", &PlacementSection::prob).field("initialLoadPriority", &PlacementSection::initialLoadPriority);
    s.field("ignoreCutOff", &PlacementSection::ignoreCutOff).field("networks", &PlacementSection::networks);
}

// ---- the module ----

VLInterstitial::VLInterstitial(engine::App& app) : ModuleObject(app) {
    setGlobal(app, "kVLInterstitialClosedEvent", Value(kVLInterstitialClosedEvent));
    const Where where{&app.console(), "VLInterstitial", "load"};
    // Read once here; afterwards the copy in memory leads and saveInfo writes it out.
    info_ = fromValue<InterstitialInfo>(app.get<VLTableToDisk>().read(std::string(kInterstitialInfoFile)), where);
    suspendTime_ = app.get<engine::WallClock>().now();
    onSystem_ = app.runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& event) {
        if (event.type == "applicationSuspend")
            suspendTime_ = this->app().get<engine::WallClock>().now();
        else if (event.type == "applicationResume")
            onResume();
        return false;
    });
}

std::weak_ptr<VLInterstitial> VLInterstitial::weakSelf() {
    return std::static_pointer_cast<VLInterstitial>(shared_from_this());
}

// The runtime clock divided by 1000, so a reading of 90000 gives 90, on the scale of cutOffTimer.
// Time away in the background is taken from the wall clock instead.
double VLInterstitial::now() const { return app().runtime().now() / 1000; }

bool VLInterstitial::debug() const { return configVL(app()).debug; }

void VLInterstitial::saveInfo() {
    (void)app().get<VLTableToDisk>().write(toValue(info_), std::string(kInterstitialInfoFile));
}

// Null for an unknown name. Delayed callbacks keep the name and look the placement up again, since
// it may be replaced meanwhile.
VLInterstitial::Placement* VLInterstitial::find(const std::string& name) {
    for (auto& p : placements_)
        if (p.name == name) return &p;
    return nullptr;
}

const VLInterstitial::Placement* VLInterstitial::placement(const std::string& name) const {
    // The cast lets both lookups share one loop; find itself changes nothing.
    return const_cast<VLInterstitial*>(this)->find(name);
}

// An unknown tag falls back to the default screen. That screen may itself be missing before
// addScreensInfo, so callers still have to test the lookup.
std::string VLInterstitial::resolve(const std::string& tag) const {
    const Placement* p = placement(tag);
    return p && p->name != kDefaultScreen ? tag : std::string(kDefaultScreen);
}

// ---- configuration ----

void VLInterstitial::setConfiguration(const InterstitialConfig& config) {
    // Placements that exist already get the new limit here and later ones read config_ in
    // addPlacement, so either order works. Those that ignore the cut-off keep their -1.
    config_ = config;
    for (auto& p : placements_)
        if (!p.ignoreCutOff) p.cutOffTimer = config_.cutOffTimer.value_or(-1);
}

void VLInterstitial::addNetwork(const NetworkEntry& entry) {
    if (debug_ && entry.name != kDebugNetwork) return;
    const std::weak_ptr<VLInterstitial> weak = weakSelf();
    NetworkCallbacks callbacks;
    // Interstitials arrive as answers to a prepare call, so closing and invalidation are what is
    // listened for here.
    callbacks.interstitial = InterstitialCallbacks{[weak] {
                                                       if (auto self = weak.lock()) self->didClose();
                                                   },
                                                   [weak](const AdObjectPtr& ad) {
                                                       if (auto self = weak.lock())
                                                           self->invalidateInterstitialAndCache(ad);
                                                   }};
    (void)app().get<NetworkLoader>().initializeNetwork(entry, AdType::Interstitial, callbacks);
}

void VLInterstitial::configure(const Value& section) {
    setConfiguration(
        fromValue<InterstitialConfig>(section, Where{&app().console(), "VLInterstitial", "setConfiguration"}));
}

void VLInterstitial::addNetworkEntry(const Value& entry) {
    addNetwork(fromValue<NetworkEntry>(entry, Where{&app().console(), "VLInterstitial", "addNetwork"}));
}

// addPlacement adds the dummy to a placement only while debug_ is set, so the switch has to come
// before addScreensInfo to reach the placements.
void VLInterstitial::setDebugMode(bool on) {
    if (on && !app().get<NetworkLoader>().isInitializedForType(std::string(kDebugNetwork), AdType::Interstitial)) {
        NetworkEntry dummy;
        dummy.name = std::string(kDebugNetwork);
        dummy.enabled = true;
        dummy.interstitialWeight = 100;
        dummy.interstitialBackfillPriority = 1;
        addNetwork(dummy);
    }
    debug_ = on;
}

void VLInterstitial::addPlacement(const std::string& name, const PlacementSection& section) {
    auto& registry = app().get<NetworkLoader>();
    // An absent list means the available networks of the type; a list that is present but empty
    // stays empty, and cacheScreen then warns that none are configured.
    std::vector<PlacementNetwork> named;
    if (section.networks)
        named = *section.networks;
    else
        for (auto& n : NetworkLoader::availableNetworksOfType(AdType::Interstitial)) named.push_back({n});
    if (debug_) named.push_back({std::string(kDebugNetwork)});
    NetworkList modules;
    for (const auto& n : named) {
        // A name whose network is not initialised for interstitials is passed over without a
        // message.
        const AdNetworkPtr module = registry.initializedNetwork(n.name, AdType::Interstitial);
        if (!module) continue;
        if (n.interstitialWeight || n.interstitialBackfillPriority)
            module->addExtraConfiguration(AdType::Interstitial, name,
                                          {n.interstitialWeight, n.interstitialBackfillPriority});
        // A network named twice, such as a dummy both listed and added by debug mode, enters once.
        if (std::find(modules.begin(), modules.end(), module) == modules.end()) modules.push_back(module);
    }
    Placement placement;
    placement.name = name;
    // A first order is drawn right after this, because hasInterstitialReady asks for the ordered
    // list without drawing one and may run before a load does.
    placement.ordering = NetworkOrdering::create(app(), AdType::Interstitial, name, std::move(modules));
    (void)placement.ordering->generateNewOrderedNetworkList();
    placement.probability = section.prob.value_or(1);
    // Infinity passes the preload test of >= 0 but sorts behind every finite priority: such a
    // placement is loaded, just last.
    placement.initialLoadPriority = section.initialLoadPriority.value_or(std::numeric_limits<double>::infinity());
    placement.ignoreCutOff = section.ignoreCutOff;
    placement.cutOffTimer = section.ignoreCutOff ? -1 : config_.cutOffTimer.value_or(-1);
    // Redefining a placement keeps its loaded ads and its permission to display; the settings and
    // the ordering come from the new section.
    if (Placement* old = find(name)) {
        placement.cache = std::move(old->cache);
        placement.canDisplay = old->canDisplay;
        *old = std::move(placement);
    } else {
        placements_.push_back(std::move(placement));
    }
}

void VLInterstitial::addScreensInfo(const Value& screens) {
    const Where where{&app().console(), "VLInterstitial", "addScreensInfo"};
    // Added first, so that a section of the same name in `screens` replaces it. Priority -1 keeps
    // it out of the preload.
    PlacementSection builtIn;
    builtIn.prob = 0.3;
    builtIn.initialLoadPriority = -1;
    addPlacement(std::string(kDefaultScreen), builtIn);
    if (screens.isTable())
        for (const auto& [key, section] : screens.asTable()->entries()) {
            const std::string name = key.isString() ? key.asString() : key.toString();
            addPlacement(name, fromValue<PlacementSection>(section, where));
            // An existing cache, even an empty one, is what makes addToCaches and
            // cacheAllEmptyScreens consider a placement. The built-in screen can do without one
            // until it is first requested.
            if (Placement* p = find(name); p && !p->cache) p->cache.emplace();
        }
    std::vector<const Placement*> preload;
    for (const auto& p : placements_)
        if (p.initialLoadPriority >= 0) preload.push_back(&p);
    // Priorities 2, unset, -1 and 0 load as 0, 2, unset, with -1 left out. The stable sort keeps
    // equal priorities in placement order.
    std::stable_sort(preload.begin(), preload.end(), [](const Placement* a, const Placement* b) {
        return a->initialLoadPriority < b->initialLoadPriority;
    });
    std::vector<std::string> names;
    for (const Placement* p : preload) names.push_back(p->name);
    for (const auto& n : names) queuedCacheScreen(n);
}

// ---- the cache queue ----

void VLInterstitial::queuedCacheScreen(const std::optional<std::string>& name, std::function<void(bool)> callback) {
    if (name) {
        // A name waits in the queue once. A new callback replaces the one waiting for that name,
        // while a request without a callback leaves it in place, so a plain refill does not cancel
        // a pending show.
        if (std::find(queue_.begin(), queue_.end(), *name) == queue_.end()) queue_.push_back(*name);
        auto& kept = queuedCallbacks_[*name];
        if (callback) kept = std::move(callback);
        if (!kept) kept = [](bool) {};
    }
    // Set before stepping, because stepQueue clears it again when there is nothing to do. While it
    // is set, new names just join the queue.
    if (!running_) {
        running_ = true;
        stepQueue();
    }
}

void VLInterstitial::stepQueue() {
    // An interstitial on screen halts the queue with its names kept; didClose starts it again.
    if (queue_.empty() || onScreen_) {
        running_ = false;
        return;
    }
    const std::weak_ptr<VLInterstitial> weak = weakSelf();
    engine::App* a = &app();
    // The head stays queued during its load, so repeated requests for it merge. cacheScreen can
    // answer within the call, and the timer turns that into a fresh turn instead of a recursion
    // that deepens with each failing name.
    cacheScreen(queue_.front(), [weak, a](bool loaded) {
        afterDelay(*a, 0, [weak, loaded] {
            if (auto self = weak.lock()) self->resumeQueue(loaded);
        });
    });
}

void VLInterstitial::resumeQueue(bool loaded) {
    // The head leaves before its callback runs, so that the callback may queue it again.
    std::function<void(bool)> callback;
    if (!queue_.empty()) {
        const std::string head = queue_.front();
        queue_.pop_front();
        if (auto it = queuedCallbacks_.find(head); it != queuedCallbacks_.end()) {
            callback = std::move(it->second);
            queuedCallbacks_.erase(it);
        }
    }
    // running_ is still set here, so a name queued by the callback is appended and picked up by
    // the step below, without starting a second run.
    if (callback) callback(loaded);
    stepQueue();
}

// One loader per placement, made on first use and kept, since its prepare call carries the
// placement's name.
const AdObjectLoaderPtr& VLInterstitial::loaderFor(const std::string& name) {
    auto& loader = loaders_[name];
    if (!loader) {
        engine::App* a = &app();
        loader = AdObjectLoader::create(
            app(), {kTimeToTryNext, kPrepareTimeLimit, name, std::string(adTypeName(AdType::Interstitial))},
            [a, name](const AdNetworkPtr& network, const AdPrepared& answer) {
                (void)safeCall(
                    *a, [&] { network->prepareInterstitial(name, answer); }, "VLInterstitial.prepareInterstitial");
            });
    }
    return loader;
}

void VLInterstitial::cacheScreen(const std::string& name, std::function<void(bool)> done) {
    Placement* p = find(name);
    // Probability 0 is not loaded, because displayScreen would reject whatever was drawn.
    if (!p || p->probability == 0) {
        done(false);
        return;
    }
    NetworkList list = p->ordering->generateNewOrderedNetworkList();
    if (list.empty()) {
        app().console().print("VLAds :: WARNING :: No networks configured for " + name);
        done(false);
        return;
    }
    const AdNetworkPtr first = list.front();
    list.erase(list.begin());
    // Shared by the loader's answers for this request. A later ad is still cached, but a second
    // `done` would make resumeQueue pop a head that had not been loaded.
    auto answered = std::make_shared<bool>(false);
    const std::weak_ptr<VLInterstitial> weak = weakSelf();
    loaderFor(name)->prepareNetwork(first, list,
                                    [weak, answered, done = std::move(done)](bool ok, const AdObjectPtr& ad) {
                                        auto self = weak.lock();
                                        if (self && ok && ad) self->addToCaches(ad);
                                        if (*answered) return;
                                        *answered = true;
                                        done(ok);
                                    });
}

void VLInterstitial::addToCaches(const AdObjectPtr& ad) {
    auto put = [&ad](Placement& p) {
        if (!p.cache) p.cache.emplace();
        if (std::find(p.cache->begin(), p.cache->end(), ad) == p.cache->end()) p.cache->push_back(ad);
    };
    // An ad bound to a screen goes to that placement alone, or is dropped if the placement is
    // unknown. An unbound one goes to each placement that has a cache and lists its network, so
    // several caches may hold the same object.
    if (ad->screen) {
        if (Placement* p = find(*ad->screen)) put(*p);
        return;
    }
    for (auto& p : placements_)
        if (p.cache && p.ordering->hasNetwork(ad->network())) put(p);
}

// A shared ad must leave every cache at once, or another placement would offer one already used.
void VLInterstitial::removeFromCaches(const AdObjectPtr& ad) {
    for (auto& p : placements_)
        if (p.cache) p.cache->erase(std::remove(p.cache->begin(), p.cache->end(), ad), p.cache->end());
}

void VLInterstitial::cacheAllEmptyScreens() {
    // The test is whether an ad is ready, not whether the cache has entries: one holding ads of
    // networks outside the ordering counts as empty.
    std::vector<std::string> empty;
    for (const auto& p : placements_)
        if (p.cache && !hasInterstitialReady(p.name)) empty.push_back(p.name);
    for (const auto& name : empty) queuedCacheScreen(name);
}

// ---- readiness and the show request ----

AdObjectPtr VLInterstitial::hasInterstitialReady(const std::string& tag) {
    Placement* p = find(resolve(tag));
    if (!p || !p->cache) return nullptr;
    // Network order beats arrival order: with networks A, B and a cache of b1, a1, the answer is
    // a1. The ad stays in the cache.
    for (const auto& network : p->ordering->getOrderedNetworkList())
        for (const auto& ad : *p->cache)
            if (ad->network() == network) return ad;
    return nullptr;
}

// True means that an ad was displayed or that a load was queued for it; the queued one may still
// fail or be withdrawn.
bool VLInterstitial::showInterstitial(const std::string& tag) {
    const std::string name = resolve(tag);
    // Refusals that are no skip do not spend the skip count.
    if (onScreen_) {
        app().console().print("VLAds :: WARNING :: Interstitial currently on screen, ignoring call");
        return false;
    }
    // The test is unset until the rewarded module installs it, hence the check before the call.
    if (videoOnScreen_ && videoOnScreen_()) {
        app().console().print("VLAds :: WARNING :: Incentivized interstitial currently on screen, ignoring call");
        return false;
    }
    if (!find(name)) {
        app().console().print("VLAds :: WARNING :: Unknown screen, VLInterstitial not configurated");
        return false;
    }
    // Counted and saved before the skip test, so that skipped calls use up the allowance, also
    // across runs.
    ++info_.showCount;
    saveInfo();
    // With showAfterCalls at 3, calls 1 to 3 are skipped and the fourth goes on.
    if (static_cast<double>(info_.showCount) <= config_.showAfterCalls.value_or(0)) {
        app().console().print("VLAds :: WARNING :: Still skipping calls");
        return false;
    }
    Placement* p = find(name);
    // A fresh request lifts an earlier withdrawal by ignorePendingInterstitial.
    p->canDisplay = true;
    if (!p->cache) p->cache.emplace();
    // With a limit of 60 and the last show at 100, a call at 130 is refused and one at 160 goes
    // on. A limit of -1 lets calls pass, as the elapsed time is not below it.
    if (now() - lastTimeShown_ < p->cutOffTimer) return false;
    // A failed probability draw ends the request here; it does not fall through to loading another
    // ad.
    if (hasInterstitialReady(name)) return displayScreen(name);
    for (const auto& network : p->ordering->getOrderedNetworkList()) {
        if (!network->offersPreparedInterstitial()) continue;
        AdObjectPtr ready;
        (void)safeCall(
            app(), [&] { ready = network->getPreparedInterstitial(name); }, "VLInterstitial.getPreparedInterstitial");
        if (!ready) continue;
        // displayInterstitialObject takes the network from the ad and returns without showing if
        // there is none.
        convertTable(ready, network);
        // A ready ad of a network is subject to the placement's probability like a cached one.
        if (app().random().real() >= p->probability) return false;
        displayInterstitialObject(ready, name);
        return true;
    }
    const std::weak_ptr<VLInterstitial> weak = weakSelf();
    engine::App* a = &app();
    // The load can take long, so the callback keeps the name and displayScreen checks permission,
    // screen and probability again. The extra timer turn lets resumeQueue finish its step first.
    queuedCacheScreen(name, [weak, a, name](bool loaded) {
        if (!loaded) return;
        afterDelay(*a, 0, [weak, name] {
            if (auto self = weak.lock()) (void)self->displayScreen(name);
        });
    });
    return true;
}

bool VLInterstitial::displayScreen(const std::string& name) {
    Placement* p = find(name);
    if (!p) return false;
    // Cleared by ignorePendingInterstitial, for instance when a rewarded video started during the
    // load.
    if (!p->canDisplay) {
        app().console().print("VLAds :: WARNING :: Display aborted due to ignore pending");
        return false;
    }
    if (onScreen_) return false;
    // With probability 0.3, a draw of 0.25 displays and 0.3 does not. A lost draw leaves the ad
    // cached for a later request.
    if (app().random().real() >= p->probability) return false;
    const AdObjectPtr ad = hasInterstitialReady(name);
    if (!ad) return false;
    displayInterstitialObject(ad, name);
    return true;
}

void VLInterstitial::displayInterstitialObject(const AdObjectPtr& ad, const std::string& name) {
    const AdNetworkPtr network = ad->network();
    Placement* p = find(name);
    if (!network || !p) return;
    // Three counts move together: this session, this placement in this session, and the lasting
    // total. They rise before the network is called, so an error in its display still counts.
    ++sessionTotal_;
    ++p->sessionImpressions;
    ++info_.impressionTotal;
    saveInfo();
    app().get<VLAnalytics>().logEvent("vl_ads_impression",
                                      Value::record({{"vl_ad_network", network->name()},
                                                     {"vl_ad_type", std::string(adTypeName(AdType::Interstitial))},
                                                     {"vl_ad_location", name},
                                                     {"vl_ad_session_order", sessionTotal_},
                                                     {"vl_ad_session_location_order", p->sessionImpressions},
                                                     {"vl_ad_user_order", static_cast<double>(info_.impressionTotal)},
                                                     {"view_complete", ""}}));
    postAdNotification(app(), kVLWillBlockUI);
    if (debug()) app().console().print("VLAds :: Will show interstitial for network: " + network->name());
    // Set before the network is called: if it closed within the call, setting it afterwards would
    // mark a finished ad as on screen.
    onScreen_ = network;
    const std::weak_ptr<VLInterstitial> weak = weakSelf();
    // Ends the on-screen state of a network that does not report its close; the closed event is
    // posted by didClose alone.
    onScreenTimer_.start(app(), kTimeToAutocancelInterstitialOnScreen, [weak] {
        if (auto self = weak.lock()) self->onScreen_.reset();
    });
    (void)safeCall(
        app(), [&] { network->displayInterstitial(ad, name); }, "VLInterstitial.displayInterstitial");
    // One time for all placements, so a show at one also holds back the others that have a
    // cut-off.
    lastTimeShown_ = now();
    // Removed before the refill, so that the ad just used is not taken for a ready one.
    removeFromCaches(ad);
    // This placement is queued ahead of the other empty ones, even if it has another ad left.
    // While the interstitial is on screen the names just wait.
    queuedCacheScreen(name);
    cacheAllEmptyScreens();
}

void VLInterstitial::didClose() {
    if (onScreen_ && debug()) app().console().print("VLAds :: Received didClose for network: " + onScreen_->name());
    // Cleared before the event is posted, so that a listener may request the next show at once.
    onScreen_.reset();
    // A timer left running could end the on-screen state of a later interstitial.
    onScreenTimer_.cancel();
    (void)safeCall(
        app(), [this] { postAdNotification(app(), kVLInterstitialClosedEvent); }, "VLInterstitial.didClose");
    const std::weak_ptr<VLInterstitial> weak = weakSelf();
    // Restarts the halted queue once the network's own close callback has returned.
    afterDelay(app(), 0, [weak] {
        if (auto self = weak.lock()) self->queuedCacheScreen();
    });
}

void VLInterstitial::invalidateInterstitialAndCache(const AdObjectPtr& ad) {
    // The removal comes first, since it is what may leave placements empty for the refill.
    removeFromCaches(ad);
    cacheAllEmptyScreens();
}

void VLInterstitial::ignorePendingInterstitial() {
    // Ads and queued loads stay; a load that finishes is cached but not displayed until the
    // placement is requested again.
    for (auto& p : placements_) p.canDisplay = false;
}

void VLInterstitial::onResume() {
    const double away = app().get<engine::WallClock>().now() - suspendTime_;
    // After a long absence the interstitial is taken as closed. This comes before the refill
    // below, which would otherwise queue names behind a halted queue.
    if (away > kSuspendTimeToMarkNoAdOnScreen && onScreen_) didClose();
    if (away > kSuspendTimeToNewSession) {
        sessionTotal_ = 0;
        for (auto& p : placements_) p.sessionImpressions = 0;
    }
    if (away > kSuspendTimeToInvalidateCheck) {
        // Gathered first and without duplicates: a shared ad is validated once, and removals do
        // not disturb the caches being walked.
        std::vector<AdObjectPtr> cached;
        for (const auto& p : placements_)
            if (p.cache)
                for (const auto& ad : *p.cache)
                    if (std::find(cached.begin(), cached.end(), ad) == cached.end()) cached.push_back(ad);
        for (const auto& ad : cached) {
            const AdNetworkPtr network = ad->network();
            // Starts true, so an ad stays cached if it has no network or if the validation raises.
            bool valid = true;
            if (network)
                (void)safeCall(
                    app(), [&] { valid = network->validateCache(ad); }, "VLInterstitial.validateCache");
            if (!valid) removeFromCaches(ad);
        }
        cacheAllEmptyScreens();
    }
}

void VLInterstitial::printDebugInformation() const {
    auto& console = app().console();
    console.print("screensCache");
    for (const auto& p : placements_) {
        // Placements without a cache are left out; an empty cache still prints its name.
        if (!p.cache) continue;
        console.print(p.name + ": ");
        for (const auto& ad : *p.cache) {
            const AdNetworkPtr network = ad->network();
            console.print("\t[" + ad->describe() + " - " + (network ? network->name() : std::string("nil")) + "/" +
                          ad->screen.value_or("nil") + "]");
        }
    }
}

void VLInterstitial::bind(Binder<VLInterstitial>& b) {
    using I = VLInterstitial;
    b.name("VLInterstitial")
        .function("showInterstitial", [](I& m, const std::string& tag) { return m.showInterstitial(tag); })
        .function("hasInterstitialReady", [](I& m, const std::string& tag) { return m.hasInterstitialReady(tag); })
        .function("addNetwork", [](I& m, const NetworkEntry& entry) { m.addNetwork(entry); })
        .function("addScreensInfo", [](I& m, const Value& screens) { m.addScreensInfo(screens); })
        .function("setConfiguration", [](I& m, const InterstitialConfig& c) { m.setConfiguration(c); })
        .function("setDebugMode", [](I& m, bool on) { m.setDebugMode(on); })
        .function("ignorePendingInterstitial", [](I& m) { m.ignorePendingInterstitial(); })
        .function("isOnScreen",
                  [](const I& m) {
                      // Bound callers get the network object that is on screen, or false rather
                      // than a null.
                      return m.isOnScreen() ? Value(std::static_pointer_cast<Object>(m.isOnScreen())) : Value(false);
                  })
        .function("printDebugInformation", [](const I& m) { m.printDebugInformation(); });
}

VL_REGISTER_MODULE(modules::VLAdsFolder::VLInterstitial, moduleValue<VLInterstitial>);

}  // namespace vl
