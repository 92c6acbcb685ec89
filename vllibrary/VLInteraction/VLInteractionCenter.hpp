#pragma once
// VLInteraction.VLInteractionCenter: the maker of the interaction centre, a notification centre
// of its own (VLNotification's NotificationCentre: register, deregister, notify), separate from
// the default centre, so that what the rating flow and the interaction rules say to each other
// reaches no other listener. `new(config)` ignores its argument.
#include <memory>

#include "engine/Binding.hpp"
#include "vllibrary/VLNotification.hpp"

namespace engine {
class App;
}

namespace vl {

class InteractionCenterModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(InteractionCenterModule);
    std::shared_ptr<NotificationCentre> create() const { return NotificationCentre::create(app()); }
};

}  // namespace vl
