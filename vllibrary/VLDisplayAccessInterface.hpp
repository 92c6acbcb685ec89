#pragma once
// vl::DisplayAccess: what the library's utilities (VLUtil, VLMath) need of a display object, and
// nothing more. VLEngineDisplayAccess.hpp implements it over the engine's display tree;
// VLDisplayAccess.hpp chooses the App's implementation and reaches records and display objects
// alike through it.
#include <cstddef>
#include <string_view>

#include "engine/Value.hpp"
#include "vllibrary/VLPoint.hpp"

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

}  // namespace vl
