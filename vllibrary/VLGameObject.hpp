#pragma once
// VLGameObject: the game-object life cycle. Any display group or object gets three states
// (dead, alive, paused) driven by four inputs (start, pause, resume, stop), hooks on each
// change, children that follow their parent, optional notification signals that pause, resume
// or stop it from afar, and its own timers (TimerControls) and engine-backed transitions
// (TransitionControls), which pause, resume and stop with it.
//
// Sections: states and inputs · GameObject · addFeaturesTo · ready-made hosts · the module.
//
// The life cycle is a state machine whose transition actions are the four routines, so while a
// routine runs the object still reports its old state, and an input sent to it meanwhile (from a
// hook, a child's hook or a signal) waits and is applied after the routine, against the state
// current then. Pause and stop reach the children before the object's own hook; start and
// resume reach them after it. The object's timers and transitions halt after its hook and go on
// again before it.
//
// Ownership: a child holds its parent strongly (`gameObject_parent`); a parent holds its children
// weakly, so a child that nothing else holds leaves the set without being stopped. A child its
// parent owns (a member of the parent, or in the parent's display tree) is inserted `owned`: it
// refers to the parent weakly, since a hold back would keep the two alive for ever. The centre
// holds the object weakly as the observer of its signals. Hooks and timer callbacks must not hold
// the object itself strongly (capture a weak pointer), or a paused object keeps itself alive.
//
// Usage: a host class derives from a vl::Object kind (engine::Group, for a display group) and
// from vl::GameObject, is made as a shared_ptr, and is given the features by addFeaturesTo:
//
//     class Content : public engine::Group, public vl::GameObject { ... };
//     auto c = vl::addFeaturesTo(std::make_shared<Content>(app), {.onStart = ...}, {.pause = kPause});
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLStateMachine.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLTransition.hpp"

namespace engine {
class App;
}

namespace vl {

// ---- states and inputs ----

inline constexpr std::string_view kStateDead = "kStateDead";
inline constexpr std::string_view kStateAlive = "kStateAlive";
inline constexpr std::string_view kStatePaused = "kStatePaused";
inline constexpr std::string_view kInputStart = "kInputStart";
inline constexpr std::string_view kInputPause = "kInputPause";
inline constexpr std::string_view kInputResume = "kInputResume";
inline constexpr std::string_view kInputStop = "kInputStop";

// ---- GameObject ----

class GameObject;

// `gameObject_machine`: the life-cycle machine; `owner` refers back to the object.
class LifeCycleMachine : public StateMachine {
public:
    explicit LifeCycleMachine(GameObject& owner);
    GameObject& owner() const { return *owner_; }
    void loadState(const std::string& state) override;

private:
    GameObject* owner_;
};

// A hook, called with the object and the arguments of the input.
using GameObjectHook = std::function<void(GameObject& object, const Args& args)>;
// The hooks of addFeaturesTo, each optional.
struct GameObjectCallbacks {
    GameObjectHook onStart{}, onStop{}, onPause{}, onResume{};
    static void schema(Schema<GameObjectCallbacks>& s);
};
// The signals of addFeaturesTo; an absent one is not listened for. `stop` absent: `teardown`.
struct GameObjectNotifications {
    std::shared_ptr<NotificationCentre> notificationsObserver{};  // default: the global centre
    std::optional<Signal> pause{}, resume{}, stop{}, teardown{};
    static void schema(Schema<GameObjectNotifications>& s);
};
struct GameObjectInsertOptions {
    bool noAutoSync = false;  // keep the child's state as it is
    bool owned = false;       // the parent owns the child: the child's link back is weak
    static void schema(Schema<GameObjectInsertOptions>& s);
};

class GameObject : public TimerControls, public TransitionControls {
public:
    using Hook = GameObjectHook;
    using Callbacks = GameObjectCallbacks;
    using Notifications = GameObjectNotifications;
    using InsertOptions = GameObjectInsertOptions;

    explicit GameObject(engine::App& app);
    ~GameObject() override = default;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // ---- the operations ----
    // Send "kInputStart", "kInputStop", "kInputPause" or "kInputResume" with the arguments.
    void gameObject_start(const Args& args = {});
    void gameObject_stop(const Args& args = {});
    void gameObject_pause(const Args& args = {});
    void gameObject_resume(const Args& args = {});
    // Links a child (unlinking it from another parent first) and, unless `noAutoSync`, brings it
    // to the state this object reports now; inserting it again only synchronises it.
    void gameObject_insert(const std::shared_ptr<GameObject>& child, InsertOptions options = {});
    // Unlinks a child (its state does not change); "WARNING : VLGameObject : remove - no such
    // child" when it is not one.
    void gameObject_remove(const std::shared_ptr<GameObject>& child);
    // Unlinks from the parent; "WARNING : VLGameObject : removeSelf - no parent" without one.
    void gameObject_removeSelf();

    // ---- the hooks (by default the callbacks given to addFeaturesTo) ----
    virtual void gameObject_onStart(const Args& args);
    virtual void gameObject_onStop(const Args& args);
    virtual void gameObject_onPause(const Args& args);
    virtual void gameObject_onResume(const Args& args);
    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

    // ---- fields ----
    // The state the machine reports ("kStateDead" until started).
    const std::string& gameObject_state() const { return machine_.state(); }
    // True in any state but dead.
    bool isAlive() const { return machine_.state() != kStateDead; }
    LifeCycleMachine& gameObject_machine() { return machine_; }
    const LifeCycleMachine& gameObject_machine() const { return machine_; }
    // The live children (held weakly), in insertion order.
    std::vector<std::shared_ptr<GameObject>> gameObject_children() const;
    std::shared_ptr<GameObject> gameObject_parent() const { return parentLink_.lock(); }
    const std::shared_ptr<NotificationCentre>& gameObject_notificationsObserver() const { return centre_; }
    const std::optional<Signal>& gameObject_pauseNotification() const { return pauseSignal_; }
    const std::optional<Signal>& gameObject_resumeNotification() const { return resumeSignal_; }
    const std::optional<Signal>& gameObject_stopNotification() const { return stopSignal_; }
    // The object as a value (the observer its centre holds weakly); nil before addFeaturesTo.
    Value gameObject_value() const;

    // What addFeaturesTo does: `self` and `host` are the object's own shared pointer.
    void installFeatures(std::weak_ptr<GameObject> self, std::weak_ptr<Object> host, Callbacks callbacks,
                         Notifications notifications);

    // The operations, the timer controls and the transition registry for dynamic callers, each
    // taking the object first; `gameObject_state` (read-only).
    static void bind(Binder<GameObject>& b);

protected:
    // Called after each change of state has loaded the new state (the record form mirrors it).
    virtual void gameObject_stateLoaded() {}

private:
    friend class LifeCycleMachine;
    friend struct LifeCycleRoutines;
    void send(std::string_view input, const Args& args);
    void startRoutine(const Args& args);
    void pauseRoutine(const Args& args);
    void resumeRoutine(const Args& args);
    void stopRoutine(const Args& args);
    void forEachChild(void (GameObject::*operation)(const Args&));
    void listen(engine::ScopedConnection& listening, const std::optional<Signal>& signal, const Value& method);
    bool hasChild(const GameObject* child) const;
    void purgeChildren() const;

    engine::App& gameApp_;
    LifeCycleMachine machine_;
    Callbacks callbacks_;
    std::shared_ptr<NotificationCentre> centre_;
    std::optional<Signal> pauseSignal_, resumeSignal_, stopSignal_;
    // The signals listened for now (each ends with the object).
    engine::ScopedConnection pauseListening_, resumeListening_, stopListening_;
    mutable std::vector<std::weak_ptr<GameObject>> children_;
    std::weak_ptr<GameObject> parentLink_;
    std::shared_ptr<GameObject> parentHold_;  // the link again, held, unless the parent owns this child
    std::weak_ptr<GameObject> self_;
    std::weak_ptr<Object> host_;
};

// ---- addFeaturesTo ----

// `addFeaturesTo` (object, callbacks, notifications): installs the life cycle on an object that
// derives from vl::GameObject and from a vl::Object kind, and returns that same object. Installs
// timer controls, the transition registry and the machine (dead) anew, the hooks, the centre and
// signals, and an empty child set.
template <class T>
std::shared_ptr<T> addFeaturesTo(std::shared_ptr<T> object, GameObject::Callbacks callbacks = {},
                                 GameObject::Notifications notifications = {}) {
    static_assert(std::is_base_of_v<GameObject, T> && std::is_base_of_v<Object, T>,
                  "a game object derives from vl::GameObject and from a vl::Object kind");
    object->GameObject::installFeatures(std::weak_ptr<GameObject>(object), std::weak_ptr<Object>(object),
                                        std::move(callbacks), std::move(notifications));
    return object;
}

// ---- ready-made hosts ----

// A display group with the life cycle.
class GameObjectGroup : public engine::Group, public GameObject {
public:
    explicit GameObjectGroup(engine::App& app) : GameObject(app) {}
    VL_BOUND(GameObjectGroup);
    static std::shared_ptr<GameObjectGroup> create(engine::App& app, Callbacks callbacks = {},
                                                   Notifications notifications = {});
};

// A plain object with the life cycle (services, controllers, records of state).
class GameObjectRecord : public Object, public GameObject {
public:
    explicit GameObjectRecord(engine::App& app) : GameObject(app) {}
    VL_BOUND(GameObjectRecord);
    static std::shared_ptr<GameObjectRecord> create(engine::App& app, Callbacks callbacks = {},
                                                    Notifications notifications = {});
    std::string typeName() const override { return "gameObject"; }
};

// A game object as hooks receive it (the object's value); a game object from a value: an object
// reference, or a record host by its capability `gameObject`.
template <>
struct Convert<GameObject> {
    static Value to(const GameObject& o) { return o.gameObject_value(); }
};
template <>
struct Convert<std::shared_ptr<GameObject>> {
    static constexpr std::string_view kind = "game object";
    static std::shared_ptr<GameObject> of(const Value& v) {
        return std::dynamic_pointer_cast<GameObject>(objectOf(v.isTable() ? v.get("gameObject") : v));
    }
    static bool fits(const Value& v) { return v.isNil() || of(v) != nullptr; }
    static std::shared_ptr<GameObject> from(const Value& v, const Where&) { return of(v); }
    static Value to(const std::shared_ptr<GameObject>& o) { return o ? o->gameObject_value() : Value(); }
};

// ---- the module ----

// `addFeaturesTo` for dynamic callers (the module "vllibrary.VLGameObject"): (object, callbacks,
// notifications). The object is a reference to an object that is a vl::GameObject, or a record
// (a record host: it gets the fields of every member of GameObject::bind, each taking the record
// first, the hook fields `gameObject_onStart` ... (called with the record first, so an owner may
// replace them), the field `gameObject_machine` = {state} kept current, and its capability under
// `gameObject`). Asserts its arguments with the messages "ERROR : VLGameObject : addFeaturesTo - ...".
Value addFeaturesToValue(engine::App& app, const Value& object, const Value& callbacks, const Value& notifications);

}  // namespace vl
