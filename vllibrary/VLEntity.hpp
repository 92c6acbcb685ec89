#pragma once
// VLEntity: the older life cycle, beside the game object's. An entity, once initialised,
// follows the game's global notifications on the default centre: "pauseEvent" pauses it,
// "resumeEvent" resumes it, "restartEvent" finishes and initialises it afresh, and
// "kGameOverNotification" and "kExitGameNotification" finish it. It has timer controls and the
// library's own tween registry, which pause, resume and end with it; no children, no machine:
// two flags, `initialized` and `finished`.
//
// States: new (neither flag) → running (initialized) → finished (finished; initialized as it
// was). Only the restart signal brings a finished entity back. An entity finished before it was
// initialised stays finished.
//
// Ownership: the centre holds the entity weakly as the observer of its five signals, so a dropped
// entity hears nothing more. A record given the capability (the dynamic `extend`) holds it under
// `entity`; the capability holds the record weakly.
#include <functional>
#include <memory>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace vl {

class Entity;
using EntityHook = std::function<void(Entity& entity)>;
struct EntityCallbacks {
    EntityHook onInit{}, onPause{}, onResume{}, onFinish{};
};

class Entity : public Object, public TimerControls, public ImprovedTransitionControls {
public:
    using Hook = EntityHook;
    using Callbacks = EntityCallbacks;
    // `extend` for C++ owners: a new entity with these hooks.
    static std::shared_ptr<Entity> create(engine::App& app, Callbacks callbacks = {});
    Entity(engine::App& app, Callbacks callbacks);
    VL_BOUND(Entity);
    std::string typeName() const override { return "entity"; }

    // Registers the five signals, calls onInit, marks initialised; nothing when finished or
    // already initialised.
    void init();
    // Pauses the timers, then the tweens, then calls onPause (in any state).
    void doPause();
    // Resumes the timers, then the tweens, then calls onResume (in any state).
    void resume();
    // Stops the timers and cancels the tweens, deregisters the signals, calls onFinish, marks
    // finished; nothing when finished.
    void finish();
    // The restart signal: finish, both flags cleared, init.
    void restart();

    bool initialized() const { return initialized_; }
    bool finished() const { return finished_; }
    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

    // The value the hooks of a record host receive, and the centre's observer: the record when
    // there is one, else the entity.
    Value self() const;
    void hostBy(const Value& record);

private:
    void call(const Hook& hook, const char* field);
    void flagsChanged();

    engine::App& app_;
    Callbacks callbacks_;
    bool initialized_ = false, finished_ = false;
    engine::ScopedConnection listening_[5];
    std::weak_ptr<Table> record_;
};

// `extend` (object, callbacks) for dynamic callers: an entity reference takes the hooks of the
// callbacks record; a record gets the capability (its fields: the operations taking the record
// first, the timer controls, the registry's pauseAllTransitions, resumeAllTransitions and
// cancelAllTransitions, the hooks onInit ... from the callbacks record, and the flags
// `initialized` and `finished`, kept current). Returns the object.
Value extendEntity(engine::App& app, const Value& object, const Value& callbacks);

// The module "vllibrary.VLEntity": `extend`.
class EntityModule : public ModuleObject {
public:
    explicit EntityModule(engine::App& app);
    VL_BOUND(EntityModule);
};

}  // namespace vl
