/*
 * Shows a text inside a game object's group and lets a native field take its place while the user
 * types. build makes the parts with touches switched off, and gameObject_onStart switches them on.
 * A touch then leads through touched to addEditableTextField, handlerFunction filters an edit into
 * text_ and redraws it, and cancelInputText closes the field and reports the text.
 * gameObject_onStop goes through remove, which closes the field without reporting. The drawn text
 * and the native field share one rule, kept by hideOrShow: the drawn text shows only while the
 * object is alive and native_ is 0.
 */
#include "vllibrary/VLTextField/VLTextField.hpp"

#include <utility>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Utf8.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTextBox.hpp"

namespace vl {

namespace {
// Just these six ASCII characters count, so no byte of a longer UTF-8 character is taken for a
// blank.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

// `trailing` says whether a run at the end is dropped (true) or kept as one blank (false); a run
// at the start is dropped either way. "  a \t b  " becomes "a b" with true and "a b " with false.
// Text of blanks alone gives "".
std::string collapseWhitespace(const std::string& text, bool trailing) {
    std::string out;
    bool inRun = false;
    for (char c : text) {
        if (isSpace(c)) {
            inRun = true;
            continue;
        }
        // The blank is written only once the next character is known, which is how a run shrinks
        // to one and a leading run to nothing.
        if (inRun && !out.empty()) out += ' ';
        inRun = false;
        out += c;
    }
    if (inRun && !out.empty() && !trailing) out += ' ';
    return out;
}

std::shared_ptr<VLTextField> VLTextField::create(engine::App& app, Params params) {
    // build takes shared and weak references to the field, so a shared_ptr must own it first; that
    // is why this work is not done in the constructor.
    auto f = addFeaturesTo(std::shared_ptr<VLTextField>(new VLTextField(app)));
    f->build(std::move(params));
    return f;
}

void VLTextField::build(Params params) {
    params_ = std::move(params);
    text_ = params_.text;
    setPosition(params_.x, params_.y);
    // The parent is not kept: it holds the field, and a hold back would keep both alive.
    if (const auto parent = std::exchange(params_.group, nullptr))
        parent->insert(std::static_pointer_cast<engine::DisplayObject>(shared_from_this()));
    // Inserted before the text group, so the image lies behind the text.
    if (params_.backgroundImageParams) {
        background_ = VLStyle::newImage(app_, *params_.backgroundImageParams);
        if (background_) insert(background_);
    }
    textGroup_ = engine::Group::create();
    insert(textGroup_);
    // Without a path, or when the mask cannot be made, the text is simply drawn unmasked. maskX
    // and maskY are set only when given, which leaves the mask's own position otherwise.
    if (params_.maskParams && !params_.maskParams->path.empty()) {
        if (auto mask = engine::Mask::create(app_, params_.maskParams->path)) {
            textGroup_->setMask(std::move(mask));
            textGroup_->setMaskScaleX(params_.maskParams->maskScaleX);
            textGroup_->setMaskScaleY(params_.maskParams->maskScaleY);
            if (params_.maskParams->maskX) textGroup_->setMaskX(*params_.maskParams->maskX);
            if (params_.maskParams->maskY) textGroup_->setMaskY(*params_.maskParams->maskY);
        }
    }
    touchArea_ = engine::Rect::create(params_.width, params_.size);
    touchArea_->setVisible(false);
    touchArea_->setHitTestable(false);  // until the start
    textGroup_->insert(touchArea_);
    touchHandling_ = !app_.get<Devices>().platform().winphone;
    const std::weak_ptr<VLTextField> weak = fieldPtr();
    if (touchHandling_)
        touch_ = touchArea_->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
            auto self = weak.lock();
            return self && self->touched(e);
        });
    // One closure is made here and kept, so that the very value handed to the back key listeners
    // can be handed over again for removal. It holds the field weakly, as the field itself stores
    // it.
    cancelClosure_ = Value(Function([weak](const Args&) {
        if (auto self = weak.lock()) self->cancelInputText();
        return Value();
    }));
    updateText();
}

void VLTextField::hideOrShow() {
    // A new state that should hide the text belongs here, since updateText and both ends of the
    // native editing call this.
    if (textArea_) textArea_->setVisible(isAlive() && native_ == 0);
}

void VLTextField::updateText() {
    if (textArea_) textArea_->removeSelf();
    textTouch_.disconnect();
    const std::string shown = params_.isPasswordField ? passwordMask(text_) : text_;
    textArea_ = engine::Group::create();
    // The group is anchored by its children's bounds, so the anchor set below refers to the size
    // of the backdrop and label, which follows the wording.
    textArea_->setAnchorChildren(true);
    engine::TextOptions o;
    o.text = shown;
    o.font = params_.font;
    o.fontSize = params_.size;
    o.width = params_.width;
    o.align = params_.align;
    auto label = engine::Text::create(app_, std::move(o));
    label->setFillColor(params_.color.r, params_.color.g, params_.color.b, params_.color.a);
    auto backdrop = engine::Rect::create(label->width(), label->height());
    const auto& bg = params_.backgroundColor;
    backdrop->setFillColor(bg.r, bg.g, bg.b, bg.a);
    textArea_->insert(backdrop);
    textArea_->insert(label);
    textArea_->setAnchor(0.5, 0);
    // The upper edge lies half a text size and 3 units above the origin: size 20 with no yOffset
    // gives -13. The text grows downwards from there.
    textArea_->setPosition(params_.xOffset, -params_.size * 0.5 - 3 + params_.yOffset);
    textArea_->setHitTestable(isAlive());
    textGroup_->insert(textArea_);
    // Needed on every rebuild: a new group starts out visible, and an edit rebuilds it while the
    // native field is open.
    hideOrShow();
    const std::weak_ptr<VLTextField> weak = fieldPtr();
    textTouch_ = textArea_->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        if (self && self->touchHandling_) self->touched(e);
        // The touch ends here even where touch handling is off, so it does not reach what lies
        // behind the text.
        return true;
    });
}

// The wording is taken as it is, without trimming or maxLength. An open native field is not told
// of it, and its next edit replaces this text.
void VLTextField::setText(const std::string& text) {
    text_ = text;
    updateText();
}

bool VLTextField::touched(const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began || !isAlive()) return true;
    if (isEditing_) {
        cancelInputText();
        return true;
    }
    // A callback that returns true has taken over the start, so no native field is opened here.
    // The focus and isEditing_ are set in both cases.
    const bool takenOver = params_.onStartCallback && params_.onStartCallback(fieldPtr());
    if (!takenOver) addEditableTextField();
    app_.get<engine::Display>().stage()->setFocus(touchArea_);
    isEditing_ = true;
    return true;
}

void VLTextField::addEditableTextField() {
    auto& backKeys = *app_.get<BackKeyListeners>().getSharedInstance();
    // While the field is open, the back key ends the editing through cancelInputText.
    backKeys.insertBackKeyListener(cancelClosure_);
    auto& fields = app_.get<engine::TextFields>();
    const engine::Point origin = localToContent(0, 0);
    engine::TextFieldOptions o;
    // Measured from the field's own origin, so xOffset and yOffset move the drawn text but not the
    // native field. Width 200, size 20 and an origin at (160, 100) give {60, 80, 200, 40}.
    o.rect = {origin.x - params_.width / 2, origin.y - params_.size, params_.width, 2 * params_.size};
    o.text = text_;
    o.secure = params_.isPasswordField;
    o.hasBackground = false;
    o.inputType = params_.inputType;
    o.font = params_.textFieldFont.value_or(params_.font);
    o.size = params_.size;
    o.align = params_.align;
    // The native text is opaque, while the drawn label uses the colour's own alpha.
    o.color = {params_.color.r, params_.color.g, params_.color.b, 1};
    if (native_) fields.remove(native_);
    native_ = fields.create(std::move(o), {weak_from_this(), [this](const engine::TextFieldEvent& e) { handlerFunction(e); }});
    fields.setKeyboardFocus(native_);
    hideOrShow();
}

void VLTextField::removeEditableTextField() {
    auto& fields = app_.get<engine::TextFields>();
    if (native_) {
        // Asked before the removal, while native_ still names the field. The keyboard is given up
        // only if this field had it, so another field that has taken it meanwhile keeps it.
        const bool hadKeyboard = fields.keyboardFocus() == native_;
        fields.remove(native_);
        native_ = 0;
        if (hadKeyboard) fields.setKeyboardFocus(0);
    }
    hideOrShow();
}

void VLTextField::handlerFunction(const engine::TextFieldEvent& event) {
    // Once native_ is 0, late events of the removed field end here, so closing it cannot report
    // the text a second time.
    if (!native_ || event.field != native_) return;
    auto& fields = app_.get<engine::TextFields>();
    if (event.phase == "submitted" || event.phase == "ended") {
        cancelInputText();
        return;
    }
    if (event.phase != "editing") return;
    // The native text as this edit left it (later edits bring their own events).
    std::string native = event.text;
    // The edit with the line feed is dropped, and text_ keeps the wording of the edit before it.
    if (native.find('\n') != std::string::npos) {
        cancelInputText();
        return;
    }
    std::string edited = native;
    // A blank at the end must survive here, or the user could not type the gap before the next
    // word. Trimming comes before the limit, so "a  b" with maxLength 3 is kept as "a b" instead
    // of being cut to "a ".
    if (params_.trimWhitespace) edited = collapseWhitespace(edited, false);
    if (params_.maxLength && *params_.maxLength >= 0 && static_cast<double>(edited.size()) > *params_.maxLength)
        edited = std::string(engine::utf8::cutToBytes(edited, static_cast<std::size_t>(*params_.maxLength)));
    // The native field is written to only when the rules changed the wording; otherwise it already
    // shows the same text.
    if (edited != native) fields.setText(native_, edited);
    text_ = edited;
    updateText();
    if (params_.callback) params_.callback(text_);
}

void VLTextField::cancelInputText() {
    app_.get<BackKeyListeners>().getSharedInstance()->removeBackKeyListener(cancelClosure_);
    if (!native_) return;  // an onStartCallback that took over opens it itself
    app_.get<engine::Display>().stage()->releaseFocus(touchArea_.get());
    removeEditableTextField();
    // A strong reference and a copy of the text: the callback may drop the field or call setText
    // without pulling either out from under this call.
    auto self = fieldPtr();
    const std::string edited = text_;
    if (params_.onSubmitCallback) params_.onSubmitCallback(self, edited);
    isEditing_ = false;
    // The callback gets the wording before this last trim: "ab " reaches it with its blank, and
    // text_ is "ab" afterwards. Text set by the callback is trimmed as well.
    if (params_.trimWhitespace) text_ = collapseWhitespace(text_, true);
}

// The display objects stay in the group, hidden or deaf to touches, so that a later start can
// switch them on again. No onSubmitCallback runs.
void VLTextField::remove() {
    app_.get<engine::Display>().stage()->releaseFocus(touchArea_.get());
    removeEditableTextField();
    if (textArea_) {
        // Must follow removeEditableTextField, whose hideOrShow shows the text again while the
        // object is still alive.
        textArea_->setVisible(false);
        textArea_->setHitTestable(false);
    }
    touchArea_->setHitTestable(false);
}

void VLTextField::gameObject_onStart(const Args& args) {
    GameObject::gameObject_onStart(args);
    // Undoes what build and remove switched off. The text stays hidden if a native field is
    // already open.
    touchArea_->setHitTestable(true);
    if (textArea_) {
        textArea_->setHitTestable(true);
        textArea_->setVisible(native_ == 0);
    }
}

void VLTextField::gameObject_onStop(const Args& args) {
    // The field is closed before the base class handles the stop, the reverse of the order at the
    // start.
    remove();
    GameObject::gameObject_onStop(args);
}

// ---- the faces ----

void TextFieldMaskParams::schema(Schema<TextFieldMaskParams>& s) {
    using M = TextFieldMaskParams;
    s.field("path", &M::path).field("maskScaleX", &M::maskScaleX).field("maskScaleY", &M::maskScaleY);
    s.field("maskX", &M::maskX).field("maskY", &M::maskY);
}

void HighlightTextFieldParams::schema(Schema<HighlightTextFieldParams>& s) {
    using H = HighlightTextFieldParams;
    s.field("contentStack", &H::contentStack).field("animationTime", &H::animationTime);
    s.field("textFieldXPosition", &H::textFieldXPosition).field("textFieldYPosition", &H::textFieldYPosition);
}

void TextFieldParams::schema(Schema<TextFieldParams>& s) {
    using P = TextFieldParams;
    s.field("x", &P::x).field("y", &P::y).field("group", &P::group);
    s.field("backgroundImageParams", &P::backgroundImageParams).field("maskParams", &P::maskParams);
    s.field("width", &P::width).field("size", &P::size).field("font", &P::font).field("textFieldFont", &P::textFieldFont);
    s.field("align", &P::align).field("xOffset", &P::xOffset).field("yOffset", &P::yOffset);
    s.field("color", &P::color).field("backgroundColor", &P::backgroundColor).field("text", &P::text);
    s.field("maxLength", &P::maxLength).field("inputType", &P::inputType);
    s.field("isPasswordField", &P::isPasswordField).field("trimWhitespace", &P::trimWhitespace);
    s.field("callback", &P::callback).field("onStartCallback", &P::onStartCallback).field("onSubmitCallback", &P::onSubmitCallback);
    s.field("highlightTextFieldParams", &P::highlightTextFieldParams);
}

void VLTextField::bind(Binder<VLTextField>& b) {
    using F = VLTextField;
    b.name("VLTextField")
        .include<engine::Group>()
        .include<GameObject>()
        .method("updateText", &F::updateText)
        .method("setText", &F::setText)
        .method("addEditableTextField", &F::addEditableTextField)
        .method("removeEditableTextField", &F::removeEditableTextField)
        .method("handlerFunction",
                [](F& f, const Value& event) {
                    engine::TextFieldEvent e;
                    // With the current field's id the event passes handlerFunction's check, or is
                    // dropped when no field is open. Without a text it falls back to text_, so a
                    // bare "editing" phase filters and redraws the present wording.
                    e.field = f.native_;
                    e.phase = event.get("phase").stringOr("");
                    e.text = event.get("text").stringOr(f.text_);
                    f.handlerFunction(e);
                })
        .method("remove", &F::remove)
        .property("cancelInputTextClosure", [](const F& f) { return f.cancelInputTextClosure(); })
        .property("touchArea", [](const F& f) { return f.touchArea(); })
        .property("text", [](const F& f) { return f.text(); })
        .property("isEditing", &F::isEditing)
        .property("textArea", [](const F& f) { return f.textArea(); })
        .property("nativeTextField",
                  [](const F& f) { return f.native_ ? Value(static_cast<double>(f.native_)) : Value(); })
        .property("textField", [](const F& f) {
            const Params& p = f.params_;
            // The record is built anew at each read, so setting a plain value in it does not
            // change the field. x and y are 0 and `group` is the inner text group, because the
            // text's parts are placed relative to that and not to the parent given in the params.
            Value r = Value::record({{"x", 0.0}, {"y", 0.0}, {"font", p.font}, {"textFieldFont", p.textFieldFont.value_or(p.font)},
                                     {"size", p.size}, {"width", p.width}, {"align", p.align}, {"xOffset", p.xOffset},
                                     {"yOffset", p.yOffset}, {"inputType", p.inputType},
                                     {"isPasswordField", p.isPasswordField}, {"trimWhitespace", p.trimWhitespace}});
            // Left out when there is no limit, so a reader can tell that from a limit of 0.
            if (p.maxLength) r.set("maxLength", *p.maxLength);
            r.set("group", Value(std::static_pointer_cast<Object>(f.textGroup_)));
            r.set("text", f.text_);
            r.set("isEditing", f.isEditing_);
            r.set("touchArea", Value(std::static_pointer_cast<Object>(f.touchArea_)));
            r.set("textArea", Value(std::static_pointer_cast<Object>(f.textArea_)));
            return r;
        });
}

void TextFieldModule::bind(Binder<TextFieldModule>& b) { b.name("VLTextField").function("new", &TextFieldModule::create); }

// Both names lead to the same module type, so a text field made through either one behaves alike.
VL_REGISTER_MODULE(modules::VLTextField::VLTextField, moduleValue<TextFieldModule>);
VL_REGISTER_MODULE(modules::VLTextFieldPackage, moduleValue<TextFieldModule>);

}  // namespace vl
