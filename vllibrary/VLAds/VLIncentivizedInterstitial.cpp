/*
 * Keeps a pool of prepared rewarded videos and plays one at a time on request. Networks feed the
 * pool through the callbacks given at registration; the pool's listeners number the arrivals, post
 * the loaded and unavailable notices and ask for refills. A show request picks a video, hands it
 * to its network together with a Showing record, and ends through a completion, a timeout or a
 * raised error, whichever comes first. The flag behind videoOnScreen_ blocks fills and further
 * shows and is read by the interstitial module too. Fills and shows are turned away until setup
 * has created the ordering.
 */
#include "vllibrary/VLAds/VLIncentivizedInterstitial.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLAds/AdObject.hpp"
#include "vllibrary/VLAds/VLInterstitial.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

// The video handed to a network: the caller's callback, answered once.
struct VLIncentivizedInterstitial::Showing {
    // May be empty, so it is tested before it is called.
    std::function<void(bool)> finished;
    // Weak, so a show does not keep its network alive; completed logs an empty name if the network
    // has gone.
    std::weak_ptr<AdNetwork> network;
    // Set by whichever of completion, timeout and raised error comes first; the others see it and
    // leave.
    bool answered = false;
};

VLIncentivizedInterstitial::VLIncentivizedInterstitial(engine::App& app) : ModuleObject(app) {
    storage_ = AdObjectStorage::create();
    // The storage is this module's own and calls back only while it is.
    storage_->addListeners.push_back([this](AdObjectStorage&, const AdObjectPtr& ad) { added(ad); });
    // The number goes before removed() runs. The map is keyed by address, and try_emplace does not
    // overwrite, so a stale key would give a later ad at the same address the old ad's place in
    // the order.
    storage_->removeListeners.push_back([this](AdObjectStorage&, const AdObjectPtr& ad) {
        entered_.erase(ad.get());
        removed();
    });
    // The prepare function needs the app and not the module, so it captures no `this`.
    engine::App* a = &app;
    loader_ = AdObjectLoader::create(
        app, {kTimeToTryNext, kPrepareTimeLimit, std::nullopt, std::string(adTypeName(AdType::IncentivizedInterstitial))},
        [a](const AdNetworkPtr& network, const AdPrepared& answer) {
            (void)safeCall(
                *a, [&] { network->prepareIncentivizedInterstitial(answer); },
                "VLIncentivizedInterstitial.prepareIncentivizedInterstitial");
        });
    app.get<VLInterstitial>().setIncentivizedOnScreenTest([onScreen = videoOnScreen_] { return *onScreen; });
    suspendTime_ = app.get<engine::WallClock>().now();
    // Time away is measured in wall-clock seconds, from construction if no suspend came before.
    // Suspended at 1000, a resume at 2800 keeps the session and one at 2801 resets it.
    onSystem_ = app.runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& event) {
        const double now = this->app().get<engine::WallClock>().now();
        if (event.type == "applicationSuspend")
            suspendTime_ = now;
        else if (event.type == "applicationResume" && now - suspendTime_ > kSuspendTimeToNewSession)
            sessionTotal_ = 0;
        return false;
    });
}

// Needs a shared_ptr that already owns the module, so the constructor cannot use it and its
// listeners capture `this` instead.
std::weak_ptr<VLIncentivizedInterstitial> VLIncentivizedInterstitial::weakSelf() {
    return std::static_pointer_cast<VLIncentivizedInterstitial>(shared_from_this());
}

void VLIncentivizedInterstitial::print(const std::string& message) const {
    if (configVL(app()).debug) app().console().print("VLIncentivizedInterstitial\n" + message + "\n ");
}

// ---- networks ----

void VLIncentivizedInterstitial::addNetwork(const NetworkEntry& entry) {
    // The filter acts on entries that arrive while debug mode is on; networks registered earlier
    // are not taken back here.
    if (debug_ && entry.name != kDebugNetwork) return;
    // Read for the printed line alone; the registry receives the whole entry. A missing weight
    // prints as 0, and a name too long for the buffer is cut by snprintf, still terminated.
    const NetworkConfig config = entry.configFor(AdType::IncentivizedInterstitial);
    char line[160];
    std::snprintf(line, sizeof line, "addNetwork - name: %30s; weight: %3d; backfill: %3d", entry.name.c_str(),
                  static_cast<int>(config.weight.value_or(0)),
                  static_cast<int>(config.backfillPriority.value_or(kDefaultBackfillPriority)));
    print(line);
    const std::weak_ptr<VLIncentivizedInterstitial> weak = weakSelf();
    NetworkCallbacks callbacks;
    // The name is copied because `entry` is a reference that may end with this call, while the
    // callback stays with the network.
    callbacks.incentivizedInterstitial = IncentivizedCallbacks{[weak, name = entry.name](const AdObjectPtr& ad) {
                                                                   if (auto self = weak.lock()) self->available(name, ad);
                                                               },
                                                               [weak](const AdObjectPtr& ad) {
                                                                   // Removal goes through the storage, so that its
                                                                   // remove listener drops the number and checks for an
                                                                   // empty pool.
                                                                   if (auto self = weak.lock(); self && ad)
                                                                       self->storage_->remove(ad);
                                                               }};
    (void)app().get<NetworkLoader>().initializeNetwork(entry, AdType::IncentivizedInterstitial, callbacks);
}

void VLIncentivizedInterstitial::addNetworkEntry(const Value& entry) {
    addNetwork(fromValue<NetworkEntry>(entry, Where{&app().console(), "VLIncentivizedInterstitial", "addNetwork"}));
}

void VLIncentivizedInterstitial::configure(const Value&) { app().console().print("Nothing for now"); }

void VLIncentivizedInterstitial::setDebugMode(bool on) {
    // A second switch to debug mode finds the dummy initialised and does not register it again.
    if (on && !app().get<NetworkLoader>().isInitializedForType(std::string(kDebugNetwork),
                                                               AdType::IncentivizedInterstitial)) {
        NetworkEntry dummy;
        dummy.name = std::string(kDebugNetwork);
        dummy.enabled = true;
        dummy.incentivizedInterstitialWeight = 100;
        addNetwork(dummy);
    }
    debug_ = on;
}

void VLIncentivizedInterstitial::setup() {
    // The initialised networks are asked for here, so they have to be registered before this call.
    // The ordering must exist before fillCache, which returns at once without one.
    ordering_ = NetworkOrdering::create(
        app(), AdType::IncentivizedInterstitial, std::string(kIncentivizedScreen),
        app().get<NetworkLoader>().getInitializedNetworkOfType(AdType::IncentivizedInterstitial));
    fillCache();
}

// ---- the pool ----

void VLIncentivizedInterstitial::available(const std::string& name, const AdObjectPtr& ad) {
    if (!ad) return;
    // An ad that already carries a network keeps it. The tag is set before the add because videos
    // are later looked up by network.
    if (!ad->network()) convertTable(ad, app().get<NetworkLoader>().getInstance(name));
    storage_->add(ad);
}

void VLIncentivizedInterstitial::added(const AdObjectPtr& ad) {
    // Numbers start at 1 and grow with each arrival. An ad that is already numbered keeps its
    // first number, although the counter still moves on.
    entered_.try_emplace(ad.get(), ++entries_);
    // The flag still holds the state before this arrival, so a second video entering a filled pool
    // posts nothing.
    if (isStorageEmpty_) postAdNotification(app(), kVLAdsIncentivizedInterstitialLoaded);
    isStorageEmpty_ = false;
}

void VLIncentivizedInterstitial::removed() {
    isStorageEmpty_ = storage_->isEmpty();
    if (!isStorageEmpty_) return;
    postAdNotification(app(), kVLAdsIncentivizedInterstitialUnavailable);
    fillLater();
}

// The delay lets the caller finish first: removed() runs inside a storage listener and completed()
// inside a network's callback. If a video is on screen when the timer fires, fillCache turns the
// request away and the completion asks again.
void VLIncentivizedInterstitial::fillLater() {
    const std::weak_ptr<VLIncentivizedInterstitial> weak = weakSelf();
    afterDelay(app(), 0, [weak] {
        if (auto self = weak.lock()) self->fillCache();
    });
}

void VLIncentivizedInterstitial::fillCache() {
    if (loading_ || *videoOnScreen_ || !ordering_) return;
    NetworkList list = ordering_->generateNewOrderedNetworkList();
    if (list.empty()) {
        app().console().print("VLAds :: WARNING :: No networks configured for incentivizedInterstitial");
        return;
    }
    // Set before the loader is asked: if the answer came within the call, setting it afterwards
    // would leave it true and block later fills.
    loading_ = true;
    // The loader takes the head apart from the fallbacks: A, B, C becomes A and the list B, C.
    const AdNetworkPtr first = list.front();
    list.erase(list.begin());
    const std::weak_ptr<VLIncentivizedInterstitial> weak = weakSelf();
    // A prepared video reaches the pool through the network's `available`; the answer only ends the fill.
    loader_->prepareNetwork(first, list, [weak](bool, const AdObjectPtr&) {
        if (auto self = weak.lock()) self->loading_ = false;
    });
}

// Does not look at the screen, so it can be true while a show would still be refused.
bool VLIncentivizedInterstitial::hasOfferAvailable() const { return ordering_ && !storage_->isEmpty(); }

// Picks without removing: the video stays in the pool until its network invalidates it. Null means
// no ordering, no network with a video, or an empty order.
AdObjectPtr VLIncentivizedInterstitial::getAdObjectToDisplay() const {
    if (!ordering_) return nullptr;
    // Narrowing to networks that hold videos comes before the ordering, so that the pick cannot
    // land on one with nothing to show.
    const NetworkSet holding = storage_->getNetworksSetWithStorageFromArray(ordering_->networks());
    if (holding.empty()) return nullptr;
    const NetworkList ordered = ordering_->generateOrderedNetworkListWithOnly(holding);
    if (ordered.empty()) return nullptr;
    const auto& videos = storage_->getStorageForNetwork(ordered.front());
    AdObjectPtr oldest;
    std::uint64_t at = 0;
    // The lowest entry number wins: with 7, 3 and 5, the 7 is taken first, 3 replaces it and 5
    // does not. A video without a number counts as 0 and so as the oldest.
    for (const auto& ad : videos) {
        const auto it = entered_.find(ad.get());
        const std::uint64_t when = it == entered_.end() ? 0 : it->second;
        if (!oldest || when < at) {
            oldest = ad;
            at = when;
        }
    }
    return oldest;
}

// ---- showing ----

void VLIncentivizedInterstitial::refuse(std::string_view line, std::function<void(bool)> finished) {
    // An empty line refuses silently, as for an empty pool or a network that raised. The answer
    // comes from a timer, so the caller does not hear it inside its own show call.
    if (!line.empty()) app().console().print(std::string(line));
    afterDelay(app(), kRefusalDelay, [finished = std::move(finished)] {
        if (finished) finished(false);
    });
}

void VLIncentivizedInterstitial::showIncentivizedInterstitial(std::function<void(bool)> finished) {
    if (*videoOnScreen_)
        return refuse("VLAds :: WARNING :: Incentivized interstitial currently on screen, ignoring call",
                      std::move(finished));
    auto& interstitials = app().get<VLInterstitial>();
    if (interstitials.isOnScreen())
        return refuse("VLAds :: WARNING :: Interstitial currently on screen, ignoring call", std::move(finished));
    if (!ordering_)
        return refuse("VLAds :: WARNING :: Incentivzed interstitial not configured, ignoring call", std::move(finished));
    const AdObjectPtr ad = getAdObjectToDisplay();
    const AdNetworkPtr network = ad ? ad->network() : nullptr;
    if (!network) return refuse({}, std::move(finished));

    // displayScreen tests canDisplay but not the video flag, so an interstitial still loading
    // could otherwise appear over the video.
    interstitials.ignorePendingInterstitial();
    auto showing = std::make_shared<Showing>();
    showing->finished = std::move(finished);
    showing->network = network;
    // The member keeps the record alive after this call, since both callbacks hold it weakly. Once
    // endShowing drops it, a late completion finds nothing to lock.
    showing_ = showing;
    *videoOnScreen_ = true;
    const std::weak_ptr<VLIncentivizedInterstitial> weak = weakSelf();
    const std::weak_ptr<Showing> weakShowing = showing;
    // Started before the network is called, so that a completion arriving within that call has a
    // timer to cancel.
    onScreenTimer_.start(app(), kTimeToAutocancelVideoOnScreen, [weak, weakShowing] {
        auto self = weak.lock();
        auto s = weakShowing.lock();
        if (self && s) self->expired(s);
    });
    print("Will show incentivized interstitial for network: " + network->name());
    const bool shown = safeCall(
        app(),
        [&] {
            network->showIncentivizedInterstitial(ad, [weak, weakShowing](bool watched) {
                auto self = weak.lock();
                auto s = weakShowing.lock();
                if (self && s) self->completed(s, watched);
            });
        },
        "VLIncentivizedInterstitial.showIncentivizedInterstitial");
    // A network that completed and then raised has already been answered, so the error path must
    // not answer again.
    if (shown || showing->answered) return;
    // The network raised: nothing is on screen, and the caller hears so.
    showing->answered = true;
    endShowing();
    refuse({}, std::move(showing->finished));
}

void VLIncentivizedInterstitial::endShowing() {
    *videoOnScreen_ = false;
    onScreenTimer_.cancel();
    // Callers hold their own pointer to the record; passing showing_ itself by reference would
    // leave them a dead record after this.
    showing_.reset();
}

void VLIncentivizedInterstitial::completed(const std::shared_ptr<Showing>& showing, bool watched) {
    if (showing->answered) return;
    showing->answered = true;
    // Counts a video abandoned early as well; view_complete tells the two apart.
    ++sessionTotal_;
    const AdNetworkPtr network = showing->network.lock();
    app().get<VLAnalytics>().logEvent(
        "vl_ads_impression",
        Value::record({{"vl_ad_network", network ? network->name() : std::string()},
                       {"vl_ad_type", std::string(adTypeName(AdType::IncentivizedInterstitial))},
                       {"vl_ad_session_order", sessionTotal_},
                       {"view_complete", watched}}));
    // The show ends before `finished` runs, so the callback may start the next video at once. In
    // that case the delayed fill finds the screen taken and returns.
    endShowing();
    fillLater();
    if (showing->finished) showing->finished(watched);
}

void VLIncentivizedInterstitial::expired(const std::shared_ptr<Showing>& showing) {
    if (showing->answered) return;
    // Marks the show as settled, so a completion that still arrives changes neither the count nor
    // the answer.
    showing->answered = true;
    app().console().print("VLAds :: WARNING :: Incentivized interstitial never finished, reported as not watched");
    endShowing();
    if (showing->finished) showing->finished(false);
}

void VLIncentivizedInterstitial::bind(Binder<VLIncentivizedInterstitial>& b) {
    using I = VLIncentivizedInterstitial;
    // setConfiguration leads to configure, which keeps nothing, and addNetwork takes an entry
    // already converted, unlike addNetworkEntry.
    b.name("VLIncentivizedInterstitial")
        .function("showIncentivizedInterstitial",
                  [](I& m, std::function<void(bool)> finished) { m.showIncentivizedInterstitial(std::move(finished)); })
        .function("hasOfferAvailable", [](const I& m) { return m.hasOfferAvailable(); })
        .function("isOnScreen", [](const I& m) { return m.isOnScreen(); })
        .function("addNetwork", [](I& m, const NetworkEntry& entry) { m.addNetwork(entry); })
        .function("setConfiguration", [](I& m, const Value& section) { m.configure(section); })
        .function("setDebugMode", [](I& m, bool on) { m.setDebugMode(on); })
        .function("setup", [](I& m) { m.setup(); })
        .property("impressionsThisSessionTotal", [](const I& m) { return m.impressionsThisSessionTotal(); })
        .constant("kTimeToTryNext", kTimeToTryNext)
        .constant("kPrepareTimeLimit", kPrepareTimeLimit)
        .constant("kTimeToAutocancelVideoOnScreen", kTimeToAutocancelVideoOnScreen)
        .constant("kSuspendTimeToNewSession", kSuspendTimeToNewSession)
        .constant("kDebugNetwork", kDebugNetwork);
}

VL_REGISTER_MODULE(modules::VLAdsFolder::VLIncentivizedInterstitial, moduleValue<VLIncentivizedInterstitial>);

}  // namespace vl
