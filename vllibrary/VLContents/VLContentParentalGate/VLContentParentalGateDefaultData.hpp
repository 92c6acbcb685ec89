#pragma once
// The parental gate's default data, the module
// "vllibrary.VLContents.VLContentParentalGate.VLContentParentalGateDefaultData": {stylesheet},
// the stylesheet built from the gate's two sheets (VLAssets/VLContentParentalGate/: the keys,
// close button, answer holder and logo; the tiles of the box and header borders). Loading it
// loads the bitmap font "VLkomikatitle" (VLBitmapText). A blue box (13, 172, 248) of 220 x 300
// inside the stretched "box_vellor" frame under the "boxheaderbig" header, a red title at
// (0, -138), the logo at (-100, -125), the answer holder at (40, -112), and the keypad's
// columns at x -55, 0, 55 and rows at y -50, 5, 60, 115.
//
// borderStyles gives the `Box` and `Header` border styles over a tiles sheet holding the frame
// set "box_vellor_top", "box_vellor_left", "box_vellor_topleft", "boxheaderbig_center" and
// "boxheaderbig_left"; the year picker takes them from its own tiles sheet.
#include <functional>
#include <memory>
#include <string>

#include "engine/Value.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"

namespace engine {
class App;
}

namespace vl::parentalGate {

inline constexpr double kBoxInset = 32;
// The box's colour (13, 172, 248) as fractions.
Value boxColor();
Value borderStyles(const ContentSheetPaths& tiles);
// A button style over two frames of `sheet`, "<stem>_notpressed" and "<stem>_pressed"; a
// labelled one writes its label in the bitmap font's face, 20, black, 3 units up.
Value buttonStyle(const ContentSheetPaths& sheet, const std::string& stem, bool labelled);
// What both age checks' stylesheets share (loading the bitmap font): the dimmed background, the
// Box and Header borders over `tiles`, the blue box, the button sound and both sheets.
Value popupStylesheet(engine::App& app, const ContentSheetPaths& sheet, const ContentSheetPaths& tiles);
// The library's popup text of `size` in the bitmap font's face, of `color` {r, g, b, a}.
Value textStyle(double size, const Value& color);
Value defaultStylesheet(engine::App& app);
Value defaultData(engine::App& app);

// The pieces the gate and the year picker build alike from such a stylesheet.
struct BoxSize {
    double width = 220, height = 300;
    static void schema(Schema<BoxSize>& s);
};
// A frame of the stylesheet's own sheet (`imageSheet`, `sheetInfo`) by name; nullptr for no name.
engine::DisplayObjectPtr sheetFrame(engine::App& app, const Value& stylesheet, const Value& name, const Where& where);
// Into `group`, bottom first: the box `Default` of `boxDimensions` (else `fallback`), the
// `Header` border when the stylesheet has one, the `icon` image at `Icon`. Answers the size.
BoxSize insertBox(engine::App& app, engine::Group& group, const Value& stylesheet, BoxSize fallback, const Where& where);
// Into `group`: the `titleHolder` image at `TitleHolder`, then the translation of `key` in text
// style `Title` at `Title`, 300 wide and centred.
void insertTitle(engine::App& app, engine::Group& group, const Value& stylesheet, const std::string& key,
                 const Where& where);

// A back-key lock of a content's own on the shared back-key stack, held while its box grows.
class OpeningBackKeyLock {
public:
    void hold(engine::App& app);
    // Ends the hold, once; safe to keep beyond the content (the App outlives it).
    std::function<void()> releaser(engine::App& app) const;
    void release(engine::App& app) const { releaser(app)(); }

private:
    Value token_ = Value::table();
    std::shared_ptr<bool> held_ = std::make_shared<bool>(false);
};

}  // namespace vl::parentalGate
