#pragma once
// VLTransition-v1 ("vllibrary.old.VLTransition-v1", reached only by that versioned name): the
// first transition registry. Loading it keeps the engine's own calls in the table `old` of the
// global `VL` (`transitionTo`, `transitionFrom`, `transitionDissolve`, `transitionCancel`, over
// engine::Transitions) and puts its wrapped calls in their place in the global `transition`
// library: `to` / `from` (target, params, add) and `dissolve` (source, destination, duration,
// delay, add) remember what they start in one global list unless add is false, `cancel` of
// nothing does nothing, and `cancelAll` cancels every listed transition (the list keeps its
// entries; handles are numbers, so a finished transition is held by nobody). It sets the global
// `addTransitionControlsToTable`, replacing the current registry's mixin (VLTransition.hpp): on a
// record it makes `transitions` a new empty table and adds `startTransition(t)` (held at the
// next position, which it returns) or `startTransition(id, t)` (what the id held is cancelled
// first), `cancelTransition(idOrPosition)` and `cancelAllTransitions()` (the entries stay).
//
// The engine has no cross-dissolve of its own: `dissolve` fades the source out and the
// destination in over the duration after the delay, both listed, and answers the destination's
// transition.
#include <optional>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/transition/Transitions.hpp"

namespace engine {
class App;
}

namespace vl {

class TransitionV1 : public ModuleObject {
public:
    explicit TransitionV1(engine::App& app);
    VL_BOUND(TransitionV1);

    engine::TransitionId to(const Value& target, const engine::TransitionParams& params, std::optional<bool> add);
    engine::TransitionId from(const Value& target, const engine::TransitionParams& params, std::optional<bool> add);
    engine::TransitionId dissolve(const Value& source, const Value& destination, double duration, double delay,
                                  std::optional<bool> add);
    void cancel(const Value& transition);
    void cancelAll();
    // The mixin, on a record.
    void addTransitionControlsToTable(const Value& object);

    // The live transitions of the global list.
    std::vector<engine::TransitionId> listed() const;

private:
    engine::TransitionId remember(engine::TransitionId id, std::optional<bool> add);
    std::vector<engine::TransitionId> list_;
};

}  // namespace vl
