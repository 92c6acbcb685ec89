/*
 * Runs banner requests as a small state machine around locks_. showBanner opens a lock and calls
 * the module; the module's answer and the time-out both arrive in loaded. Success starts the
 * rotation timer, which hides the banner and calls showBanner again. Failure passes to failed
 * after a short delay, and from there to the queued request or displayBackFillNetwork, which both
 * lead back to showBanner. Since showBanner only queues while a lock exists, each path has to
 * erase its lock before asking for the next banner.
 */
#include "vllibrary/VLAds/VLBanner.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "vllibrary/VLMath.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

void BannerConfig::schema(Schema<BannerConfig>& s) { s.field("cyclingPeriod", &BannerConfig::cyclingPeriod); }

// Needs an object that a shared_ptr already owns, so it cannot be used from the constructor.
std::weak_ptr<VLBanner> VLBanner::weakSelf() { return std::static_pointer_cast<VLBanner>(shared_from_this()); }

void VLBanner::store(const std::string& name, const AdNetworkPtr& module) {
    // A repeated name replaces the module in place and keeps its position, which decides between
    // equal backfill priorities.
    auto same = std::find_if(loaded_.begin(), loaded_.end(), [&](const Loaded& l) { return l.name == name; });
    if (same != loaded_.end())
        same->module = module;
    else
        loaded_.push_back({name, module});
}

std::vector<std::string> VLBanner::loadedNetworks() const {
    std::vector<std::string> names;
    for (const auto& l : loaded_) names.push_back(l.name);
    return names;
}

AdNetworkPtr VLBanner::loadedNetwork(const std::string& name) const {
    for (const auto& l : loaded_)
        if (l.name == name) return l.module;
    return nullptr;
}

std::optional<VLBanner::LockState> VLBanner::lockState(const std::string& name) const {
    const AdNetworkPtr module = loadedNetwork(name);
    if (!module) return std::nullopt;
    auto it = locks_.find(module.get());
    if (it == locks_.end()) return std::nullopt;
    return it->second.state;
}

void VLBanner::addNetwork(const NetworkEntry& entry) {
    if (debug_) return;
    const std::weak_ptr<VLBanner> weak = weakSelf();
    NetworkCallbacks callbacks;
    callbacks.banner = BannerCallbacks{[weak] {
        if (auto self = weak.lock()) self->sendBlockUiNotification();
    }};
    if (AdNetworkPtr module = app().get<NetworkLoader>().setUpNetwork(entry, AdType::Banner, callbacks))
        store(entry.name, module);
}

void VLBanner::setDebugMode(bool on) {
    debug_ = on;
    if (!on) return;
    AdNetworkPtr dummy = app().get<NetworkLoader>().getInstance(std::string(kDebugNetwork));
    if (!dummy) return;
    // The dummy comes from getInstance, not setUpNetwork, so its initialisation and its banner
    // fields are supplied by hand here.
    dummy->init(Value::table(), {});
    dummy->addConfiguration(AdType::Banner, {100, 1});
    store(std::string(kDebugNetwork), dummy);
}

void VLBanner::setConfiguration(const BannerConfig& config) {
    // A section without the period returns to the default even if an earlier one set another
    // value. A rotation timer already running keeps its old length; the new one applies from the
    // next startRotation.
    cycleInterval_ = config.cyclingPeriod.value_or(kDefaultCycleInterval);
}

void VLBanner::configure(const Value& section) {
    setConfiguration(fromValue<BannerConfig>(section, Where{&app().console(), "VLBanner", "setConfiguration"}));
}

void VLBanner::addNetworkEntry(const Value& entry) {
    addNetwork(fromValue<NetworkEntry>(entry, Where{&app().console(), "VLBanner", "addNetwork"}));
}

// Only remembered: the values reach a module with the next showBanner call.
void VLBanner::setBannerPosition(double x, double y) {
    x_ = x;
    y_ = y;
}

// The draw works on positions in loaded_, but the result is a name, because requests are queued
// and repeated by name.
std::string VLBanner::weightedPick() {
    std::vector<WeightedEntry> candidates;
    for (std::size_t i = 0; i < loaded_.size(); ++i) {
        const auto weight =
            loaded_[i].module->getConfigurationField(AdType::Banner, std::string(kBannerScreen), NetworkField::Weight);
        if (weight && *weight > 0) candidates.push_back({Value(static_cast<double>(i)), *weight});
    }
    const auto pick = drawNumberFromDistribution(app().random(), candidates);
    return pick ? loaded_[static_cast<std::size_t>(pick->asNumber())].name : std::string();
}

void VLBanner::showBanner(const std::optional<std::string>& name) {
    if (!locks_.empty()) {
        // The pick is made now, not when the request is served, and a later request overwrites it.
        // A canceled lock queues requests just as a waiting one does.
        next_ = name ? *name : weightedPick();
        return;
    }
    current_ = name ? *name : weightedPick();
    if (debug_) current_ = std::string(kDebugNetwork);
    const AdNetworkPtr module = loadedNetwork(current_);
    if (!module) {
        app().console().print(
            "VLAds :: Warning : Trying to display banner from unavailable network or no network enabled");
        return;
    }
    const std::weak_ptr<VLBanner> weak = weakSelf();
    const std::weak_ptr<AdNetwork> weakModule = module;
    // The lock and its time-out are in place before the module is called, because a module may
    // answer from within its showBanner and loaded must then find the lock.
    Lock& lock = locks_[module.get()];
    lock.state = LockState::Waiting;
    lock.timeout.start(app(), kBannerLoadTimeoutTime, [weak, weakModule] {
        if (auto self = weak.lock()) self->loaded(weakModule, false);
    });
    // Set before the answer, so that hideBanner reaches the module while its banner is still
    // loading.
    active_ = true;
    (void)safeCall(
        app(),
        [&] {
            module->showBanner(x_, y_, anchor_, [weak, weakModule](bool ok, const std::string&) {
                if (auto self = weak.lock()) self->loaded(weakModule, ok);
            });
        },
        "VLBanner.showBanner");
}

void VLBanner::loaded(const std::weak_ptr<AdNetwork>& module, bool ok) {
    const AdNetworkPtr network = module.lock();
    if (!network) return;
    auto it = locks_.find(network.get());
    std::optional<LockState> state;
    if (it != locks_.end()) {
        // Copied out, since the entry may be erased before the state is used. It stays empty when
        // the module has no lock.
        state = it->second.state;
        it->second.timeout.cancel();
    }
    if (!ok) {
        const std::weak_ptr<VLBanner> weak = weakSelf();
        // The delay lets the module's callback return before the module is asked to hide or show
        // again. The lock remains until failed erases it, so requests made meanwhile are queued.
        afterDelay(app(), kFailureDelay, [weak, module, state] {
            if (auto self = weak.lock()) self->failed(module, state);
        });
        return;
    }
    usedBackfill_.clear();
    if (!state) {
        app().console().print("VLBanner :: Warning :: Somehow reached an unreachable state (late response)");
        return;
    }
    // Erased before the queued request is served; otherwise showBanner would see the lock and put
    // that request straight back into next_.
    locks_.erase(it);
    if (*state == LockState::Waiting) {
        startRotation();
        return;
    }
    // Taken out first because hideBanner clears next_.
    const std::optional<std::string> request = std::exchange(next_, std::nullopt);
    hideBanner();
    if (request) showBanner(*request);
}

void VLBanner::failed(const std::weak_ptr<AdNetwork>& module, std::optional<LockState> state) {
    // A failure that meets no request (its time-out answered for it already) leaves the banner of
    // whatever network has shown since, and the queued request, alone.
    if (!state) return;
    // The request is saved from hideBanner, which also marks the remaining locks canceled. The
    // choice below therefore goes by `state`, noted when the answer came in, and not by the lock.
    const std::optional<std::string> request = std::exchange(next_, std::nullopt);
    hideBanner();
    if (const AdNetworkPtr network = module.lock()) locks_.erase(network.get());
    if (request)
        showBanner(*request);
    else if (*state == LockState::Waiting)
        displayBackFillNetwork();
}

void VLBanner::startRotation() {
    if (cycleInterval_ <= 0) return;
    const std::weak_ptr<VLBanner> weak = weakSelf();
    // The period is in seconds and the timer in milliseconds: 30 becomes 30000. The timer fires
    // once; the next round starts when loaded receives a success for the new banner.
    rotation_.start(app(), cycleInterval_ * 1000, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->hideBanner();
        self->showBanner();
    });
}

void VLBanner::hideBanner() {
    // Marked, not erased: the module still owes an answer, which has to find its lock, and until
    // then no new request may be sent.
    for (auto& [module, lock] : locks_) lock.state = LockState::Canceled;
    rotation_.cancel();
    // A second hide in a row does not call the module again, because active_ is already false.
    if (active_)
        if (const AdNetworkPtr module = loadedNetwork(current_))
            (void)safeCall(
                app(), [&] { module->hideBanner(); }, "VLBanner.hideBanner");
    active_ = false;
    next_.reset();
}

// Example: A (no priority) fails, with B at 3, C at 2 and D at 0 registered. C is shown first,
// then B if C fails. If B fails too, A and D do not qualify, so the walk ends and its list is
// cleared for the next request.
void VLBanner::displayBackFillNetwork() {
    // Networks are told apart by module, so a second name of a module that failed is no backfill.
    std::vector<const AdNetwork*> tried;
    if (const AdNetworkPtr current = loadedNetwork(current_)) tried.push_back(current.get());
    for (const auto& name : usedBackfill_)
        if (const AdNetworkPtr used = loadedNetwork(name)) tried.push_back(used.get());
    const Loaded* best = nullptr;
    double bestPriority = 0;
    for (const auto& l : loaded_) {
        if (std::find(tried.begin(), tried.end(), l.module.get()) != tried.end()) continue;
        const auto priority =
            l.module->getConfigurationField(AdType::Banner, std::string(kBannerScreen), NetworkField::BackfillPriority);
        if (!priority || *priority <= 0) continue;
        // The strict comparison leaves the earliest registered network in place among equal
        // priorities.
        if (!best || *priority < bestPriority) {
            best = &l;
            bestPriority = *priority;
        }
    }
    if (!best) {
        usedBackfill_.clear();
        return;
    }
    // Copied because `best` points into loaded_, which must not be relied on across the call
    // below.
    const std::string name = best->name;
    // Recorded before showBanner: an immediate success clears the list, and adding the name
    // afterwards would leave it marked as tried.
    usedBackfill_.push_back(name);
    showBanner(name);
}

void VLBanner::sendBlockUiNotification() {
    // Locks are left as they are, so a request still pending can start the rotation again when it
    // succeeds.
    rotation_.cancel();
    postAdNotification(app(), kVLWillBlockUI);
}

void VLBanner::bind(Binder<VLBanner>& b) {
    using B = VLBanner;
    b.name("VLBanner")
        .function("addNetwork", [](B& m, const NetworkEntry& entry) { m.addNetwork(entry); })
        .function("showBanner", [](B& m, const std::optional<std::string>& name) { m.showBanner(name); })
        .function("hideBanner", [](B& m) { m.hideBanner(); })
        .function("setBannerPosition", [](B& m, double x, double y) { m.setBannerPosition(x, y); })
        .function("setAnchorPoint", [](B& m, const std::optional<BannerAnchor>& anchor) { m.setAnchorPoint(anchor); })
        .function("setConfiguration", [](B& m, const BannerConfig& config) { m.setConfiguration(config); })
        .function("setDebugMode", [](B& m, bool on) { m.setDebugMode(on); })
        .property("cycleInterval", [](const B& m) { return m.cycleInterval(); })
        .property("currentNetwork", [](const B& m) { return m.currentNetwork(); })
        .property("nextRequest", [](const B& m) { return m.nextRequest(); })
        .property("usedBackfill", [](const B& m) { return m.usedBackfill(); })
        .constant("kBannerLoadTimeoutTime", kBannerLoadTimeoutTime)
        .constant("lockStates", Value::record({{"waiting", "waiting"}, {"canceled", "canceled"}, {"empty", "empty"}}));
}

VL_REGISTER_MODULE(modules::VLAdsFolder::VLBanner, moduleValue<VLBanner>);

}  // namespace vl
