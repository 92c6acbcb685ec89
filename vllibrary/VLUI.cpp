/*
 * Builds buttons, labels, paragraphs and full-screen images from display objects. Script records
 * pass through the schemas into parameter structs, and VLUIModule hands these to the `create`
 * functions or builds the object itself. Buttons and labels make their text at a resolution factor
 * of 1 or 2 and scale it back, so it stays sharp on dense screens. A button finds its parts by
 * child index, the default image at 0, the over image at 1 and the texts after them, so the order
 * of insertion is part of its behaviour.
 */
#include "vllibrary/VLUI.hpp"

#include <algorithm>
#include <variant>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Stage.hpp"
#include "vllibrary/VLBitmapText.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {

// The mean of the channels on a 0 to 255 scale, alpha ignored. Callers compare it with 127: (255,
// 128, 0) gives about 127.7 and counts as bright.
double brightness(const LegacyColor& c) { return (c.r + c.g + c.b) / 3; }

// A ready object wins over a file name. The file is loaded at an explicit size only when both
// width and height are given; one alone is ignored. No source, or a file that cannot be loaded,
// raises with the name of the slot.
engine::DisplayObjectPtr makeImage(engine::App& app, const LegacyImage& image, const char* which) {
    if (image.object) return image.object;
    engine::DisplayObjectPtr out;
    if (!image.file.empty()) {
        if (image.width && image.height)
            out = engine::Image::create(app, image.file, *image.width, *image.height);
        else
            out = engine::Image::create(app, image.file);
    }
    if (!out) throw Error(std::string("ERROR : VLUI : newButton - ") + which + " could not be made");
    return out;
}

engine::TextPtr makeText(engine::App& app, const std::string& text, const std::string& font, double size) {
    engine::TextOptions o;
    o.text = text;
    o.font = font;
    o.fontSize = size;
    return engine::Text::create(app, std::move(o));
}

// Any pixel scale above 1 gives 2, so a scale of 3 also renders text at double size.
double resolutionFactorOf(engine::App& app) { return app.get<engine::Display>().pixelScale() > 1 ? 2 : 1; }

}  // namespace

// ---- buttons ----

std::shared_ptr<LegacyButton> LegacyButton::create(engine::App& app, LegacyButtonParams p) {
    auto button = std::shared_ptr<LegacyButton>(new LegacyButton(app));
    button->m_ = resolutionFactorOf(app);
    button->setAnchorChildren(true);
    // Must be the first insertion and the over image the second: `setPressed` and `setSelected`
    // pick the images by index 0 and 1.
    button->insert(makeImage(app, p.defaultSrc, "defaultSrc"));
    auto over = makeImage(app, p.overSrc, "overSrc");
    if (p.overAlpha) over->setAlpha(*p.overAlpha);
    if (p.overScale) over->setScale(*p.overScale, *p.overScale);
    over->setVisible(false);
    button->insert(over);
    // Moved only after both images were made from `p`, and before `setText`, which reads
    // `params_`.
    button->params_ = std::move(p);
    if (button->params_.text) button->setText(*button->params_.text);
    // The button holds its own listener in `touch_`, so a shared pointer captured here would form
    // a cycle and keep the button alive.
    std::weak_ptr<LegacyButton> weak = button;
    button->touch_ = button->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->touched(e);
    });
    if (button->params_.x) button->setX(*button->params_.x);
    if (button->params_.y) button->setY(*button->params_.y);
    return button;
}

// A bitmap-font text is created once and then reworded in place. An ordinary text is removed and
// made anew at each call, together with its emboss layers.
void LegacyButton::setText(const std::string& wording) {
    const LegacyButtonParams& p = params_;
    if (p.isBitmapFont) {
        // `createKitText` returns a general display object, so the text may turn out to be a
        // bitmap string or an ordinary text; both are handled.
        if (auto s = std::dynamic_pointer_cast<BitmapString>(kitText_)) {
            s->setText(wording);
        } else if (auto t = std::dynamic_pointer_cast<engine::Text>(kitText_)) {
            t->setText(wording);
        } else {
            kitText_ = app_->get<VLUIModule>().createKitText(p.font, 0, 0, wording);
            // Multiplies the present scale rather than setting it, because `createKitText` may
            // already have halved it.
            if (p.fontScale) kitText_->setScale(kitText_->xScale() * *p.fontScale, kitText_->yScale() * *p.fontScale);
            insert(kitText_);
            kitText_->setPosition(p.offsetX, p.offsetY);
        }
        kitText_->setScale(kitText_->xScale() / m_, kitText_->yScale() / m_);
        text_ = kitText_;
        return;
    }
    // The old texts leave the group first; otherwise they would stay visible under the new wording
    // and shift the child indices `setPressed` relies on.
    if (text_) text_->removeSelf();
    if (shadow_) shadow_->removeSelf();
    if (highlight_) highlight_->removeSelf();
    text_.reset();
    shadow_.reset();
    highlight_.reset();
    // Size 20 with factor 2 is rendered at 40 and scaled by 1/2 below, so it takes the room of 20
    // with twice the detail.
    const double size = p.size * m_;
    if (p.emboss) {
        // Bright text gets a faint highlight and a strong shadow, dark text the reverse, since the
        // layer that contrasts with the text carries the effect. The highlight lies 1.5 down and
        // right of the label, the shadow 1 up and left.
        const bool bright = brightness(p.textColor) > 127;
        highlight_ = makeText(*app_, wording, p.font, size);
        highlight_->setFillColor(1, 1, 1, bright ? 20 / 255.0 : 140 / 255.0);
        highlight_->setPosition(1.5 + p.offsetX, 1.5 + p.offsetY);
        shadow_ = makeText(*app_, wording, p.font, size);
        shadow_->setFillColor(0, 0, 0, bright ? 128 / 255.0 : 20 / 255.0);
        shadow_->setPosition(p.offsetX - 1, p.offsetY - 1);
        // Both layers are inserted before the label, so the label is drawn on top of them.
        for (const auto& t : {highlight_, shadow_}) {
            t->setScale(1 / m_, 1 / m_);
            insert(t);
        }
    }
    auto label = makeText(*app_, wording, p.font, size);
    const engine::Color c = fromLegacyColor(p.textColor);
    label->setFillColor(c.r, c.g, c.b, c.a);
    label->setPosition(p.offsetX, p.offsetY);
    label->setScale(1 / m_, 1 / m_);
    insert(label);
    text_ = label;
}

void LegacyButton::setPressed(bool pressed) {
    // With fewer than two children the images are no longer both there, and the indices below
    // would be out of range.
    if (numChildren() < 2) return;
    // Selection swaps the roles of the images: a selected button rests on child 1 and shows child
    // 0 while pressed.
    auto idle = child(isSelected ? 1 : 0), over = child(isSelected ? 0 : 1);
    idle->setVisible(!pressed);
    over->setVisible(pressed);
    // Indices 2 to 4 are the texts, at most highlight, shadow and label. They follow the resting
    // image's alpha; children added beyond them are left alone.
    for (std::size_t i = 2; i < numChildren() && i < 5; ++i) child(i)->setAlpha(idle->alpha());
    isPressed = pressed;
}

void LegacyButton::setSelected(bool selected) {
    // Set even when the images are missing, as the flag also decides which image `setPressed`
    // treats as the resting one. The visibility set below equals that of an unpressed button in
    // the new state.
    isSelected = selected;
    if (numChildren() < 2) return;
    child(0)->setVisible(!selected);
    child(1)->setVisible(selected);
}

// A press starts with Began, which takes the focus; later phases count only while `isFocus` is
// set, and the final one gives the focus back. The handler's result is passed on as the touch
// result; moves return false.
bool LegacyButton::touched(const engine::TouchEvent& e) {
    if (!isActive) return false;
    auto& stage = *app_->get<engine::Display>().stage();
    auto event = [&](const char* phase) {
        // Positions in the event are relative to the top left corner of the button: a touch at x =
        // 130 on a button starting at 100 reports 30.
        const engine::Bounds b = contentBounds();
        return LegacyButtonEvent{params_.id, isActive, phase, e.x - b.xMin, e.y - b.yMin};
    };
    bool result = false;
    if (e.phase == engine::TouchPhase::Began) {
        setPressed(true);
        // `onEvent` takes precedence: when it is given, `onPress` is not called, and the same
        // holds for `onRelease` below.
        if (params_.onEvent)
            result = params_.onEvent(event("press"));
        else if (params_.onPress)
            result = params_.onPress(e);
        // The focus routes the rest of this touch here even when the finger slides off the button,
        // which is needed to see the release.
        stage.setFocus(self(), e.id);
        isFocus = true;
        return result;
    }
    // Ignores a touch that began elsewhere and only moved or ended over the button.
    if (!isFocus) return false;
    const engine::Bounds b = contentBounds();
    const bool within = e.x >= b.xMin && e.x <= b.xMax && e.y >= b.yMin && e.y <= b.yMax;
    if (e.phase == engine::TouchPhase::Moved) {
        // Sliding off shows the resting image and sliding back the pressed one, without calling a
        // handler.
        setPressed(within);
        return false;
    }
    setPressed(false);
    // Only a finger lifted inside the bounds, edges included, counts as a release. Any other
    // ending just restores the look and drops the focus.
    if (e.phase == engine::TouchPhase::Ended && within) {
        if (params_.onEvent)
            result = params_.onEvent(event("release"));
        else if (params_.onRelease)
            result = params_.onRelease(e);
    }
    stage.releaseFocus(this);
    isFocus = false;
    return result;
}

void LegacyButton::bind(Binder<LegacyButton>& b) {
    using B = LegacyButton;
    b.name("VLUI")
        .include<engine::Group>()
        .property("text", [](const B& s) { return s.text(); })
        .property("shadow", [](const B& s) { return s.shadow(); })
        .property("highlight", [](const B& s) { return s.highlight(); })
        .property("isActive", &B::isActive)
        .property("isPressed", &B::isPressed)
        .property("isSelected", &B::isSelected)
        .property("isFocus", &B::isFocus)
        .property("_id", [](const B& s) { return s.params_.id; })
        .method("setText", &B::setText)
        .method("setPressed", &B::setPressed)
        .method("setSelected", &B::setSelected)
        .method("getBitmapText", &B::getBitmapText);
}

// ---- labels ----

std::shared_ptr<LegacyLabel> LegacyLabel::create(engine::App& app, LegacyLabelParams p) {
    auto label = std::shared_ptr<LegacyLabel>(new LegacyLabel());
    label->m_ = resolutionFactorOf(app);
    label->params_ = std::move(p);
    const auto& q = label->params_;
    const double size = q.size * label->m_;
    // Inserted before the label text, so it is drawn beneath it.
    if (q.shadow) {
        label->shadow_ = makeText(app, q.text, q.font, size);
        // The same brightness rule as the button's emboss: half-opaque under bright text, faint
        // under dark.
        label->shadow_->setFillColor(0, 0, 0, brightness(q.textColor) > 127 ? 128 / 255.0 : 20 / 255.0);
        label->shadow_->setScale(1 / label->m_, 1 / label->m_);
        label->insert(label->shadow_);
    }
    label->label_ = makeText(app, q.text, q.font, size);
    const engine::Color c = fromLegacyColor(q.textColor);
    label->label_->setFillColor(c.r, c.g, c.b, c.a);
    label->label_->setScale(1 / label->m_, 1 / label->m_);
    label->insert(label->label_);
    // Comes last because placing needs the finished, scaled width of the texts.
    label->place();
    return label;
}

void LegacyLabel::place() {
    // The bounds are dereferenced without a test; `newLabel` returns an empty group instead of
    // coming here when they are missing. The height takes no part in the placing.
    const auto& [boundsLeft, top, boundsWidth, height] = *params_.bounds;
    (void)height;
    // Plain copies: a lambda may not name a structured binding in every compiler we build with.
    const double left = boundsLeft, width = boundsWidth;
    auto placeOne = [&](const engine::TextPtr& t, double y) {
        // The texts are centred on their x: half their width in from the edge they align to.
        const double w = t->contentWidth();
        // With left 10, width 100 and a text 40 wide, x is 60 centred, 30 for "left" and 90 for
        // "right". Any other `align` value centres.
        double x = left + width / 2;
        if (params_.align == "left") x = left + w / 2;
        else if (params_.align == "right") x = left + width - w / 2;
        t->setPosition(x, y);
    };
    // The shadow is measured on its own and differs from the label's place only in y.
    if (shadow_) placeOne(shadow_, top + params_.shadowOffSetY);
    placeOne(label_, top);
}

void LegacyLabel::setText(const std::string& text) {
    label_->setText(text);
    if (shadow_) shadow_->setText(text);
    // New wording has a new width, so a left or right aligned text would drift from its edge
    // without this.
    place();
}

// Recolours the label alone; the shadow keeps the strength chosen for the original colour.
void LegacyLabel::setFillColor(const LegacyColor& c) {
    const engine::Color e = fromLegacyColor(c);
    label_->setFillColor(e.r, e.g, e.b, e.a);
}

void LegacyLabel::bind(Binder<LegacyLabel>& b) {
    using L = LegacyLabel;
    b.name("VLUI")
        .include<engine::Group>()
        .method("setText", &L::setText)
        .method("setFillColor",
                withDefaults([](L& l, double r, double g, double bl, double a) { l.setFillColor({r, g, bl, a}); }, 255));
}

void LegacyParagraph::bind(Binder<LegacyParagraph>& b) {
    b.name("VLUI").include<engine::Group>().property("text", &LegacyParagraph::text);
}

// ---- the module ----

double VLUIModule::resolutionFactor() const { return resolutionFactorOf(app()); }

std::shared_ptr<LegacyButton> VLUIModule::newButton(LegacyButtonParams params) const {
    return LegacyButton::create(app(), std::move(params));
}

engine::GroupPtr VLUIModule::newLabel(LegacyLabelParams params) const {
    // Without bounds there is nothing to align to, so the caller gets an empty group that can
    // still be inserted and moved.
    if (!params.bounds) return engine::Group::create();
    return LegacyLabel::create(app(), std::move(params));
}

std::shared_ptr<LegacyParagraph> VLUIModule::newParagraph(const std::string& text, double width,
                                                          const LegacyParagraphFormat& format) const {
    std::vector<std::string> words;
    std::size_t from = 0;
    // Splits at each single space. An empty piece is dropped only at the very start, so " a  b"
    // gives "a", "" and "b", and the empty word keeps the doubled space in the output.
    while (true) {
        const std::size_t space = text.find(' ', from);
        if (space == std::string::npos) break;
        std::string piece = text.substr(from, space - from);
        if (!(piece.empty() && from == 0)) words.push_back(std::move(piece));
        from = space + 1;
    }
    // The rest after the last space; a text ending in a space adds no empty word.
    if (from < text.size()) words.push_back(text.substr(from));
    std::vector<std::string> lines;
    std::string line;
    for (const auto& w : words) {
        // A line break counts only as a word of its own, with spaces around it; inside a word it
        // stays part of that word.
        if (w == "\n") {
            lines.push_back(line);
            line.clear();
        } else if (width < static_cast<double>(line.size() + w.size())) {
            // `width` is a number of characters, counted in bytes, not a length on screen. `line`
            // already ends in a space: with width 10, "hello " and "world" make 6 + 5 = 11 and
            // wrap, with width 11 they fit.
            lines.push_back(line);
            line = w + " ";
        } else {
            line += w + " ";
        }
    }
    // The last line has not been pushed yet. An empty text therefore gives one empty line.
    lines.push_back(line);

    auto paragraph = std::shared_ptr<LegacyParagraph>(new LegacyParagraph());
    const engine::Color c = fromLegacyColor(format.color);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto t = makeText(app(), lines[i], format.font, format.size);
        // `lineHeight` is a multiple of the size: size 10 with 1.5 puts the lines at y = 15, 30,
        // 45. The text is made at its plain size, without the resolution factor.
        t->setPosition(0, format.size * format.lineHeight * static_cast<double>(i + 1));
        // The alpha of the format's colour is not used; paragraph text is opaque.
        t->setFillColor(c.r, c.g, c.b, 1);
        paragraph->insert(t);
        // The lines are joined without breaks, each word keeping its trailing space.
        paragraph->text += lines[i];
    }
    return paragraph;
}

engine::DisplayObjectPtr VLUIModule::newImageAllRect(const std::shared_ptr<engine::Group>& group,
                                                     const std::string& file, double width, double height) const {
    const Value platform = global(app(), "platform");
    // Puts the suffix before each dot of the name: "bg.png" with "_960x540" becomes
    // "bg_960x540.png".
    auto variant = [&](const std::string& suffix) {
        std::string out;
        for (char ch : file) out += ch == '.' ? suffix + "." : std::string(1, ch);
        return out;
    };
    engine::DisplayObjectPtr image;
    if (platform.get("android").truthy()) {
        image = engine::Image::create(app(), variant("_960x540"));
        // Scales the 540 side to 320, which makes the 960 side about 569.
        if (image) image->setScale(320.0 / 540, 320.0 / 540);
    } else if (platform.get("iPad").truthy()) {
        image = engine::Image::create(app(), variant("_1024x768"));
        // Scales 1024 to 480 and 768 to 360. The `width` and `height` arguments matter only in the
        // last branch.
        if (image) image->setScale(480.0 / 1024, 480.0 / 1024);
    } else {
        image = engine::Image::create(app(), file, width, height);
    }
    // A picture that could not be loaded gives null instead of an error, and the group stays
    // unchanged.
    if (!image) return nullptr;
    if (group) group->insert(image);
    const ScreenGeometry g = screenGeometry(app());
    image->setPosition(g.centerX, g.centerY);
    return image;
}

void VLUIModule::registerGlobalFont(const std::string& fontName, const std::string& globalName) const {
    setGlobal(app(), globalName, Value(fontName));
}

engine::DisplayObjectPtr VLUIModule::createKitText(const std::string& fontName, double x, double y,
                                                   const std::string& text) const {
    DisplayTextParams p;
    p.font = fontName;
    p.text = text;
    p.x = x;
    p.y = y;
    p.align = "center";
    auto out = app().get<VLBitmapText>().newText(p);
    // Halves the text when the factor is 2. Callers that scale further must multiply this value,
    // not overwrite it.
    if (resolutionFactor() > 1) out->setScale(0.5, 0.5);
    return out;
}

// ---- records ----

Value LegacyButtonEvent::toValue() const {
    Value event = Value::record({{"isActive", isActive}, {"phase", phase}, {"x", x}, {"y", y}});
    // The field is left out when the button has no id, so a handler sees nil.
    if (!id.isNil()) event.set("id", id);
    return event;
}

namespace {

using ImageSource = std::variant<engine::DisplayObjectPtr, std::string>;
// Fills either the object or the file name, the two sources `makeImage` looks at.
void setSource(LegacyImage& image, const ImageSource& source) {
    if (const auto* object = std::get_if<engine::DisplayObjectPtr>(&source)) image.object = *object;
    else image.file = std::get<std::string>(source);
}

// A touch handler from a function value: the touch record in, the result's truth out.
using TouchFunction = std::function<bool(const Value&)>;
std::function<bool(const engine::TouchEvent&)> touchHandler(TouchFunction f) {
    // An absent function must stay empty: wrapped in a lambda it would test as present, and the
    // button would call it on each press.
    if (!f) return {};
    return [f = std::move(f)](const engine::TouchEvent& e) { return f(e.toValue()); };
}

// createKitText's record.
struct KitTextParams {
    std::string fontName = engine::Fonts::kSystemFontBold;
    double x = 0, y = 0;
    std::string text{};
    static void schema(Schema<KitTextParams>& s) {
        s.field("fontName", &KitTextParams::fontName).field("x", &KitTextParams::x).field("y", &KitTextParams::y);
        s.field("text", &KitTextParams::text);
    }
};

}  // namespace

void LegacyButtonParams::schema(Schema<LegacyButtonParams>& s) {
    using P = LegacyButtonParams;
    // Registers the same three fields for each image: "defaultSrc", "defaultX", "defaultY" and the
    // "over" ones. The X and Y fields are the image's width and height, not a position.
    for (const auto& slot : {std::pair{"default", &P::defaultSrc}, std::pair{"over", &P::overSrc}}) {
        const std::string stem = slot.first;
        // A pointer to the member, captured by value below, because `slot` does not outlive its
        // pass through the loop.
        LegacyImage P::*image = slot.second;
        s.field<ImageSource>(stem + "Src", [image](P& p, const ImageSource& v) { setSource(p.*image, v); });
        s.field(stem + "X", image, &LegacyImage::width).field(stem + "Y", image, &LegacyImage::height);
    }
    s.field("overAlpha", &P::overAlpha).field("overScale", &P::overScale).field("text", &P::text);
    s.field("isBitmapFont", &P::isBitmapFont).field("font", &P::font).field("size", &P::size);
    s.field("textColor", &P::textColor).field("emboss", &P::emboss);
    s.field("offsetX", &P::offsetX).field("offsetY", &P::offsetY).field("fontScale", &P::fontScale);
    s.field<TouchFunction>("onPress", [](P& p, TouchFunction f) { p.onPress = touchHandler(std::move(f)); });
    s.field<TouchFunction>("onRelease", [](P& p, TouchFunction f) { p.onRelease = touchHandler(std::move(f)); });
    s.field("onEvent", &P::onEvent).field("id", &P::id).field("x", &P::x).field("y", &P::y);
}

void LegacyLabelParams::schema(Schema<LegacyLabelParams>& s) {
    using P = LegacyLabelParams;
    s.field<std::vector<double>>("bounds", [](P& p, const std::vector<double>& b) {
        // A short list is filled up with zeros, {10, 20} becoming {10, 20, 0, 0}, and entries past
        // the fourth are ignored.
        auto at = [&](std::size_t i) { return i < b.size() ? b[i] : 0.0; };
        p.bounds = std::array<double, 4>{at(0), at(1), at(2), at(3)};
    });
    s.field("text", &P::text).field("size", &P::size).field("font", &P::font).field("textColor", &P::textColor);
    s.field("align", &P::align).field("shadow", &P::shadow).field("shadowOffSetY", &P::shadowOffSetY);
}

void LegacyParagraphFormat::schema(Schema<LegacyParagraphFormat>& s) {
    using F = LegacyParagraphFormat;
    s.field("size", &F::size).field("font", &F::font).field("lineHeight", &F::lineHeight);
    // Either name sets the same colour.
    s.field("textColor", &F::color).field("color", &F::color);
}

void VLUIModule::bind(Binder<VLUIModule>& b) {
    using M = VLUIModule;
    b.name("VLUI")
        .function("newButton", &M::newButton)
        .function("newLabel",
                  [](M& m, const Value& record, const Where& where) {
                      auto params = fromValue<LegacyLabelParams>(record, where);
                      // Only a label with bounds shows a text; without them `newLabel` returns an
                      // empty group, so a missing text is no error there.
                      if (params.bounds && !record.get("text").isString())
                          throw Error(where.error("a label with bounds needs its text"));
                      return m.newLabel(std::move(params));
                  })
        // The format is a record, or the text size alone; the record's colour is written back
        // into it as {r, g, b}.
        .function("newParagraph",
                  [](M& m, const std::string& text, double width, double size) {
                      LegacyParagraphFormat format;
                      format.size = size;
                      return m.newParagraph(text, width, format);
                  },
                  [](M& m, const std::string& text, double width, const Value& record, const Where& where) {
                      if (!record.isTable()) throw Error(where.error("a paragraph needs its format"));
                      const auto format = fromValue<LegacyParagraphFormat>(record, where);
                      record.set("color", Value::array({format.color.r, format.color.g, format.color.b}));
                      return m.newParagraph(text, width, format);
                  })
        .function("newImageAllRect", &M::newImageAllRect)
        .function("registerGlobalFont", &M::registerGlobalFont)
        .function("createKitText",
                  [](M& m, const KitTextParams& p) { return m.createKitText(p.fontName, p.x, p.y, p.text); });
}

VL_REGISTER_MODULE(modules::VLUI, moduleValueAsGlobal<VLUIModule>("VLUI"));

}  // namespace vl
