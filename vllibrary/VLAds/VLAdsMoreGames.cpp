/*
 * Collects the networks that can show a more-games page, draws one on request and reports the
 * page's end as a notification. Entries arrive through addNetwork and gather in networks_.
 * Caching, the availability check and showing all go through weighted(), so they agree on which
 * networks count. The callbacks and the cache timer reach the object through weak pointers and do
 * nothing once it is gone.
 */
#include "vllibrary/VLAds/VLAdsMoreGames.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLMath.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

void MoreGamesConfig::schema(Schema<MoreGamesConfig>& s) {
    s.field("cache", &MoreGamesConfig::cache).field("delayCacheFor", &MoreGamesConfig::delayCacheFor);
}

void VLAdsMoreGames::addNetwork(const NetworkEntry& entry) {
    // networks_ owns the modules, so a shared pointer inside callbacks that a module keeps would
    // form a cycle and neither side would be freed.
    const std::weak_ptr<VLAdsMoreGames> weak = std::static_pointer_cast<VLAdsMoreGames>(shared_from_this());
    NetworkCallbacks callbacks;
    callbacks.moreGames = MoreGamesCallbacks{[weak] {
                                                 if (auto self = weak.lock()) self->didClose();
                                             },
                                             [weak] {
                                                 if (auto self = weak.lock()) self->didFail();
                                             }};
    // Two entries can yield the same module. It is kept once, as a second copy would be a second
    // ticket in the draw: with two networks of weight 1, the doubled one would win two times in
    // three.
    if (AdNetworkPtr module = app().get<NetworkLoader>().setUpNetwork(entry, AdType::MoreGames, callbacks))
        if (std::find(networks_.begin(), networks_.end(), module) == networks_.end()) networks_.push_back(module);
}

void VLAdsMoreGames::addNetworkEntry(const Value& entry) {
    addNetwork(fromValue<NetworkEntry>(entry, Where{&app().console(), "VLAdsMoreGames", "addNetwork"}));
}

void VLAdsMoreGames::setConfiguration(const MoreGamesConfig& config) {
    // A section without "cache" leaves the flag unset, so a later one can still start the timer.
    // Once started, later sections change neither the delay nor the request.
    if (!config.cache || cacheRequested_) return;
    cacheRequested_ = true;
    const std::weak_ptr<VLAdsMoreGames> weak = std::static_pointer_cast<VLAdsMoreGames>(shared_from_this());
    cacheTimer_.start(app(), config.delayCacheFor, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // weighted() runs when the timer fires, so networks added during the delay are included.
        // Each network has its own safeCall instead of one around the loop.
        for (const auto& network : self->weighted())
            (void)safeCall(
                self->app(), [&] { network->enableMoreGamesCache(); }, "VLAdsMoreGames.enableMoreGamesCache");
    });
}

void VLAdsMoreGames::configure(const Value& section) {
    (void)safeCall(
        app(),
        [&] {
            // The conversion of the section runs inside the guarded call as well, not just the
            // setting.
            setConfiguration(
                fromValue<MoreGamesConfig>(section, Where{&app().console(), "VLAdsMoreGames", "setConfiguration"}));
        },
        "VLAdsMoreGames.setConfiguration");
}

std::vector<AdNetworkPtr> VLAdsMoreGames::weighted() const {
    std::vector<AdNetworkPtr> out;
    for (const auto& network : networks_) {
        // Read afresh on each call, so a changed weight counts from the next check or draw.
        const auto weight =
            network->getConfigurationField(AdType::MoreGames, std::string(kMoreGamesScreen), NetworkField::Weight);
        if (weight && *weight > 0) out.push_back(network);
    }
    return out;
}

bool VLAdsMoreGames::hasMoreGamesNetwork() const { return !weighted().empty(); }

void VLAdsMoreGames::showMoreGames() {
    const std::vector<AdNetworkPtr> candidates = weighted();
    std::vector<WeightedEntry> distribution;
    // The indices refer to `candidates`, not networks_. The weight is dereferenced without a test
    // because weighted() has just kept the networks that have one. Weights 1 and 3 give chances of
    // 25% and 75%.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        distribution.push_back({Value(static_cast<double>(i)),
                                *candidates[i]->getConfigurationField(AdType::MoreGames, std::string(kMoreGamesScreen),
                                                                      NetworkField::Weight)});
    const auto pick = drawNumberFromDistribution(app().random(), distribution);
    // No page opens here, so no closed notification is posted either.
    if (!pick) return;
    const AdNetworkPtr network = candidates[static_cast<std::size_t>(pick->asNumber())];
    (void)safeCall(
        app(), [&] { network->showMoreGames(); }, "VLAdsMoreGames.showMoreGames");
}

void VLAdsMoreGames::didClose() { postAdNotification(app(), kMoreGamesClosedNotification); }

void VLAdsMoreGames::didFail() {
    // Posted before the alert, so listeners waiting for the page to end do not depend on the
    // player dismissing it.
    postAdNotification(app(), kMoreGamesClosedNotification);
    const VLI18n& i18n = app().get<VLI18n>();
    (void)app().get<engine::NativeUi>().showAlert(i18n.t("VLMoreGames Title"),
                                                  i18n.t("VL Generic Request Error Description"),
                                                  {i18n.t("VL Generic Confirm")});
}

void VLAdsMoreGames::bind(Binder<VLAdsMoreGames>& b) {
    using M = VLAdsMoreGames;
    b.name("VLAdsMoreGames")
        .function("showMoreGames", [](M& m) { m.showMoreGames(); })
        .function("hasMoreGamesNetwork", [](const M& m) { return m.hasMoreGamesNetwork(); })
        .function("addNetwork", [](M& m, const NetworkEntry& entry) { m.addNetwork(entry); })
        .function("setConfiguration", [](M& m, const Value& section) { m.configure(section); });
}

VL_REGISTER_MODULE(modules::VLAdsFolder::VLAdsMoreGames, moduleValue<VLAdsMoreGames>);

}  // namespace vl
