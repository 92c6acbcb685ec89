#pragma once
// AdObjectStorage: the prepared ad objects of several networks at once, per network module, with
// listeners told of every addition and removal (the rewarded videos keep their pool in one).
//
// add(adObject) puts the object into the set of its `network` and then calls every `add`
// listener in order, also when the object was there already; remove(adObject) takes it out and
// calls every `remove` listener, also when it was not there. A listener is called as
// listener(storage, adObject); users append to `addListeners` / `removeListeners` directly. An
// object without a network is filed under no network (nullptr).
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/Binding.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"
#include "vllibrary/VLAds/NetworkOrdering.hpp"

namespace vl {

class AdObjectStorage : public Object {
public:
    using Listener = std::function<void(AdObjectStorage& storage, const AdObjectPtr& adObject)>;

    static std::shared_ptr<AdObjectStorage> create() { return std::make_shared<AdObjectStorage>(); }
    VL_BOUND(AdObjectStorage);
    std::string typeName() const override { return "adObjectStorage"; }

    // The network's set, made empty on first use.
    std::set<AdObjectPtr>& getStorageForNetwork(const AdNetworkPtr& network) { return storage_[network]; }
    void add(const AdObjectPtr& adObject);
    void remove(const AdObjectPtr& adObject);
    bool isNetworkEmpty(const AdNetworkPtr& network) const;
    bool isEmpty() const;
    // The networks of the list that hold at least one ad object.
    NetworkSet getNetworksSetWithStorageFromArray(const NetworkList& networks) const;

    std::vector<Listener> addListeners, removeListeners;

private:
    std::map<AdNetworkPtr, std::set<AdObjectPtr>> storage_;
};
using AdObjectStoragePtr = std::shared_ptr<AdObjectStorage>;

// The module "vllibrary.VLAds.AdObjectStorage": `new()`.
class AdObjectStorageModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(AdObjectStorageModule);
};

}  // namespace vl
