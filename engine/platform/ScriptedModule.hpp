#pragma once
// engine::ScriptedModule: the test double of a native module or plug-in. It builds the module
// record, records every call with its arguments, answers each operation with a scripted value
// or handler, lets an operation be taken away (the module then lacks it), and hands back the
// callbacks a caller registered so that a test can fire them at any time.
//
//   ScriptedModule info("VLNNativeInfo");
//   info.returns("getUserAgent", "UA/1").returns("hasAppInstalled", true);
//   app.get<NativeModules>().install("VLNNativeInfo", info.value());
#include <memory>
#include <string>
#include <vector>

#include "engine/Value.hpp"

namespace engine {

class ScriptedModule {
public:
    struct Call {
        std::string operation;
        vl::Args args;
    };

    explicit ScriptedModule(std::string name);

    const std::string& name() const { return state_->name; }
    // The module record to install; operations stay usable while this double lives.
    const vl::Value& value() const { return state_->module; }

    // Adds (or replaces) an operation answered by `handler` (it sees the call's arguments).
    ScriptedModule& on(const std::string& operation, vl::Function handler);
    // Adds (or replaces) an operation that returns `result` (nil by default).
    ScriptedModule& returns(const std::string& operation, vl::Value result = {});
    // Adds an operation that raises vl::Error with `message` (a failing native call).
    ScriptedModule& raises(const std::string& operation, std::string message);
    // Sets a plain field of the module record.
    ScriptedModule& field(const std::string& key, vl::Value value);
    // Removes an operation or field: the module no longer offers it.
    ScriptedModule& without(const std::string& key);

    // Every call so far, in order.
    const std::vector<Call>& calls() const { return state_->calls; }
    // The arguments of each call of `operation`, in order.
    std::vector<vl::Args> callsOf(const std::string& operation) const;
    std::size_t count(const std::string& operation) const { return callsOf(operation).size(); }
    // Argument `index` (0-based) of the last call of `operation`: a registered callback, say;
    // nil when there was no such call or argument.
    vl::Value argument(const std::string& operation, std::size_t index = 0) const;
    void clearCalls() { state_->calls.clear(); }

private:
    struct State {
        std::string name;
        vl::Value module;
        std::vector<Call> calls;
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
