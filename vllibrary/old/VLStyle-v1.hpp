#pragma once
// VLStyle-v1 ("vllibrary.old.VLStyle-v1", reached only by that versioned name, or by a
// VLRequireConfig entry mapping VLStyle to it): the earlier generation of the style factories,
// the current style module (vllibrary/VLStyle.hpp) with these differences:
// - twenty-six operations, in the order configureDefaultStyleSheet, the four texts, the images
//   and backgrounds, newBorder, the buttons, newHeader, newScrollView, newBox, newHolder,
//   newLevelBar, newTableView, newPageMarker, getCellStyle, newStateImage; the line-spaced text
//   and the texture-wrapped tiles read as nothing;
// - a factory that falls back on the default style sheet needs the category there, also when
//   its style is given as a record or a builder: "ERROR : VLStyle : getStyleSheet - default
//   style sheet <sheet> has the value <value> in the field <category>, expected a table instead";
// - texts are placed by their reference point only (no anchor pair), no label is translated and
//   plain texts take no colour per character;
// - a gradient takes style 1 unless told and covers from its parent's origin to (width, height);
// - a new level bar applies its initial percentage through a fill of no length, so its fill
//   stands at minX until the next frame and requests made before then wait in its queue; the
//   fill runs at the fixed 12 ms a percentage point. Its stop() ends the running fill, empties
//   the queue and leaves the bar idle, so later requests run (the current bar's stop).
// Loading it makes the library's widget module the global `widget`, as the current one does.
#include <memory>
#include <string_view>

#include "engine/Binding.hpp"
#include "vllibrary/VLStyle.hpp"

namespace engine {
class App;
}

namespace vl {

class StyleModuleV1 : public StyleModule {
public:
    explicit StyleModuleV1(engine::App& app) : StyleModule(app) {}
    VL_BOUND(StyleModuleV1);

    Value getStyleSheet(const Value& styleSheet, std::string_view styleType) override;
    // Style 1 unless given, and the rectangle covers the parent's origin to (width, height)
    // until the caller moves it.
    std::shared_ptr<engine::Rect> newGradient(GradientParams params);
    std::shared_ptr<LevelBar> newLevelBar(LevelBarParams params);
};

}  // namespace vl
