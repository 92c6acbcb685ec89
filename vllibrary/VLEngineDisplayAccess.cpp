/*
 * Carries reads, writes, events and touch focus requests from generic values to engine display
 * objects. Every method first turns its Value into an engine pointer through displayOf and falls
 * back to a neutral result when that gives null, so callers need not test the reference
 * beforehand. No state is kept between calls apart from the app reference.
 */
#include "vllibrary/VLEngineDisplayAccess.hpp"

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Group.hpp"

namespace vl {

namespace {
std::shared_ptr<engine::DisplayObject> displayOf(const Value& v) { return v.asObjectOf<engine::DisplayObject>(); }
}  // namespace

// Stricter than the other methods, which test only for null: an object that is still referenced
// but already removed gives false here.
bool EngineDisplayAccess::isDisplayObject(const Value& object) const {
    auto o = displayOf(object);
    return o && !o->isRemoved();
}

Value EngineDisplayAccess::property(const Value& object, std::string_view key) const {
    auto o = displayOf(object);
    if (!o) return {};
    if (key == "numChildren") {
        auto g = std::dynamic_pointer_cast<engine::Group>(o);
        // An object that is no group gives an empty Value, not 0, so a caller can tell it from an
        // empty group.
        return g ? Value(static_cast<double>(g->numChildren())) : Value();
    }
    if (key == "contentBounds") {
        const engine::Bounds b = o->contentBounds();
        return Value::record({{"xMin", b.xMin}, {"yMin", b.yMin}, {"xMax", b.xMax}, {"yMax", b.yMax}});
    }
    if (key == "isVisible") return Value(o->isVisible());
    if (key == "isHitTestable") return Value(o->isHitTestable());
    if (key == "parent") return o->parent() ? Value(o->parent()->self()) : Value();
    // Names not handled above go to the engine's own property lookup; one it does not know gives
    // an empty Value.
    auto n = o->getProperty(key);
    return n ? Value(*n) : Value();
}

void EngineDisplayAccess::setProperty(const Value& object, std::string_view key, const Value& value) {
    auto o = displayOf(object);
    if (!o) return;
    if (key == "isVisible") {
        o->setVisible(value.truthy());
    } else if (key == "isHitTestable") {
        // The two flags accept a value of any kind by its truthiness; other keys take numbers
        // only, and anything else is ignored.
        o->setHitTestable(value.truthy());
    } else if (value.isNumber()) {
        o->setProperty(key, value.asNumber());
    }
}

Value EngineDisplayAccess::child(const Value& group, std::size_t index) const {
    auto g = std::dynamic_pointer_cast<engine::Group>(displayOf(group));
    // Indices count from 1 here and from 0 in the engine: 1 asks for child 0. Index 0 must be
    // refused first, as subtracting 1 from an unsigned 0 would wrap to a huge number.
    if (!g || index < 1) return {};
    auto c = g->child(index - 1);
    return c ? Value(c) : Value();
}

bool EngineDisplayAccess::dispatchEvent(const Value& target, const Value& event) {
    auto o = displayOf(target);
    return o && o->dispatchEvent(event);
}

Point EngineDisplayAccess::localToContent(const Value& object, double x, double y) const {
    auto o = displayOf(object);
    // Without a display object the point comes back unconverted.
    if (!o) return {x, y};
    const auto p = o->localToContent(x, y);
    return {p.x, p.y};
}

void EngineDisplayAccess::releaseTouchFocus(const Value& object) {
    auto o = displayOf(object);
    // An app may run without a Display, so its presence is tested before the stage is asked for.
    if (o && app_.has<engine::Display>()) app_.get<engine::Display>().stage()->releaseFocus(o.get());
}

}  // namespace vl
