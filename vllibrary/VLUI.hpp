#pragma once
// VLUI: the library's older display constructors, kept for the modules that still call them: a
// two-image button with an optional (embossed) label, a label placed in a rectangle, a paragraph
// wrapped by a character count, and a full-screen image chosen by device. Loading the module
// sets the global VLUI.
//
// These constructors take colours on the older scale of 0 to 255 (vl::LegacyColor); they are
// converted to the engine's fractions (component ÷ 255) where they reach a display object. The
// dynamic face reads its records through the parameter structs' schemas: a field of the wrong
// kind is one warning and keeps its default. On a high-resolution
// screen (more than one pixel per content unit) label texts are made at twice their size and
// shown at half scale, so they stay sharp.
//
// The bitmap-text kit that `createKitText` and buttons with `isBitmapFont` reach is the
// library's own: VLBitmapText's fonts (a font name it cannot load gives an ordinary text),
// centred, at half scale on a high-resolution screen; it has no per-font spacing table.
//
// The button's label has optional highlight and shadow copies whose alphas follow the text
// colour's brightness; the touch behaviour keeps a focus per touch; `onEvent` records carry x, y
// from the bounds' top-left; the label's scale does not change between the looks.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/display/ColorValue.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Fonts.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchEvent.hpp"

namespace engine {
class App;
}

namespace vl {

// What a button's event record carries (phase "press" or "release"; x, y from the top-left of
// the button's bounds).
struct LegacyButtonEvent {
    Value id{};
    bool isActive = true;
    std::string phase{};
    double x = 0, y = 0;
    // {isActive, phase, x, y[, id]}.
    Value toValue() const;
};

// An image slot: a display object used as it is, or an image file at an optional size.
struct LegacyImage {
    engine::DisplayObjectPtr object{};
    std::string file{};
    std::optional<double> width{}, height{};
};

struct LegacyButtonParams {
    LegacyImage defaultSrc{}, overSrc{};  // both required
    std::optional<double> overAlpha{}, overScale{};
    std::optional<std::string> text{};
    bool isBitmapFont = false;
    std::string font = engine::Fonts::kSystemFontBold;
    double size = 20;
    LegacyColor textColor{255, 255, 255, 255};
    bool emboss = false;
    double offsetX = 0, offsetY = 0;
    std::optional<double> fontScale{};
    std::function<bool(const engine::TouchEvent&)> onPress{}, onRelease{};
    std::function<bool(const LegacyButtonEvent&)> onEvent{};
    Value id{};
    std::optional<double> x{}, y{};
    // The images are "defaultSrc" and "overSrc" (a display object or a file), sized by
    // "defaultX", "defaultY", "overX", "overY".
    static void schema(Schema<LegacyButtonParams>& s);
};

template <>
struct Convert<LegacyButtonEvent> {
    static constexpr std::string_view kind = "table";
    static Value to(const LegacyButtonEvent& e) { return e.toValue(); }
};

class LegacyButton : public engine::Group {
public:
    static std::shared_ptr<LegacyButton> create(engine::App& app, LegacyButtonParams params);
    std::string typeName() const override { return "legacyButton"; }
    VL_BOUND(LegacyButton);

    // Makes or replaces the label (and its emboss copies).
    void setText(const std::string& text);
    void setPressed(bool pressed);
    void setSelected(bool selected);
    // The kit label, once one exists.
    engine::DisplayObjectPtr getBitmapText() const { return kitText_; }

    engine::DisplayObjectPtr text() const { return text_; }
    engine::TextPtr shadow() const { return shadow_; }
    engine::TextPtr highlight() const { return highlight_; }
    bool isActive = true, isPressed = false, isSelected = false, isFocus = false;

private:
    explicit LegacyButton(engine::App& app) : app_(&app) {}
    bool touched(const engine::TouchEvent& e);
    engine::App* app_;
    LegacyButtonParams params_;
    double m_ = 1;
    engine::DisplayObjectPtr text_, kitText_;
    engine::TextPtr shadow_, highlight_;
    engine::ScopedConnection touch_;
};

struct LegacyLabelParams {
    std::optional<std::array<double, 4>> bounds{};  // left, top, width, height
    std::string text{};
    double size = 20;
    std::string font = engine::Fonts::kSystemFontBold;
    LegacyColor textColor{255, 255, 255, 255};
    std::string align = "center";  // "left", "right", anything else centres
    bool shadow = false;
    double shadowOffSetY = 1;
    static void schema(Schema<LegacyLabelParams>& s);
};

class LegacyLabel : public engine::Group {
public:
    static std::shared_ptr<LegacyLabel> create(engine::App& app, LegacyLabelParams params);
    std::string typeName() const override { return "legacyLabel"; }
    VL_BOUND(LegacyLabel);
    void setText(const std::string& text);
    // Components 0..255, as the label was made with; the shadow keeps its colour.
    void setFillColor(const LegacyColor& c);
    const engine::TextPtr& label() const { return label_; }
    const engine::TextPtr& shadowText() const { return shadow_; }

private:
    LegacyLabel() = default;
    void place();
    LegacyLabelParams params_;
    double m_ = 1;
    engine::TextPtr label_, shadow_;
};

struct LegacyParagraphFormat {
    double size = 14;
    std::string font = engine::Fonts::kSystemFont;
    double lineHeight = 1;
    LegacyColor color{255, 255, 255, 255};
    // "color", else "textColor".
    static void schema(Schema<LegacyParagraphFormat>& s);
};

// The group of a paragraph's line texts; `text` holds the lines joined.
class LegacyParagraph : public engine::Group {
public:
    std::string typeName() const override { return "legacyParagraph"; }
    VL_BOUND(LegacyParagraph);
    std::string text;

private:
    friend class VLUIModule;
};

class VLUIModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(VLUIModule);
    std::string typeName() const override { return "VLUI"; }

    std::shared_ptr<LegacyButton> newButton(LegacyButtonParams params) const;
    // An empty group when `bounds` is absent.
    engine::GroupPtr newLabel(LegacyLabelParams params) const;
    // Words split at single spaces; a line closes before a word that would make it longer than
    // `width` bytes (its trailing space counted); a word that is a line feed closes a line.
    std::shared_ptr<LegacyParagraph> newParagraph(const std::string& text, double width,
                                                  const LegacyParagraphFormat& format) const;
    // The device's full-screen image (Android: "_960x540", iPad: "_1024x768" before each ".",
    // scaled to the content; elsewhere `file` at width x height), inserted into `group` at the
    // screen's centre; nullptr when the image cannot be read.
    engine::DisplayObjectPtr newImageAllRect(const std::shared_ptr<engine::Group>& group, const std::string& file,
                                             double width, double height) const;
    void registerGlobalFont(const std::string& fontName, const std::string& globalName) const;
    // A kit text: the font's text at x, y, centred; at half scale on a high-resolution screen.
    engine::DisplayObjectPtr createKitText(const std::string& fontName, double x, double y,
                                           const std::string& text) const;
    // 2 on a high-resolution screen, else 1.
    double resolutionFactor() const;
};

}  // namespace vl
