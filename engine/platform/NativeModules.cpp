/*
 * Keeps named modules in the App's module loader and turns calls into them into plain results. The
 * loader holds the modules themselves; the local list records only which names were installed here
 * and in what order. Lookups therefore ask the loader, and a call goes through the same lookup
 * before it runs anything.
 */
#include "engine/platform/NativeModules.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Error.hpp"

namespace engine {

vl::Value NativeCallResult::toEvent() const {
    if (ok) return value;
    vl::Value e = vl::Value::table();
    e.set("isError", true);
    e.set("errorString", error);
    return e;
}

NativeModules::NativeModules(App& app) : app_(app) {}

void NativeModules::install(const std::string& name, vl::Value module) {
    app_.modules().preload(name, std::move(module));
    // Reinstalling a name replaces its module but keeps its first place in the list.
    if (std::find(installed_.begin(), installed_.end(), name) == installed_.end()) installed_.push_back(name);
}

bool NativeModules::remove(const std::string& name) {
    // Read before unloading, since the answer describes the state before removal.
    bool present = app_.modules().isLoaded(name);
    app_.modules().unload(name);
    installed_.erase(std::remove(installed_.begin(), installed_.end(), name), installed_.end());
    return present;
}

std::optional<vl::Value> NativeModules::find(const std::string& name) const {
    if (!app_.modules().isLoaded(name)) return std::nullopt;
    return app_.modules().loaded(name);
}

bool NativeModules::offers(const std::string& name, const std::string& operation) const {
    auto m = find(name);
    return m && m->get(operation).isFunction();
}

NativeCallResult NativeModules::call(const std::string& name, const std::string& operation, const vl::Args& args) {
    NativeCallResult r;
    auto m = find(name);
    if (!m) {
        r.absent = true;
        r.error = "module " + name + " missing";
        return r;
    }
    vl::Value fn = m->get(operation);
    if (!fn.isFunction()) {
        r.absent = true;
        r.error = name + " has no operation " + operation;
        return r;
    }
    vl::Value out;
    // An operation that raises leaves ok and absent both false, which tells it apart from a
    // missing one.
    if (auto err = vl::protectedCall([&] { out = fn.call(args); })) {
        r.error = *err;
        return r;
    }
    r.ok = true;
    r.value = std::move(out);
    return r;
}

}  // namespace engine
