#pragma once
// VLInteraction.VLInteractionManager: the singleton of the interaction rules, made when the
// module loads, and the owner of the interaction centre `notificationCenter` (a centre of its
// own, made by VLInteractionCenter). The rating flow posts its outcomes on the centre and the
// rating scheduler (VLRating) listens there, whatever the rules (the names are VLRating.hpp's
// `vl::interaction` vocabulary); a rule's criteria hear the same names.
//
// Loading adds every rule of VLConfig.VLInteractionConfig's `interactions` (rule id ->
// configuration, VLInteraction.hpp; none when the module is absent, as in this game).
//   addInteraction(id, config)  makes the rule (its usage data attached at once), keeps it
//                               under the id (replacing one of that id) and starts it on the centre
//   perform(id, params)         true after performing the rule's action when all its criteria are
//                               met (a rule without action performs nothing and still answers
//                               true); false when they are not
//   reset(id, params)           runs the rule's criterion resets
// An id without a rule prints "VLInteractionManager :: WARNING :: no such interaction \"<id>\"."
// and perform answers false. The usage data outlives the run (VLInteractionUsageData).
#include <map>
#include <memory>
#include <string>

#include "engine/Binding.hpp"
#include "vllibrary/VLInteraction/VLInteraction.hpp"
#include "vllibrary/VLNotification.hpp"

namespace engine {
class App;
}

namespace vl {

class InteractionManager : public ModuleObject {
public:
    explicit InteractionManager(engine::App& app);
    VL_BOUND(InteractionManager);
    const std::shared_ptr<NotificationCentre>& notificationCenter() const { return centre_; }

    void init();
    std::shared_ptr<Interaction> addInteraction(const std::string& id, const Value& config);
    bool perform(const std::string& id, const Value& params = {});
    void reset(const std::string& id, const Value& params = {});
    const std::map<std::string, std::shared_ptr<Interaction>>& interactions() const { return interactions_; }

private:
    std::shared_ptr<Interaction> find(const std::string& id) const;
    std::shared_ptr<NotificationCentre> centre_;
    std::map<std::string, std::shared_ptr<Interaction>> interactions_;
};

}  // namespace vl
