#pragma once
// engine::widget::Button: the touch button of the UI controls (the library reaches it as
// `widget.newButton`). A display group shows a label over a look and switches between the
// released ("default") and the pressed ("over") look while a finger holds it, reporting press,
// drag and release. The look is one of five:
// - two-frame: a sprite of `sheet` with the frames `defaultFrame` / `overFrame`;
// - nine-slice: nine sprites of a sheet stretched to `width` x `height` (eighteen frames);
// - image files: `defaultFile` and `overFile` (the pressed one centred on the other, hidden);
// - vector: a shape ("rect", "roundedRect", "circle", "polygon") with `fillColor` and
//   `strokeColor` pairs, and `overFile` as its pressed look;
// - the label alone (`textOnly`).
// Every look is laid out with its top-left corner at the group's origin, and the button's x and
// y name the centre of the look. One touch handler on the group takes the touches of every
// child; a press captures the touch for its id, so its later events come here wherever the
// finger goes (on the desktop the mouse is one finger, so it acts the same). Every touch that
// reaches the button is handled, also while it is disabled, so nothing beneath it hears it.
//
// The touch: "began" presses and captures the touch id on the stage (only while the button is
// on the stage); "moved" switches the look by the bounds test (withinBounds, edges included) and
// calls onDrag; "ended" or "cancelled" inside calls onRelease before the look returns. With
// onEvent alone (no onPress, no onRelease) every phase is heard, an end outside as
// "cancelled". Under the flat theme the label fades to 0.5 in 50 ms while pressed. Options are
// typed (ButtonOptions, with a field schema, so records convert); the looks are chosen and
// checked in a fixed order.
//
// Options that select no look (no frames of the options or the theme, no files, no shape, not
// text-only) give an empty group without touch handling. An incomplete look is refused with
// the button's own errors ("ERROR: widget.newButton: width expected, got nil", ...).
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Files.hpp"
#include "engine/Value.hpp"
#include "engine/display/ColorValue.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/transition/Transitions.hpp"
#include "engine/widget/Widget.hpp"

namespace engine {

class App;
class Sprite;

namespace widget {

class Button;

// What the callbacks receive: the touch as the stage gave it (its phase turned into "cancelled"
// for `onEvent` when it ends outside), the button as `target` (and `button`, except in the
// vector mode) and, for `onDrag`, whether the point lies inside the button.
struct ButtonEvent {
    TouchPhase phase = TouchPhase::Began;
    TouchId id = 0;
    double x = 0, y = 0, xStart = 0, yStart = 0, time = 0;
    std::shared_ptr<Button> target;
    bool setsButton = true;
    std::optional<bool> withinBounds{};
    vl::Value toValue() const;
};
using ButtonCallback = std::function<void(const ButtonEvent&)>;

// A pair of colours for the two looks; without `over`, `default` serves both.
struct ButtonColors {
    std::optional<Color> normal{}, over{};  // "default", "over"
    static void schema(vl::Schema<ButtonColors>& s);
};
struct ButtonScale {
    double xScale = 1, yScale = 1;
    static void schema(vl::Schema<ButtonScale>& s);
};
struct ButtonScales {
    std::optional<ButtonScale> normal{}, over{};  // "default", "over"
    static void schema(vl::Schema<ButtonScales>& s);
};
// A group shown in one look, at its offsets from the centre of the look.
struct ButtonContent {
    DisplayObjectPtr group{};
    double xOffset = 0, yOffset = 0;
    static void schema(vl::Schema<ButtonContent>& s);
};
struct ButtonExtraContent {
    std::optional<ButtonContent> normal{}, over{};  // "default" (required), "over"
    std::optional<double> zIndex{};                 // 1-based place among the button's children
    static void schema(vl::Schema<ButtonExtraContent>& s);
};

// The nine pieces by their option stems ("topLeft" gives "topLeftFrame" and "topLeftOverFrame").
inline constexpr std::array<const char*, 9> kNineSlicePieces = {
    "topLeft", "topMiddle", "topRight", "middleLeft", "middle", "middleRight", "bottomLeft", "bottomMiddle", "bottomRight"};

// The options of a button. Every option is optional; where the theme has a value under the
// same key, it is the default.
struct ButtonOptions {
    std::optional<double> x{}, y{};
    double left = 0, top = 0;
    std::optional<double> width{}, height{};
    std::string id = "widget_button";
    Directory baseDir = Directory::Resource;
    std::string label{};
    std::optional<ButtonColors> labelColor{};
    std::optional<ButtonScales> labelScale{};
    std::optional<std::string> font{};
    std::optional<double> fontSize{};
    std::optional<double> labelWidth{}, labelHeight{};
    std::string labelAlign = "center";
    double labelXOffset = 0, labelYOffset = 0;
    vl::Value emboss{};  // any true value embosses the label
    bool isEnabled = true;
    bool textOnly = false;
    std::optional<std::string> shape{};
    double cornerRadius = 4, radius = 50;
    vl::Value vertices{};  // a flat list x1, y1, x2, y2, ...
    std::optional<ButtonColors> fillColor{}, strokeColor{};
    std::optional<double> strokeWidth{};
    ImageSheetPtr sheet{};
    std::optional<double> defaultFrame{}, overFrame{};
    // The nine-slice frames: released ("...Frame") and pressed ("...OverFrame").
    std::optional<double> topLeftFrame{}, topMiddleFrame{}, topRightFrame{}, middleLeftFrame{}, middleFrame{},
        middleRightFrame{}, bottomLeftFrame{}, bottomMiddleFrame{}, bottomRightFrame{};
    std::optional<double> topLeftOverFrame{}, topMiddleOverFrame{}, topRightOverFrame{}, middleLeftOverFrame{},
        middleOverFrame{}, middleRightOverFrame{}, bottomLeftOverFrame{}, bottomMiddleOverFrame{},
        bottomRightOverFrame{};
    // Piece i of kNineSlicePieces: its released or pressed frame.
    std::optional<double>& nineFrame(std::size_t i, bool over);
    std::optional<std::string> defaultFile{}, overFile{};
    std::optional<ButtonExtraContent> extraContent{};
    ButtonCallback onPress{}, onRelease{}, onDrag{}, onEvent{};
    static void schema(vl::Schema<ButtonOptions>& s);
};

class Button : public Group {
public:
    enum class Mode { None, NineSlice, TwoFrame, ImageFile, Vector, Text };
    // Made with the current theme's button options (Themes).
    static std::shared_ptr<Button> create(App& app, ButtonOptions options);
    VL_BOUND(Button);
    std::string typeName() const override { return "button"; }

    const std::string& id() const { return id_; }
    Mode mode() const { return mode_; }
    // The look object: the sprite, the default image, the shape, the label (text mode) or the
    // button itself (nine-slice); nullptr for an empty button.
    DisplayObjectPtr view() const;
    const DisplayObjectPtr& labelObject() const { return label_; }
    // The nine pieces in the order of kNineSlicePieces.
    const std::vector<std::shared_ptr<Sprite>>& pieces() const { return pieces_; }
    const DisplayObjectPtr& overImage() const { return overImage_; }
    const GroupPtr& extraContentGroup() const { return extra_; }
    double lookWidth() const { return lookW_; }
    double lookHeight() const { return lookH_; }

    void setLabel(const std::string& text);
    std::string getLabel() const;
    void setFillColor(const Color& c);
    // Vector mode only: the shape's and the pressed image's stroke.
    void setStrokeColor(const Color& c);
    // Turns the touch handling on or off; the look stays as it is.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // Gives up a press in progress: default look, focus cleared, the capture released; the
    // rest of that touch calls neither onDrag nor onRelease.
    void loseFocus();
    bool isPressed() const { return over_; }
    bool hasFocus() const { return focus_; }

    // The position names the centre of the look.
    Matrix localMatrix() const override;

private:
    explicit Button(App& app) : app_(app) {}
    void build(ButtonOptions options);
    void makeLabel();
    void placeLabel();
    void layNineSlice();
    void stretchPieces();
    void setState(bool over);
    void fadeLabel(double alpha);
    bool inside(double x, double y) const;
    bool handle(const TouchEvent& e);
    void releaseCapture();

    App& app_;
    ButtonOptions o_;
    std::string id_;
    Mode mode_ = Mode::None;
    bool flat_ = false;
    bool enabled_ = true, over_ = false, focus_ = false;
    bool stroked_ = false;
    std::vector<TouchId> captured_;
    DisplayObjectPtr look_, label_, overImage_;
    std::vector<std::shared_ptr<Sprite>> pieces_;
    double stretchedW_ = 0, stretchedH_ = 0;  // the middle column's width, the middle row's height
    GroupPtr extra_;
    DisplayObjectPtr extraNormal_, extraOver_;
    double lookW_ = 0, lookH_ = 0;
    TransitionId fade_ = 0;
    ScopedConnection touch_;
};

using ButtonPtr = std::shared_ptr<Button>;

// The button's own errors: "ERROR: widget.newButton: <what> expected, got nil".
[[noreturn]] void buttonError(const std::string& what);

}  // namespace widget
}  // namespace engine

namespace vl {
template <>
struct Convert<engine::widget::ButtonEvent> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isTable(); }
    static Value to(const engine::widget::ButtonEvent& e) { return e.toValue(); }
};
}  // namespace vl
