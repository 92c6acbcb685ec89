#pragma once
// The App's display access and the operations over records and display objects alike. What the
// library's utilities (VLUtil, VLMath) need of a display object is the interface vl::DisplayAccess
// (VLDisplayAccessInterface.hpp): whether a value is a live display object, its properties, its
// children, event dispatch, conversion to content coordinates and the release of its touch focus.
//
// The engine's display tree (VLEngineDisplayAccess.hpp) is installed on first use unless another
// implementation was installed with setDisplayAccess(app, ...); installing nullptr leaves only
// records: records (tables) always stand for display objects as well: a record whose `x` is a
// number is one, its properties are its fields, its children its array part, it dispatches
// through its own function field `dispatchEvent(target, event)`, and its origin in content
// coordinates is its (`x`, `y`).
#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/Value.hpp"
#include "vllibrary/VLDisplayAccessInterface.hpp"
#include "vllibrary/VLPoint.hpp"

namespace engine {
class App;
}

namespace vl {

// Installs (or, with nullptr, removes) the display tree's implementation for this App.
void setDisplayAccess(engine::App& app, std::shared_ptr<DisplayAccess> access);
// Installs the engine's display access (EngineDisplayAccess) on the App, replacing any other.
void installEngineDisplayAccess(engine::App& app);
DisplayAccess* displayAccess(engine::App& app);

// The operations over records and display objects alike (records as described above).
namespace display {
bool isDisplayObject(engine::App& app, const Value& object);
Value property(engine::App& app, const Value& object, std::string_view key);
void setProperty(engine::App& app, const Value& object, std::string_view key, const Value& value);
Value child(engine::App& app, const Value& group, std::size_t index);
bool dispatchEvent(engine::App& app, const Value& target, const Value& event);
Point localToContent(engine::App& app, const Value& object, double x, double y);
void releaseTouchFocus(engine::App& app, const Value& object);
}  // namespace display

}  // namespace vl
