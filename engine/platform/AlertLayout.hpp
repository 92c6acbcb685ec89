#pragma once
// The desktop alert's layout in content units, pure and headless: a box centred on the
// content, the title and the message wrapped into lines, and the buttons stacked below in
// order. The window driver's overlay draws it and hit-tests clicks against it.
#include <string>
#include <vector>

#include "engine/platform/NativeUi.hpp"

namespace engine {

struct AlertText {
    std::string text;
    UiRect rect;       // the line's box; the text is centred in it
    double size = 14;  // font size, content units
    bool bold = false;
};

struct AlertLayout {
    UiRect box;
    std::vector<AlertText> texts;   // title lines, then message lines
    std::vector<UiRect> buttons;    // button i+1 at index i
    std::vector<std::string> labels;
};

namespace alert_metrics {
inline constexpr double kBoxWidth = 260;
inline constexpr double kPadding = 14;
inline constexpr double kTitleSize = 17;
inline constexpr double kMessageSize = 14;
inline constexpr double kLineFactor = 1.3;      // line height over font size
inline constexpr double kButtonHeight = 36;
inline constexpr double kButtonGap = 8;
inline constexpr double kCharWidthFactor = 0.6; // estimated glyph width over font size
inline constexpr double kMargin = 16;           // least distance of the box from the edges
}  // namespace alert_metrics

// Lays out `alert` on content of `contentWidth` x `contentHeight` units.
AlertLayout layoutAlert(const Alert& alert, double contentWidth = 320, double contentHeight = 480);
// The 1-based button at content point (x, y); 0 when none.
int alertButtonAt(const AlertLayout& layout, double x, double y);
// Splits `text` into lines of at most `maxChars` characters (UTF-8 code points), at blanks
// where possible and at explicit line breaks.
std::vector<std::string> wrapText(const std::string& text, std::size_t maxChars);

}  // namespace engine
