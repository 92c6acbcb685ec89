/*
 * Lets an object name its running transitions by ids of its choice and control them singly or
 * together. The map from id to engine handle is the shared state, and lookups go through
 * transition(), which drops an entry once the engine says its handle is no longer live. Finished
 * transitions therefore need no callback to be forgotten. The module part offers the engine's own
 * calls by handle and installs the controls on hosts.
 */
#include "vllibrary/VLTransition.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

// A table gets a new wrapper at each call, while an object must itself be a property target. Other
// values give nullptr, which the callers here hand on to the engine unchecked.
std::shared_ptr<engine::PropertyTarget> propertyTargetOf(const Value& object) {
    if (object.isTable()) return std::make_shared<engine::RecordTarget>(object);
    if (object.isObject()) return object.asObjectOf<engine::PropertyTarget>();
    return nullptr;
}

engine::Transitions& TransitionControls::engineTransitions() const {
    return transitionApp_->get<engine::Transitions>();
}

std::optional<engine::TransitionId> TransitionControls::transition(const Value& id) const {
    auto it = transitions_.find(id);
    if (it == transitions_.end()) return std::nullopt;
    if (!engineTransitions().isLive(it->second)) {
        // Erasing in a const lookup works because the map is mutable, and it frees the id for
        // idOrNext.
        transitions_.erase(it);
        return std::nullopt;
    }
    return it->second;
}

std::vector<Value> TransitionControls::transitionIds() const {
    std::vector<Value> ids;
    // Iterates over a copy, since transition() may erase the entry being visited and invalidate
    // the iterator.
    for (const auto& [id, handle] : std::map(transitions_))
        if (transition(id)) ids.push_back(id);
    return ids;
}

std::vector<engine::TransitionId> TransitionControls::held() const {
    std::vector<engine::TransitionId> out;
    for (const auto& [id, handle] : std::map(transitions_))
        if (auto h = transition(id)) out.push_back(*h);
    return out;
}

Value TransitionControls::idOrNext(const std::optional<Value>& id) const {
    if (id && !id->isNil()) return *id;
    // Picks the lowest whole number from 1 that has no live transition: with 1 and 3 live the
    // result is 2, and a finished 1 is handed out again.
    double n = 1;
    while (transition(Value(n))) ++n;
    return Value(n);
}

Value TransitionControls::addTransitionHandle(engine::TransitionId handle, std::optional<Value> id) {
    // Adopts a transition started elsewhere. Only a given id can be occupied, as idOrNext returns
    // a free number otherwise.
    if (id && !id->isNil()) cancelTransition(*id);
    Value key = idOrNext(id);
    transitions_[key] = handle;
    return key;
}

Value TransitionControls::transitionTo(std::shared_ptr<engine::PropertyTarget> object, engine::TransitionParams params,
                                       std::optional<Value> id) {
    Value key = idOrNext(id);
    // The previous holder of the key is cancelled before the new transition starts, so an id never
    // stands for two running transitions. For a number freshly chosen by idOrNext this finds
    // nothing.
    cancelTransition(key);
    transitions_[key] = engineTransitions().to(std::move(object), std::move(params));
    return key;
}

Value TransitionControls::transitionFrom(std::shared_ptr<engine::PropertyTarget> object,
                                         engine::TransitionParams params, std::optional<Value> id) {
    Value key = idOrNext(id);
    cancelTransition(key);
    transitions_[key] = engineTransitions().from(std::move(object), std::move(params));
    return key;
}

void TransitionControls::pauseTransition(const Value& id) {
    // An unknown or finished id is ignored, here and in resumeTransition.
    if (auto h = transition(id)) engineTransitions().pause(*h);
}

void TransitionControls::resumeTransition(const Value& id) {
    if (auto h = transition(id)) engineTransitions().resume(*h);
}

void TransitionControls::cancelTransition(const Value& id) {
    auto it = transitions_.find(id);
    if (it == transitions_.end()) return;
    const engine::TransitionId handle = it->second;
    // The entry goes before the engine is told, so if cancelling leads to a new transition under
    // the same id, that new entry is not the one erased.
    transitions_.erase(it);
    engineTransitions().cancel(handle);
}

void TransitionControls::pauseAllTransitions() {
    // held() gathers the handles first, so changes to the map during the loop cannot disturb it.
    for (auto h : held()) engineTransitions().pause(h);
}

void TransitionControls::resumeAllTransitions() {
    for (auto h : held()) engineTransitions().resume(h);
}

void TransitionControls::cancelAllTransitions() {
    // The map entries stay behind here and are dropped by the next lookup that finds their handles
    // dead.
    for (auto h : held()) engineTransitions().cancel(h);
}

void TransitionControls::bind(Binder<TransitionControls>& b) {
    using C = TransitionControls;
    using Params = engine::TransitionParams;
    // Objects are converted to property targets on the way in, and an omitted or nil id lets
    // idOrNext choose; the chosen key is returned for later calls.
    b.name("VLTransition")
        .method("transitionTo",
                [](C& c, const Value& object, Params params, std::optional<Value> id) {
                    return c.transitionTo(propertyTargetOf(object), std::move(params), std::move(id));
                })
        .method("transitionFrom",
                [](C& c, const Value& object, Params params, std::optional<Value> id) {
                    return c.transitionFrom(propertyTargetOf(object), std::move(params), std::move(id));
                })
        .method("pauseTransition", &C::pauseTransition)
        .method("resumeTransition", &C::resumeTransition)
        .method("cancelTransition", &C::cancelTransition)
        .method("pauseAllTransitions", &C::pauseAllTransitions)
        .method("resumeAllTransitions", &C::resumeAllTransitions)
        .method("cancelAllTransitions", &C::cancelAllTransitions);
}

// ---- the module ----

namespace {
void install(const Value& host) {
    // A host that is not backed by a TransitionControls object is left unchanged, without an
    // error.
    if (auto controls = std::dynamic_pointer_cast<TransitionControls>(objectOf(host))) addControlsToTable(*controls);
}
}  // namespace

TransitionModule::TransitionModule(engine::App& app) : ModuleObject(app) {
    // Constructing the module also publishes install as a global, so scripts can call it without
    // going through the module.
    setGlobal(app, "addTransitionControlsToTable",
              functionValue(app, "VLTransition", "addTransitionControlsToTable", &install));
}

void TransitionModule::bind(Binder<TransitionModule>& b) {
    using engine::Transitions;
    using Params = engine::TransitionParams;
    // Three names share install. The calls below take engine handles, not the ids of
    // TransitionControls, and cancelAll, pauseAll and resumeAll act on the engine's Transitions as
    // a whole rather than on one object's map.
    b.name("VLTransition")
        .function("addControlsToTable", &install)
        .function("addTransitionControlsToTable", &install)
        .function("addImprovedTransitionControlsToTable", &install)
        .function("to", [](engine::App& app, const Value& object, Params params) {
            return app.get<Transitions>().to(propertyTargetOf(object), std::move(params));
        })
        .function("from", [](engine::App& app, const Value& object, Params params) {
            return app.get<Transitions>().from(propertyTargetOf(object), std::move(params));
        })
        .function("pause", [](engine::App& app, engine::TransitionId h) { return app.get<Transitions>().pause(h); })
        .function("resume", [](engine::App& app, engine::TransitionId h) { return app.get<Transitions>().resume(h); })
        .function("cancel", [](engine::App& app, engine::TransitionId h) { return app.get<Transitions>().cancel(h); })
        .function("cancelAll", [](engine::App& app) { app.get<Transitions>().cancelAll(); })
        .function("pauseAll", [](engine::App& app) { app.get<Transitions>().pauseAll(); })
        .function("resumeAll", [](engine::App& app) { app.get<Transitions>().resumeAll(); });
}

VL_REGISTER_MODULE(modules::VLTransition, moduleValue<TransitionModule>);

}  // namespace vl
