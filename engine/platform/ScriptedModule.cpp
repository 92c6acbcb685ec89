/*
 * Builds a module record whose operations log their arguments and then run a scripted handler. The
 * scripting methods write to one shared record, so the latest write to a key wins. Calls made
 * through the record land in the shared State, where callsOf and argument read them back.
 */
#include "engine/platform/ScriptedModule.hpp"

#include "engine/Error.hpp"

namespace engine {

ScriptedModule::ScriptedModule(std::string name) : state_(std::make_shared<State>()) {
    state_->name = std::move(name);
    state_->module = vl::Value::table();
}

ScriptedModule& ScriptedModule::on(const std::string& operation, vl::Function handler) {
    // The record holds the operation; the operation holds the state weakly (no cycle).
    std::weak_ptr<State> weak = state_;
    // The call is logged before the handler runs, so an operation that raises is still counted.
    // The locked pointer keeps the State alive during the handler; once the double is gone, the
    // operation returns nil without running it.
    state_->module.set(operation, vl::Function([weak, operation, handler](const vl::Args& args) -> vl::Value {
        auto s = weak.lock();
        if (!s) return {};
        s->calls.push_back({operation, args});
        return handler ? handler(args) : vl::Value();
    }));
    return *this;
}

ScriptedModule& ScriptedModule::returns(const std::string& operation, vl::Value result) {
    return on(operation, [result](const vl::Args&) { return result; });
}

ScriptedModule& ScriptedModule::raises(const std::string& operation, std::string message) {
    return on(operation, [message](const vl::Args&) -> vl::Value { throw vl::Error(message); });
}

ScriptedModule& ScriptedModule::field(const std::string& key, vl::Value value) {
    // A function stored this way is not wrapped as in on, so calls to it are not logged.
    state_->module.set(key, std::move(value));
    return *this;
}

ScriptedModule& ScriptedModule::without(const std::string& key) {
    // Storing nil is what removes the key; calls logged earlier remain.
    state_->module.set(key, vl::Value());
    return *this;
}

std::vector<vl::Args> ScriptedModule::callsOf(const std::string& operation) const {
    std::vector<vl::Args> out;
    for (const auto& c : state_->calls)
        if (c.operation == operation) out.push_back(c.args);
    return out;
}

vl::Value ScriptedModule::argument(const std::string& operation, std::size_t index) const {
    // Searches from the newest call, and the first match decides even if it is too short: after
    // f(1, 2) and f(3), argument("f", 1) is nil, not 2.
    for (auto it = state_->calls.rbegin(); it != state_->calls.rend(); ++it)
        if (it->operation == operation) return index < it->args.size() ? it->args[index] : vl::Value();
    return {};
}

}  // namespace engine
