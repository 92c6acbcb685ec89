#pragma once
// The value of a module whose state is an App-slot object: `require` and the boot steps get a
// reference to the one object that app.get<M>() gives the typed callers, made on first use.
#include <memory>

#include "engine/App.hpp"
#include "engine/Value.hpp"

namespace vl {

// M derives from vl::Object and is made by its App slot.
template <class M>
Value slotModuleValue(engine::App& app) {
    return Value(std::static_pointer_cast<M>(app.get<M>().shared_from_this()));
}

}  // namespace vl
