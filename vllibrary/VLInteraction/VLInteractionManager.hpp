#pragma once
// VLInteraction.VLInteractionManager: the singleton that owns the interaction centre
// `notificationCenter`, made by VLInteractionCenter when the module loads. The rating flow
// posts its outcomes there and the rating scheduler (VLRating) listens there (the names are
// VLRating.hpp's `vl::interaction` vocabulary); the interaction rules of an application's
// VLInteractionConfig would hear the same names as their criteria. This game configures no
// rules, and the manager holds none: it is the centre's owner only.
#include <memory>

#include "engine/Binding.hpp"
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

private:
    std::shared_ptr<NotificationCentre> centre_;
};

}  // namespace vl
