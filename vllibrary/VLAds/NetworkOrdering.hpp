#pragma once
// NetworkOrdering: in which order the networks of one ad type are asked for an ad at one screen
// name (a placement tag, or "IncentivizedScreen"): one network drawn at random by weight goes
// first, the others follow as backfill, lowest backfill priority first.
//
// Each network's weight and backfill priority are its configuration fields for the ordering's
// type and screen name (AdNetwork::getConfigurationField). `networks` is sorted once, at
// creation, by ascending backfill priority, a network without one last; the sort is stable
// (equal priorities keep the order they were given in).
//
// A draw from a list L (in that order): the networks whose weight is present and above 0 form
// the distribution, walked in order by the library's weighted draw (drawNumberFromDistribution
// over the App's random source); the pick moves to the front; from the position after it (the
// first, without a pick) every network whose backfill priority is absent or not above 0 is
// dropped. So a network with weight but no positive priority can only come first, by the draw;
// one with a priority but no weight only ever serves as backfill; one with neither never comes.
// The pick keeps the front even when its own priority is 0 or less.
//
// generateNewOrderedNetworkList draws from `networks` and keeps the result as the last list;
// generateOrderedNetworkListWithOnly draws from the members of a set (in sorted order) and keeps
// nothing; getOrderedNetworkList answers the last list, drawing one first when there is none.
// The lists are values: a caller that consumes one works on its own copy.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"

namespace engine {
class App;
}

namespace vl {

class NetworkOrdering : public Object {
public:
    NetworkOrdering(engine::App& app, AdType networkType, std::string screenName, NetworkList networks);
    static std::shared_ptr<NetworkOrdering> create(engine::App& app, AdType networkType, std::string screenName,
                                                   NetworkList networks) {
        return std::make_shared<NetworkOrdering>(app, networkType, std::move(screenName), std::move(networks));
    }
    VL_BOUND(NetworkOrdering);
    std::string typeName() const override { return "networkOrdering"; }

    AdType networkType() const { return type_; }
    const std::string& screenName() const { return screen_; }
    const NetworkList& networks() const { return networks_; }
    const std::optional<NetworkList>& lastOrderedNetworkList() const { return last_; }

    NetworkList generateNewOrderedNetworkList();
    NetworkList generateOrderedNetworkListWithOnly(const NetworkSet& only) const;
    const NetworkList& getOrderedNetworkList();
    // The network's 1-based position in `networks`, or nothing.
    std::optional<int> hasNetwork(const AdNetworkPtr& network) const;
    std::optional<double> getNetworkField(const AdNetworkPtr& network, NetworkField field) const;

private:
    NetworkList draw(NetworkList list) const;

    engine::App& app_;
    AdType type_;
    std::string screen_;
    NetworkList networks_;
    std::optional<NetworkList> last_;
};
using NetworkOrderingPtr = std::shared_ptr<NetworkOrdering>;

// The module "vllibrary.VLAds.NetworkOrdering": `new({networkType, screenName, networks})`.
class NetworkOrderingModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(NetworkOrderingModule);
};

}  // namespace vl
