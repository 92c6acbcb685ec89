/*
 * Files ad objects in a map from network to a set of objects, so one object can be filed once per
 * network however often it is added. Additions and removals change the map first and call the
 * listeners afterwards, so a listener that queries the storage sees the new state. The queries
 * look inside the sets, because a network may have an entry with nothing in it. The binding at the
 * end passes sets to scripts as plain lists.
 */
#include "vllibrary/VLAds/AdObjectStorage.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

void AdObjectStorage::add(const AdObjectPtr& adObject) {
    if (!adObject) return;
    storage_[adObject->network()].insert(adObject);
    // Walking the member itself would break if a listener appended to it, as the vector may
    // reallocate. A listener added during this loop is first called for the next addition.
    const auto listeners = addListeners;  // a listener may add listeners
    for (const auto& l : listeners) l(*this, adObject);
}

void AdObjectStorage::remove(const AdObjectPtr& adObject) {
    if (!adObject) return;
    // Uses find, not [], so that removing from an unknown network creates no entry. A set that
    // becomes empty stays in the map.
    if (auto it = storage_.find(adObject->network()); it != storage_.end()) it->second.erase(adObject);
    const auto listeners = removeListeners;
    for (const auto& l : listeners) l(*this, adObject);
}

bool AdObjectStorage::isNetworkEmpty(const AdNetworkPtr& network) const {
    auto it = storage_.find(network);
    return it == storage_.end() || it->second.empty();
}

bool AdObjectStorage::isEmpty() const {
    // Asking whether the map is empty would not do, since emptied sets keep their entries. With no
    // entries at all the answer is true.
    return std::all_of(storage_.begin(), storage_.end(), [](const auto& s) { return s.second.empty(); });
}

NetworkSet AdObjectStorage::getNetworksSetWithStorageFromArray(const NetworkList& networks) const {
    NetworkSet out;
    for (const auto& n : networks)
        if (!isNetworkEmpty(n)) out.insert(n);
    return out;
}

void AdObjectStorage::bind(Binder<AdObjectStorage>& b) {
    using S = AdObjectStorage;
    b.name("AdObjectStorage")
        .method("add", [](S& s, const AdObjectPtr& ad) { s.add(ad); })
        .method("remove", [](S& s, const AdObjectPtr& ad) { s.remove(ad); })
        .method("isNetworkEmpty", [](const S& s, const AdNetworkPtr& n) { return s.isNetworkEmpty(n); })
        .method("isEmpty", [](const S& s) { return s.isEmpty(); })
        .method("getStorageForNetwork",
                [](S& s, const AdNetworkPtr& n) {
                    const auto& set = s.getStorageForNetwork(n);
                    // The script gets a copy, so changing the list does not change the storage.
                    return std::vector<AdObjectPtr>(set.begin(), set.end());
                })
        .method("getNetworksSetWithStorageFromArray", [](const S& s, const std::vector<AdNetworkPtr>& networks) {
            const NetworkSet set = s.getNetworksSetWithStorageFromArray(networks);
            return std::vector<AdNetworkPtr>(set.begin(), set.end());
        });
}

void AdObjectStorageModule::bind(Binder<AdObjectStorageModule>& b) {
    b.name("AdObjectStorage").function("new", [](const Value&) { return AdObjectStorage::create(); });
}

VL_REGISTER_MODULE(modules::VLAdsFolder::AdObjectStorage, moduleValue<AdObjectStorageModule>);

}  // namespace vl
