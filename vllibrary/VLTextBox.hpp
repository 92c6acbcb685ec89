#pragma once
// VLTextBox: an editable text drawn wrapped to a fixed width over a coloured background, edited
// in a native text field (engine::TextFields). A touch on the box lays the native field over the
// drawn text and gives it the keyboard; every edit rebuilds the drawn text; a touch anywhere, the
// keyboard's submit or a typed line feed ends the editing and shows the drawn text again.
//
// The drawn text wraps by words (each with its trailing blanks and hyphens; empty lines
// dropped). A touch that starts editing takes the stage's focus for every touch, so the next
// touch anywhere ends it; `onSubmitCallback` runs once per editing. A password box draws one "*"
// per character and edits in a secure single-line field (any other box: a multi-line one); its
// text is never written to the console. `maxLength` bounds the text's UTF-8 bytes: a longer
// edit is cut back to the whole characters that fit, so a cut never splits a character.
//
// The box is an object, not a display object: its `touchArea` (an undrawn rectangle that takes
// touches, width x size, centred on x, y) and `textArea` (the drawn text) live in `group`. The
// touch area's listener holds the box weakly.
//
// On Windows Phone (the platform flag of VLDevices) the box installs no touch handling: a touch
// on it never starts editing there, and a touch on its text goes no further; the box edits only
// through addEditableTextField.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Fonts.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/platform/TextFields.hpp"

namespace engine {
class App;
}

namespace vl {

class VLTextBox;

struct TextBoxParams {
    double x = 0, y = 0;  // centre of the box in `group`
    std::shared_ptr<engine::Group> group{};
    std::string font = engine::Fonts::kSystemFont;
    double size = 12;
    double width = 100;
    std::string align = "center";
    engine::Color color{1, 1, 1, 1};           // the first three components are used
    engine::Color backgroundColor{0, 0, 0, 0};
    std::optional<double> maxLength{};         // bytes of the UTF-8 text
    bool isPasswordField = false;
    std::string text{};
    std::function<void(const std::string&)> callback{};                     // after every edit
    std::function<void(VLTextBox&, const std::string&)> onSubmitCallback{};  // when editing ends
    std::function<void()> onStartEditing{};                                  // when a touch starts it
    static void schema(Schema<TextBoxParams>& s);
};

// One "*" per character: a lead byte (below 128, or 194 to 244) with the continuation bytes
// after it; other bytes count for nothing.
std::string passwordMask(const std::string& text);

class VLTextBox : public Object {
public:
    static std::shared_ptr<VLTextBox> create(engine::App& app, TextBoxParams params);
    std::string typeName() const override { return "textBox"; }
    VL_BOUND(VLTextBox);

    const TextBoxParams& params() const { return params_; }
    std::string text;
    const std::shared_ptr<engine::DisplayObject>& touchArea() const { return touchArea_; }
    const std::shared_ptr<engine::Group>& textArea() const { return textArea_; }
    // The native field while editing, else 0.
    engine::TextFieldId nativeTextField() const { return field_; }
    bool isEditing = false;

    // Rebuilds the text area from `text`.
    void updateText();
    // The native field's input events.
    void handlerFunction(const engine::TextFieldEvent& event);
    // Starts editing: the native field over the text area, holding the keyboard.
    void addEditableTextField();
    // Ends editing (onSubmitCallback, then the text area shown again).
    void removeEditableTextField();
    // Takes the box off the display and removes its native field; no onSubmitCallback.
    void remove();

private:
    VLTextBox(engine::App& app, TextBoxParams params) : app_(&app), params_(std::move(params)) {}
    bool touched(const engine::TouchEvent& e);
    void emitLine(const std::string& wording, double& top);
    engine::App* app_;
    TextBoxParams params_;
    std::shared_ptr<engine::DisplayObject> touchArea_;
    std::shared_ptr<engine::Group> textArea_;
    engine::TextFieldId field_ = 0;
    engine::ScopedConnection touch_, textTouch_;
    bool touchHandling_ = true;  // none on Windows Phone
};

class TextBoxModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(TextBoxModule);
    std::string typeName() const override { return "VLTextBox"; }
    std::shared_ptr<VLTextBox> create(TextBoxParams params) const { return VLTextBox::create(app(), std::move(params)); }
};

}  // namespace vl
