#pragma once
// VLTransition: the engine-backed transition registry, a facade over the engine's value
// transitions (engine/transition/Transitions.hpp). Every game object carries it.
//
// Ids are any text or number the caller gives, or whole numbers the registry assigns (the
// lowest from 1 up under which no live transition is held). The map `transitions` holds engine
// handles; an entry whose transition has ended counts as gone, so the map holds them weakly.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "engine/transition/PropertyTarget.hpp"
#include "engine/transition/Transitions.hpp"

namespace engine {
class App;
}

namespace vl {

class TransitionControls {
public:
    explicit TransitionControls(engine::App& app) : transitionApp_(&app) {}
    virtual ~TransitionControls() = default;

    // Holds an engine handle under `id` (cancelling what was held there) or under the next
    // assigned index; returns the id or index.
    Value addTransitionHandle(engine::TransitionId handle, std::optional<Value> id = std::nullopt);
    // Starts the engine's transition of `object` to (or from) the values of `params`, cancelling
    // what was held under the id first; returns the id.
    Value transitionTo(std::shared_ptr<engine::PropertyTarget> object, engine::TransitionParams params,
                       std::optional<Value> id = std::nullopt);
    Value transitionFrom(std::shared_ptr<engine::PropertyTarget> object, engine::TransitionParams params,
                         std::optional<Value> id = std::nullopt);
    // The engine's pause and resume of the transition under the id; nothing when none is held.
    void pauseTransition(const Value& id);
    void resumeTransition(const Value& id);
    // The engine's cancel of the transition under the id, and the id is forgotten.
    void cancelTransition(const Value& id);
    // The same for every transition held when the call begins (cancel-all leaves the entries,
    // which are gone with their transitions).
    void pauseAllTransitions();
    void resumeAllTransitions();
    void cancelAllTransitions();

    // The live transition under an id.
    std::optional<engine::TransitionId> transition(const Value& id) const;
    std::vector<Value> transitionIds() const;
    // Installing again: a new empty map (the transitions of the old one run on).
    void resetTransitionControls() { transitions_.clear(); }

    // The registry for dynamic callers, each taking the host first: transitionTo /
    // transitionFrom (object, params record, id) return the id.
    static void bind(Binder<TransitionControls>& b);

private:
    Value idOrNext(const std::optional<Value>& id) const;
    std::vector<engine::TransitionId> held() const;
    engine::Transitions& engineTransitions() const;
    engine::App* transitionApp_;
    mutable std::map<Value, engine::TransitionId, Value::KeyLess> transitions_;
};

// `addControlsToTable` (also `addTransitionControlsToTable` and
// `addImprovedTransitionControlsToTable` of this module): (re)installs the registry on a host.
inline void addControlsToTable(TransitionControls& host) { host.resetTransitionControls(); }
inline void addTransitionControlsToTable(TransitionControls& host) { host.resetTransitionControls(); }
inline void addImprovedTransitionControlsToTable(TransitionControls& host) { host.resetTransitionControls(); }

// The property target of a value: a record (its numeric fields) or an object reference that is
// a property target (a display object); nullptr otherwise.
std::shared_ptr<engine::PropertyTarget> propertyTargetOf(const Value& object);

// The module "vllibrary.VLTransition": the installer of the registry under its three names (on
// a host object that carries it), then the engine service's operations (handles are numbers).
// Loading it sets the global `addTransitionControlsToTable`.
class TransitionModule : public ModuleObject {
public:
    explicit TransitionModule(engine::App& app);
    VL_BOUND(TransitionModule);
};

}  // namespace vl
