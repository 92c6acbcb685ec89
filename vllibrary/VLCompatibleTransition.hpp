#pragma once
// VLCompatibleTransition: `performTransition` starts a tween through whichever of the two
// registries a host carries: the engine-backed one of VLTransition (game objects, contents) or
// the own one of VLTransitionImproved.
#include <optional>
#include <string>

#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class TransitionControls;
class ImprovedTransitionControls;

// Engine-backed registry: an easing name in `params` is replaced in the caller's record by the
// engine's easing function of that name, then `transitionTo`(object, params, id).
void performTransition(engine::App& app, TransitionControls& host, const Value& object, const Value& params,
                       std::optional<std::string> id = std::nullopt);
// Own registry: `to` of VLTransitionImproved (loaded through the module loader), held by
// `startTransition` under the id, or under the next index without one.
void performTransition(engine::App& app, ImprovedTransitionControls& host, const Value& object, const Value& params,
                       std::optional<std::string> id = std::nullopt);
// A host given as an object reference: the engine-backed registry when it has one, else the own
// one, else nothing.
void performTransition(engine::App& app, const Value& host, const Value& object, const Value& params,
                       std::optional<std::string> id = std::nullopt);

}  // namespace vl
