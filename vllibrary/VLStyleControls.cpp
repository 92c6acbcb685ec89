// VLStyle's buttons, border frames, headers, boxes, holders, page markers, the level bar and the
// lookups of cells, scroll views and table views.
#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScrollList.hpp"
#include "vllibrary/VLSheetInfo.hpp"
#include "vllibrary/VLStateButton.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
using engine::widget::ButtonCallback;

Where whereOf(engine::App& app, std::string_view fn) { return Where{&app.console(), "VLStyle", fn}; }

// The fields of the style records the controls read themselves (the image records inside them
// go to the image factories whole).

// A button style: whether its frames are looked up in the player's locale.
struct ButtonStyle {
    // A style without this field counts as not localized, so getButtonParamsForStyle uses its
    // image names as they are written.
    bool localize = false;
    static void schema(Schema<ButtonStyle>& s) { s.field("localize", &ButtonStyle::localize); }
};

// A piece of a border frame: how its image is made and sized, and its insets from the frame's
// edges.
struct PieceStyle {
    // borderPiece tests these in the order tiled, scaled, textured and takes the first that is
    // true. With all three false the piece is a plain image that keeps its own size.
    bool tiled = false, scaled = false, textured = false;
    // Left empty when the style gives no size. For an edge piece, newBorder then works out the
    // length along the side from the frame and the insets, so an absent size must stay distinct
    // from 0.
    std::optional<double> width{}, height{};
    // Applied by borderPiece after any fitting to width and height, so these factors multiply the
    // fitted size.
    double xScale = 1, yScale = 1;
    // An edge piece uses just the two insets that lie along its run: left and right for the top
    // and bottom edges, top and bottom for the side edges. A corner uses the two that belong to
    // its own sides.
    double insetTop = 0, insetRight = 0, insetBottom = 0, insetLeft = 0;
    static void schema(Schema<PieceStyle>& s) {
        using P = PieceStyle;
        s.field("tiled", &P::tiled).field("scaled", &P::scaled).field("textured", &P::textured);
        s.field("width", &P::width).field("height", &P::height).field("xScale", &P::xScale).field("yScale", &P::yScale);
        s.field("insetTop", &P::insetTop).field("insetRight", &P::insetRight);
        s.field("insetBottom", &P::insetBottom).field("insetLeft", &P::insetLeft);
    }
};

// A header's background: tiled, or one image.
struct TiledStyle {
    bool tiled = false;
    static void schema(Schema<TiledStyle>& s) { s.field("tiled", &TiledStyle::tiled); }
};

// The label of a header or a holder (the header's alignment is "textAlign", the holder's
// "align", with its anchor).
struct LabelStyle {
    // Kept as raw values because labelParams hands them on. A nil text style becomes the first
    // style there, while a nil shadowText stays nil.
    Value text{}, shadowText{}, shadowOffset{};
    std::optional<double> textWidth{}, textHeight{};
    double xOffset = 0, yOffset = 0;
    std::optional<std::string> textAlign{}, align{};
    Value referencePoint{};
    double anchorX = 0.5, anchorY = 0.5;
    static void schema(Schema<LabelStyle>& s) {
        using L = LabelStyle;
        s.field("text", &L::text).field("shadowText", &L::shadowText).field("shadowOffset", &L::shadowOffset);
        s.field("textWidth", &L::textWidth).field("textHeight", &L::textHeight);
        s.field("xOffset", &L::xOffset).field("yOffset", &L::yOffset).field("textAlign", &L::textAlign).field("align", &L::align);
        s.field("referencePoint", &L::referencePoint).field("anchorX", &L::anchorX).field("anchorY", &L::anchorY);
    }
};

// How far the background is drawn in from each side of the box. The border ignores these and keeps
// the full size.
struct BoxInset {
    double left = 0, top = 0, right = 0, bottom = 0;
    static void schema(Schema<BoxInset>& s) {
        s.field("left", &BoxInset::left).field("top", &BoxInset::top).field("right", &BoxInset::right).field("bottom", &BoxInset::bottom);
    }
};
// newBox uses background if it is given and color otherwise, and it stops with an error if that
// leaves it without a background. The border is optional.
struct BoxStyle {
    BoxInset inset{};
    Value background{}, border{};
    std::optional<engine::Color> color{};
    static void schema(Schema<BoxStyle>& s) {
        s.field("inset", &BoxStyle::inset).field("background", &BoxStyle::background).field("border", &BoxStyle::border);
        s.field("color", &BoxStyle::color);
    }
};

// Holds the label's text style and the name given to Mask::create. The bar's background and fill
// images are read by newLevelBar straight from the style record.
struct LevelBarStyle {
    Value text{};
    std::string mask{};
    static void schema(Schema<LevelBarStyle>& s) { s.field("text", &LevelBarStyle::text).field("mask", &LevelBarStyle::mask); }
};

// A style reference given in a style record; none is the first style.
StyleRef styleRefOr1(const Value& v) { return v.isNil() ? StyleRef(1) : StyleRef(v); }

// The sheet data of a style's `sheetInfo`: a module name or a sheet-data object.
SheetInfoPtr sheetData(engine::App& app, const Value& sheetInfo) {
    // A string goes through scaledImageSheet, which finds the sheet data by module name. Other
    // values are taken to be the sheet data object itself.
    if (sheetInfo.isString()) return scaledImageSheet(app, sheetInfo.asString());
    return objectOf<const SheetInfo>(sheetInfo);
}

// Runs `build` under a protected call; a failure or no object stops with `message`, a line
// break and the error text.
template <class F>
auto guarded(const std::string& message, F build) {
    // Starts as an empty result, so the return type of build has to be default-constructible and
    // testable as a condition, as the shared pointers used here are.
    decltype(build()) out{};
    // Stands as the reason when build returns an empty result without throwing. The message then
    // ends in "nil" instead of an exception's text.
    std::string why = "nil";
    try {
        out = build();
    } catch (const std::exception& e) {
        why = e.what();
    }
    // Both kinds of failure meet here, so callers can use the returned pointer without testing it
    // again.
    if (!out) throw Error(message + "\n" + why);
    return out;
}

// Writes a text's wording and puts its anchored point back where it was.
void setTextKeepingAnchor(engine::DisplayObject& text, const std::string& wording) {
    // Read before the wording changes and written back after it, so whatever setTextOf does to the
    // anchor or the position is undone. The position goes back last, so it holds even if setting
    // the anchor moves the text.
    const double x = text.x(), y = text.y(), ax = text.anchorX(), ay = text.anchorY();
    setTextOf(text, wording);
    text.setAnchor(ax, ay);
    text.setPosition(x, y);
}
}  // namespace

// ---- buttons ----

void ButtonParams::schema(Schema<ButtonParams>& s) {
    using P = ButtonParams;
    s.field("id", &P::id).field("style", &P::style).field("styleSheet", &P::styleSheet).field("label", &P::label);
    s.field("x", &P::x).field("y", &P::y).field("width", &P::width).field("height", &P::height);
    s.field("labelWidth", &P::labelWidth).field("labelHeight", &P::labelHeight).field("labelAlign", &P::labelAlign);
    s.field("onPress", &P::onPress).field("onRelease", &P::onRelease).field("onDrag", &P::onDrag);
    s.field("onEvent", &P::onEvent).field("onReleaseOutside", &P::onReleaseOutside);
    s.field("extraContent", &P::extraContent).field("state", &P::state);
    s.field("pressedOffsetX", &P::pressedOffsetX).field("pressedOffsetY", &P::pressedOffsetY).completesRecord();
}

void StateButtonParams::schema(Schema<StateButtonParams>& s) {
    s.field("states", &StateButtonParams::states)
        .field("initialState", &StateButtonParams::initialState)
        .field("x", &StateButtonParams::x)
        .field("y", &StateButtonParams::y)
        .completesRecord();
}

// Turns a button style into an option record. The style is looked up, swapped for its localized
// form if it asks for that, and copied. The image names are then resolved to a sheet and frame
// numbers, and the remaining style fields pass through unchanged. newButton and newStateButton
// write their own fields over the result.
Value StyleModule::getButtonParamsForStyle(const StyleRef& ref, const Value& styleSheet) {
    Value style = getStyle(ref, getStyleSheet(styleSheet, "buttons"), "getButtonParamsForStyle");
    // This must come before the copy and before any image name is read, so that the frames looked
    // up below are those of the localized style.
    if (fromValue<ButtonStyle>(style, whereOf(app(), "getButtonParamsForStyle")).localize)
        style = app().get<VLI18n>().lt(VLI18n::formats().ButtonStyle, style);
    // The frame numbers and the callers' fields are written to this copy, which keeps them out of
    // the style record. Image names are still read from style.
    Value options = VLTable::copy(style);
    const Value imageSheet = style.get("imageSheet"), sheetInfo = style.get("sheetInfo");
    // Without sheet data this value stands as given. With it, the sheet built below replaces it.
    options.set("sheet", imageSheet);
    if (!imageSheet.isNil() && !sheetInfo.isNil()) {
        // The style may name its sheet by a string or carry an image sheet object that already
        // exists; newImageSheet takes either through this type.
        ImageSheetSource source = imageSheet.isString() ? ImageSheetSource(imageSheet.asString())
                                                        : ImageSheetSource(objectOf<engine::ImageSheet>(imageSheet));
        const auto sheet = newImageSheet(app(), source, sheetData(app(), sheetInfo));
        options.set("sheet", Value(std::static_pointer_cast<Object>(sheet.imageSheet)));
        auto frame = [&](const Value& name) {
            // A name that is not a string is turned into text first. A name the sheet data does
            // not know stops the build with an error that ends in that name.
            const auto n = sheet.sheetInfo->getFrameIndex(name.isString() ? name.asString() : name.toString());
            if (!n) throw Error("ERROR : VLStyle : Cant find button image frame\n" + name.toString());
            return static_cast<double>(*n);
        };
        const Value normal = style.get("defaultImage"), over = style.get("overImage");
        // The two-image form needs both names. With just one of them the style is read as the
        // nine-piece form below, which needs eighteen frames: nine pieces, each with a normal and
        // an over look.
        if (!normal.isNil() && !over.isNil()) {
            options.set("defaultFrame", frame(normal));
            options.set("overFrame", frame(over));
            // The size of the normal frame replaces the style's width and height. If the sheet
            // data gives no size, the style's own values stay. newButton can still override either
            // one with the caller's value.
            if (auto size = imageFromImageSheetSize(*sheet.sheetInfo, normal.toString())) {
                options.set("width", size->first);
                options.set("height", size->second);
            }
        } else {
            for (const char* stem : {"middle", "topLeft", "topMiddle", "topRight", "middleRight", "bottomRight",
                                     "bottomMiddle", "bottomLeft", "middleLeft"})
                for (const char* look : {"", "Over"}) {
                    // Builds the shared part of the key. For "topLeft" and "Over", the name is
                    // read from topLeftOverImage and the number goes to topLeftOverFrame; with the
                    // empty look they are topLeftImage and topLeftFrame.
                    const std::string key = std::string(stem) + look;
                    options.set(key + "Frame", frame(style.get(key + "Image")));
                }
        }
    }
    return options;
}

namespace {
// The typed parts of a button's parameters over the options converted from the record.
engine::widget::ButtonOptions typedOptions(engine::App& app, const Value& record, const ButtonParams& p,
                                           std::string_view fn) {
    // The record is converted first and the handlers are assigned afterwards without a test. A
    // handler carried by the style record is therefore replaced even when the caller gave none.
    auto o = fromValue<engine::widget::ButtonOptions>(record, whereOf(app, fn));
    o.onPress = p.onPress;
    o.onRelease = p.onRelease;
    o.onDrag = p.onDrag;
    o.onEvent = p.onEvent;
    o.extraContent = p.extraContent;
    return o;
}
}  // namespace

// Here the caller's size and label box win over the style's, while newStateButton lets the style's
// label box win. Keep the two apart when changing either.
engine::widget::ButtonPtr StyleModule::newButton(const ButtonParams& p) {
    Value options = getButtonParamsForStyle(p.style, p.styleSheet);
    options.set("id", p.id);
    options.set("label", p.label);
    // Set only when given, so an absent width leaves the value from the style or from the normal
    // frame in place. The same holds for the three sizes below.
    if (p.width) options.set("width", *p.width);
    if (p.height) options.set("height", *p.height);
    if (p.labelWidth) options.set("labelWidth", *p.labelWidth);
    if (p.labelHeight) options.set("labelHeight", *p.labelHeight);
    options.set("labelAlign", p.labelAlign ? Value(*p.labelAlign) : Value());  // the caller's alone
    auto button = engine::widget::Button::create(app(), typedOptions(app(), options, p, "newButton"));
    button->setPosition(p.x, p.y);
    return button;
}

// Builds one option record per state, each from that state's own style and style sheet, and joins
// them in one control. If optionRecords is given, it receives those records in the order of
// p.states, replacing what it held.
std::shared_ptr<StateButton> StyleModule::newStateButton(const StateButtonParams& p, std::vector<Value>* optionRecords) {
    std::vector<Value> records;
    StateButtonOptions control;
    control.initialState = p.initialState;
    for (const ButtonParams& state : p.states) {
        Value options = getButtonParamsForStyle(state.style, state.styleSheet);
        options.set("id", state.id);
        options.set("label", state.label);
        // The style's label box and alignment win over the state's.
        if (options.get("labelWidth").isNil() && state.labelWidth) options.set("labelWidth", *state.labelWidth);
        if (options.get("labelHeight").isNil() && state.labelHeight) options.set("labelHeight", *state.labelHeight);
        if (options.get("labelAlign").isNil() && state.labelAlign) options.set("labelAlign", *state.labelAlign);
        options.set("state", state.state);
        // For the pressed offsets the state's value wins, and the style's stays when the state
        // gives none. This is the reverse of the label fields above.
        if (state.pressedOffsetX) options.set("pressedOffsetX", *state.pressedOffsetX);
        if (state.pressedOffsetY) options.set("pressedOffsetY", *state.pressedOffsetY);
        // The conversion has to follow the last set on options, since the control gets the
        // converted options and not the record.
        control.states.push_back({typedOptions(app(), options, state, "newStateButton"), state.state});
        records.push_back(options);
    }
    // The states already hold their converted options, so moving the records out takes nothing
    // from the control.
    if (optionRecords) *optionRecords = std::move(records);
    auto button = StateButton::create(app(), std::move(control));
    button->setPosition(p.x, p.y);
    return button;
}

// ---- border frames ----

void BorderParams::schema(Schema<BorderParams>& s) {
    s.field("style", &BorderParams::style).field("styleSheet", &BorderParams::styleSheet);
    s.field("x", &BorderParams::x).field("y", &BorderParams::y).field("width", &BorderParams::width).field("height", &BorderParams::height);
}

namespace {
// The image of a border piece: its record, and the record's piece fields as read.
engine::DisplayObjectPtr borderPiece(StyleModule& m, const Value& record, const PieceStyle& style, const Where& where) {
    // The whole build runs inside guarded, so a failed lookup, a bad record and an empty image all
    // end in the same border error.
    return guarded("ERROR : VLStyle : newBorder - cant find border image", [&]() -> engine::DisplayObjectPtr {
        engine::DisplayObjectPtr piece;
        if (style.tiled) {
            piece = m.newTiledImage(fromValue<TiledImageParams>(record, where));
        } else if (style.scaled) {
            // A scaled or plain piece reads its image from the nested "image" record. The tiled
            // and textured kinds read the whole piece record, including the length newBorder has
            // written into it.
            piece = m.newImage(fromValue<ImageParams>(record.get("image"), where));
            if (!piece) return nullptr;
            // Tells whether the image lies on its side, with the angle rounded to the nearest
            // quarter turn. 90 and -90 give an odd count and q = 1; 0 and 180 give an even one and
            // q = 0. The test is for "not 0" because -1 % 2 is -1 in C++.
            const int q = static_cast<int>(std::lround(piece->rotation() / 90)) % 2 != 0 ? 1 : 0;
            // Multiplies the present scale by wanted over shown size, which keeps any scale the
            // image came with. Shown at 50 with 200 wanted, a scale of 1 becomes 4. On a sideways
            // image the y scale governs the visible width, hence the swap.
            if (const auto& w = style.width) {
                const double shown = piece->contentWidth();
                // An image with no visible width cannot be stretched to a size, and the test also
                // avoids a division by zero.
                if (shown > 0) {
                    if (q == 0) piece->setXScale(piece->xScale() * *w / shown);
                    else piece->setYScale(piece->yScale() * *w / shown);
                }
            }
            if (const auto& h = style.height) {
                // Measured after the width was fitted. That step changed the image's other axis,
                // so the height read here is still the unfitted one.
                const double shown = piece->contentHeight();
                if (shown > 0) {
                    if (q == 0) piece->setYScale(piece->yScale() * *h / shown);
                    else piece->setXScale(piece->xScale() * *h / shown);
                }
            }
        } else if (style.textured) {
            piece = m.newTiledTexturedImage(fromValue<TexturedImageParams>(record, where));
        } else {
            piece = m.newImage(fromValue<ImageParams>(record.get("image"), where));
        }
        if (piece) {
            // Comes on top of the fitting and applies to the four kinds of piece alike. A piece
            // fitted to 200 with an xScale of 0.5 ends at 100, and a negative factor mirrors it.
            piece->setXScale(piece->xScale() * style.xScale);
            piece->setYScale(piece->yScale() * style.yScale);
        }
        return piece;
    });
}
}  // namespace

// Places up to four edges and four corners around the centre of the frame, which is the group's
// origin. Edges go in first and corners after them, so a corner covers the ends of the edges it
// meets. A piece the style does not define is skipped.
engine::GroupPtr StyleModule::newBorder(const BorderParams& p) {
    const Value style = getStyle(p.style, getStyleSheet(p.styleSheet, "border"), "newBorder");
    const double w = p.width.value_or(screen_.screenWidth), h = p.height.value_or(screen_.screenHeight);
    auto frame = engine::Group::create();
    auto area = engine::Rect::create(w, h);
    area->setVisible(false);
    frame->insert(area);
    const Where where = whereOf(app(), "newBorder");
    // A copy of the piece record (its length is set on the copy).
    auto pieceRecord = [&](const char* key) {
        // A shallow copy is enough because only the top-level width or height is changed. A
        // missing piece, or one that is not a table, gives nil, which the callers below take as
        // nothing to draw.
        const Value source = style.get(key);
        return source.isTable() ? VLTable::shallowcopy(source) : Value();
    };
    // Across means a horizontal edge, whose length is a width. The sign picks the side: -1 for top
    // or left, 1 for bottom or right, as y grows downwards.
    auto edge = [&](const char* key, bool across, double sign) {
        Value r = pieceRecord(key);
        if (r.isNil()) return;
        auto piece = fromValue<PieceStyle>(r, where);
        const double first = across ? piece.insetLeft : piece.insetTop;
        const double second = across ? piece.insetRight : piece.insetBottom;
        std::optional<double>& given = across ? piece.width : piece.height;
        // A length given by the style is used as it is, without taking the insets off. Otherwise
        // the edge fills what the insets leave: a frame 320 wide with insets of 10 and 10 gives
        // 300.
        const double length = given ? *given : (across ? w : h) - first - second;
        // Insets that use up the whole side, or a given length of 0, leave the edge out rather
        // than asking for an image of no size.
        if (length <= 0) return;
        // The length is stored twice because borderPiece reads it from two places: the scaled kind
        // from this struct, the tiled and textured kinds from the record.
        given = length;
        r.set(across ? "width" : "height", length);
        auto image = borderPiece(*this, r, piece, where);
        const double span = across ? w : h;
        double along = 0;
        // Centre of the edge, measured from its left or top end. With a span of 320, insets of 20
        // and 10 and the derived length of 290, it is -160 + 145 + 20 = 5; the other formula gives
        // 160 - 145 - 10 = 5 too. They differ only for a given length, where the first inset wins.
        // Without insets the edge stays centred.
        if (first != 0) along = -span / 2 + length / 2 + first;
        else if (second != 0) along = span / 2 - length / 2 - second;
        // Sets the outer side of the edge flush with the frame. For a height of 200 and a piece 10
        // high, the top edge is centred at -(100 - 5) = -95 and covers -100 to -90.
        if (across) image->setPosition(along, sign * (h / 2 - image->contentHeight() / 2));
        else image->setPosition(sign * (w / 2 - image->contentWidth() / 2), along);
        frame->insert(image);
    };
    edge("topBorder", true, -1);
    edge("bottomBorder", true, 1);
    edge("leftBorder", false, -1);
    edge("rightBorder", false, 1);
    auto corner = [&](const char* key, double sx, double sy) {
        // Unlike an edge, a corner gets no derived length; it keeps the size its own record or
        // image gives.
        Value r = pieceRecord(key);
        if (r.isNil()) return;
        const auto piece = fromValue<PieceStyle>(r, where);
        auto image = borderPiece(*this, r, piece, where);
        const double pw = image->contentWidth(), ph = image->contentHeight();
        // Insets move the corner inwards. With a frame 320 wide, a piece 20 wide and insetLeft 5,
        // x is -160 + 10 + 5 = -145, which puts the piece's left side 5 inside the frame.
        const double x = sx < 0 ? -w / 2 + pw / 2 + piece.insetLeft : w / 2 - pw / 2 - piece.insetRight;
        const double y = sy < 0 ? -h / 2 + ph / 2 + piece.insetTop : h / 2 - ph / 2 - piece.insetBottom;
        image->setPosition(x, y);
        frame->insert(image);
    };
    corner("topLeftCorner", -1, -1);
    corner("topRightCorner", 1, -1);
    corner("bottomRightCorner", 1, 1);
    corner("bottomLeftCorner", -1, 1);
    // An absent coordinate means the centre of the screen, not 0. A caller that places the frame
    // inside another group has to pass 0 itself, as newBox does.
    frame->setPosition(p.x.value_or(screen_.centerX), p.y.value_or(screen_.centerY));
    return frame;
}

// ---- headers, boxes, holders, page markers ----

void HeaderParams::schema(Schema<HeaderParams>& s) {
    s.field("style", &HeaderParams::style).field("styleSheet", &HeaderParams::styleSheet).field("label", &HeaderParams::label);
    s.field("x", &HeaderParams::x).field("y", &HeaderParams::y).field("width", &HeaderParams::width).field("height", &HeaderParams::height);
}

namespace {
// Writes `value` under `key` of a style record that lacks it (styles are completed in place).
void complete(const Value& style, const char* key, const Value& value) {
    // The reference is const, yet set writes into the table behind it, so later uses of the same
    // style see the filled field. Only nil is filled; a 0 or false stays.
    if (style.get(key).isNil()) style.set(key, value);
}
// Fills the fields a header label and a holder label have in common. Alignment is left out because
// the two read it from different fields, and the holder adds its anchor as well.
TextParams labelParams(const LabelStyle& style, const std::string& label) {
    TextParams t;
    t.style = styleRefOr1(style.text);
    t.label = label;
    // A nil shadow style is passed on as it is, not replaced by the first style as the text style
    // is.
    t.shadowStyle = StyleRef(style.shadowText);
    t.shadowOffset = style.shadowOffset;
    t.width = style.textWidth;
    t.height = style.textHeight;
    t.x = style.xOffset;
    t.y = style.yOffset;
    return t;
}
}  // namespace

// Puts a tiled or single background and a label in one group. The caller's width and height matter
// only for a tiled background; a single image takes its size from its own record.
std::shared_ptr<Header> StyleModule::newHeader(const HeaderParams& p) {
    const StyleRef ref = p.style.absent() ? StyleRef(Value::record({{"xOffset", 0.0}, {"yOffset", 0.0}})) : p.style;
    const Value style = getStyle(ref, getStyleSheet(p.styleSheet, "header"), "newHeader");
    complete(style, "xOffset", 0.0);
    complete(style, "yOffset", 0.0);
    const Where where = whereOf(app(), "newHeader");
    auto header = std::shared_ptr<Header>(new Header());
    auto background = guarded("ERROR : VLStyle : newHeader - Cant find header background image", [&]() -> engine::DisplayObjectPtr {
        if (fromValue<TiledStyle>(style, where).tiled) {
            // The caller's size goes into a copy. Written to the style itself, it would become the
            // size of later headers that use the same style.
            Value tiled = VLTable::shallowcopy(style);
            tiled.set("width", p.width ? Value(*p.width) : style.get("width"));
            tiled.set("height", p.height ? Value(*p.height) : style.get("height"));
            return newTiledImage(fromValue<TiledImageParams>(tiled, where));
        }
        return newImage(fromValue<ImageParams>(style.get("image"), where));
    });
    // The background goes in before the label so that the label is drawn over it.
    header->insert(background);
    const auto labelStyle = fromValue<LabelStyle>(style, where);
    TextParams text = labelParams(labelStyle, p.label);
    text.align = labelStyle.textAlign;
    header->label_ = newText(text);
    header->insert(header->label_);
    // Makes the group's anchor work on the extent of its children, so the position set next refers
    // to background and label together.
    header->setAnchorChildren(true);
    header->setPosition(p.x.value_or(screen_.centerX), p.y.value_or(screen_.screenTop));
    return header;
}

void BoxParams::schema(Schema<BoxParams>& s) {
    s.field("style", &BoxParams::style).field("styleSheet", &BoxParams::styleSheet);
    s.field("x", &BoxParams::x).field("y", &BoxParams::y).field("width", &BoxParams::width).field("height", &BoxParams::height);
}

// Lays an inset background, from a background style or a plain colour, under an optional border of
// the full size. The box's origin is its centre, and background and border are placed relative to
// it.
std::shared_ptr<Box> StyleModule::newBox(const BoxParams& p) {
    const Value style = getStyle(p.style, getStyleSheet(p.styleSheet, "box"), "newBox");
    // Fills in a missing inset table first, then its missing sides, so a style may give just the
    // sides it needs.
    complete(style, "inset", Value::table());
    if (const Value inset = style.get("inset"); inset.isTable())
        for (const char* side : {"left", "top", "right", "bottom"}) complete(inset, side, 0.0);
    const auto boxStyle = fromValue<BoxStyle>(style, whereOf(app(), "newBox"));
    const double L = boxStyle.inset.left, T = boxStyle.inset.top, R = boxStyle.inset.right, B = boxStyle.inset.bottom;
    const double w = p.width.value_or(screen_.screenWidth), h = p.height.value_or(screen_.screenHeight);
    // Together with the shift below this keeps each inset on its own side. With a width of 300,
    // left 10 and right 20, the background is 270 wide and centred at (10 - 20) / 2 = -5. It
    // covers -140 to 130, which is 10 in from -150 and 20 in from 150.
    const double bw = w - L - R, bh = h - T - B;
    auto box = std::shared_ptr<Box>(new Box());
    // The nested background and border styles are looked up with the style sheet the caller gave
    // for the box.
    if (!boxStyle.background.isNil()) {
        box->background_ =
            newBackground({.style = StyleRef(boxStyle.background), .styleSheet = p.styleSheet, .width = bw, .height = bh});
    } else if (const auto& color = boxStyle.color) {
        auto rect = engine::Rect::create(bw, bh);
        rect->setFillColor(color->r, color->g, color->b, color->a);
        box->background_ = rect;
    }
    // Reached when the style has neither a background nor a color, or when newBackground gives
    // nothing. The lines below use the background without testing it.
    if (!box->background_) throw Error("ERROR : VLStyle : newBox - the box style gives no background");
    box->background_->setPosition((L - R) / 2, (T - B) / 2);
    box->insert(box->background_);
    if (!boxStyle.border.isNil()) {
        // The explicit 0, 0 is needed because newBorder would otherwise place the frame at the
        // centre of the screen, and here its position counts from the centre of the box.
        box->border_ = newBorder(
            {.style = StyleRef(boxStyle.border), .styleSheet = p.styleSheet, .x = 0, .y = 0, .width = w, .height = h});
        box->insert(box->border_);
    }
    box->setPosition(p.x.value_or(screen_.centerX), p.y.value_or(screen_.centerY));
    return box;
}

void HolderParams::schema(Schema<HolderParams>& s) {
    s.field("style", &HolderParams::style).field("styleSheet", &HolderParams::styleSheet).field("label", &HolderParams::label);
    s.field("x", &HolderParams::x).field("y", &HolderParams::y);
}

// Builds an image with a label on it. Unlike a header, the holder takes the label's reference
// point and anchor from the style, and it sits at the top right of the screen unless told
// otherwise.
std::shared_ptr<Holder> StyleModule::newHolder(const HolderParams& p) {
    const Value style = getStyle(p.style, getStyleSheet(p.styleSheet, "holder"), "newHolder");
    complete(style, "anchorX", 0.5);
    complete(style, "anchorY", 0.5);
    complete(style, "xOffset", 0.0);
    complete(style, "yOffset", 0.0);
    const Where where = whereOf(app(), "newHolder");
    auto holder = std::shared_ptr<Holder>(new Holder());
    holder->background_ = guarded("ERROR : VLStyle : newHolder - Cant find holder background",
                                  [&] { return newImage(fromValue<ImageParams>(style.get("image"), where)); });
    // With the background's own position at the origin, the label's xOffset and yOffset are
    // distances from that point.
    holder->background_->setPosition(0, 0);
    holder->insert(holder->background_);
    const auto labelStyle = fromValue<LabelStyle>(style, where);
    TextParams text = labelParams(labelStyle, p.label);
    text.align = labelStyle.align;
    text.referencePoint = labelStyle.referencePoint;
    text.anchorX = labelStyle.anchorX;
    text.anchorY = labelStyle.anchorY;
    holder->label_ = newText(text);
    holder->insert(holder->label_);
    holder->setAnchorChildren(true);
    holder->setPosition(p.x.value_or(screen_.screenRight), p.y.value_or(screen_.screenTop));
    return holder;
}

// The label's anchored point stays put whatever the new length. With an anchorX of 1, for example,
// the right end keeps its place and the text grows to the left.
void Holder::setValue(const std::string& text) { setTextKeepingAnchor(*label_, text); }

void PageMarkerParams::schema(Schema<PageMarkerParams>& s) {
    using P = PageMarkerParams;
    s.field("style", &P::style).field("styleSheet", &P::styleSheet).field("pageNumber", &P::pageNumber);
    s.field("x", &P::x).field("y", &P::y).field("xOffset", &P::xOffset).field("yOffset", &P::yOffset);
}

// Draws one default dot for each page and a single extra "over" dot that marks the current one.
// Changing the page moves that extra dot; the default dots stay where they are.
std::shared_ptr<PageMarker> StyleModule::newPageMarker(const PageMarkerParams& p) {
    const Value style = getStyle(p.style, getStyleSheet(p.styleSheet, "pageMarker"), "newPageMarker");
    const Where where = whereOf(app(), "newPageMarker");
    auto marker = std::shared_ptr<PageMarker>(new PageMarker());
    auto dot = [&](const char* key) {
        auto image = newImage(fromValue<ImageParams>(style.get(key), where));
        // newImage may return nothing without throwing, so the result is tested here and the error
        // names the style key at fault.
        if (!image) throw Error("ERROR : VLStyle : newPageMarker - cant find image for " + std::string(key));
        return image;
    };
    // The page count is cut to a whole number, so 3.7 gives three dots. Zero or less gives none,
    // and then setIndex has no page to move to.
    for (int page = 1; page <= static_cast<int>(p.pageNumber); ++page) {
        auto image = dot("defaultImage");
        // Page 1 sits at the origin and each later page one step further. With an xOffset of 20,
        // page 3 is at x = 40.
        image->setPosition((page - 1) * p.xOffset, (page - 1) * p.yOffset);
        marker->insert(image);
        marker->markers_.push_back(image);
    }
    // Created after the loop so that it is drawn over the default dots. It starts at the origin,
    // the place of page 1.
    marker->current_ = dot("overImage");
    marker->current_->setPosition(0, 0);
    marker->insert(marker->current_);
    marker->setAnchorChildren(true);
    marker->setPosition(p.x.value_or(screen_.centerX), p.y.value_or(screen_.screenBottom));
    return marker;
}

void PageMarker::setIndex(double index) {
    // The test is written in the negative so that a value that is not a number fails it too. It
    // has to come before the cast below, because converting an out-of-range double to an integer
    // is undefined. Indexes outside 1 to the number of dots change nothing.
    if (!(index >= 1 && index <= static_cast<double>(markers_.size()))) return;
    // Pages count from 1 and the vector from 0. A fraction is cut off, so 2.9 means page 2, which
    // is element 1.
    const auto& target = markers_[static_cast<std::size_t>(index) - 1];
    current_->setPosition(target->x(), target->y());
}

// ---- level bar ----

void LevelBarParams::schema(Schema<LevelBarParams>& s) {
    using P = LevelBarParams;
    s.field("style", &P::style).field("styleSheet", &P::styleSheet).field("levelStringFormat", &P::levelStringFormat);
    s.field("initialLevel", &P::initialLevel).field("initialPercent", &P::initialPercent);
    s.field("x", &P::x).field("y", &P::y).field("xOffset", &P::xOffset).field("yOffset", &P::yOffset);
    s.field("minX", &P::minX).field("maxX", &P::maxX).completesRecord();
}

void LevelFillParams::schema(Schema<LevelFillParams>& s) {
    using P = LevelFillParams;
    s.field("percent", &P::percent).field("callback", &P::callback).field("sound", &P::sound);
    s.field("soundVolume", &P::soundVolume).field("notAnimated", &P::notAnimated).field("timeFactor", &P::timeFactor);
    s.field("onStart", &P::onStart);
}

void LevelUpParams::schema(Schema<LevelUpParams>& s) {
    using P = LevelUpParams;
    s.field("level", &P::level).field("callback", &P::callback).field("sound", &P::sound);
    s.field("soundVolume", &P::soundVolume).field("barSound", &P::barSound).field("barSoundVolume", &P::barSoundVolume);
    s.field("onStart", &P::onStart);
}

// Builds the label, the background to its right and a masked fill over the background. It then
// fixes the anchor, and only after that writes the first level and percent. Those last calls need
// the label, the fill and the travel limits to be in place already.
std::shared_ptr<LevelBar> StyleModule::newLevelBar(const LevelBarParams& p) {
    const Value style = getStyle(p.style, getStyleSheet(p.styleSheet, "levelBar"), "newLevelBar");
    const Where where = whereOf(app(), "newLevelBar");
    auto bar = std::shared_ptr<LevelBar>(new LevelBar(app(), NumberFormat(p.levelStringFormat)));
    const auto barStyle = fromValue<LevelBarStyle>(style, where);
    TextParams text;
    text.style = styleRefOr1(barStyle.text);
    bar->label_ = newText(text);
    // The label's right end sits at x = 0, so longer levels grow to the left, away from the bar.
    bar->label_->setAnchor(1, 0.5);
    bar->label_->setPosition(0, 0);
    bar->insert(bar->label_);
    auto background = guarded("ERROR : VLStyle : newLevelBar - Cant find level bar background",
                              [&] { return newImage(fromValue<ImageParams>(style.get("background"), where)); });
    // Puts the background's left side xOffset beyond the label's right end. A background 200 wide
    // with an xOffset of 5 is centred at 105 and starts at 5.
    background->setPosition(bar->label_->x() + background->contentWidth() / 2 + p.xOffset, bar->label_->y() + p.yOffset);
    bar->insert(background);
    bar->fill_ = guarded("ERROR : VLStyle : newLevelBar - Cant find level bar fill",
                         [&] { return newImage(fromValue<ImageParams>(style.get("fill"), where)); });
    bar->fill_->setPosition(0, 0);
    // The fill gets a group of its own so that the mask, set on the group, stays still while the
    // fill slides beneath it. Masking the fill itself would carry the mask along.
    auto fillGroup = engine::Group::create();
    fillGroup->insert(bar->fill_);
    auto mask = engine::Mask::create(app(), barStyle.mask);
    if (!mask) throw Error("ERROR : VLStyle : newLevelBar - Cant find level bar mask\n" + injectiveToString(style.get("mask")));
    fillGroup->setMask(mask);
    // Centres the group on the background, which makes minX and maxX positions relative to the
    // background's centre.
    fillGroup->setPosition(background->x(), background->y());
    bar->insert(fillGroup);
    // The x of the fill at 0 percent and at 100 percent; stop turns a position back into a percent
    // with the same pair.
    bar->minX_ = p.minX;
    bar->maxX_ = p.maxX;
    bar->fill_->setX(p.minX);
    // The value refers to the same fill object, so the two limits become fields of the fill that
    // scripts can read.
    Value fillValue(std::static_pointer_cast<Object>(bar->fill_));
    fillValue.set("minX", p.minX);
    fillValue.set("maxX", p.maxX);
    // The anchor is the centre of the content as built, fixed from here on.
    const engine::Bounds b = bar->boundsIn(engine::Matrix{});
    // Taken before the first level is written and before the fill moves to its percent. Both could
    // change the bounds, and an anchor that followed them would make the whole bar shift on
    // screen.
    bar->anchor_ = engine::Point{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    bar->setPosition(p.x.value_or(screen_.centerX), p.y.value_or(screen_.centerY));
    bar->setLevelString(p.initialLevel);
    bar->setPercentComplete({.percent = p.initialPercent, .notAnimated = !p.animateInitialPercent});
    return bar;
}

// Shifts the content so that the fixed anchor point lands on the bar's x and y; rotation and scale
// then turn about that point. While newLevelBar is still measuring the content, anchor_ is not yet
// set and the plain matrix applies.
engine::Matrix LevelBar::localMatrix() const {
    const engine::Matrix m = DisplayObject::localMatrix();
    return anchor_ ? m * engine::Matrix::translation(-anchor_->x, -anchor_->y) : m;
}

// Takes effect at once, even while the bar is busy; only fills and level-ups wait in the queue.
void LevelBar::setLevelString(double level) { setTextKeepingAnchor(*label_, levelString(level)); }

void LevelBar::setPercentComplete(double percent, Action callback) {
    setPercentComplete(LevelFillParams{.percent = percent, .callback = std::move(callback)});
}

// Queued actions and tween callbacks hold the bar weakly. The queue belongs to the bar, so a
// strong pointer in it would keep the bar alive for good. shared_from_this needs a shared_ptr to
// own the bar already.
std::weak_ptr<LevelBar> LevelBar::weakSelf() { return std::static_pointer_cast<LevelBar>(shared_from_this()); }

// If a fill is running, stores the request with a copy of its parameters and returns true, and the
// caller must then return at once. P is given explicitly at the calls because setPercentComplete
// and levelUp are overloaded. On replay the request passes this same test again.
template <class P>
bool LevelBar::waitIfBusy(void (LevelBar::*request)(P), const P& p) {
    if (!busy_) return false;
    addCallbackToActionBuffer([self = weakSelf(), request, p] {
        if (auto bar = self.lock()) ((*bar).*request)(p);
    });
    return true;
}

// Starts a fill, or queues it if one is running. An unanimated request goes straight to
// fillArrived. An animated one starts a tween that calls fillArrived when it ends, and that is
// where the bar becomes free and the queue moves on.
void LevelBar::setPercentComplete(LevelFillParams p) {
    if (waitIfBusy<LevelFillParams>(&LevelBar::setPercentComplete, p)) return;
    const std::weak_ptr<LevelBar> self = weakSelf();
    // Set before onStart runs, so a fill requested from inside onStart is queued behind this one
    // instead of starting in the middle of it.
    busy_ = true;
    if (p.onStart) p.onStart();
    const double target = fillXFor(p.percent);
    // Comes after onStart, so transitions and timers that onStart began on this bar are ended here
    // too.
    cancelAllTransitions();
    stopAllTimers();
    // The animation time depends on the distance from the last percent. With none known yet, the
    // start equals the target and the time comes to 0.
    const double from = currentPercent_.value_or(p.percent);
    if (p.notAnimated) {
        // Nothing runs to accompany a sound; the callback sees the new percent.
        currentPercent_ = p.percent;
        return fillArrived(p, target, false);
    }
    TweenParams to;
    // The time grows with the distance, which keeps the fill's speed even. A timeFactor of 10 from
    // 20 to 70 percent gives 10 * 50 = 500.
    to.x = target;
    to.time = p.timeFactor * (p.percent - from);  // a fall completes at the next frame
    const bool playsSound = static_cast<bool>(p.sound);
    // Captures its own copy of p, since the parameter is gone by the time the tween ends. If the
    // bar no longer exists by then, nothing happens.
    to.onComplete = [self, p, target, playsSound](const Value&) {
        if (auto bar = self.lock()) bar->fillArrived(p, target, playsSound);
    };
    startTransition(kFillTransition, VLTransitionImproved::to(*app_, fill_, std::move(to)));
    if (playsSound) {
        // Remembered while the fill runs so that pause, resume and stop can reach the sound.
        // fillArrived takes it off the list again.
        sounds_.push_back(p.sound);
        app_->get<VLAudio>().playSound(p.sound, p.soundVolume.value_or(1));
    }
    // Set as soon as the tween starts, not when it ends. currentPercent therefore gives the target
    // while the fill is still moving, and stop has to work the real value out from the position.
    currentPercent_ = p.percent;
}

// The common end of animated and unanimated fills. playedSound is false for the unanimated ones,
// which started no sound that would need stopping.
void LevelBar::fillArrived(const LevelFillParams& p, double target, bool playedSound) {
    fill_->setX(target);
    // Cleared before the callback so that a fill the callback asks for starts at once, ahead of
    // the queue. Such a fill sets busy_ again, which the test below notices.
    busy_ = false;
    if (p.callback) p.callback();
    // A callback that started no fill of its own leaves the queue to move on.
    if (!busy_) runNext();
    if (playedSound) {
        app_->get<VLAudio>().stopSound(p.sound);
        // Removes one entry, the oldest with this name, because the same sound may be on the list
        // more than once.
        if (auto it = std::find(sounds_.begin(), sounds_.end(), p.sound); it != sounds_.end()) sounds_.erase(it);
    }
}

// Runs a single action. A queued fill comes back here through fillArrived when it ends, and that
// is how the queue empties one request at a time.
void LevelBar::runNext() {
    if (Action next = getCallbackFromActionBuffer()) next();
}

// Takes the oldest action off the queue and returns it, or an empty action if there is none. It is
// removed before it runs, so the action may queue more requests itself.
LevelBar::Action LevelBar::getCallbackFromActionBuffer() {
    if (actionBuffer_.empty()) return {};
    Action first = std::move(actionBuffer_.front());
    actionBuffer_.pop_front();
    return first;
}

void LevelBar::levelUp(double level, Action callback) {
    levelUp(LevelUpParams{.level = level, .callback = std::move(callback)});
}

// Fills the bar to 100, then writes the new level, drops the fill to 0 and calls the caller's
// callback. The filling is left to setPercentComplete; the rest happens in that fill's callback.
void LevelBar::levelUp(LevelUpParams p) {
    // Tested here as well as in setPercentComplete, so that onStart waits for the turn of this
    // request.
    if (waitIfBusy<LevelUpParams>(&LevelBar::levelUp, p)) return;
    const std::weak_ptr<LevelBar> self = weakSelf();
    // busy_ is still false at this point. A fill started inside onStart therefore goes first, and
    // the one to 100 queues behind it.
    if (p.onStart) p.onStart();
    // onStart is not passed on to the fill, as it has already been called.
    LevelFillParams fill{.percent = 100, .sound = p.barSound, .soundVolume = p.barSoundVolume};
    fill.callback = [self, p] {
        auto bar = self.lock();
        if (!bar) return;
        // This sound is not put in sounds_, so pause, resume and stop on the bar do not affect it.
        if (p.sound) bar->app().get<VLAudio>().playSound(p.sound, p.soundVolume.value_or(1));
        bar->setLevelString(p.level);
        // fillArrived has cleared busy_ before this callback, so the drop to 0 starts at once,
        // ahead of requests already queued. It makes the bar busy again, and the queue goes on
        // when the drop ends.
        bar->setPercentComplete(0);
        // The drop to 0 is still pending here, so a fill requested by this callback joins the end
        // of the queue.
        if (p.callback) p.callback();
    };
    setPercentComplete(std::move(fill));
}

// busy_ stays as it is, so requests made while a fill is paused are queued and wait until it has
// been resumed and has arrived.
void LevelBar::pause() {
    pauseAllTimers();
    pauseAllTransitions();
    for (const auto& sound : sounds_) app_->get<VLAudio>().pauseSound(sound);
}

void LevelBar::resume() {
    resumeAllTimers();
    resumeAllTransitions();
    for (const auto& sound : sounds_) app_->get<VLAudio>().resumeSound(sound);
}

// Drops the running fill with its callback, and the queued requests too. The fill stays where it
// stands, and its percent is worked out again from there: with minX -100, maxX 0 and x at -40 it
// is 60. Equal limits would divide by zero, so the old percent is kept then.
void LevelBar::stop() {
    stopAllTimers();
    cancelAllTransitions();
    stopAllSounds();
    actionBuffer_.clear();
    // Cleared by hand because the arrival that would have done it is cancelled. Left set, it would
    // make every later fill wait in the queue.
    busy_ = false;
    // The next fill's time counts from where this one stood.
    if (maxX_ != minX_) currentPercent_ = (fill_->x() - minX_) / (maxX_ - minX_) * 100;
}

// The list is moved out and emptied before any sound is stopped, so the loop runs over its own
// copy and sounds_ may change meanwhile.
void LevelBar::stopAllSounds() {
    const auto playing = std::move(sounds_);
    sounds_.clear();
    for (const auto& sound : playing) app_->get<VLAudio>().stopSound(sound);
}

// ---- lookups ----

Value StyleModule::getCellStyle(const StyleRef& ref, const Value& styleSheet) {
    return getStyle(ref, getStyleSheet(styleSheet, "cell"), "getCellStyle");
}

void ScrollViewParams::schema(Schema<ScrollViewParams>& s) {
    using P = ScrollViewParams;
    s.field("style", &P::style).field("styleSheet", &P::styleSheet);
    s.field("top", &P::top).field("left", &P::left).field("width", &P::width).field("height", &P::height);
    s.field("scrollWidth", &P::scrollWidth).field("scrollHeight", &P::scrollHeight);
}

// Position and size come from the caller or else from the screen; values the style has for them
// are overwritten. The other style fields reach the scroll view as they are.
engine::widget::ScrollViewPtr StyleModule::newScrollView(const ScrollViewParams& p) {
    const Value style = getStyle(p.style, getStyleSheet(p.styleSheet, "scrollView"), "newScrollView");
    Value options = VLTable::copy(style);
    options.set("top", p.top.value_or(screen_.screenTop));
    options.set("left", p.left.value_or(screen_.screenLeft));
    options.set("width", p.width.value_or(screen_.screenWidth));
    options.set("height", p.height.value_or(screen_.screenHeight));
    // Set even when the caller gave nothing. The nil removes a scrollWidth the style may carry,
    // and the next line does the same for the height.
    options.set("scrollWidth", p.scrollWidth ? Value(*p.scrollWidth) : Value());
    options.set("scrollHeight", p.scrollHeight ? Value(*p.scrollHeight) : Value());
    return engine::widget::ScrollView::create(
        app(), fromValue<engine::widget::ScrollViewOptions>(options, whereOf(app(), "newScrollView")));
}

// Completes the caller's own table in place and builds the list from it. Mask, offsets and
// orientation come from the style alone, while borders may come from either. Returns null when the
// style's orientation is neither "horizontal" nor "vertical"; by then the caller's table has
// already been changed.
std::shared_ptr<ScrollList> StyleModule::newTableView(const Value& params) {
    // p refers to the caller's table, so the caller sees what is written here. Anything that is
    // not a table is replaced by a new empty one.
    const Value p = params.isTable() ? params : Value::table();
    const Where where = whereOf(app(), "newTableView");
    // The caller's record, completed, becomes the list's options.
    auto complete = [&](const char* key, const Value& v) {
        if (p.get(key).isNil()) p.set(key, v);
    };
    complete("style", 1.0);
    complete("numItems", 0.0);
    complete("initialFocus", 1.0);
    complete("disableFocus", false);
    complete("x", screen_.centerX);
    complete("y", screen_.centerY);
    const Value style = getStyle(StyleRef(p.get("style")), getStyleSheet(p.get("styleSheet"), "tableView"), "newTableView");
    // Taken from the style without a test, so the caller's values under these three keys are
    // replaced, even by nil.
    p.set("scrollMaskFile", style.get("mask"));
    p.set("xOffset", style.get("xOffset"));
    p.set("yOffset", style.get("yOffset"));
    // The caller may force free scrolling, not the opposite.
    p.set("disableFocus", p.get("disableFocus") == Value(true) ? Value(true) : style.get("disableFocus"));
    // Here the caller's value wins, and the style fills only the borders left out.
    for (const char* border : {"leftBorder", "rightBorder", "topBorder", "bottomBorder"}) complete(border, style.get(border));
    p.set("headerPreviousOffSet", style.get("headerPreviousOffSet"));
    p.set("headerNextOffSet", style.get("headerNextOffSet"));
    // The centre is passed under names of its own, copied after x and y have received their
    // defaults.
    p.set("centerX", p.get("x"));
    p.set("centerY", p.get("y"));
    const Value orientation = style.get("orientation");
    std::optional<ScrollAxis> axis;
    if (orientation == Value("horizontal")) axis = ScrollAxis::Horizontal;
    if (orientation == Value("vertical")) axis = ScrollAxis::Vertical;
    if (!axis) return nullptr;
    const bool across = *axis == ScrollAxis::Horizontal;
    // Replaces any orientation in the caller's record with a direction: x 1, y 0 for a horizontal
    // list and x 0, y 1 for a vertical one.
    p.set("orientation", Value::record({{"x", across ? 1 : 0}, {"y", across ? 0 : 1}}));
    auto list = ScrollList::create(app(), fromValue<ScrollListOptions>(p, where), *axis);
    // A mask position that is not a number is ignored, and the list keeps the one it was created
    // with.
    if (const Value mx = style.get("maskX"); mx.isNumber()) list->setMaskX(mx.asNumber());
    if (const Value my = style.get("maskY"); my.isNumber()) list->setMaskY(my.asNumber());
    return list;
}

// ---- the objects' fields ----

void Header::bind(Binder<Header>& b) {
    b.name("header").include<engine::Group>().property("label", [](const Header& h) { return h.label(); }).method("setText", &Header::setText);
}
void Box::bind(Binder<Box>& b) {
    b.name("box")
        .include<engine::Group>()
        .property("background", [](const Box& x) { return x.background(); })
        .property("border", [](const Box& x) { return x.border(); });
}
void Holder::bind(Binder<Holder>& b) {
    b.name("holder")
        .include<engine::Group>()
        .property("background", [](const Holder& h) { return h.background(); })
        .property("label", [](const Holder& h) { return h.label(); })
        .method("setValue", &Holder::setValue);
}
void PageMarker::bind(Binder<PageMarker>& b) {
    b.name("pageMarker")
        .include<engine::Group>()
        .property("markers", [](const PageMarker& m) { return m.markers(); })
        .property("currentMarker", [](const PageMarker& m) { return m.currentMarker(); })
        .method("setIndex", &PageMarker::setIndex);
}

void LevelBar::bind(Binder<LevelBar>& b) {
    using L = LevelBar;
    // A dynamic request given as a record takes its callback from the record.
    b.name("levelBar")
        .include<engine::Group>()
        .include<TimerControls>()
        .property("levelTextLabel", [](const L& l) { return l.levelTextLabel(); })
        .property("fill", [](const L& l) { return l.fill(); })
        .property("levelStringFormat", [](const L& l) { return l.levelStringFormat(); })
        .property("actionBuffer",
                  [](const L& l) {
                      // Builds a new list of wrapped functions on each read, so changing that list
                      // does not change the queue.
                      std::vector<Value> actions;
                      for (const auto& a : l.actionBuffer()) actions.push_back(functionValue(l.app(), "VLStyle", "levelBar", a));
                      return actions;
                  })
        .property("sounds", [](const L& l) { return l.sounds(); })
        .property("isBusy", [](const L& l) { return l.isBusy(); })
        .property("currentPercent", [](const L& l) { return l.currentPercent(); })
        .method("levelString", &L::levelString)
        .method("setLevelString", &L::setLevelString)
        .method(
            "setPercentComplete",
            [](L& l, double percent, L::Action callback) { l.setPercentComplete(percent, std::move(callback)); },
            [](L& l, const LevelFillParams& p) { l.setPercentComplete(p); })
        .method(
            "levelUp", [](L& l, double level, L::Action callback) { l.levelUp(level, std::move(callback)); },
            [](L& l, const LevelUpParams& p) { l.levelUp(p); })
        .method("addCallbackToActionBuffer", &L::addCallbackToActionBuffer)
        .method("getCallbackFromActionBuffer",
                [](L& l) {
                    // Takes the action off the queue, so a script that fetches one is responsible
                    // for running it. An empty queue gives nil.
                    L::Action a = l.getCallbackFromActionBuffer();
                    return a ? functionValue(l.app(), "VLStyle", "levelBar", std::move(a)) : Value();
                })
        .method("pause", &L::pause)
        .method("resume", &L::resume)
        .method("stop", &L::stop)
        .method("stopAllSounds", &L::stopAllSounds);
}

}  // namespace vl
