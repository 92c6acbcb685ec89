/*
 * Draws a text as word-wrapped lines over a background and swaps in a native field while it is
 * edited. A shared_ptr must own the box before updateText runs, since updateText takes a weak
 * reference from it. From then on `text` is the source: touched opens the native field,
 * handlerFunction stores an edit in `text`, and updateText rebuilds the lines from it.
 * removeEditableTextField closes the field, reports the text and shows the lines again. field_ is
 * 0 while no native field is open, and handlerFunction relies on that to drop stray events.
 */
#include "vllibrary/VLTextBox.hpp"

#include <vector>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Utf8.hpp"
#include "engine/display/ColorValue.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

std::string passwordMask(const std::string& text) {
    std::string out;
    // Characters are counted by their lead bytes, without decoding: "é" is the bytes 195 and 169,
    // and only 195 lies in a counted range, so it gives one star.
    for (unsigned char c : text)
        if (c < 128 || (c >= 194 && c <= 244)) out += '*';
    return out;
}

namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '-'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The words of one line, each with the run of blanks and hyphens after it; blanks before the
// first word are dropped.
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    while (i < line.size()) {
        // A hyphen inside a word does not split it, as the first scan stops only at blanks; the
        // second takes blanks and hyphens alike. "well-known - fact" gives "well-known - " and
        // "fact". The first scan starts on a non-blank, so each pass moves forward and the loop
        // ends.
        const std::size_t from = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        while (i < line.size() && isSeparator(line[i])) ++i;
        out.push_back(line.substr(from, i - from));
    }
    return out;
}

}  // namespace

std::shared_ptr<VLTextBox> VLTextBox::create(engine::App& app, TextBoxParams params) {
    auto box = std::shared_ptr<VLTextBox>(new VLTextBox(app, std::move(params)));
    // Later edits change `text` alone; params_.text keeps the first wording.
    box->text = box->params_.text;
    auto area = engine::Rect::create(box->params_.width, box->params_.size);
    area->setPosition(box->params_.x, box->params_.y);
    area->setVisible(false);
    area->setHitTestable(true);
    if (box->params_.group) box->params_.group->insert(area);
    box->touchArea_ = area;
    box->touchHandling_ = !app.get<Devices>().platform().winphone;
    // Weak, because the box owns both the touch area and the connection: a strong capture would
    // let the box keep itself alive through its own listener.
    std::weak_ptr<VLTextBox> weak = box;
    if (box->touchHandling_)
        box->touch_ = area->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
            auto self = weak.lock();
            return self && self->touched(e);
        });
    box->updateText();
    return box;
}

// `top` is the upper edge of the line, as the anchor's y is 0. Adding the drawn height leaves it
// ready for the next call, even if this text took more than one row.
void VLTextBox::emitLine(const std::string& wording, double& top) {
    engine::TextOptions o;
    o.text = wording;
    o.font = params_.font;
    o.fontSize = params_.size;
    o.width = params_.width;
    o.align = params_.align;
    auto line = engine::Text::create(*app_, std::move(o));
    line->setAnchor(0.5, 0);
    line->setPosition(0, top);
    // The alpha of params_.color is not used: the drawn text is opaque, like that of the native
    // field.
    line->setFillColor(params_.color.r, params_.color.g, params_.color.b, 1);
    textArea_->insert(line);
    top += line->height();
}

void VLTextBox::updateText() {
    if (textArea_) textArea_->removeSelf();
    textTouch_.disconnect();
    const std::string wording = params_.isPasswordField ? passwordMask(text) : text;
    textArea_ = engine::Group::create();
    auto& fonts = app_->get<engine::Fonts>();
    const std::string fontFile = fonts.fileFor(params_.font);
    // With size 12 the first line starts at -8.4, above the middle of the box, and further lines
    // run down from there.
    double top = -0.7 * params_.size;
    std::size_t from = 0;
    // `<=` lets an empty wording, or the piece after a last line feed, pass through once and be
    // skipped as empty. When no line feed is left, `from` becomes size + 1 and ends the loop.
    while (from <= wording.size()) {
        std::size_t to = wording.find('\n', from);
        if (to == std::string::npos) to = wording.size();
        const std::string line = wording.substr(from, to - from);
        from = to + 1;
        if (line.empty()) continue;
        std::string current;
        for (const auto& word : wordsOf(line)) {
            const std::string candidate = current + word;
            // A word wider than the box must be accepted while `current` is empty, or an empty
            // line would be emitted above it. The blanks after a word are measured too, so a line
            // can break where the bare words would just fit.
            if (current.empty() || fonts.measure(fontFile, params_.size, candidate) <= params_.width) {
                current = candidate;
            } else {
                emitLine(current, top);
                current = word;
            }
        }
        emitLine(current, top);
    }
    // The height stays at two text sizes (24 for size 12), however many lines were emitted. Index
    // 0 puts the background behind them.
    auto background = engine::Rect::create(params_.width, 2 * params_.size);
    const auto& bg = params_.backgroundColor;
    background->setFillColor(bg.r, bg.g, bg.b, bg.a);
    textArea_->insert(0, background);
    textArea_->setPosition(params_.x, params_.y);
    std::weak_ptr<VLTextBox> weak = std::static_pointer_cast<VLTextBox>(shared_from_this());
    textTouch_ = textArea_->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        if (self && self->touchHandling_) self->touched(e);
        return true;
    });
    if (params_.group) params_.group->insert(textArea_);
}

bool VLTextBox::touched(const engine::TouchEvent& e) {
    // Only the start of a touch switches the editing, so the end of the same tap does not switch
    // it back. The other phases are just consumed.
    if (e.phase != engine::TouchPhase::Began) return true;
    auto& stage = *app_->get<engine::Display>().stage();
    if (isEditing) {
        stage.releaseFocus(touchArea_.get());
        removeEditableTextField();
        isEditing = false;
    } else {
        // This runs before the native field is made, so a change to `text` made in the callback is
        // what the field opens with.
        if (params_.onStartEditing) params_.onStartEditing();
        stage.setFocus(touchArea_);
        addEditableTextField();
        isEditing = true;
    }
    return true;
}

void VLTextBox::addEditableTextField() {
    auto& fields = app_->get<engine::TextFields>();
    const engine::Point origin = textArea_->localToContent(0, 0);
    engine::TextFieldOptions o;
    // x, y is the centre of the box, while the native rectangle starts at its upper left corner:
    // for width 100, size 12 and an origin at (160, 240) it is {110, 228, 100, 24}, the area of
    // the background.
    o.rect = {origin.x - params_.width / 2, origin.y - params_.size, params_.width, 2 * params_.size};
    o.text = text;
    o.secure = params_.isPasswordField;
    o.multiline = !params_.isPasswordField;
    o.hasBackground = false;
    o.font = params_.font;
    o.size = params_.size;
    o.align = params_.align;
    o.color = {params_.color.r, params_.color.g, params_.color.b, 1};
    // A second call replaces the open field, so the box does not lose track of one it still has to
    // remove.
    if (field_) fields.remove(field_);
    field_ = fields.create(std::move(o), {weak_from_this(), [this](const engine::TextFieldEvent& e) { handlerFunction(e); }});
    fields.setKeyboardFocus(field_);
    textArea_->setVisible(false);
}

void VLTextBox::handlerFunction(const engine::TextFieldEvent& event) {
    if (!field_ || event.field != field_) return;
    auto& fields = app_->get<engine::TextFields>();
    if (event.phase == "submitted") {
        fields.setKeyboardFocus(0);
        removeEditableTextField();
        return;
    }
    if (event.phase != "editing") return;
    // The native text as the edit left it (later edits have their own events).
    std::string native = event.text;
    // This edit is not stored: `text` keeps the wording of the edit before, so the typed line feed
    // stays out of it.
    if (native.find('\n') != std::string::npos) {
        fields.setKeyboardFocus(0);
        removeEditableTextField();
        return;
    }
    // A negative limit counts as none. "naïve" has 6 bytes: a limit of 4 leaves "naï", a limit of
    // 3 only "na", because "ï" takes the third and fourth byte. The native field gets the cut text
    // too, so both stay equal.
    if (params_.maxLength && *params_.maxLength >= 0 && static_cast<double>(native.size()) > *params_.maxLength) {
        native = std::string(engine::utf8::cutToBytes(native, static_cast<std::size_t>(*params_.maxLength)));
        fields.setText(field_, native);
    }
    text = native;
    updateText();
    // updateText has just made a new, visible group, which would show through the native field, as
    // that has no background.
    textArea_->setVisible(false);
    if (params_.callback) params_.callback(text);
}

void VLTextBox::removeEditableTextField() {
    auto& fields = app_->get<engine::TextFields>();
    if (field_) {
        fields.remove(field_);
        field_ = 0;
    }
    // field_ is already 0 here, so the callback finds no native field, but isEditing is still
    // true. The callback may call remove(), which clears textArea_; hence the check on the next
    // line.
    if (params_.onSubmitCallback) params_.onSubmitCallback(*this, text);
    if (textArea_) textArea_->setVisible(true);
    fields.setKeyboardFocus(0);
    app_->get<engine::Display>().stage()->releaseFocus(touchArea_.get());
    isEditing = false;
}

void VLTextBox::remove() {
    auto& stage = *app_->get<engine::Display>().stage();
    if (textArea_) textArea_->removeSelf();
    if (touchArea_) touchArea_->removeSelf();
    stage.releaseFocus(touchArea_.get());
    // textArea_ stays null until updateText builds a new one, and addEditableTextField needs it
    // for its position.
    textArea_.reset();
    auto& fields = app_->get<engine::TextFields>();
    if (field_) {
        fields.remove(field_);
        field_ = 0;
    }
    fields.setKeyboardFocus(0);
    isEditing = false;
}

void TextBoxParams::schema(Schema<TextBoxParams>& s) {
    using P = TextBoxParams;
    s.field("x", &P::x).field("y", &P::y).field("group", &P::group).field("font", &P::font);
    s.field("size", &P::size).field("width", &P::width).field("align", &P::align);
    s.field("color", &P::color).field("backgroundColor", &P::backgroundColor).field("maxLength", &P::maxLength);
    s.field("isPasswordField", &P::isPasswordField).field("text", &P::text).field("callback", &P::callback);
    // The box reaches the dynamic callback as its object reference.
    using Submit = std::function<void(const Value&, const std::string&)>;
    s.field<Submit>("onSubmitCallback", [](P& p, Submit f) {
        // An empty function is left unset, so the test before the call still sees that there is no
        // callback; a wrapper around it would pass that test and then fail when called.
        if (f) p.onSubmitCallback = [f](VLTextBox& box, const std::string& t) { f(Value(box.shared_from_this()), t); };
    });
    s.field("onStartEditing", &P::onStartEditing);
}

void VLTextBox::bind(Binder<VLTextBox>& b) {
    using B = VLTextBox;
    b.name("VLTextBox")
        .property("text", &B::text)
        .property("isEditing", &B::isEditing)
        .property("touchArea", [](const B& s) { return s.touchArea(); })
        .property("textArea", [](const B& s) { return s.textArea(); })
        .property("nativeTextField",
                  [](const B& s) { return s.field_ ? Value(static_cast<double>(s.field_)) : Value(); })
        .property("width", [](const B& s) { return s.params_.width; })
        .property("size", [](const B& s) { return s.params_.size; })
        .property("isPasswordField", [](const B& s) { return s.params_.isPasswordField; })
        .method("updateText", &B::updateText)
        .method("handlerFunction",
                [](B& s, const Value& event) {
                    engine::TextFieldEvent e;
                    // The event takes on the current field's id to pass handlerFunction's check.
                    // With no field open the id is 0 and the event is dropped; a missing phase
                    // reads as "" and does nothing.
                    e.field = s.field_;
                    e.phase = event.get("phase").stringOr("");
                    e.text = event.get("text").stringOr(s.text);
                    s.handlerFunction(e);
                })
        .method("addEditableTextField", &B::addEditableTextField)
        .method("removeEditableTextField", &B::removeEditableTextField)
        .method("remove", &B::remove);
}

void TextBoxModule::bind(Binder<TextBoxModule>& b) {
    b.name("VLTextBox").function("new", &TextBoxModule::create);
}

VL_REGISTER_MODULE(modules::VLTextBox, moduleValue<TextBoxModule>);

}  // namespace vl
