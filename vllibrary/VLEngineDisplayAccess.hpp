#pragma once
// The display tree's implementation of vl::DisplayAccess (VLDisplayAccessInterface.hpp) over
// engine::DisplayObject and engine::Group. It is installed on an App when the library first asks
// for display access (or explicitly, by installEngineDisplayAccess of VLDisplayAccess.hpp), so
// the utilities reach the engine's display objects, game-object groups included.
#include <memory>

#include "vllibrary/VLDisplayAccessInterface.hpp"

namespace engine {
class App;
}

namespace vl {

class EngineDisplayAccess : public DisplayAccess {
public:
    explicit EngineDisplayAccess(engine::App& app) : app_(app) {}
    // A reference to an engine display object that was not removed.
    bool isDisplayObject(const Value& object) const override;
    // The numeric properties of the object ("x", "alpha", "contentWidth", ...), "numChildren"
    // (groups), "contentBounds" {xMin, yMin, xMax, yMax}, "isVisible", "isHitTestable", "parent".
    Value property(const Value& object, std::string_view key) const override;
    // Numeric properties, "isVisible" and "isHitTestable".
    void setProperty(const Value& object, std::string_view key, const Value& value) override;
    Value child(const Value& group, std::size_t index) const override;
    bool dispatchEvent(const Value& target, const Value& event) override;
    Point localToContent(const Value& object, double x, double y) const override;
    void releaseTouchFocus(const Value& object) override;

private:
    engine::App& app_;
};

}  // namespace vl
