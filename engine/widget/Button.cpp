/*
 * Builds a push button as a group holding a look, a label and optional extra content, and turns
 * touches into state changes and callbacks. build() fills missing options from the theme, picks
 * one mode, creates the look for it and then places the label by the look's size. After that,
 * handle() drives the button: it switches between the default and over states with setState(),
 * captures the touch and calls the user's functions. setState() relies on the colours, scales and
 * display objects that build() prepared, so a button without a look never gets a touch handler.
 */
#include "engine/widget/Button.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Fonts.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/display/Text.hpp"

namespace engine::widget {

// ---- records ----

vl::Value ButtonEvent::toValue() const {
    // The fields that are present in any event; the ones below depend on the mode and on the kind
    // of callback.
    vl::Value r = vl::Value::record({{"name", "touch"},
                                     {"phase", touchPhaseName(phase)},
                                     {"id", static_cast<double>(id)},
                                     {"x", x},
                                     {"y", y},
                                     {"xStart", xStart},
                                     {"yStart", yStart},
                                     {"time", time}});
    const vl::Value button = target ? vl::Value(std::static_pointer_cast<vl::Object>(target)) : vl::Value();
    r.set("target", button);
    // The same object under a second key; handle() asks for it in modes other than Vector.
    if (setsButton) r.set("button", button);
    // Present only for drag events, as handle() sets it just before onDrag.
    if (withinBounds) r.set("withinBounds", *withinBounds);
    return r;
}

// The record's "default" maps to a member called `normal`, since `default` is a keyword in C++.
void ButtonColors::schema(vl::Schema<ButtonColors>& s) {
    s.field("default", &ButtonColors::normal).field("over", &ButtonColors::over);
}
void ButtonScale::schema(vl::Schema<ButtonScale>& s) {
    s.field("xScale", &ButtonScale::xScale).field("yScale", &ButtonScale::yScale);
}
void ButtonScales::schema(vl::Schema<ButtonScales>& s) {
    s.field("default", &ButtonScales::normal).field("over", &ButtonScales::over);
}
void ButtonContent::schema(vl::Schema<ButtonContent>& s) {
    s.field("group", &ButtonContent::group).field("xOffset", &ButtonContent::xOffset).field("yOffset", &ButtonContent::yOffset);
}
void ButtonExtraContent::schema(vl::Schema<ButtonExtraContent>& s) {
    s.field("default", &ButtonExtraContent::normal)
        .field("over", &ButtonExtraContent::over)
        .field("zIndex", &ButtonExtraContent::zIndex);
}

// The order is row by row, from top left to bottom right. It must match kNineSlicePieces and the
// indices 0 to 8 in layNineSlice, because build() pairs them by position.
#define SKYHOPPER_NINE_FRAMES(X)                                                                             \
    X(topLeft) X(topMiddle) X(topRight) X(middleLeft) X(middle) X(middleRight) X(bottomLeft) X(bottomMiddle) \
    X(bottomRight)

// Looks the member up in a table of member pointers, so build() can loop over the pieces. The
// index is not checked and must be below 9. For example, i = 2 with over = true gives
// topRightOverFrame.
std::optional<double>& ButtonOptions::nineFrame(std::size_t i, bool over) {
#define SKYHOPPER_FRAME_MEMBER(stem) &ButtonOptions::stem##Frame,
#define SKYHOPPER_OVER_MEMBER(stem) &ButtonOptions::stem##OverFrame,
    static constexpr std::optional<double> ButtonOptions::*released[] = {SKYHOPPER_NINE_FRAMES(SKYHOPPER_FRAME_MEMBER)};
    static constexpr std::optional<double> ButtonOptions::*pressed[] = {SKYHOPPER_NINE_FRAMES(SKYHOPPER_OVER_MEMBER)};
    return this->*(over ? pressed[i] : released[i]);
}

void ButtonOptions::schema(vl::Schema<ButtonOptions>& s) {
    using O = ButtonOptions;
    s.field("x", &O::x).field("y", &O::y).field("left", &O::left).field("top", &O::top);
    s.field("width", &O::width).field("height", &O::height).field("id", &O::id).field("label", &O::label);
    s.field("labelColor", &O::labelColor).field("labelScale", &O::labelScale);
    s.field("font", &O::font).field("fontSize", &O::fontSize);
    s.field("labelWidth", &O::labelWidth).field("labelHeight", &O::labelHeight).field("labelAlign", &O::labelAlign);
    s.field("labelXOffset", &O::labelXOffset).field("labelYOffset", &O::labelYOffset).field("emboss", &O::emboss);
    s.field("isEnabled", &O::isEnabled).field("textOnly", &O::textOnly).field("shape", &O::shape);
    s.field("cornerRadius", &O::cornerRadius).field("radius", &O::radius).field("vertices", &O::vertices);
    s.field("fillColor", &O::fillColor).field("strokeColor", &O::strokeColor).field("strokeWidth", &O::strokeWidth);
    s.field("sheet", &O::sheet).field("defaultFrame", &O::defaultFrame).field("overFrame", &O::overFrame);
// Each stem gives two record keys, such as "topLeftFrame" and "topLeftOverFrame".
#define SKYHOPPER_FRAME_FIELDS(stem) \
    s.field(#stem "Frame", &O::stem##Frame).field(#stem "OverFrame", &O::stem##OverFrame);
    SKYHOPPER_NINE_FRAMES(SKYHOPPER_FRAME_FIELDS)
    s.field("defaultFile", &O::defaultFile).field("overFile", &O::overFile).field("extraContent", &O::extraContent);
    s.field("onPress", &O::onPress).field("onRelease", &O::onRelease).field("onDrag", &O::onDrag).field("onEvent", &O::onEvent);
}

// Always throws, so the code in build() after a failed check can count on the value being there.
void buttonError(const std::string& what) { throw vl::Error("ERROR: widget.newButton: " + what + " expected, got nil"); }

namespace {

// The label when embossed: the text over a lighter copy one unit lower.
class EmbossedText : public Group {
public:
    // The highlight is inserted first so that the main text is drawn over it. Both are made from
    // the same options and so share text, font and size.
    static std::shared_ptr<EmbossedText> create(App& app, const TextOptions& options) {
        auto out = std::shared_ptr<EmbossedText>(new EmbossedText());
        out->setAnchorChildren(true);
        out->highlight_ = Text::create(app, options);
        out->highlight_->setFillColor(1, 1, 1, 0.5);
        out->highlight_->setY(1);
        out->main_ = Text::create(app, options);
        out->insert(out->highlight_);
        out->insert(out->main_);
        return out;
    }
    std::string typeName() const override { return "embossedText"; }
    // Both copies must change together, or the old text would show behind the new one.
    void setText(const std::string& t) {
        main_->setText(t);
        highlight_->setText(t);
    }
    const TextPtr& main() const { return main_; }

private:
    EmbossedText() = default;
    TextPtr main_, highlight_;
};

// A label is either a plain Text or an EmbossedText; an object of another type is left as it is.
void setLabelText(DisplayObject& label, const std::string& text) {
    if (auto* t = dynamic_cast<Text*>(&label)) t->setText(text);
    else if (auto* e = dynamic_cast<EmbossedText*>(&label)) e->setText(text);
}
std::string labelText(const DisplayObject& label) {
    if (const auto* t = dynamic_cast<const Text*>(&label)) return t->text();
    if (const auto* e = dynamic_cast<const EmbossedText*>(&label)) return e->main()->text();
    return {};
}
// For an embossed label only the main text takes the colour, and the highlight stays
// half-transparent white.
void setLabelColor(DisplayObject& label, const Color& c) {
    if (auto* e = dynamic_cast<EmbossedText*>(&label)) e->main()->setFillColor(c.r, c.g, c.b, c.a);
    else label.setFillColor(c.r, c.g, c.b, c.a);
}

// Puts an object's top-left corner at its parent's origin.
void placeTopLeft(DisplayObject& o) {
    // The bounds are taken with the object's scale but without its position, so the result does
    // not depend on where it stood before. Bounds from -75 to 75 across and -25 to 25 down give
    // the position (75, 25). Empty bounds leave it where it was.
    const Bounds b = o.boundsIn(Matrix::translation(0, 0) * Matrix{o.xScale(), 0, 0, o.yScale(), 0, 0});
    if (b.empty()) return;
    o.setPosition(-b.xMin, -b.yMin);
}

// Centres `o` on the centre of `on` (both in one parent).
void centreOn(DisplayObject& o, const DisplayObject& on) {
    const Bounds b = on.boundsIn(on.localMatrix()), mine = o.boundsIn(o.localMatrix());
    if (b.empty() || mine.empty()) return;
    // Moves by the distance between the two centres: if `on` is centred at x = 75 and `o` at x =
    // 10, 65 is added to o's x.
    o.setPosition(o.x() + (b.xMin + b.xMax) / 2 - (mine.xMin + mine.xMax) / 2,
                  o.y() + (b.yMin + b.yMax) / 2 - (mine.yMin + mine.yMax) / 2);
}

std::string lower(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Makes a sprite with two sequences of one frame each. Their names "default" and "over" are the
// ones setState() passes to setSequence().
std::shared_ptr<Sprite> twoStateSprite(App& app, const ImageSheetPtr& sheet, double normal, double over) {
    auto frame = [](double n) { return static_cast<std::size_t>(n); };
    auto sprite = Sprite::create(app, sheet,
                                 {SpriteSequence{.name = "default", .frames = {frame(normal)}, .time = 0, .loopCount = 1},
                                  SpriteSequence{.name = "over", .frames = {frame(over)}, .time = 0, .loopCount = 1}});
    // A null sprite is turned into an error that names both frames, so callers can use the result
    // unchecked.
    if (!sprite) throw vl::Error("ERROR: widget.newButton: frame " + vl::Value(normal).toString() + " or " +
                                 vl::Value(over).toString() + " is not in the sheet");
    return sprite;
}

DisplayObjectPtr imageOf(App& app, const std::string& file, const ButtonOptions& o) {
    // The given size is used only when both width and height are set; one alone has no effect on
    // the image.
    ImagePtr image = o.width && o.height ? Image::create(app, file, *o.width, *o.height, o.baseDir)
                                         : Image::create(app, file, o.baseDir);
    if (!image) throw vl::Error("ERROR: widget.newButton: cannot read image " + file);
    return image;
}

bool inHierarchy(App& app, const DisplayObject& o) {
    // Climbs to the topmost ancestor and compares it with the stage, so an object whose group was
    // removed also counts as outside.
    const DisplayObject* top = &o;
    while (top->parent()) top = top->parent();
    return top == app.get<Display>().stage().get();
}

}  // namespace

// ---- construction ----

ButtonPtr Button::create(App& app, ButtonOptions options) {
    // build() runs only once a shared pointer owns the button, because it calls weak_from_this()
    // to tie the touch handler to the button's life.
    auto button = ButtonPtr(new Button(app));
    button->build(std::move(options));
    return button;
}

// The order matters: theme values come first because the mode depends on them, the look comes
// before the label because its size places the label, and the position is set last.
void Button::build(ButtonOptions o) {
    Themes& themes = app_.get<Themes>();
    const vl::Value theme = themes.current().button;
    flat_ = themes.isFlat();
    // Gives nothing when the theme is not a table or the field is not a number, so callers can go
    // on to their own default.
    auto themeNumber = [&](const char* key) -> std::optional<double> {
        const vl::Value v = theme.isTable() ? theme.get(key) : vl::Value();
        return v.isNumber() ? std::optional(v.asNumber()) : std::nullopt;
    };
    // Completion from the theme.
    if (!o.defaultFile && !o.overFile) {
        // Buttons with an image file do not take the theme's size, which would otherwise be forced
        // on the images.
        if (!o.width) o.width = themeNumber("width");
        if (!o.height) o.height = themeNumber("height");
    }
    if (!o.font) {
        const vl::Value f = theme.isTable() ? theme.get("font") : vl::Value();
        o.font = f.isString() ? f.asString() : flat_ ? std::string("HelveticaNeue-Light") : std::string(Fonts::kSystemFont);
    }
    // The option wins over the theme, and the theme over the built-in size of 17 for flat themes
    // and 14 for others.
    if (!o.fontSize) o.fontSize = themeNumber("fontSize").value_or(flat_ ? 17 : 14);
    if (!o.labelColor && flat_ && theme.isTable() && theme.get("labelColor").isTable())
        o.labelColor = vl::fromValue<ButtonColors>(theme.get("labelColor"));
    if (!o.labelColor) o.labelColor = ButtonColors{Color{0, 0, 0, 1}, Color{1, 1, 1, 1}};
    // setState() reads the over colour without a check, so it is filled here: a label with one
    // colour keeps it when pressed.
    if (!o.labelColor->over) o.labelColor->over = o.labelColor->normal;
    if (!o.labelScale) o.labelScale = ButtonScales{ButtonScale{}, ButtonScale{}};
    // Both scales end up set, since makeLabel() and setState() dereference them unchecked. A
    // missing over scale repeats the normal one.
    if (!o.labelScale->normal) o.labelScale->normal = ButtonScale{};
    if (!o.labelScale->over) o.labelScale->over = o.labelScale->normal;
    // Fills a frame from the theme only where the options left it out.
    auto themeFrame = [&](std::optional<double>& frame, const std::string& key) {
        if (!frame)
            if (auto n = themes.frame(theme, key)) frame = static_cast<double>(*n);
    };
    themeFrame(o.defaultFrame, "defaultFrame");
    themeFrame(o.overFrame, "overFrame");
    // Stays true only if all nine pieces have both a released and a pressed frame, from the
    // options or the theme.
    bool allNine = true;
    for (std::size_t i = 0; i < kNineSlicePieces.size(); ++i) {
        themeFrame(o.nineFrame(i, false), std::string(kNineSlicePieces[i]) + "Frame");
        themeFrame(o.nineFrame(i, true), std::string(kNineSlicePieces[i]) + "OverFrame");
        allNine = allNine && o.nineFrame(i, false) && o.nineFrame(i, true);
    }
    // With both centre coordinates given, left and top play no part. With only one given, the
    // other axis is still worked out from left or top.
    if (o.x && o.y) o.left = o.top = 0;

    // The mode, and the checks in their order.
    ImageSheetPtr sheet = o.sheet;
    // Nine pieces are used only when no single frame, file or textOnly is set. A defaultFrame
    // taken from the theme also rules them out.
    if (!o.defaultFrame && !o.overFrame && !o.defaultFile && !o.overFile && !o.textOnly && allNine) {
        mode_ = Mode::NineSlice;
        // The pieces stretch to fill a given size, so width and height must come from the options
        // or the theme.
        if (!o.width) buttonError("width");
        if (!o.height) buttonError("height");
        // The theme's sheet is fetched only when the options bring none.
        if (!sheet && themes.current().sheet) sheet = themes.current().sheet(theme);
        if (!sheet) buttonError("9 piece frame or default/over frame definition");
    } else {
        // A single frame wins over image files, but a shape wins over the frame.
        if (o.defaultFrame && !o.shape) {
            mode_ = Mode::TwoFrame;
            if (!sheet) buttonError("sheet definition");
        }
        // A missing over frame repeats the default one, while an over frame alone is an error. The
        // files below follow the same rule.
        if (!o.overFrame) o.overFrame = o.defaultFrame;
        else if (!o.defaultFrame) buttonError("defaultFrame definition");
        if (mode_ != Mode::TwoFrame) {
            if (!o.overFile) o.overFile = o.defaultFile;
            else if (!o.defaultFile) buttonError("defaultFile definition");
            // The first match decides: a shape, then files, then bare text. So textOnly together
            // with defaultFile still gives an image button, while textOnly with a shape and no
            // file gives a text button.
            if (o.shape && !o.textOnly) mode_ = Mode::Vector;
            else if (o.defaultFile && o.overFile) mode_ = Mode::ImageFile;
            else if (o.textOnly) mode_ = Mode::Text;
        } else {
            o.defaultFile.reset();
            o.overFile.reset();
        }
    }
    // From here on only o_ is valid, as `o` has been moved from. The sheet is stored separately
    // because it may have come from the theme.
    o_ = std::move(o);
    o_.sheet = sheet;
    id_ = o_.id;
    enabled_ = o_.isEnabled;
    // Returning here leaves label_ and look_ null and no touch handler attached, which is why the
    // public methods below check for this case.
    if (mode_ == Mode::None) return;  // no look: an empty group

    switch (mode_) {
        case Mode::TwoFrame: {
            // setState() casts look_ back to Sprite in this mode, so it must stay a sprite.
            auto sprite = twoStateSprite(app_, sheet, *o_.defaultFrame, *o_.overFrame);
            look_ = sprite;
            insert(sprite);
            break;
        }
        case Mode::ImageFile: {
            look_ = imageOf(app_, *o_.defaultFile, o_);
            insert(look_);
            // Both images are created up front, and a press then only swaps their visibility. An
            // unreadable over file therefore fails at creation, not at the first touch.
            overImage_ = imageOf(app_, *o_.overFile, o_);
            insert(overImage_);
            break;
        }
        case Mode::Vector: {
            const std::string shape = lower(*o_.shape);
            // These sizes apply to the rectangles; the circle uses its radius and the polygon its
            // vertices.
            const double w = o_.width.value_or(150), h = o_.height.value_or(50);
            DisplayObjectPtr s;
            if (shape == "roundedrect" || shape == "roundedrectangle") {
                s = RoundedRect::create(w, h, o_.cornerRadius);
            } else if (shape == "circle") {
                s = Circle::create(o_.radius);
            } else if (shape == "polygon") {
                std::vector<double> flat{-20, -25, 20, 0, -20, 25};
                if (o_.vertices.isTable()) {
                    flat.clear();
                    // A non-numeric entry becomes 0 instead of being skipped, so the x, y pairs
                    // after it stay aligned.
                    for (const vl::Value& v : o_.vertices.asTable()->array()) flat.push_back(v.numberOr(0));
                }
                std::vector<Point> points;
                // The list is read as x, y pairs, and an odd last number is dropped: five numbers
                // give two points.
                for (std::size_t i = 0; i + 1 < flat.size(); i += 2) points.push_back({flat[i], flat[i + 1]});
                s = Polygon::create(std::move(points));
            } else {
                // Any other shape name also ends up as a plain rectangle.
                s = Rect::create(w, h);
            }
            if (o_.fillColor && o_.fillColor->normal) s->setFill(*o_.fillColor->normal);
            // Kept as a member because setState() may change the stroke colour only if a stroke
            // was set up here.
            stroked_ = o_.strokeColor && o_.strokeWidth && *o_.strokeWidth > 0;
            if (stroked_) {
                if (o_.strokeColor->normal) s->setStroke(*o_.strokeColor->normal);
                s->setStrokeWidth(*o_.strokeWidth);
            }
            look_ = s;
            insert(s);
            // With an over file, the pressed state shows this image in place of the shape.
            if (o_.overFile) {
                overImage_ = imageOf(app_, *o_.overFile, o_);
                insert(overImage_);
            }
            break;
        }
        case Mode::NineSlice: {
            // Draw order: the left column, the right column, then the middle column.
            for (std::size_t i = 0; i < kNineSlicePieces.size(); ++i)
                pieces_.push_back(twoStateSprite(app_, sheet, *o_.nineFrame(i, false), *o_.nineFrame(i, true)));
            // Only the insertion follows this order. pieces_ itself stays row by row, which the
            // indices elsewhere depend on.
            for (std::size_t i : {0, 3, 6, 2, 5, 8, 1, 4, 7}) insert(pieces_[i]);
            break;
        }
        default:
            break;
    }
    // look_ is still null here in NineSlice and Text modes: the first has no single look, and the
    // second gets its label as the look below.
    if (look_) placeTopLeft(*look_);
    if (mode_ == Mode::NineSlice) layNineSlice();
    if (overImage_) {
        // Must come after placeTopLeft(), since it reads where the look now stands.
        centreOn(*overImage_, *look_);
        overImage_->setVisible(false);
    }
    makeLabel();
    if (mode_ == Mode::Text) {
        look_ = label_;
        placeTopLeft(*look_);
    }
    // A nine-piece button counts as its requested size, even when small-size rules hide some of
    // its pieces. The other modes measure the look.
    if (mode_ == Mode::NineSlice) {
        lookW_ = *o_.width;
        lookH_ = *o_.height;
    } else {
        lookW_ = look_->width();
        lookH_ = look_->height();
    }
    geometryChanged();  // the look's size places the button (localMatrix)
    if (mode_ != Mode::Text) placeLabel();

    if (o_.extraContent) {
        extra_ = Group::create();
        // The group sits at the centre of the look, so the offsets of its two parts are counted
        // from there.
        extra_->setPosition(lookW_ / 2, lookH_ / 2);
        auto add = [&](const std::optional<ButtonContent>& part) -> DisplayObjectPtr {
            // A missing part gives null, and setState() tests for that before it changes
            // visibility.
            if (!part || !part->group) return nullptr;
            part->group->setPosition(part->xOffset, part->yOffset);
            extra_->insert(part->group);
            return part->group;
        };
        extraNormal_ = add(o_.extraContent->normal);
        extraOver_ = add(o_.extraContent->over);
        if (extraOver_) extraOver_->setVisible(false);
        // zIndex counts from 1 and the insert index from 0, so 3 becomes 2. Values below 1 are
        // raised to the first place, as a negative number cannot be cast to an index.
        if (o_.extraContent->zIndex)
            insert(static_cast<std::size_t>(std::max(0.0, *o_.extraContent->zIndex - 1)), extra_);
        else
            insert(extra_);
    }

    // The touch handler on the whole group; it ends with the button.
    touch_ = on<TouchEvent>(weak_from_this(), [this](const TouchEvent& e) { return handle(e); });
    // The position function: x and y are the centre of the look.
    setPosition(o_.x.value_or(o_.left + lookW_ / 2), o_.y.value_or(o_.top + lookH_ / 2));
}

// Creates the label in its default state and adds it to the group without placing it. build() does
// that afterwards, once the look's size is known.
void Button::makeLabel() {
    TextOptions t;
    t.text = o_.label;
    t.font = *o_.font;
    t.fontSize = *o_.fontSize;
    t.width = o_.labelWidth.value_or(0);
    t.height = o_.labelHeight.value_or(0);
    t.align = o_.labelAlign;
    if (o_.emboss.truthy()) label_ = EmbossedText::create(app_, t);
    else label_ = Text::create(app_, t);
    setLabelColor(*label_, *o_.labelColor->normal);
    label_->setScale(o_.labelScale->normal->xScale, o_.labelScale->normal->yScale);
    insert(label_);
}

// Places the label by its centre, so half its width is added or taken off for left and right
// alignment. setLabel() calls it again because a new text changes that width.
void Button::placeLabel() {
    const double lw = label_->width(), xo = o_.labelXOffset;
    double x = 0, y = 0;
    if (mode_ == Mode::NineSlice) {
        const double w = *o_.width, h = *o_.height;
        // The text starts at the middle of the left column: with a corner 20 wide and a label 60
        // wide, x is 10 + 30 = 40.
        if (o_.labelAlign == "left") x = pieces_[0]->x() + lw / 2 + xo;
        else if (o_.labelAlign == "right") x = pieces_[2]->x() - lw / 2 + xo;
        else x = w / 2 + xo;
        // Heights below 30 count as 30, so a button 20 high has its label centred at y = 15 before
        // the offset.
        y = std::max(h, 30.0) / 2 + o_.labelYOffset;
    } else {
        // Keeps 10 units from the edge. For a look 150 wide and a label 60 wide, left gives 40,
        // right gives 110 and centre gives 75.
        if (o_.labelAlign == "left") x = 10 + lw / 2 + xo;
        else if (o_.labelAlign == "right") x = lookW_ - 10 - lw / 2 + xo;
        else x = lookW_ / 2 + xo;
        y = lookH_ / 2 + o_.labelYOffset;
    }
    label_->setAnchor(0.5, 0.5);
    label_->setPosition(x, y);
}

// Places the pieces by their centres, then corrects the layout for buttons too small for a middle
// column or row. With corners 20 wide and 10 high, a 100 by 50 button has a middle of 60 by 30,
// its right column centred at x = 90 and its bottom row at y = 45.
void Button::layNineSlice() {
    const double W = *o_.width, H = *o_.height;
    auto& TL = *pieces_[0]; auto& TM = *pieces_[1]; auto& TR = *pieces_[2];
    auto& ML = *pieces_[3]; auto& M = *pieces_[4]; auto& MR = *pieces_[5];
    auto& BL = *pieces_[6]; auto& BM = *pieces_[7]; auto& BR = *pieces_[8];
    stretchedW_ = W - TL.width() - TR.width();
    // The top corners' heights stand for both the top and the bottom row, so the corner frames are
    // taken to be equally high.
    stretchedH_ = H - TL.height() - TR.height();
    for (const auto& p : pieces_) p->setScale(1, 1);
    const double TMw = stretchedW_, Mh = stretchedH_;
    const double TLw = TL.width(), TLh = TL.height(), TRw = TR.width();
    TL.setPosition(TLw / 2, TLh / 2);
    TM.setPosition(TLw + TMw / 2, TLh / 2);
    TR.setPosition(TLw + TMw + TRw / 2, TLh / 2);
    ML.setPosition(TLw / 2, TLh / 2 + Mh / 2 + BL.height() / 2);
    // The middle row's centre, from which the bottom row is placed. In the example above it is 5 +
    // 5 + 15 = 25, half of the height.
    const double My = TLh / 2 + TM.height() / 2 + Mh / 2;
    M.setPosition(TLw + TMw / 2, My);
    MR.setPosition(TLw + TMw + TRw / 2, TLh / 2 + Mh / 2 + BR.height() / 2);
    BL.setPosition(TLw / 2, My + Mh / 2 + BL.height() / 2);
    BM.setPosition(TLw + TMw / 2, My + Mh / 2 + BM.height() / 2);
    BR.setPosition(TLw + TMw + TRw / 2, My + Mh / 2 + BR.height() / 2);
    // True when the corners alone fill the width or height, which leaves the middle at zero or
    // less.
    const bool narrow = W <= TLw + TRw, low = H <= TLh + TR.height();
    if (narrow) {
        // With no width left for the middle column, it is hidden and the right column moves up
        // against the left one.
        for (auto* p : {&TM, &M, &BM}) p->setVisible(false);
        for (auto* p : {&TR, &MR, &BR}) p->setX(TLw + BR.width() / 2);
    }
    if (low && narrow) {
        // When both directions are too small only the four corners stay visible; the middle column
        // was already hidden above.
        for (auto* p : {&ML, &MR}) p->setVisible(false);
        TR.setX(TLw + TRw / 2);
        BL.setY(TLh + BL.height() / 2);
        BR.setPosition(TLw + TRw / 2, TLh + BR.height() / 2);
    } else if (low) {
        // Only the height is too small: the middle row goes and the bottom row sits directly under
        // the top one.
        for (auto* p : {&ML, &M, &MR}) p->setVisible(false);
        BL.setY(TLh + BL.height() / 2);
        BM.setY(TLh + BL.height() / 2);
        BR.setY(TLh + BR.height() / 2);
    }
    stretchPieces();
}

// The stretched pieces: the middle column to the stretched width, the middle row to the
// stretched height, from the size of the frame each shows (a piece hidden by the small-size
// rules keeps its frame's size).
void Button::stretchPieces() {
    auto stretch = [](Sprite& p, std::optional<double> w, std::optional<double> h) {
        // An axis without a value keeps its scale, and a size of zero or less is ignored, which
        // happens for small buttons. A piece 20 wide that must fill 60 gets the scale 3.
        if (w && *w > 0 && p.width() > 0) p.setXScale(*w / p.width());
        if (h && *h > 0 && p.height() > 0) p.setYScale(*h / p.height());
    };
    stretch(*pieces_[1], stretchedW_, std::nullopt);
    stretch(*pieces_[7], stretchedW_, std::nullopt);
    stretch(*pieces_[3], std::nullopt, stretchedH_);
    stretch(*pieces_[5], std::nullopt, stretchedH_);
    stretch(*pieces_[4], stretchedW_, stretchedH_);
}

// ---- state ----

DisplayObjectPtr Button::view() const {
    // Nine pieces have no single look, so the button itself stands for them. In a button without a
    // look the result is null.
    if (mode_ == Mode::NineSlice) return std::const_pointer_cast<DisplayObject>(self());
    return look_;
}

// Switches look, label and extra content together. It needs a label, so it must not be called in a
// button without a look.
void Button::setState(bool over) {
    const char* name = over ? "over" : "default";
    switch (mode_) {
        case Mode::TwoFrame:
            static_cast<Sprite&>(*look_).setSequence(name);
            break;
        case Mode::ImageFile:
            look_->setVisible(!over);
            overImage_->setVisible(over);
            break;
        case Mode::Vector: {
            const auto& fill = o_.fillColor;
            // A state without a colour of its own leaves the current fill in place.
            if (fill && (over ? fill->over : fill->normal)) look_->setFill(*(over ? fill->over : fill->normal));
            if (stroked_ && (over ? o_.strokeColor->over : o_.strokeColor->normal))
                look_->setStroke(*(over ? o_.strokeColor->over : o_.strokeColor->normal));
            if (overImage_) {
                look_->setVisible(!over);
                overImage_->setVisible(over);
            }
            break;
        }
        case Mode::NineSlice:
            for (const auto& p : pieces_) p->setSequence(name);
            // The frames of the new state may differ in size, so the scales are worked out again.
            stretchPieces();
            break;
        default:
            break;
    }
    const Color& color = *(over ? o_.labelColor->over : o_.labelColor->normal);
    setLabelColor(*label_, color);
    const ButtonScale& scale = *(over ? o_.labelScale->over : o_.labelScale->normal);
    label_->setScale(scale.xScale, scale.yScale);
    // The normal content is hidden on a press only if there is over content to take its place.
    if (extraOver_) {
        extraOver_->setVisible(over);
        if (extraNormal_) extraNormal_->setVisible(!over);
    }
    // handle() reads this to avoid switching again on each move inside the button.
    over_ = over;
    // A new frame or label scale can change the bounds, so the look is brought back to the group's
    // origin.
    if (mode_ != Mode::NineSlice && look_) placeTopLeft(*look_);
}

void Button::fadeLabel(double alpha) {
    // Only flat themes show a press by fading the label.
    if (!flat_ || !label_) return;
    auto& transitions = app_.get<Transitions>();
    // A fade still running would write alpha against the new one. The id may belong to a fade that
    // has already ended, in which case cancel() just returns false.
    if (fade_) transitions.cancel(fade_);
    fade_ = transitions.to(label_, TransitionParams{.time = 50, .values = {{"alpha", alpha}}});
}

bool Button::inside(double x, double y) const {
    // A vector button is tested against its shape alone, the others against the whole group.
    if (mode_ == Mode::Vector) return withinBounds(*look_, x, y);
    return withinBounds(*this, x, y);
}

void Button::releaseCapture() {
    auto& stage = app_.get<Display>().stage();
    for (TouchId id : captured_)
        if (stage->focus(id).get() == this) stage->setFocus(nullptr, id);
    captured_.clear();
}

// Drives a press from Began to its end. The focus_ flag marks a captured press, and the state
// changes for later phases happen only while it is set. Each path returns true.
bool Button::handle(const TouchEvent& e) {
    auto self = std::static_pointer_cast<Button>(DisplayObject::self());  // callbacks may remove the button
    if (!enabled_) return true;
    // `self` goes into the event as its target and also keeps the button alive while the callbacks
    // run.
    ButtonEvent ev{e.phase, e.id, e.x, e.y, e.xStart, e.yStart, e.time, self, mode_ != Mode::Vector, std::nullopt};
    const bool hasOnEvent = static_cast<bool>(o_.onEvent);
    if (e.phase == TouchPhase::Began) {
        // The pressed look is set before onPress, so the callback already finds the button in its
        // over state.
        setState(true);
        fadeLabel(0.5);
        if (!hasOnEvent && o_.onPress) o_.onPress(ev);
        // onPress may have taken the button off the stage; the touch is then not captured.
        if (inHierarchy(app_, *view())) {
            focus_ = true;
            app_.get<Display>().stage()->setFocus(self, e.id);
            // Remembered so that releaseCapture() can give back each touch this button took.
            captured_.push_back(e.id);
        }
    } else if (focus_) {
        // A scroll container above may take the drag over; the press is then given up.
        if (e.phase == TouchPhase::Moved && offerToScrollContainers(*this, e)) {
            // The press ends without onRelease, and neither onDrag nor onEvent sees this move.
            loseFocus();
            return true;
        }
        const bool in = inside(e.x, e.y);
        if (e.phase == TouchPhase::Moved) {
            if (!in) {
                // Sliding off shows the default state but keeps the press, so sliding back in
                // restores the over state.
                setState(false);
                fadeLabel(1);
            } else if (!over_) {
                setState(true);
                fadeLabel(0.5);
            }
            if (!hasOnEvent) {
                // Tells onDrag whether the finger is still over the button, as drags outside are
                // reported too.
                ev.withinBounds = in;
                if (o_.onDrag) o_.onDrag(ev);
            }
        } else {
            // onRelease runs before the state goes back, so it still finds the press in place. A
            // touch that ends outside does not call it.
            if (in && !hasOnEvent && o_.onRelease) o_.onRelease(ev);
            setState(false);
            fadeLabel(1);
            focus_ = false;
            releaseCapture();
        }
    }
    // onEvent replaces the separate callbacks: it runs only if neither onPress nor onRelease was
    // given, and it gets phases without a captured press too.
    if (hasOnEvent && !o_.onPress && !o_.onRelease) {
        // A finger lifted outside the button is reported to onEvent as cancelled, so Ended means a
        // real click.
        if (e.phase == TouchPhase::Ended && !inside(e.x, e.y)) ev.phase = TouchPhase::Cancelled;
        ev.withinBounds.reset();
        o_.onEvent(ev);
    }
    return true;
}

void Button::loseFocus() {
    // Without a look there is no label, which setState() would dereference. In other modes the
    // call also works when nothing is pressed.
    if (mode_ == Mode::None) return;
    setState(false);
    fadeLabel(1);
    focus_ = false;
    releaseCapture();
}

// ---- operations ----

void Button::setLabel(const std::string& text) {
    if (!label_) return;
    setLabelText(*label_, text);
    // The new text may have another width, which shifts the centre for left and right alignment.
    // In Text mode the label is the look itself and is not placed this way.
    if (mode_ != Mode::Text) placeLabel();
}

std::string Button::getLabel() const { return label_ ? labelText(*label_) : std::string(); }

// Colours the current look without changing the options. In Text mode, and in Vector mode with a
// fillColor for the state, the next setState() puts the option's colour back.
void Button::setFillColor(const Color& c) {
    auto tint = [&](const DisplayObjectPtr& o) {
        if (o) o->setFillColor(c.r, c.g, c.b, c.a);
    };
    switch (mode_) {
        case Mode::NineSlice:
            for (const auto& p : pieces_) p->setFillColor(c.r, c.g, c.b, c.a);
            break;
        case Mode::Text:
            setLabelColor(*label_, c);
            break;
        default:
            tint(look_);
            tint(overImage_);
            break;
    }
}

void Button::setStrokeColor(const Color& c) {
    // Only vector shapes have a stroke here; in other modes the call does nothing.
    if (mode_ != Mode::Vector) return;
    look_->setStrokeColor(c.r, c.g, c.b, c.a);
    if (overImage_) overImage_->setStrokeColor(c.r, c.g, c.b, c.a);
}

// Shifts the content by half the look's size, which makes the button's x and y the look's centre.
// A 150 by 50 look at (200, 100), unscaled and unrotated, has its top-left corner at (125, 75).
Matrix Button::localMatrix() const { return Group::localMatrix() * Matrix::translation(-lookW_ / 2, -lookH_ / 2); }

// Exposes the button to scripts on top of the group's own members. The colour methods gather
// separate numbers into a Color, and loseFocus is reachable under two names. The three properties
// are given getters only.
void Button::bind(vl::Binder<Button>& b) {
    // Alpha 1 when left out.
    b.name("button")
        .include<Group>()
        .method("setLabel", &Button::setLabel)
        .method("getLabel", &Button::getLabel)
        .method("setFillColor", vl::withDefaults([](Button& self, double r, double g, double bl,
                                                    double a) { self.setFillColor(Color{r, g, bl, a}); },
                                                 1))
        .method("setStrokeColor", vl::withDefaults([](Button& self, double r, double g, double bl,
                                                      double a) { self.setStrokeColor(Color{r, g, bl, a}); },
                                                   1))
        .method("setEnabled", &Button::setEnabled)
        .method("loseFocus", &Button::loseFocus)
        .method("_loseFocus", &Button::loseFocus)
        .property("id", [](const Button& self) { return self.id(); })
        .property("_widgetType", [](const Button&) { return std::string("button"); })
        .property("isEnabled", [](const Button& self) { return self.isEnabled(); });
}

}  // namespace engine::widget
