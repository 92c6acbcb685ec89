/*
 * Gives an object a dead, alive and paused life cycle that spreads to its children. The public
 * operations send an input to the state machine, whose transitions call the four routines; these
 * run the hooks, drive timers and transitions, connect or drop the signal listeners and pass the
 * input on to the children. Features must be installed before an object can take children, since
 * linking needs a shared handle to the object itself. The last part offers the same behaviour to
 * plain script tables, through a capability object that forwards hooks to the table's fields.
 */
#include "vllibrary/VLGameObject.hpp"

// Sections: the life-cycle definition · operations · routines · children · signals ·
// installation · ready-made hosts · the record form and the module.
#include <algorithm>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

// ---- the life-cycle definition ----

struct LifeCycleRoutines {
    // The cast holds because this file gives the definition just to machine_, the life-cycle
    // machine that each game object owns.
    static GameObject& owner(StateMachine& m) { return static_cast<LifeCycleMachine&>(m).owner(); }
    static void start(StateMachine& m, const Args& p, const std::string&, const std::string&) { owner(m).startRoutine(p); }
    static void pause(StateMachine& m, const Args& p, const std::string&, const std::string&) { owner(m).pauseRoutine(p); }
    static void resume(StateMachine& m, const Args& p, const std::string&, const std::string&) {
        owner(m).resumeRoutine(p);
    }
    static void stop(StateMachine& m, const Args& p, const std::string&, const std::string&) { owner(m).stopRoutine(p); }
    // Stopping a paused object resumes it first, with the same arguments.
    static void resumeThenStop(StateMachine& m, const Args& p, const std::string&, const std::string&) {
        // resumeRoutine restarts what the pause held, brings paused children back to alive and
        // drops the resume listener, which stopRoutine does not touch. Hooks therefore see
        // onResume and then onStop.
        owner(m).resumeRoutine(p);
        owner(m).stopRoutine(p);
    }

    // One definition is built on the first call and shared by all game objects; what differs per
    // object is reached through owner(). Dead has a transition for start alone, so an object
    // cannot go from dead to paused in one input.
    static const StateMachine::Definition& definition() {
        using S = StateMachine;
        static const S::Definition d{
            std::string(kStateDead), std::nullopt,
            std::make_shared<const S::States>(S::States{
                {std::string(kStateDead), S::State{{}, {}, {{std::string(kInputStart), S::Target(std::string(kStateAlive), start)}}}},
                {std::string(kStateAlive),
                 S::State{{}, {}, {{std::string(kInputPause), S::Target(std::string(kStatePaused), pause)},
                                   {std::string(kInputStop), S::Target(std::string(kStateDead), stop)}}}},
                {std::string(kStatePaused),
                 S::State{{}, {}, {{std::string(kInputResume), S::Target(std::string(kStateAlive), resume)},
                                   {std::string(kInputStop), S::Target(std::string(kStateDead), resumeThenStop)}}}},
            })};
        return d;
    }
};

LifeCycleMachine::LifeCycleMachine(GameObject& owner) : owner_(&owner) {}

// The base class loads first, so that gameObject_stateLoaded already reads the new state when it
// copies it elsewhere.
void LifeCycleMachine::loadState(const std::string& state) {
    StateMachine::loadState(state);
    owner_->gameObject_stateLoaded();
}

// ---- operations ----

GameObject::GameObject(engine::App& app)
    : TimerControls(app), TransitionControls(app), gameApp_(app), machine_(*this) {
    machine_.addStateMachine(LifeCycleRoutines::definition());
}

void GameObject::send(std::string_view input, const Args& args) {
    // The object stays alive until its input is done, whatever its hooks let go of.
    auto keep = host_.lock();
    machine_.transitionWithInput(std::string(input), args);
}

// These four send an input and do no work themselves. What happens depends on the current state,
// and the routines further down do it.
void GameObject::gameObject_start(const Args& args) { send(kInputStart, args); }
void GameObject::gameObject_stop(const Args& args) { send(kInputStop, args); }
void GameObject::gameObject_pause(const Args& args) { send(kInputPause, args); }
void GameObject::gameObject_resume(const Args& args) { send(kInputResume, args); }

// The hook is copied before the call, here and in the three below. A hook may install features
// anew and so replace callbacks_; the copy keeps the running function alive until it returns.
void GameObject::gameObject_onStart(const Args& args) {
    if (callbacks_.onStart) Hook(callbacks_.onStart)(*this, args);
}
void GameObject::gameObject_onStop(const Args& args) {
    if (callbacks_.onStop) Hook(callbacks_.onStop)(*this, args);
}
void GameObject::gameObject_onPause(const Args& args) {
    if (callbacks_.onPause) Hook(callbacks_.onPause)(*this, args);
}
void GameObject::gameObject_onResume(const Args& args) {
    if (callbacks_.onResume) Hook(callbacks_.onResume)(*this, args);
}

// Nil once the host is gone; listen relies on this to register nothing for such an object.
Value GameObject::gameObject_value() const {
    auto host = host_.lock();
    return host ? Value(host) : Value();
}

// ---- routines ----

namespace {
// The three signal listeners, shared by every game object: each is called with the object as
// the observer and passes the notification's payload on (the centre's own argument is dropped).
Value signalListener(void (GameObject::*operation)(const Args&)) {
    // The arguments are the observer, the centre's own argument and then the payload. A call with
    // (object, x, 5) runs the operation with (5), and one with two arguments or fewer runs it with
    // none. An observer that is no game object is ignored.
    return Function([operation](const Args& a) {
        auto object = a.empty() ? nullptr : a[0].asObjectOf<GameObject>();
        if (object) ((*object).*operation)(a.size() > 2 ? Args(a.begin() + 2, a.end()) : Args());
        return Value();
    });
}
// Built once on first use, here and in the two below. No object is captured, since the observer
// comes as the first argument.
const Value& pauseListener() {
    static const Value v = signalListener(&GameObject::gameObject_pause);
    return v;
}
const Value& resumeListener() {
    static const Value v = signalListener(&GameObject::gameObject_resume);
    return v;
}
const Value& stopListener() {
    static const Value v = signalListener(&GameObject::gameObject_stop);
    return v;
}
}  // namespace

// The listeners are in place before the hook runs, so a signal posted from onStart already reaches
// this object. Parents start before their children, and the children get no arguments. Resume is
// not listened for until the object is paused.
void GameObject::startRoutine(const Args& args) {
    listen(pauseListening_, pauseSignal_, pauseListener());
    listen(stopListening_, stopSignal_, stopListener());
    gameObject_onStart(args);
    forEachChild(&GameObject::gameObject_start);
}

// Children pause before their parent's hook. Timers and transitions are paused after that hook, so
// those that onPause itself starts are held as well. The listener for pause is swapped for the one
// for resume, while the stop listener stays.
void GameObject::pauseRoutine(const Args& args) {
    listen(resumeListening_, resumeSignal_, resumeListener());
    forEachChild(&GameObject::gameObject_pause);
    gameObject_onPause(args);
    pauseAllTimers();
    pauseAllTransitions();
    pauseListening_.disconnect();
}

// Reverses the order of the pause: timers and transitions run again before onResume, and the
// children follow their parent.
void GameObject::resumeRoutine(const Args& args) {
    listen(pauseListening_, pauseSignal_, pauseListener());
    resumeAllTimers();
    resumeAllTransitions();
    gameObject_onResume(args);
    forEachChild(&GameObject::gameObject_resume);
    resumeListening_.disconnect();
}

// Children stop first, so onStop still finds this object's timers in place. Clearing them after
// the hook also catches any that onStop started. The resume listener needs no care here, as a
// paused object goes through resumeRoutine first.
void GameObject::stopRoutine(const Args& args) {
    forEachChild(&GameObject::gameObject_stop);
    gameObject_onStop(args);
    stopAllTimers();
    cancelAllTransitions();
    pauseListening_.disconnect();
    stopListening_.disconnect();
}

// ---- children ----

void GameObject::purgeChildren() const {
    std::erase_if(children_, [](const auto& w) { return w.expired(); });
}

bool GameObject::hasChild(const GameObject* child) const {
    // Purging first matters for the comparison below: an expired entry locks to null and would
    // match a null child.
    purgeChildren();
    return std::any_of(children_.begin(), children_.end(), [child](const auto& w) { return w.lock().get() == child; });
}

// Returns strong handles in insertion order, so the children stay alive while a caller works
// through the list, even if a hook lets go of them or changes children_.
std::vector<std::shared_ptr<GameObject>> GameObject::gameObject_children() const {
    std::vector<std::shared_ptr<GameObject>> out;
    out.reserve(children_.size());
    for (const auto& w : children_)
        if (auto c = w.lock()) out.push_back(std::move(c));
    return out;
}

void GameObject::forEachChild(void (GameObject::*operation)(const Args&)) {
    // Children added meanwhile are reached by a further pass; none receives the input twice.
    std::set<std::weak_ptr<GameObject>, std::owner_less<>> visited;
    // Repeats until a pass finds nobody new. If child A inserts B while being handled, the first
    // pass reaches A, the second skips A and reaches B, and the third finds nothing and ends the
    // loop.
    for (;;) {
        bool any = false;
        // Works on a snapshot, so hooks may insert or remove children freely. A child removed
        // during the pass still gets the input if it was in the snapshot.
        for (const auto& child : gameObject_children()) {
            if (visited.count(child)) continue;
            // The set orders by ownership and not by address, so a child that dies during the loop
            // stays a valid entry and a new object at the same address is not taken for it.
            visited.insert(child);
            any = true;
            ((*child).*operation)({});
        }
        if (!any) return;
    }
}

// Links the child and then brings its state in line with this object's. The parent holds its
// children weakly; by default the child holds its parent strongly, and with the owned option that
// hold is left out, for a parent that owns the child by other means. Both checks throw before
// anything is changed.
void GameObject::gameObject_insert(const std::shared_ptr<GameObject>& child, InsertOptions options) {
    if (!child) throw Error("ERROR : VLGameObject : insert - no child to insert");
    // Walks from this object up through its ancestors. If A is the parent of B, inserting A into B
    // starts at B, reaches A and throws, which keeps the tree free of cycles.
    for (const GameObject* a = this; a; a = a->parentLink_.lock().get())
        if (a == child.get()) throw Error("ERROR : VLGameObject : insert - an object cannot be a child of itself or of its descendants");
    auto me = self_.lock();
    if (!me) throw Error("ERROR : VLGameObject : insert - the object has no game-object features (addFeaturesTo)");
    // For an object that is already a child the links stay as they are, including the kind of
    // hold, but its state is still synchronised below.
    if (!hasChild(child.get())) {
        // Leaving the old parent comes first, because gameObject_remove clears the very links set
        // on the next lines. It also keeps an object from being listed under two parents.
        if (auto old = child->parentLink_.lock()) old->gameObject_remove(child);
        child->parentLink_ = me;
        child->parentHold_ = options.owned ? nullptr : me;
        children_.push_back(child);
    }
    if (options.noAutoSync) return;
    const std::string& mine = gameObject_state();
    const std::string theirs = child->gameObject_state();
    if (mine == kStateDead) {
        child->gameObject_stop();
    } else if (mine == kStateAlive) {
        if (theirs == kStateDead)
            child->gameObject_start();
        else if (theirs == kStatePaused)
            child->gameObject_resume();
    } else if (mine == kStatePaused) {
        // Dead has no direct way to paused, so the child is started and then paused: its onStart
        // runs and then its onPause.
        if (theirs == kStateDead) {
            child->gameObject_start();
            child->gameObject_pause();
        } else if (theirs == kStateAlive) {
            child->gameObject_pause();
        }
    }
}

// Takes the child out of the list and clears both of its links. No input is sent, so a removed
// child keeps its state and, if alive, goes on running.
void GameObject::gameObject_remove(const std::shared_ptr<GameObject>& child) {
    // Unlinking may drop the last hold on this object (its child's).
    auto keep = self_.lock();
    if (!child || !hasChild(child.get())) {
        gameApp_.console().print("WARNING : VLGameObject : remove - no such child");
        return;
    }
    std::erase_if(children_, [&](const auto& w) { return w.lock() == child; });
    child->parentLink_.reset();
    child->parentHold_.reset();
}

// The parent is held in a local for the whole call, since the child's own hold on it is dropped
// along the way.
void GameObject::gameObject_removeSelf() {
    auto parent = parentLink_.lock();
    if (!parent) {
        gameApp_.console().print("WARNING : VLGameObject : removeSelf - no parent");
        return;
    }
    parent->gameObject_remove(self_.lock());
}

// ---- signals ----

void GameObject::listen(engine::ScopedConnection& listening, const std::optional<Signal>& signal, const Value& method) {
    // An object without this signal or without a centre simply does not listen; this is no error.
    // The host is registered as the observer, and the shared listeners get it back as their first
    // argument.
    if (!signal || !centre_) return;
    if (Value me = gameObject_value(); !me.isNil()) listening = centre_->registerObserver(*signal, me, method);
}

// ---- installation ----

void GameObject::installFeatures(std::weak_ptr<GameObject> self, std::weak_ptr<Object> host, Callbacks callbacks,
                                 Notifications notifications) {
    // The two handles serve different ends: self_ is used for parent and child links, host_ is
    // what hooks and observers see and what send keeps alive. For a plain table they belong to
    // different things.
    self_ = std::move(self);
    host_ = std::move(host);
    // Installed anew, the object is dead: it listens for nothing.
    pauseListening_.disconnect();
    resumeListening_.disconnect();
    stopListening_.disconnect();
    resetTimerControls();
    resetTransitionControls();
    // Puts the machine back at the definition's start. No stop input is sent, so features
    // installed over a running object do not take it through stopRoutine.
    machine_.addStateMachine(LifeCycleRoutines::definition());
    callbacks_ = std::move(callbacks);
    centre_ = notifications.notificationsObserver ? std::move(notifications.notificationsObserver)
                                                  : defaultNotificationCentre(gameApp_);
    pauseSignal_ = std::move(notifications.pause);
    resumeSignal_ = std::move(notifications.resume);
    // teardown is a second name for the stop signal and is used when stop is absent; given both,
    // stop wins.
    stopSignal_ = notifications.stop ? std::move(notifications.stop) : std::move(notifications.teardown);
    children_.clear();
}

// ---- ready-made hosts ----

std::shared_ptr<GameObjectGroup> GameObjectGroup::create(engine::App& app, Callbacks callbacks,
                                                         Notifications notifications) {
    // The object is made first and gets its features after that, because a constructor has no
    // shared handle to itself and gameObject_insert refuses an object without one.
    return addFeaturesTo(std::make_shared<GameObjectGroup>(app), std::move(callbacks), std::move(notifications));
}

std::shared_ptr<GameObjectRecord> GameObjectRecord::create(engine::App& app, Callbacks callbacks,
                                                           Notifications notifications) {
    return addFeaturesTo(std::make_shared<GameObjectRecord>(app), std::move(callbacks), std::move(notifications));
}

// ---- the dynamic form ----

void GameObjectCallbacks::schema(Schema<GameObjectCallbacks>& s) {
    using C = GameObjectCallbacks;
    s.field("onStart", &C::onStart).field("onStop", &C::onStop).field("onPause", &C::onPause).field("onResume", &C::onResume);
}

void GameObjectNotifications::schema(Schema<GameObjectNotifications>& s) {
    using N = GameObjectNotifications;
    s.field("notificationsObserver", &N::notificationsObserver)
        .field("pause", &N::pause)
        .field("resume", &N::resume)
        .field("stop", &N::stop)
        .field("teardown", &N::teardown);
}

void GameObjectInsertOptions::schema(Schema<GameObjectInsertOptions>& s) {
    // owned is not listed, so options given as a table can switch off the synchronising but not
    // change who holds whom.
    s.field("noAutoSync", &GameObjectInsertOptions::noAutoSync);
}

void GameObject::bind(Binder<GameObject>& b) {
    b.name("VLGameObject")
        .include<TimerControls>()
        .include<TransitionControls>()
        .method("gameObject_start", &GameObject::gameObject_start)
        .method("gameObject_stop", &GameObject::gameObject_stop)
        .method("gameObject_pause", &GameObject::gameObject_pause)
        .method("gameObject_resume", &GameObject::gameObject_resume)
        .method("gameObject_insert", &GameObject::gameObject_insert)
        .method("gameObject_remove", &GameObject::gameObject_remove)
        .method("gameObject_removeSelf", &GameObject::gameObject_removeSelf)
        .property("gameObject_state", &GameObject::gameObject_state);
}

void GameObjectGroup::bind(Binder<GameObjectGroup>& b) {
    b.name("VLGameObject").include<engine::Group>().include<GameObject>();
}

void GameObjectRecord::bind(Binder<GameObjectRecord>& b) { b.name("VLGameObject").include<GameObject>(); }

namespace {
// The names as they stand in a callbacks table. addFeaturesToValue puts "gameObject_" before them,
// which gives the field names RecordGameObject looks up, so the two must agree.
constexpr const char* kHooks[] = {"onStart", "onStop", "onPause", "onResume"};

// The capability of a record host: hooks are the record's fields, called with the record first,
// and the record's `gameObject_machine.state` follows the machine.
class RecordGameObject : public GameObjectRecord {
public:
    RecordGameObject(engine::App& app, const Value& record) : GameObjectRecord(app), record_(record.asTable()) {}
    // These overrides bypass callbacks_, which stays empty for a record. The field is looked up at
    // each call, so a hook replaced on the record later takes effect at once.
    void gameObject_onStart(const Args& a) override { hook("gameObject_onStart", a); }
    void gameObject_onStop(const Args& a) override { hook("gameObject_onStop", a); }
    void gameObject_onPause(const Args& a) override { hook("gameObject_onPause", a); }
    void gameObject_onResume(const Args& a) override { hook("gameObject_onResume", a); }

protected:
    void gameObject_stateLoaded() override {
        if (auto r = record_.lock()) Value(r).get("gameObject_machine").set("state", gameObject_state());
    }

private:
    void hook(const char* field, const Args& a) {
        auto r = record_.lock();
        if (!r) return;
        Value record(r);
        if (Value f = record.get(field); f.isFunction()) {
            // The record goes in front of the arguments: gameObject_pause(3) ends in the hook
            // being called with (record, 3).
            Args all{record};
            all.insert(all.end(), a.begin(), a.end());
            f.call(all);
        }
    }
    std::weak_ptr<Table> record_;
};

std::string mismatch(const char* argument, const Value& v) {
    return std::string("ERROR : VLGameObject : addFeaturesTo - argument '") + argument +
           "' expected nil or table, got type " + typeName(v.type()) + " value " + v.toString() + " instead.";
}

struct GameObjectModule : ModuleObject {
    using ModuleObject::ModuleObject;
    VL_BOUND(GameObjectModule) { b.name("VLGameObject").function("addFeaturesTo", &addFeaturesToValue); }
};
}  // namespace

// Takes either an engine object that already is a game object, whose features are installed anew,
// or a plain table, which gets a capability object of its own. The argument checks come first, so
// a wrong argument throws before the object is changed. The object passed in is also the result.
Value addFeaturesToValue(engine::App& app, const Value& object, const Value& callbacks, const Value& notifications) {
    if (!object.isTable() && !object.asObjectOf<GameObject>())
        throw Error("ERROR : VLGameObject : addFeaturesTo - trying to extend non-table object " + object.toString());
    if (!callbacks.isNil() && !callbacks.isTable()) throw Error(mismatch("callbacks", callbacks));
    if (!notifications.isNil() && !notifications.isTable()) throw Error(mismatch("notifications", notifications));
    const Where where{&app.console(), "VLGameObject", "addFeaturesTo"};
    auto signals = fromValue<GameObjectNotifications>(notifications, where);
    if (object.isObject()) {
        auto go = object.asObjectOf<GameObject>();
        go->installFeatures(go, object.asObject(), fromValue<GameObjectCallbacks>(callbacks, where), std::move(signals));
        return object;
    }
    // The record holds its capability; the capability holds the record weakly.
    auto cap = std::make_shared<RecordGameObject>(app, object);
    hostOn(object, cap, "gameObject");
    // Set before addFeaturesTo, because gameObject_stateLoaded writes into this table as soon as a
    // state is loaded.
    object.set("gameObject_machine", Value::record({{"state", kStateDead}}));
    // Without a callbacks table, hook fields already on the record stay in use. With one, all four
    // are overwritten: passing just onStart clears the other three.
    if (callbacks.isTable())
        for (const char* hook : kHooks) object.set("gameObject_" + std::string(hook), callbacks.get(hook));
    // No callbacks are passed on, since the hooks now live in the record's fields.
    addFeaturesTo(cap, {}, std::move(signals));
    return object;
}

VL_REGISTER_MODULE(modules::VLGameObject, moduleValue<GameObjectModule>);

}  // namespace vl
