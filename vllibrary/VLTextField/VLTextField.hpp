#pragma once
// VLTextField.VLTextField (also the package module "vllibrary.VLTextField"): a text input drawn
// with ordinary display texts and edited, while the player types, in a native text field of the
// platform (engine::TextFields: SDL text input in the window, a double in tests) laid over it.
//
// The field group is a game object; its layers, bottom to top: the optional background image,
// then the text group (which may carry a mask) holding the touch area (an invisible rectangle,
// `width` x `size`, centred on the text group's origin) and the drawn text (`textArea`, rebuilt
// on every change: a text wrapped to `width` over a rectangle of its own size in
// `backgroundColor`, its top centre at (xOffset, yOffset - size / 2 - 3)). A password field draws
// one "*" per UTF-8 character. Starting the group makes the text and the touch area touchable;
// stopping hides the text, makes both untouchable, releases the stage's and the keyboard's focus
// and removes an open native field (without onSubmitCallback; `isEditing` stays as it was).
//
// Editing: a touch that begins on the field (the drawn text passes its touches to the touch
// area) calls `onStartCallback(field)`; unless that answers true (the caller then opens the
// native field itself), the native field opens: centred on the group's origin, `width` x
// 2 size, secure for a password, with the text, `inputType`, `textFieldFont` at `size`, `align`
// and the colour; it takes the keyboard, the drawn text hides, and the field's
// `cancelInputTextClosure` goes on top of the back-key stack. The touch area takes the stage's
// focus for every touch, so the next touch anywhere ends the editing. Each "userInput" edit:
// a line feed ends the editing (the text with it is not taken); with `trimWhitespace` runs of
// whitespace become one space and leading whitespace goes, in the native field itself; a text
// of more than `maxLength` bytes is cut back to the whole characters that fit (a cut never
// splits a character), in the native field too; then the text is stored, drawn (hidden) and
// `callback(text)` hears it. "submitted" and "ended" end the editing as well.
//
// Ending the editing (a touch, the back key, a line feed, the keyboard's submit or losing the
// keyboard): the back-key listener leaves the stack; when a native field is open, the stage's
// focus is released, the native field goes, the drawn text shows, the keyboard is released,
// `onSubmitCallback(field, text)` hears the text as edited and `isEditing` ends; with
// `trimWhitespace` the stored text is then trimmed at both ends too (the drawing is not redone).
//
// On Windows Phone (the platform flag of VLDevices) the field installs no touch handling.
// The text is never written to the console.
//
// Ownership: the field group owns its layers; its listeners, the native field's and the
// back-key listener hold it weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Fonts.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/platform/TextFields.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLStyle.hpp"

namespace engine {
class App;
}

namespace vl {

class VLTextField;
class ContentStack;

// The mask of the text group.
struct TextFieldMaskParams {
    std::string path{};
    double maskScaleX = 1, maskScaleY = 1;
    std::optional<double> maskX{}, maskY{};
    static void schema(Schema<TextFieldMaskParams>& s);
};

// The highlighted field's lift (VLTextFieldHighlighted): where the field goes while it edits.
struct HighlightTextFieldParams {
    std::shared_ptr<ContentStack> contentStack{};  // required: receives the pop-up
    std::optional<double> animationTime{};         // ms; absent: 160 into the pop-up, 150 back
    std::optional<double> textFieldXPosition{};    // absent: centerX
    std::optional<double> textFieldYPosition{};    // absent: screenTop + 100
    static void schema(Schema<HighlightTextFieldParams>& s);
};

struct TextFieldParams {
    double x = 0, y = 0;
    std::shared_ptr<engine::Group> group{};  // the parent the field group goes into
    std::optional<ImageParams> backgroundImageParams{};
    std::optional<TextFieldMaskParams> maskParams{};
    double width = 100;
    double size = 12;  // the font size and the touch area's height; the native field is twice as high
    std::string font = engine::Fonts::kSystemFont;
    std::optional<std::string> textFieldFont{};  // absent: `font`
    std::string align = "center";
    double xOffset = 0, yOffset = 0;
    engine::Color color{1, 1, 1, 1};
    engine::Color backgroundColor{1, 1, 1, 0};
    std::string text{};
    std::optional<double> maxLength{};  // bytes
    std::string inputType = "default";
    bool isPasswordField = false;
    bool trimWhitespace = false;
    std::function<void(const std::string& text)> callback{};
    // True: the caller takes over and opens the native field itself.
    std::function<bool(const std::shared_ptr<VLTextField>& field)> onStartCallback{};
    std::function<void(const std::shared_ptr<VLTextField>& field, const std::string& text)> onSubmitCallback{};
    // Read by VLTextFieldHighlighted only.
    std::optional<HighlightTextFieldParams> highlightTextFieldParams{};
    static void schema(Schema<TextFieldParams>& s);
};

// Runs of whitespace to one space and leading whitespace removed; with `trailing`, the trailing
// space too.
std::string collapseWhitespace(const std::string& text, bool trailing);

class VLTextField : public engine::Group, public GameObject {
public:
    using Params = TextFieldParams;
    using Options = TextFieldParams;
    static std::shared_ptr<VLTextField> create(engine::App& app, Params params = {});
    VL_BOUND(VLTextField);
    std::string typeName() const override { return "textField"; }

    // Stores the text and draws it again (an open native field keeps its own text).
    void setText(const std::string& text);
    // Rebuilds the drawn text from the stored one.
    void updateText();
    // Opens the native field (the back-key listener first) and gives it the keyboard.
    void addEditableTextField();
    // Removes the native field, if any (the keyboard released).
    void removeEditableTextField();
    // The native field's "userInput" listener.
    void handlerFunction(const engine::TextFieldEvent& event);
    // Ends the editing (what `cancelInputTextClosure` and the back key do).
    void cancelInputText();
    // What the stop hook does, without changing the life-cycle state.
    void remove();

    // ---- fields ----
    const Params& textField() const { return params_; }
    const std::string& text() const { return text_; }
    bool isEditing() const { return isEditing_; }
    engine::TextFieldId nativeTextField() const { return native_; }
    const std::shared_ptr<engine::Rect>& touchArea() const { return touchArea_; }
    const std::shared_ptr<engine::Group>& textArea() const { return textArea_; }
    const std::shared_ptr<engine::Group>& textGroup() const { return textGroup_; }
    const engine::DisplayObjectPtr& backgroundImage() const { return background_; }
    // The function value that goes onto the back-key stack.
    const Value& cancelInputTextClosure() const { return cancelClosure_; }
    engine::App& app() const { return app_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

protected:
    explicit VLTextField(engine::App& app) : GameObject(app), app_(app) {}
    // Builds the layers from the parameters (the callbacks as given).
    void build(Params params);
    std::shared_ptr<VLTextField> fieldPtr() { return std::static_pointer_cast<VLTextField>(shared_from_this()); }

private:
    bool touched(const engine::TouchEvent& e);
    void hideOrShow();

    engine::App& app_;
    Params params_;
    std::string text_;
    bool isEditing_ = false, touchHandling_ = true;
    engine::TextFieldId native_ = 0;
    std::shared_ptr<engine::Group> textGroup_, textArea_;
    std::shared_ptr<engine::Rect> touchArea_;
    engine::DisplayObjectPtr background_;
    Value cancelClosure_;
    engine::ScopedConnection touch_, textTouch_;
};

// The module "vllibrary.VLTextField.VLTextField" (and "vllibrary.VLTextField"): `new(params)`.
class TextFieldModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(TextFieldModule);
    std::string typeName() const override { return "VLTextField"; }
    std::shared_ptr<VLTextField> create(TextFieldParams params = {}) const { return VLTextField::create(app(), std::move(params)); }
};

}  // namespace vl
