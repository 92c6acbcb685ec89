#pragma once
// VLGraphicsUtils: a fill colour or a blend mode set over a whole tree of display objects.
//
// setGroupFillColor walks a group's children in order: a child that takes a fill colour (every
// kind but a group) gets the paint, a group is walked in turn; on a single object it sets the
// object's paint. setGroupFillColorNoText does the same but leaves every text alone, at every
// level and including the object given. setGroupBlendMode sets the blend mode of a group's
// direct children (grandchildren are not visited), or of the single object given; a child that
// carries its own `setBlendMode` function field has that called instead.
#include <string>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"

namespace vl::graphics {

void setGroupFillColor(engine::DisplayObject& object, const engine::Paint& paint);
void setGroupFillColorNoText(engine::DisplayObject& object, const engine::Paint& paint);
void setGroupBlendMode(engine::DisplayObject& object, engine::BlendMode mode);

}  // namespace vl::graphics

namespace vl {

// The module "vllibrary.VLGraphicsUtils": setGroupFillColor(object, gray | r, g, b[, a]),
// setGroupFillColorNoText(...), setGroupBlendMode(object, name) ("normal", "add", "multiply",
// "screen"; another name raises).
class GraphicsUtilsModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(GraphicsUtilsModule);
};

}  // namespace vl
