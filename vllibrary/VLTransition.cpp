#include "vllibrary/VLTransition.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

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
        transitions_.erase(it);
        return std::nullopt;
    }
    return it->second;
}

std::vector<Value> TransitionControls::transitionIds() const {
    std::vector<Value> ids;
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
    double n = 1;
    while (transition(Value(n))) ++n;
    return Value(n);
}

Value TransitionControls::addTransitionHandle(engine::TransitionId handle, std::optional<Value> id) {
    if (id && !id->isNil()) cancelTransition(*id);
    Value key = idOrNext(id);
    transitions_[key] = handle;
    return key;
}

Value TransitionControls::transitionTo(std::shared_ptr<engine::PropertyTarget> object, engine::TransitionParams params,
                                       std::optional<Value> id) {
    Value key = idOrNext(id);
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

Value TransitionControls::transitionTo(const Value& object, const Value& params, std::optional<Value> id) {
    return transitionTo(propertyTargetOf(object), engine::TransitionParams::fromRecord(params, object), std::move(id));
}

Value TransitionControls::transitionFrom(const Value& object, const Value& params, std::optional<Value> id) {
    return transitionFrom(propertyTargetOf(object), engine::TransitionParams::fromRecord(params, object),
                          std::move(id));
}

void TransitionControls::pauseTransition(const Value& id) {
    if (auto h = transition(id)) engineTransitions().pause(*h);
}

void TransitionControls::resumeTransition(const Value& id) {
    if (auto h = transition(id)) engineTransitions().resume(*h);
}

void TransitionControls::cancelTransition(const Value& id) {
    auto it = transitions_.find(id);
    if (it == transitions_.end()) return;
    const engine::TransitionId handle = it->second;
    transitions_.erase(it);
    engineTransitions().cancel(handle);
}

void TransitionControls::pauseAllTransitions() {
    for (auto h : held()) engineTransitions().pause(h);
}

void TransitionControls::resumeAllTransitions() {
    for (auto h : held()) engineTransitions().resume(h);
}

void TransitionControls::cancelAllTransitions() {
    for (auto h : held()) engineTransitions().cancel(h);
}

// The module record: the installer of the engine-backed registry under its three names (on a
// host object that carries the registry), then the engine service's operations, for dynamic
// callers (handles are numbers). Loading it also sets the global `addTransitionControlsToTable`.
VL_REGISTER_MODULE(modules::VLTransition, [](engine::App& app) {
    engine::App* a = &app;
    auto arg = [](const Args& x, std::size_t i) { return i < x.size() ? x[i] : Value(); };
    auto handle = [arg](const Args& x) { return static_cast<engine::TransitionId>(arg(x, 0).numberOr(0)); };
    const Value install = Function([arg](const Args& x) {
        if (auto host = arg(x, 0).asObjectOf<TransitionControls>()) addControlsToTable(*host);
        return Value();
    });
    setGlobal(app, "addTransitionControlsToTable", install);
    auto all = [a](void (engine::Transitions::*op)()) {
        return Function([a, op](const Args&) {
            (a->get<engine::Transitions>().*op)();
            return Value();
        });
    };
    return Value::record({
        {"addControlsToTable", install},
        {"addTransitionControlsToTable", install},
        {"addImprovedTransitionControlsToTable", install},
        {"to", Function([a, arg](const Args& x) {
             Value object = arg(x, 0);
             return Value(static_cast<double>(a->get<engine::Transitions>().to(
                 propertyTargetOf(object), engine::TransitionParams::fromRecord(arg(x, 1), object))));
         })},
        {"from", Function([a, arg](const Args& x) {
             Value object = arg(x, 0);
             return Value(static_cast<double>(a->get<engine::Transitions>().from(
                 propertyTargetOf(object), engine::TransitionParams::fromRecord(arg(x, 1), object))));
         })},
        {"pause", Function([a, handle](const Args& x) { return Value(a->get<engine::Transitions>().pause(handle(x))); })},
        {"resume", Function([a, handle](const Args& x) { return Value(a->get<engine::Transitions>().resume(handle(x))); })},
        {"cancel", Function([a, handle](const Args& x) { return Value(a->get<engine::Transitions>().cancel(handle(x))); })},
        {"cancelAll", all(&engine::Transitions::cancelAll)},
        {"pauseAll", all(&engine::Transitions::pauseAll)},
        {"resumeAll", all(&engine::Transitions::resumeAll)},
    });
});

}  // namespace vl
