#pragma once
// A module whose state is an object in an App slot: the module's load-time work is the object's
// constructor, and its value (what `require` and the boot's steps get) is that same object, so
// the typed path (app.get<T>()) and the dynamic one start the same and make it once.
//
//     VL_REGISTER_MODULE(modules::VLAnalytics, moduleValue<VLAnalytics>);
#include <memory>

#include "engine/App.hpp"
#include "engine/Value.hpp"

namespace vl {

template <class T>
Value moduleValue(engine::App& app) {
    static_assert(std::is_base_of_v<Object, T>, "a module object is a vl::Object");
    return Value(std::static_pointer_cast<T>(app.get<T>().shared_from_this()));
}

}  // namespace vl
