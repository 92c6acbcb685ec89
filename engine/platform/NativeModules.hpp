#pragma once
// engine::NativeModules: the app's own native modules ("VLNNativeInfo", "VLNTagsManager", ...)
// and the engine's plug-ins ("plugin.facebook.v4", "plugin.notifications", ...), by name.
//
// A module is a vl::Value record of operations (functions) and fields. The desktop has none,
// so every bridge finds its module absent and degrades; tests install doubles (ScriptedModule).
// A module is present when the engine holds it as a preloaded or loaded module: installing one
// here preloads it into app.modules(), so the engine's module loader finds it by the same name.
#include <optional>
#include <string>
#include <vector>

#include "engine/Value.hpp"

namespace engine {

class App;

// The outcome of a protected call into a native module.
struct NativeCallResult {
    bool ok = false;        // the operation ran and returned
    bool absent = false;    // the module or the operation is missing
    vl::Value value;        // what the operation returned (nil on failure)
    std::string error;      // why it failed: "module X missing", "X has no operation Y", the raised text
    // {isError = not ok, errorString = error} when failed; the returned value otherwise.
    vl::Value toEvent() const;
};

class NativeModules {
public:
    explicit NativeModules(App& app);

    // Installs (or replaces) module `name`; `module` is normally a record of functions.
    void install(const std::string& name, vl::Value module);
    // Removes it; false when it was not present.
    bool remove(const std::string& name);
    // The module when the engine holds it, nothing otherwise.
    std::optional<vl::Value> find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name).has_value(); }
    // True when the module is present and its `operation` field is a function.
    bool offers(const std::string& name, const std::string& operation) const;
    // Calls `operation` with `args`; a missing module or operation, or one that raises, gives a
    // failed result instead of an exception.
    NativeCallResult call(const std::string& name, const std::string& operation, const vl::Args& args = {});
    // Names installed through this registry, in installation order.
    const std::vector<std::string>& installed() const { return installed_; }

private:
    App& app_;
    std::vector<std::string> installed_;
};

}  // namespace engine
