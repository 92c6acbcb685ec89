#pragma once
// VLConfigSelectorByStore: the current store of the build, from the store flags VLStore (the
// last flagged of "apple", "google", "amazon", "microsoft", in that order; chosen once, when
// the module loads), and the per-store values of configuration records: `indexTable` reads a
// record under the current store's name, or under the key a mapping gives for that store.
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class VLConfigSelectorByStore : public Object {
public:
    explicit VLConfigSelectorByStore(engine::App& app);
    std::string typeName() const override { return "VLConfigSelectorByStore"; }
    // The module's face: getCurrentStore, getMultipleStoresDetected, indexTable(record, mapping)
    // and `defaultMappings`.
    VL_BOUND(VLConfigSelectorByStore);

    // The store names in their fixed order.
    static const std::vector<std::string>& storeNames();
    // The three mappings from store name to key: `ads`, `analytics`, `gtm`.
    static Value defaultMappings();

    // Nothing when no store flag is set.
    const std::optional<std::string>& getCurrentStore() const { return current_; }
    bool getMultipleStoresDetected() const { return multiple_; }
    // The record's value under the current store's key (its mapping entry when `mapping` has
    // one, else the store's name); nil without a current store.
    Value indexTable(const Value& record, const Value& mapping = {}) const;

private:
    std::optional<std::string> current_;
    bool multiple_ = false;
};

}  // namespace vl
