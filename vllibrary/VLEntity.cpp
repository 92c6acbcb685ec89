/*
 * Runs an entity's life cycle from notifications: init registers one observer per row of
 * kReactions, and each observer finds its entity again and calls the row's operation. The
 * operations drive the timers and tweens, then run a hook through call, which takes it from the
 * host record if one is alive and from the C++ callbacks otherwise. The two flags guard init and
 * finish and are mirrored into the record by flagsChanged. extendEntity either gives an existing
 * entity new hooks or fits a record with a new entity.
 */
#include "vllibrary/VLEntity.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"

namespace vl {

namespace {
// The signals in the order they are registered, each with its reaction.
struct Reaction {
    const char* signal;
    void (Entity::*operation)();
};
// Entity::listening_ has one slot for each of these five rows, and init fills it by row index, so
// a new row needs a larger array too.
constexpr Reaction kReactions[] = {
    {"pauseEvent", &Entity::doPause},          {"resumeEvent", &Entity::resume},
    {"restartEvent", &Entity::restart},        {"kGameOverNotification", &Entity::finish},
    {"kExitGameNotification", &Entity::finish},
};

// The observer method of a reaction: (observer, subject, ...) reaches the entity behind the
// observer (an entity reference, or a record holding one under `entity`).
Value reactionMethod(void (Entity::*operation)()) {
    return Function([operation](const Args& args) {
        if (args.empty()) return Value();
        const Value& observer = args[0];
        // The entity is looked up from the observer at each delivery rather than captured, so the
        // function itself does not keep it alive.
        auto entity = objectOf<Entity>(observer.isTable() ? observer.get("entity") : observer);
        if (entity) ((*entity).*operation)();
        return Value();
    });
}
}  // namespace

Entity::Entity(engine::App& app, Callbacks callbacks) : TimerControls(app), app_(app), callbacks_(std::move(callbacks)) {}

std::shared_ptr<Entity> Entity::create(engine::App& app, Callbacks callbacks) {
    return std::make_shared<Entity>(app, std::move(callbacks));
}

// Relies on shared_from_this, so the entity must be owned by a shared_ptr, as create arranges. The
// const cast is needed because this method is const while a Value takes a non-const object.
Value Entity::self() const {
    if (auto r = record_.lock()) return Value(r);
    return Value(std::const_pointer_cast<Object>(shared_from_this()));
}

// Writes the flags at once, so the record has both fields before init is ever called.
void Entity::hostBy(const Value& record) {
    record_ = record.asTable();
    flagsChanged();
}

void Entity::call(const Hook& hook, const char* field) {
    if (auto r = record_.lock()) {
        Value record(r);
        // The field is read at each call, so a hook replaced on the record later takes effect.
        // While the record lives, the C++ hook is not used, even when the field holds no function.
        if (Value f = record.get(field); f.isFunction()) f.call({record});
        return;
    }
    if (hook) hook(*this);
}

void Entity::flagsChanged() {
    if (auto r = record_.lock()) {
        Value record(r);
        record.set("initialized", initialized_);
        record.set("finished", finished_);
    }
}

void Entity::init() {
    if (finished_ || initialized_) return;
    auto centre = defaultNotificationCentre(app_);
    // With a record host the observer is the record, so hostBy has to come before init for the
    // signals to be registered under it.
    const Value observer = self();
    for (std::size_t i = 0; i < std::size(kReactions); ++i)
        listening_[i] = centre->registerObserver(Signal(kReactions[i].signal), observer,
                                                 reactionMethod(kReactions[i].operation));
    call(callbacks_.onInit, "onInit");
    // Set after the hook: onInit still sees `initialized` false.
    initialized_ = true;
    flagsChanged();
}

void Entity::doPause() {
    pauseAllTimers();
    pauseAllTransitions();
    call(callbacks_.onPause, "onPause");
}

void Entity::resume() {
    resumeAllTimers();
    resumeAllTransitions();
    call(callbacks_.onResume, "onResume");
}

void Entity::finish() {
    if (finished_) return;
    stopAllTimers();
    cancelAllTransitions();
    // The signals are dropped before onFinish runs, and init registers them again after a restart.
    for (auto& l : listening_) l.disconnect();
    call(callbacks_.onFinish, "onFinish");
    finished_ = true;
    flagsChanged();
}

void Entity::restart() {
    // Does nothing if the entity is already finished, so onFinish is not called twice; a running
    // one is finished here first. Both flags must then be cleared, because init returns early if
    // either is set.
    finish();
    initialized_ = finished_ = false;
    flagsChanged();
    init();
}

void Entity::bind(Binder<Entity>& b) {
    using E = Entity;
    b.name("VLEntity")
        .method("init", &E::init)
        .method("doPause", &E::doPause)
        .method("resume", &E::resume)
        .method("finish", &E::finish)
        .method("pauseAllTransitions", &E::pauseAllTransitions)
        .method("resumeAllTransitions", &E::resumeAllTransitions)
        .method("cancelAllTransitions", &E::cancelAllTransitions)
        .property("initialized", &E::initialized)
        .property("finished", &E::finished)
        .include<TimerControls>();
}

Value extendEntity(engine::App& app, const Value& object, const Value& callbacks) {
    if (!callbacks.isNil() && !callbacks.isTable())
        throw Error("ERROR : VLEntity : extend - argument 'callbacks' expected nil or table, got " +
                    std::string(kindOf(callbacks)));
    if (auto entity = objectOf<Entity>(object)) {
        Entity::Callbacks hooks;
        const auto hook = [&](const char* name) -> Entity::Hook {
            Value f = callbacks.isTable() ? callbacks.get(name) : Value();
            if (!f.isFunction()) return {};
            // The lambda holds the script function but not the entity, which would otherwise own
            // itself through its hooks. The argument is worked out at call time by self().
            return [f](Entity& e) { f.call({e.self()}); };
        };
        hooks.onInit = hook("onInit");
        hooks.onPause = hook("onPause");
        hooks.onResume = hook("onResume");
        hooks.onFinish = hook("onFinish");
        // All four hooks are replaced together: a name missing from the callbacks, or nil
        // callbacks, leaves that hook empty.
        entity->setCallbacks(std::move(hooks));
        return object;
    }
    if (!object.isTable())
        throw Error("ERROR : VLEntity : extend - argument 'object' expected table, got " + std::string(kindOf(object)));
    auto cap = Entity::create(app);
    hostOn(object, cap, "entity");
    // The hooks go onto the record as plain fields, where Entity::call looks them up; a missing
    // one is written as an empty Value, replacing what the record held under that name.
    for (const char* name : {"onInit", "onPause", "onResume", "onFinish"})
        object.set(name, callbacks.isTable() ? callbacks.get(name) : Value());
    cap->hostBy(object);
    return object;
}

EntityModule::EntityModule(engine::App& app) : ModuleObject(app) { (void)defaultNotificationCentre(app); }

void EntityModule::bind(Binder<EntityModule>& b) { b.name("VLEntity").function("extend", &extendEntity); }

VL_REGISTER_MODULE(modules::VLEntity, moduleValue<EntityModule>);

}  // namespace vl
