#pragma once
// VLNativePluginLoader: loads an engine plug-in of the app's services by name, and when that
// fails hands back a mock whose operations only print their calls, so that the caller goes on
// calling them. The crash reporter, the Facebook app-events module and the engagement service
// load their plug-ins through it.
//
// loadPlugin(name, functions): the plug-in as the library's loader finds it (Native::plugin over
// VLRequire) when loading gives a module; otherwise the message "Error loading '<name>':
// <why>" (why: the loader's failure, or the value loading gave) goes out as an error hit in
// debug builds outside the simulator, and is printed everywhere else; then the mock: one
// operation per listed name, each printing "<name>: Calling method '<operation>': " followed by
// the call's arguments, every one after a tab (a record, function or object as its kind; keys
// and identifiers the App holds as secrets
// written "<hidden>", vllibrary/VLSecrets.hpp), and answering nothing. A caller that asks
// whether an operation is offered finds every listed one on the mock. The dynamic face takes
// {plugin_name, functions} and answers the plug-in's or the mock's value.
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

struct PluginRequest {
    std::string plugin_name;
    std::vector<std::string> functions;
    static void schema(Schema<PluginRequest>& s);
};

class VLNativePluginLoader : public ModuleObject {
public:
    explicit VLNativePluginLoader(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(VLNativePluginLoader);

    Native loadPlugin(const std::string& name, const std::vector<std::string>& functions);
    Native loadPlugin(const PluginRequest& request) { return loadPlugin(request.plugin_name, request.functions); }
    // The mock of `name`: a record of one printing operation per name.
    Value mock(const std::string& name, const std::vector<std::string>& functions);
    // Whether `plugin` is a mock this loader handed out in place of a plug-in that could not be
    // loaded (a caller with a desktop road of its own takes it then).
    bool isMock(const Native& plugin) const;

private:
    std::vector<Value> mocks_;
};

// The App's loader's loadPlugin.
Native loadPlugin(engine::App& app, const std::string& name, const std::vector<std::string>& functions);

}  // namespace vl
