/*
 * Wraps a native module so that its operations can be called by name and callbacks can be lent to
 * it. Name, module value and callbacks live in one shared State. Calls look the operation up in
 * the module each time and go through safeCall(). Callbacks handed out refer to the State weakly,
 * so they go quiet once the bridge is gone.
 */
#include "vllibrary/VLNative.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/platform/NativeModules.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

Native::Native(engine::App& app, std::string name, Missing missing)
    : Native(app, name, app.get<engine::NativeModules>().find(name).value_or(Value()), missing) {}

Native::Native(engine::App& app, std::string name, Value module, Missing missing) : state_(std::make_shared<State>()) {
    state_->app = &app;
    state_->name = std::move(name);
    state_->module = std::move(module);
    if (!present() && missing == Missing::Say) app.console().print("Sollex Enterprise: " + state_->name + " missing.");
}

Native Native::plugin(engine::App& app, std::string name, Missing missing) {
    // Loaded in its own statement, before the name is moved away below.
    Value module = require(app, name);
    return Native(app, std::move(name), std::move(module), missing);
}

// Without a state the answer is a static empty string, so the returned reference stays valid.
const std::string& Native::name() const {
    static const std::string none;
    return state_ ? state_->name : none;
}

const Value& Native::module() const {
    static const Value none;
    return state_ ? state_->module : none;
}

bool Native::offers(std::string_view operation) const {
    return present() && state_->module.get(Value(operation)).isFunction();
}

Where Native::where(const State& state, std::string_view operation) {
    return {&state.app->console(), state.name, operation};
}

// An empty optional here means that the operation does not exist; otherwise the result is whatever
// safeCall() gives.
std::optional<Value> Native::invoke(State& state, std::string_view operation, const Args& args) {
    const Value fn = state.module.get(Value(operation));
    if (!fn.isFunction()) {
        where(state, operation).warn("the native has no such operation");
        return std::nullopt;
    }
    return safeCall(*state.app, fn, args, state.name + "." + std::string(operation));
}

Native::Handed::~Handed() {
    // Runs when the last copy of the handed function goes, so the callback does not outlive its
    // use.
    if (auto s = state.lock()) s->callbacks.erase(id);
}

Value Native::handOver(Function typed) {
    const std::uint64_t id = state_->next++;
    state_->callbacks.emplace(id, std::make_shared<const Function>(std::move(typed)));
    auto handed = std::make_shared<Handed>();
    handed->state = state_;
    handed->id = id;
    return Value(Function([handed](const Args& args) -> Value {
        const std::shared_ptr<State> s = handed->state.lock();
        if (!s) return Value();  // the bridge is gone, and its owner with it
        auto it = s->callbacks.find(handed->id);
        if (it == s->callbacks.end()) return Value();
        const std::shared_ptr<const Function> fn = it->second;  // held: the call may end the bridge
        return (*fn)(args);
    }));
}

}  // namespace vl
