#pragma once
// What the library's utilities (VLUtil, VLMath) need of a display object, and nothing more:
// whether a value is a live display object, its properties, its children, event dispatch,
// conversion to content coordinates and the release of its touch focus.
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
#include "vllibrary/VLMath.hpp"

namespace engine {
class App;
}

namespace vl {

class DisplayAccess {
public:
    virtual ~DisplayAccess() = default;
    // True for a display object that was not removed.
    virtual bool isDisplayObject(const Value& object) const = 0;
    // A property ("x", "contentWidth", "numChildren", "contentBounds" as {xMin, yMin, xMax, yMax}).
    virtual Value property(const Value& object, std::string_view key) const = 0;
    virtual void setProperty(const Value& object, std::string_view key, const Value& value) = 0;
    // The child at 1-based `index` of a group, nil when none.
    virtual Value child(const Value& group, std::size_t index) const = 0;
    // Delivers `event` to the object's own listeners; true when one handled it.
    virtual bool dispatchEvent(const Value& target, const Value& event) = 0;
    // A point of the object's local coordinates in content coordinates.
    virtual Point localToContent(const Value& object, double x, double y) const = 0;
    // Clears the stage's touch focus held by the object.
    virtual void releaseTouchFocus(const Value& object) = 0;
};

// Installs (or, with nullptr, removes) the display tree's implementation for this App.
void setDisplayAccess(engine::App& app, std::shared_ptr<DisplayAccess> access);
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
