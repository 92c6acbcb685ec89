#pragma once
// The value of a module whose state is an App-slot object (made by its constructor on first
// use): the object itself, so that loading the module and app.get<T>() reach the same one.
//   VL_REGISTER_MODULE(modules::SkinsManager, slotModule<SkinsManager>);
#include <memory>

#include "engine/App.hpp"
#include "engine/Value.hpp"

namespace game {

template <class T>
vl::Value slotModule(engine::App& app) {
    return vl::Value(std::static_pointer_cast<T>(app.get<T>().shared_from_this()));
}

}  // namespace game
