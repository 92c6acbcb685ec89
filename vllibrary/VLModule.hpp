#pragma once
// A module of the library that is a C++ class: one object per App, in the App's slot of its
// class (app.get<T>()), made on first use by its constructor, which does the module's
// load-time work. The module's value, what the loader hands out, is an object reference to
// that same object, so the typed path and the loader start the module the same way and share
// it:
//
//     VL_REGISTER_MODULE(modules::VLDB, moduleObject<VLDB>);
//     VL_REGISTER_MODULE(modules::VLSettingsFile, moduleObjectAsGlobal<VLSettingsFile>("VLSettingsFile"));
#include <memory>
#include <string>
#include <string_view>

#include "engine/App.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLGlobals.hpp"

namespace vl {

// The App's object of module class T (a vl::Object) as the module's value.
template <class T>
Value moduleObject(engine::App& app) {
    return Value(std::static_pointer_cast<T>(app.get<T>().shared_from_this()));
}

// The same for a module that loading also sets as the global `name`.
template <class T>
engine::ModuleFactory moduleObjectAsGlobal(std::string_view name) {
    return [global = std::string(name)](engine::App& app) {
        Value module = moduleObject<T>(app);
        setGlobal(app, global, module);
        return module;
    };
}

}  // namespace vl
