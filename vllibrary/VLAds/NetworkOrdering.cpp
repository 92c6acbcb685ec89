/*
 * Keeps the ad networks of one placement sorted and turns them into try-lists with one random
 * choice at the front. The constructor does the only sort, and both generators lean on it, because
 * draw moves and drops entries but does not sort again. draw takes its list by value, so networks_
 * stays whole however often it is drawn from. After construction last_ is the one member that
 * changes. The binder at the end publishes the type and a `new` function that creates it.
 */
#include "vllibrary/VLAds/NetworkOrdering.hpp"

#include <algorithm>
#include <limits>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLMath.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

NetworkOrdering::NetworkOrdering(engine::App& app, AdType networkType, std::string screenName, NetworkList networks)
    : app_(app), type_(networkType), screen_(std::move(screenName)), networks_(std::move(networks)) {
    // A null network gets infinity too, as getNetworkField answers nothing for it. draw uses -1
    // for a missing priority instead, since there the network has to fail the test rather than
    // sort late.
    auto priority = [this](const AdNetworkPtr& n) {
        return getNetworkField(n, NetworkField::BackfillPriority).value_or(std::numeric_limits<double>::infinity());
    };
    // Priorities 3, none, 1, 1 become 1, 1, 3, none. They are read here once, so a priority that
    // changes later does not move its network.
    std::stable_sort(networks_.begin(), networks_.end(),
                     [&](const AdNetworkPtr& a, const AdNetworkPtr& b) { return priority(a) < priority(b); });
}

std::optional<double> NetworkOrdering::getNetworkField(const AdNetworkPtr& network, NetworkField field) const {
    if (!network) return std::nullopt;
    return network->getConfigurationField(type_, screen_, field);
}

// Example: C (priority 0, weight 70), A (priority 1, no weight), B (priority 2, weight 30). The
// distribution holds index 0 with 70 and index 2 with 30. Picking B gives B, C, A and then B, A,
// as C fails the priority test; picking C gives C, A, B.
NetworkList NetworkOrdering::draw(NetworkList list) const {
    std::vector<WeightedEntry> distribution;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto weight = getNetworkField(list[i], NetworkField::Weight);
        // The entry carries the position in `list`, so the pick leads straight back to its
        // network.
        if (weight && *weight > 0) distribution.push_back({Value(static_cast<double>(i)), *weight});
    }
    std::size_t backfillFrom = 0;
    if (auto pick = drawNumberFromDistribution(app_.random(), distribution)) {
        const auto at = static_cast<std::ptrdiff_t>(pick->asNumber());
        // A rotation, not a swap: the networks before the pick shift back by one and keep their
        // priority order. With `at` 2, a b c d becomes c a b d.
        std::rotate(list.begin(), list.begin() + at, list.begin() + at + 1);
        backfillFrom = 1;
    }
    const auto kept = std::remove_if(
        list.begin() + static_cast<std::ptrdiff_t>(backfillFrom), list.end(),
        [this](const AdNetworkPtr& n) { return getNetworkField(n, NetworkField::BackfillPriority).value_or(-1) <= 0; });
    list.erase(kept, list.end());
    return list;
}

NetworkList NetworkOrdering::generateNewOrderedNetworkList() {
    last_ = draw(networks_);
    return *last_;
}

// Walks networks_ rather than the set, which has no priority order. A network in `only` that this
// ordering does not hold is ignored.
NetworkList NetworkOrdering::generateOrderedNetworkListWithOnly(const NetworkSet& only) const {
    NetworkList members;
    for (const auto& n : networks_)
        if (only.count(n)) members.push_back(n);
    return draw(std::move(members));
}

// The reference points into last_, so its contents change with the next
// generateNewOrderedNetworkList.
const NetworkList& NetworkOrdering::getOrderedNetworkList() {
    if (!last_) generateNewOrderedNetworkList();
    return *last_;
}

std::optional<int> NetworkOrdering::hasNetwork(const AdNetworkPtr& network) const {
    auto it = std::find(networks_.begin(), networks_.end(), network);
    if (it == networks_.end()) return std::nullopt;
    return static_cast<int>(it - networks_.begin()) + 1;
}

void NetworkOrdering::bind(Binder<NetworkOrdering>& b) {
    using O = NetworkOrdering;
    b.name("NetworkOrdering")
        .property("networkType", [](const O& o) { return std::string(adTypeName(o.networkType())); })
        .property("screenName", [](const O& o) { return o.screenName(); })
        .property("networks", [](const O& o) { return o.networks(); })
        .property("lastOrderedNetworkList", [](const O& o) { return o.lastOrderedNetworkList(); })
        .method("generateNewOrderedNetworkList", [](O& o) { return o.generateNewOrderedNetworkList(); })
        .method("generateOrderedNetworkListWithOnly",
                [](const O& o, const std::vector<AdNetworkPtr>& only) {
                    // The set drops duplicates and the caller's order; neither affects the result.
                    return o.generateOrderedNetworkListWithOnly(NetworkSet(only.begin(), only.end()));
                })
        .method("getOrderedNetworkList", [](O& o) { return o.getOrderedNetworkList(); })
        .method("hasNetwork", [](const O& o, const AdNetworkPtr& n) { return o.hasNetwork(n); })
        .method("getNetworkField", [](const O& o, const AdNetworkPtr& n, std::string_view field) {
            return o.getNetworkField(n, field == "weight" ? NetworkField::Weight : NetworkField::BackfillPriority);
        });
}

namespace {
struct OrderingParams {
    std::string networkType{};
    std::string screenName{};
    std::vector<AdNetworkPtr> networks{};
    static void schema(Schema<OrderingParams>& s) {
        s.field("networkType", &OrderingParams::networkType).field("screenName", &OrderingParams::screenName);
        s.field("networks", &OrderingParams::networks);
    }
};
}  // namespace

void NetworkOrderingModule::bind(Binder<NetworkOrderingModule>& b) {
    b.name("NetworkOrdering")
        .function("new", [](const NetworkOrderingModule& m, const OrderingParams& p, const Where& w) {
            const auto type = adTypeNamed(p.networkType);
            // Thrown before create, so an unknown type name leaves no half-made ordering behind.
            if (!type) throw Error(w.error("networkType '" + p.networkType + "' is no ad type"));
            return NetworkOrdering::create(m.app(), *type, p.screenName, p.networks);
        });
}

VL_REGISTER_MODULE(modules::VLAdsFolder::NetworkOrdering, moduleValue<NetworkOrderingModule>);

}  // namespace vl
