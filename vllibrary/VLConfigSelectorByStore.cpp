/*
 * Works out which app store the build targets and translates that store into keys for
 * configuration records. The constructor reads the store flags once, and indexTable then uses the
 * result for each lookup.
 */
#include "vllibrary/VLConfigSelectorByStore.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

const std::vector<std::string>& VLConfigSelectorByStore::storeNames() {
    // The order must match the flag array in the constructor, which pairs the two by index.
    static const std::vector<std::string> names = {"apple", "google", "amazon", "microsoft"};
    return names;
}

Value VLConfigSelectorByStore::defaultMappings() {
    // A new record on each call, so a caller's changes to it do not reach others. `gtm` has no
    // "microsoft" entry, so there indexTable falls back to the store's own name.
    return Value::record({
        {"ads",
         Value::record(
             {{"apple", "urliOS"}, {"google", "urlAndroid"}, {"amazon", "urlAmazon"}, {"microsoft", "urlMicrosoft"}})},
        {"analytics",
         Value::record({{"apple", "iOS"}, {"google", "android"}, {"amazon", "amazon"}, {"microsoft", "microsoft"}})},
        {"gtm", Value::record({{"apple", "appleId"}, {"google", "googleId"}, {"amazon", "amazonId"}})},
    });
}

VLConfigSelectorByStore::VLConfigSelectorByStore(engine::App& app) {
    const StoreFlags& flags = VLStore(app);
    const bool set[] = {flags.apple, flags.google, flags.amazon, flags.microsoft};
    for (std::size_t i = 0; i < storeNames().size(); ++i) {
        if (!set[i]) continue;
        // A store found earlier means more than one flag is set. With apple and amazon flagged,
        // the result is "amazon" and multiple_ is true.
        if (current_) multiple_ = true;
        current_ = storeNames()[i];
    }
}

Value VLConfigSelectorByStore::indexTable(const Value& record, const Value& mapping) const {
    if (!current_) return {};
    Value key(*current_);
    // For "google" with the `ads` mapping the key becomes "urlAndroid"; with the default nil
    // mapping it stays "google".
    if (Value mapped = mapping.get(key); !mapped.isNil()) key = mapped;
    return record.get(key);
}

void VLConfigSelectorByStore::bind(Binder<VLConfigSelectorByStore>& b) {
    using C = VLConfigSelectorByStore;
    b.name("VLConfigSelectorByStore")
        .function("getCurrentStore", &C::getCurrentStore)
        .function("getMultipleStoresDetected", &C::getMultipleStoresDetected)
        .function("indexTable", &C::indexTable)
        .property("defaultMappings", [](const C&) { return C::defaultMappings(); });
}

VL_REGISTER_MODULE(modules::VLConfigSelectorByStore, moduleValue<VLConfigSelectorByStore>);

}  // namespace vl
