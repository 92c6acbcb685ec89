#pragma once
// VLInteraction.VLInteractionUsageData: the interaction rules' usage data, kept in the logical
// file "VLInteractionsUsageDataFileName.json" (VLTableToDisk): one record, rule id -> that
// rule's data table. Loaded once, when the module loads (an unreadable file starts empty);
// saved whole on "applicationSuspend" and "applicationExit" and by `save`, and at no other time.
//
//   usageDataFor(id)   the record {data} whose `data` is the very table of the file's record
//                      under `id` (made empty for a new id), so what the rule changes is what
//                      is saved
//   new(config)        (the face) usageDataFor(config.interaction.id)
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class InteractionUsageData : public ModuleObject {
public:
    static constexpr std::string_view kFileName = "VLInteractionsUsageDataFileName.json";

    explicit InteractionUsageData(engine::App& app);
    VL_BOUND(InteractionUsageData);

    Value usageDataFor(const std::string& id);
    bool save();
    // The whole record (rule id -> data).
    const Value& all() const { return file_; }

private:
    Value file_;
    engine::ScopedConnection system_;
};

}  // namespace vl
