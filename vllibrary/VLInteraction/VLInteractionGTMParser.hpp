#pragma once
// VLInteraction.VLInteractionGTMParser: interaction rules read from remote tag tables.
// `newInteractionsConfig{gtmMacros, actions}` answers rule id -> interaction configuration:
//   1. each macro of gtmMacros whose value is a record is that rule's configuration; any other
//      value names the remote table of the macro's name (VLTagsManager.getTable);
//   2. `actions` (named functions by section, searched before VLInteractionCommonActions) must
//      be a record or absent, else the error "VLInteractionGTMParser :: newConfig :: ERROR :
//      params.actions is not a table nor nil.";
//   3. the configurations are copied deep through the proxy-aware copy (generalTableCopy), so
//      remote tables become plain records;
//   4. every rule gets its `criteria` (empty when absent); in every criterion `update` and then
//      `condition` are resolved: a function or an absent field stays, a name is replaced by the
//      first function of that name in the section of the same name of the dictionaries, and a
//      name no dictionary holds is removed. reset, action, beforeAction and afterAction stay as
//      they are.
// No module of the game loads it.
#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class InteractionGTMParser : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(InteractionGTMParser);

    Value newInteractionsConfig(const Value& params);
};

}  // namespace vl
