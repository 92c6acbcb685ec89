/*
 * Answers three questions for the controls: which sheet frame a theme names under a key, whether a
 * content point lies on an object, and whether a scroll container above it takes a touch's move.
 */
#include "engine/widget/Widget.hpp"

#include "engine/display/DisplayObject.hpp"
#include "engine/display/Group.hpp"

namespace engine::widget {

std::optional<std::size_t> Themes::frame(const vl::Value& themeOptions, const std::string& key) const {
    if (!themeOptions.isTable() || !theme_.frameLookup) return std::nullopt;
    const vl::Value name = themeOptions.get(key);
    if (!name.isString()) return std::nullopt;
    return theme_.frameLookup(themeOptions, name.asString());
}

bool withinBounds(const DisplayObject& object, double x, double y) {
    const Bounds b = object.contentBounds();
    if (b.empty()) return false;
    return x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
}

bool offerToScrollContainers(const DisplayObject& object, const TouchEvent& move) {
    // The walk starts at the parent, so a scroll container is not offered its own touch.
    for (Group* up = object.parent(); up; up = up->parent())
        if (auto* container = dynamic_cast<ScrollContainer*>(up))
            if (container->takeOverTouch(move)) return true;
    return false;
}

}  // namespace engine::widget
