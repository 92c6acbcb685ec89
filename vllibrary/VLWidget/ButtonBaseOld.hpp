#pragma once
// VLWidget.ButtonBaseOld: the look of a button style record (the style sheets' "buttons" form:
// `defaultImage`, `overImage`, `imageSheet`, `sheetInfo`, `width`, `height`, `font`, `fontSize`,
// `labelColor`, `labelWidth`, `labelAlign`, `labelXOffset`, `labelYOffset`, and the pressed
// label's `pressedLabelXOffset`, `pressedLabelYOffset`). Its children: `released` (the default
// image, shown), `pressed` (the over image, hidden) and an overlay that always shows. The label
// is one text in the overlay, or, when the style has `labelColor.over`, a default-coloured one
// in `released` and an over-coloured one in `pressed`. Extra content goes into `pressed` and
// `released` when it has an `over` part, else into the overlay. The missing style keys are
// written into the style record itself (`font` the system font, `fontSize` 12, `labelColor`
// {default = black}), so a record used twice is seen completed the second time.
//
// Pressed shows `pressed` and hides `released` (or `pressEffect`); released the reverse (or
// `releaseEffect`). Actions: `onPress`, `onRelease` (else `onReleaseInBounds`),
// `onReleaseOutBounds`, `onCrossToInBounds`, `onCrossToOutBounds`, `onEvent`. The touch rectangle
// is by default the size of `pressed`. ButtonOld (VLWidget/ButtonOld.hpp) joins it with the core.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/widget/Button.hpp"
#include "vllibrary/VLWidget/Core/VLButton.hpp"

namespace engine {
class App;
}

namespace vl {

struct ButtonOldConfig : ButtonConfig {
    Value style{};  // a button style record, completed in place
    std::optional<std::string> label{};
    std::optional<engine::widget::ButtonExtraContent> extraContent{};
    ButtonHandler pressEffect{}, releaseEffect{};
    ButtonHandler onPress{}, onRelease{}, onReleaseInBounds{}, onReleaseOutBounds{}, onCrossToInBounds{}, onCrossToOutBounds{},
        onEvent{};
};

class ButtonBaseOld : public ButtonLook {
public:
    // Raises "ERROR : VLWidget.ButtonBaseOld : new - <defaultImage|overImage> could not be made".
    static std::shared_ptr<ButtonBaseOld> create(engine::App& app, std::shared_ptr<ButtonOldConfig> config);
    VL_BOUND(ButtonBaseOld);
    std::string typeName() const override { return "buttonOld"; }

    // Every label shows `label`.
    void setLabel(const std::string& label);
    const engine::GroupPtr& released() const { return released_; }
    const engine::GroupPtr& pressed() const { return pressed_; }
    const engine::GroupPtr& overlay() const { return overlay_; }
    // "default" and, with an over colour, "over".
    const std::map<std::string, engine::DisplayObjectPtr>& labels() const { return labels_; }

private:
    ButtonBaseOld() = default;
    engine::GroupPtr released_, pressed_, overlay_;
    std::map<std::string, engine::DisplayObjectPtr> labels_;
};

// A configuration record's keys (`style`, `label`, `extraContent`, the effects and callbacks,
// `width`, `height`).
std::shared_ptr<ButtonOldConfig> buttonOldConfigOf(const Value& record);

class ButtonBaseOldModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ButtonBaseOldModule);
    std::string typeName() const override { return "ButtonBaseOld"; }
};

}  // namespace vl
