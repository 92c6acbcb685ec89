/*
 * Loads a plug-in by name and, when that gives neither a table nor an object, reports the reason
 * and puts a record of printing functions in its place. Both outcomes come back as a Native, so
 * callers need no second path. The mocks handed out are remembered in the loader, which is how it
 * later tells them from real plug-ins; the free function goes through the App's loader and so
 * shares that memory.
 */
#include "vllibrary/VLNativePluginLoader.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSecrets.hpp"

namespace vl {

void PluginRequest::schema(Schema<PluginRequest>& s) {
    s.field("plugin_name", &PluginRequest::plugin_name).field("functions", &PluginRequest::functions);
}

Native VLNativePluginLoader::loadPlugin(const std::string& name, const std::vector<std::string>& functions) {
    // Bound quietly because a failure gets its own message below.
    Native plugin = Native::plugin(app(), name, Native::Missing::Quiet);
    const Value& module = plugin.module();
    if (module.isTable() || module.isObject()) return plugin;

    // A present plug-in can still land here, when loading gave a plain value; that value's text is
    // then the reason.
    const std::string why = plugin.present()
                                ? module.toString()
                                : vlRequire(app()).failureOf(name).value_or("module '" + name + "' not found");
    const std::string message = "Error loading '" + name + "': " + why;
    if (configVL(app()).debug && !platformFlag(app(), "simulator"))
        sendErrorHit(app(), message);
    else
        app().console().print(message);
    Value stand = mock(name, functions);
    // isMock searches this list for an equal value. A mock made by calling mock() directly is not
    // recorded, and each failed load adds an entry.
    mocks_.push_back(stand);
    return Native(app(), name, std::move(stand), Native::Missing::Quiet);
}

bool VLNativePluginLoader::isMock(const Native& plugin) const {
    return plugin.present() && std::find(mocks_.begin(), mocks_.end(), plugin.module()) != mocks_.end();
}

Value VLNativePluginLoader::mock(const std::string& name, const std::vector<std::string>& functions) {
    Value record = Value::table();
    engine::App* app = &this->app();
    for (const std::string& op : functions)
        record.set(op, Function([app, prefix = name + ": Calling method '" + op + "': "](const Args& args) {
                       std::string line = prefix;
                       // A reference prints as its kind: its address would differ from run to run.
                       for (const Value& a : args) {
                           line += '\t';
                           line += a.isTable() || a.isFunction() || a.isObject() ? std::string(kindOf(a)) : a.toString();
                       }
                       // Secrets are hidden in the finished line, so the arguments pass through
                       // the filter as well as the prefix.
                       app->console().print(hideSecrets(*app, line));
                       return Value();
                   }));
    return record;
}

Native loadPlugin(engine::App& app, const std::string& name, const std::vector<std::string>& functions) {
    return app.get<VLNativePluginLoader>().loadPlugin(name, functions);
}

void VLNativePluginLoader::bind(Binder<VLNativePluginLoader>& b) {
    b.name("VLNativePluginLoader").function("loadPlugin", [](VLNativePluginLoader& m, const PluginRequest& request) {
        // The lambda returns the value by copy, since module() refers into a Native that ends with
        // this statement.
        return m.loadPlugin(request).module();
    });
}

VL_REGISTER_MODULE(modules::VLNativePluginLoader, moduleValue<VLNativePluginLoader>);

}  // namespace vl
