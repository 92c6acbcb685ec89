/*
 * Turns style records, given inline or looked up by name in style sheets, into display objects:
 * texts, images, tiled and textured pictures, gradients, backgrounds and state images. Script
 * values first pass through the schema functions or Convert into typed parameter structs. A
 * factory of StyleModule then picks a sheet category with getStyleSheet, resolves the style in it
 * with getStyle, and builds the object and sets its colour and place. The factories share one
 * default style sheet, used where a call gives no sheet of its own. Failures raise an Error that
 * names the factory, except where a result may be absent.
 */
#include "vllibrary/VLStyle.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/display/Display.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLScrollList.hpp"
#include "vllibrary/VLStateButton.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

// ---- conversions ----

bool ImageParams::hasSheetPair() const {
    // The variant holds either a loaded sheet or a path. A null sheet and an empty path both count
    // as no sheet, so a default-made record takes the plain file route in newImage.
    const bool sheet = std::holds_alternative<engine::ImageSheetPtr>(imageSheet)
                           ? std::get<engine::ImageSheetPtr>(imageSheet) != nullptr
                           : !std::get<std::string>(imageSheet).empty();
    // A sheet alone is not enough: without its data a frame name could not be turned into a frame.
    return sheet && !sheetInfo.isNil();
}

// The builder is not a field here. It comes only from Convert<ImageParams>::from, when the script
// gives a function instead of a record.
void ImageParams::schema(Schema<ImageParams>& s) {
    using P = ImageParams;
    s.field("imageSheet", &P::imageSheet).field("sheetInfo", &P::sheetInfo);
    // A frame name of any kind is its text.
    s.field<Value>("name", [](P& p, const Value& name) { p.name = name.toString(); });
    s.field("width", &P::width).field("height", &P::height).field("color", &P::color).field("rotation", &P::rotation);
    s.field("usePlainImage", &P::usePlainImage).field("localize", &P::localize);
}

// An image may be given as a record or as a function that makes it. A function is kept as the
// builder and called anew for each image wanted, so a tiled image gets a separate object for every
// tile.
ImageParams Convert<ImageParams>::from(const Value& v, const Where& w) {
    if (v.isFunction()) {
        ImageParams p;
        // The lambda keeps its own copy of the value, because the builder runs long after this
        // call has returned.
        p.builder = [v] { return objectOf<engine::DisplayObject>(v.call()); };
        return p;
    }
    // The record is read before it is completed below, so the rotation in p is what the schema
    // read and not the 0 written back.
    ImageParams p = schemaOf<ImageParams>().read(v, w);
    if (v.isTable() && v.get("rotation").isNil()) v.set("rotation", 0.0);  // completed in place, as a nested default record
    return p;
}

// Gives the record form of the parameters. Absent sizes, an absent colour and an empty or null
// sheet leave their keys out, while name, rotation and sheetInfo are set in any case. The builder,
// usePlainImage and localize are not part of this form.
Value Convert<ImageParams>::to(const ImageParams& p) {
    Value out = Value::table();
    // A path is written as its text and a loaded sheet as an object, the same two forms that the
    // variant can hold when it is read.
    if (const auto* path = std::get_if<std::string>(&p.imageSheet); path && !path->empty()) out.set("imageSheet", *path);
    else if (const auto* sheet = std::get_if<engine::ImageSheetPtr>(&p.imageSheet); sheet && *sheet)
        out.set("imageSheet", Value(std::static_pointer_cast<Object>(*sheet)));
    out.set("sheetInfo", p.sheetInfo);
    out.set("name", p.name);
    if (p.width) out.set("width", *p.width);
    if (p.height) out.set("height", *p.height);
    if (p.color) out.set("color", Convert<engine::Color>::to(*p.color));
    out.set("rotation", p.rotation);
    return out;
}

void TextStyle::schema(Schema<TextStyle>& s) {
    using P = TextStyle;
    s.field("font", &P::font).field("size", &P::size).field("color", &P::color);
    s.field("shadowStyle", &P::shadowStyle).field("shadowOffset", &P::shadowOffset);
}

namespace {
// The fields shared by the three text records, registered once for whichever record P is. The
// casts are needed because the address of an inherited member has the type of a pointer into the
// base class, while the schema wants one into P.
template <class P>
void textFields(Schema<P>& s) {
    s.field("style", static_cast<StyleRef P::*>(&P::style))
        .field("styleSheet", static_cast<Value P::*>(&P::styleSheet))
        .field("label", static_cast<std::string P::*>(&P::label))
        .field("x", static_cast<double P::*>(&P::x))
        .field("y", static_cast<double P::*>(&P::y))
        .field("width", static_cast<std::optional<double> P::*>(&P::width))
        .field("height", static_cast<std::optional<double> P::*>(&P::height))
        .field("align", static_cast<std::optional<std::string> P::*>(&P::align))
        .field("referencePoint", static_cast<Value P::*>(&P::referencePoint))
        .field("anchorX", static_cast<double P::*>(&P::anchorX))
        .field("anchorY", static_cast<double P::*>(&P::anchorY))
        .field("shadowStyle", static_cast<StyleRef P::*>(&P::shadowStyle))
        .field("shadowOffset", static_cast<Value P::*>(&P::shadowOffset))
        .field("localize", static_cast<bool P::*>(&P::localize))
        .field("labelOptions", static_cast<Value P::*>(&P::labelOptions))
        .field("colorForCharacter", static_cast<Value P::*>(&P::colorForCharacter))
        .completesRecord();
}
}  // namespace

void TextParams::schema(Schema<TextParams>& s) { textFields(s); }

void UpdatableTextStyleParams::schema(Schema<UpdatableTextStyleParams>& s) {
    textFields(s);
    s.field("value", &UpdatableTextStyleParams::value).field("stringFormat", &UpdatableTextStyleParams::stringFormat);
}

void LineSpacedTextParams::schema(Schema<LineSpacedTextParams>& s) {
    textFields(s);
    s.field("lineSpacing", &LineSpacedTextParams::lineSpacing);
}

// newBackground reads a whole tiled background style through this schema too, so a field renamed
// here also changes what such a style has to contain.
void TiledImageParams::schema(Schema<TiledImageParams>& s) {
    using P = TiledImageParams;
    s.field("image", &P::image)
        .field("tileOffsetX", &P::tileOffsetX)
        .field("tileOffsetY", &P::tileOffsetY)
        .field("width", &P::width)
        .field("height", &P::height)
        .field("horizontalTiles", &P::horizontalTiles)
        .field("verticalTiles", &P::verticalTiles)
        .field("constrainScale", &P::constrainScale)
        .field("mirrorHorizontally", &P::mirrorHorizontally)
        .field("mirrorVertically", &P::mirrorVertically)
        .completesRecord();
}

// The wrap modes stay plain names here. newTiledTexturedImage resolves them, and there an unknown
// name falls back to Repeat.
void TexturedImageParams::schema(Schema<TexturedImageParams>& s) {
    using P = TexturedImageParams;
    s.field("image", &P::image)
        .field("width", &P::width)
        .field("height", &P::height)
        .field("tileWidth", &P::tileWidth)
        .field("tileHeight", &P::tileHeight)
        .field("xTextureWrapMode", &P::xTextureWrapMode)
        .field("yTextureWrapMode", &P::yTextureWrapMode);
}

void GradientParams::schema(Schema<GradientParams>& s) {
    s.field("style", &GradientParams::style)
        .field("styleSheet", &GradientParams::styleSheet)
        .field("width", &GradientParams::width)
        .field("height", &GradientParams::height);
}

void BackgroundParams::schema(Schema<BackgroundParams>& s) {
    s.field("style", &BackgroundParams::style)
        .field("styleSheet", &BackgroundParams::styleSheet)
        .field("width", &BackgroundParams::width)
        .field("height", &BackgroundParams::height)
        .completesRecord();
}

void ParallaxParams::schema(Schema<ParallaxParams>& s) {
    s.field("style", &ParallaxParams::style).field("styleSheet", &ParallaxParams::styleSheet).completesRecord();
}

namespace {
// One shadow offset as written in a style. textOffsets copies it into the TextOffset that the text
// classes take.
struct OffsetRecord {
    double x = 0, y = 0;
    static void schema(Schema<OffsetRecord>& s) { s.field("x", &OffsetRecord::x).field("y", &OffsetRecord::y); }
};

// A gradient style.
struct GradientStyle {
    // Both colours are optional so that newGradient can tell a missing one apart and leave the
    // engine's gradient colour in its place.
    std::optional<engine::Color> initialColor{}, finalColor{};
    std::string orientation = "up";
    static void schema(Schema<GradientStyle>& s) {
        s.field("initialColor", &GradientStyle::initialColor)
            .field("finalColor", &GradientStyle::finalColor)
            .field("orientation", &GradientStyle::orientation);
    }
};

// The fields of a background style that choose what it is (the rest go to the image factories).
struct BackgroundStyle {
    std::optional<double> width{}, height{};
    bool tiled = false, constrainScale = false;
    // Kept as a raw value because it is converted to ImageParams only when newBackground takes the
    // image branch. A tiled style reads the same key through TiledImageParams instead.
    Value image{};
    std::optional<engine::Color> color{};
    static void schema(Schema<BackgroundStyle>& s) {
        using B = BackgroundStyle;
        s.field("width", &B::width).field("height", &B::height).field("tiled", &B::tiled);
        s.field("constrainScale", &B::constrainScale).field("image", &B::image).field("color", &B::color);
    }
};
}  // namespace

// Reads shadow offsets in either of two forms: one record such as {x = 2, y = 2}, or a list of
// such records for several shadows. Anything that is not a table gives an empty list, and makeText
// checks for that case beforehand.
std::vector<TextOffset> textOffsets(const Value& offsets, const Where& where) {
    std::vector<TextOffset> out;
    if (!offsets.isTable()) return out;
    auto one = [&where](const Value& r) {
        const auto read = schemaOf<OffsetRecord>().read(r, where);
        return TextOffset{read.x, read.y};
    };
    // One coordinate is enough to mark the table as a single offset. This test has to come first,
    // since a record with named keys would otherwise be walked as a list and yield no offsets.
    if (!offsets.get("x").isNil() || !offsets.get("y").isNil()) return {one(offsets)};
    // Only the array part is read, in order, and entries that are not tables are skipped without
    // an error.
    for (const Value& item : offsets.asTable()->array())
        if (item.isTable()) out.push_back(one(item));
    return out;
}

// ---- the module ----

StyleModule::StyleModule(engine::App& app) : ModuleObject(app) {
    // The geometry is read once, when the module is made. newGradient takes the screen width and
    // height from here when its parameters leave them out.
    const ScreenGeometry screen = screenGeometry(app);
    screenWidth_ = screen.screenWidth;
    screenHeight_ = screen.screenHeight;
    screen_ = screen;
    // From here on `widget.newButton` is the library's widget button.
    setGlobal(app, engine::modules::widget.local(), require(app, libModule(app, modules::widgetLibrary::widget)));
}

// Accepts a sheet table or the path of a module that returns one. The member is assigned only
// after the check has passed, so a refused argument leaves the earlier default sheet in force.
void StyleModule::configureDefaultStyleSheet(const Value& pathOrTable) {
    if (pathOrTable.isString()) {
        const Value sheet = require(app(), pathOrTable.asString());
        if (!sheet.isTable())
            throw Error("ERROR : VLStyle : configureDefaultStyleSheet - module path " + pathOrTable.asString() +
                        " returned " + injectiveToString(sheet) + " instead of a table");
        defaultSheet_ = sheet;
    } else if (pathOrTable.isTable()) {
        defaultSheet_ = pathOrTable;
    } else {
        throw Error("ERROR : VLStyle : configureDefaultStyleSheet - expected a table or a path, got " +
                    injectiveToString(pathOrTable) + " instead");
    }
}

Value StyleModule::defaultStyleSheet() {
    // The global is looked up on first need, so a configuration set after the module was loaded
    // still counts. Once a value has been found it is kept, and later changes of the global are
    // not seen; while it is nil, every call looks again.
    if (defaultSheet_.isNil()) defaultSheet_ = global(app(), "configVLStyle");
    return defaultSheet_;
}

// Gives the category of a sheet, such as "text" or "background", in which getStyle then looks up
// names. A string is a module path, a table is the sheet itself, and anything else, nil included,
// means the default sheet.
Value StyleModule::getStyleSheet(const Value& styleSheet, std::string_view styleType) {
    const Value type{std::string(styleType)};
    if (styleSheet.isString()) {
        const Value sheet = require(app(), styleSheet.asString());
        if (!sheet.isTable())
            throw Error("ERROR : VLStyle : getStyleSheet - module path " + styleSheet.asString() + " returned " +
                        injectiveToString(sheet) + " instead of a table");
        const Value category = sheet.get(type);
        // A sheet that the caller named must have the category. This holds even when the style
        // itself is inline, because the factories fetch the category before they resolve the
        // style.
        if (!category.isTable())
            throw Error("ERROR : VLStyle : getStyleSheet - style sheet loaded from module " + styleSheet.asString() +
                        " has no field " + std::string(styleType));
        return category;
    }
    if (styleSheet.isTable()) {
        const Value category = styleSheet.get(type);
        if (!category.isTable())
            throw Error("ERROR : VLStyle : getStyleSheet - style sheet " + injectiveToString(styleSheet) +
                        " has no field " + std::string(styleType));
        return category;
    }
    const Value sheet = defaultStyleSheet();
    // The default sheet is treated more mildly: a missing sheet or category gives nil here. An
    // inline style then still works, and a named one fails later in getStyle with a message about
    // its ID.
    return sheet.isTable() ? sheet.get(type) : Value();
}

// Resolves a style reference to its table. A native builder comes first, then a script function,
// then an inline table, and any other value is a key into the category. With allowNil, a nil
// reference or an unknown key gives nil instead of an error, which is how the factories treat an
// optional shadow.
Value StyleModule::getStyle(const StyleRef& ref, const Value& category, std::string_view fn, bool allowNil) {
    const std::string name(fn);
    if (ref.builder || ref.value.isFunction()) {
        // A builder is called on each use and its result is not cached, so it may return a
        // different style each time. It must return a table even when allowNil is set.
        const Value style = ref.builder ? ref.builder() : ref.value.call();
        if (!style.isTable())
            throw Error("ERROR : VLStyle : " + name + " - Style builder " +
                        (ref.builder ? std::string("function") : injectiveToString(ref.value)) + " returned " +
                        injectiveToString(style) + " instead of a table!");
        return style;
    }
    if (ref.value.isNil()) {
        if (allowNil) return {};
        throw Error("ERROR : VLStyle : " + name + " - Trying to apply a style with ID nil");
    }
    if (ref.value.isTable()) return ref.value;
    const Value found = category.isTable() ? category.get(ref.value) : Value();
    // A named style that is not found is reported on the console but does not stop the caller, so
    // a misspelt shadow name gives a text without shadow. A nil reference above returns without
    // any message, since no shadow was asked for.
    if (found.isNil() && allowNil) {
        app().console().print("WARNING : VLStyle : " + name + " - Style Id " +
                                           injectiveToString(ref.value) + " gave rise to non-table style nil");
        return {};
    }
    // Reached with allowNil as well when the sheet holds something that is neither nil nor a table
    // under that key.
    if (!found.isTable())
        throw Error("ERROR : VLStyle : " + name + " - Style ID " + injectiveToString(ref.value) +
                    " gave rise to non-table style " + injectiveToString(found));
    return found;
}

TextStyle StyleModule::textStyle(const StyleRef& ref, const Value& styleSheet, std::string_view fn) {
    const Value style = getStyle(ref, getStyleSheet(styleSheet, "text"), fn);
    return fromValue<TextStyle>(style, Where{&app().console(), "VLStyle", fn});
}

// ---- texts ----

namespace {
// The finishing step shared by the text factories. The position is given relative to the anchor
// point, so both have to come from the same parameters.
void applyColorAnchorPosition(engine::DisplayObject& o, const engine::Color& color, const TextParams& p) {
    o.setFillColor(color.r, color.g, color.b, color.a);
    // A reference point that converts to an anchor wins, and anchorX and anchorY are then ignored.
    // They count only when it gives no anchor.
    if (auto anchor = convertReferencePointConstantsToAnchor(p.referencePoint)) {
        o.setAnchorX(anchor->anchorX);
        o.setAnchorY(anchor->anchorY);
    } else {
        o.setAnchorX(p.anchorX);
        o.setAnchorY(p.anchorY);
    }
    o.setX(p.x);
    o.setY(p.y);
}

// The colour has no fallback in a text style, so its absence is an error that names the calling
// factory.
engine::Color requiredColor(const TextStyle& style, std::string_view fn) {
    if (!style.color) throw Error("ERROR : VLStyle : " + std::string(fn) + " - text style has no color");
    return *style.color;
}
}  // namespace

// Builds the text for newText and newMultilineText. Without a resolved shadow it makes a plain
// text, otherwise a ShadowText, so callers that change the wording later have to handle both, as
// setTextOf does.
engine::DisplayObjectPtr StyleModule::makeText(const TextParams& p, std::string_view fn, bool alignDefault) {
    const std::string name(fn);
    const TextStyle style = textStyle(p.style, p.styleSheet, name);
    // Checked before anything is created, so a style without colour fails with no display object
    // made.
    const engine::Color color = requiredColor(style, name);
    // The call's own shadow style replaces the one named in the text style. Either is looked up in
    // the "text" category, because a shadow is an ordinary text style with its own font, size and
    // colour.
    const StyleRef shadowRef = p.shadowStyle.absent() ? StyleRef(style.shadowStyle) : p.shadowStyle;
    const Value shadowStyle = getStyle(shadowRef, getStyleSheet(p.styleSheet, "text"), name + " (shadow)", true);
    ShadowTextParams text;
    text.label = p.label;
    text.width = p.width;
    text.height = p.height;
    text.align = p.align.value_or(alignDefault ? "left" : "left");
    text.font = style.font;
    text.size = style.size;
    engine::DisplayObjectPtr out;
    if (shadowStyle.isNil()) {
        out = VLText::newText(app(), text);
    } else {
        const TextStyle shadow = fromValue<TextStyle>(shadowStyle, Where{&app().console(), "VLStyle", fn});
        // The offset also goes by the call first and the style second. It belongs to the style of
        // the main text; a shadowOffset in the shadow's style is not looked at.
        const Value offsets = p.shadowOffset.isNil() ? style.shadowOffset : p.shadowOffset;
        if (!offsets.isTable())
            throw Error("ERROR : VLStyle : " + name + " (shadow) - a shadow applies but no shadowOffset is given");
        text.shadowFont = shadow.font;
        text.shadowSize = shadow.size;
        text.shadowOffset = textOffsets(offsets, Where{&app().console(), "VLStyle", fn});
        auto shadowText = ShadowText::create(app(), text);
        // The shadow colour is set apart from the main colour, which applyColorAnchorPosition
        // gives to the finished object further down.
        shadowText->setShadowTextColor(requiredColor(shadow, name + " (shadow)"));
        out = shadowText;
    }
    applyColorAnchorPosition(*out, color, p);
    return out;
}

engine::DisplayObjectPtr StyleModule::newText(const TextParams& params) {
    // An empty label has no key to translate and goes straight to makeText.
    if (!params.localize || params.label.empty()) return makeText(params, "newText", true);
    // The translated copy is what is shown; the caller's parameters keep the key.
    TextParams localized = params;
    // The label serves as the translation key and labelOptions go with it. The result is a new
    // record whose label holds the wording.
    const Value copy = app().get<VLI18n>().localizeTable(
        VLI18n::formats().Text, Value::record({{"label", params.label}, {"labelOptions", params.labelOptions}}));
    localized.label = copy.get("label").toString();
    localized.labelOptions = Value();
    return makeText(localized, "newText", true);
}

// makeText does not look at the localize flag, so the label is shown as given. The lines of a
// LineSpacedText come from here too.
engine::DisplayObjectPtr StyleModule::newMultilineText(const TextParams& params) {
    return makeText(params, "newMultilineText", false);
}

// Makes a plain text in every case: a shadow style in the parameters or in the text style is not
// consulted.
engine::TextPtr StyleModule::newAlignedText(const TextParams& p) {
    const TextStyle style = textStyle(p.style, p.styleSheet, "newAlignedText");
    PlainTextParams text;
    text.label = p.label;
    // The two sizes go together. When only one is given the other becomes 0, and when both are
    // missing the text gets no size at all.
    if (p.width || p.height) {
        text.width = p.width.value_or(0);
        text.height = p.height.value_or(0);
    }
    text.font = style.font;
    text.size = style.size;
    auto out = VLText::newText(app(), text);
    applyColorAnchorPosition(*out, requiredColor(style, "newAlignedText"), p);
    return out;
}

// Follows the steps of makeText, but the wording comes from a value and a format rather than a
// label, and the shadow settings travel in the same parameter record.
std::shared_ptr<UpdatableText> StyleModule::newUpdatableText(const UpdatableTextStyleParams& p) {
    const TextStyle style = textStyle(p.style, p.styleSheet, "newUpdatableText");
    const StyleRef shadowRef = p.shadowStyle.absent() ? StyleRef(style.shadowStyle) : p.shadowStyle;
    const Value shadowStyle =
        getStyle(shadowRef, getStyleSheet(p.styleSheet, "text"), "newUpdatableText (shadow)", true);
    UpdatableTextParams text;
    text.value = p.value;
    text.stringFormat = p.stringFormat;
    text.width = p.width;
    text.height = p.height;
    text.align = p.align.value_or("left");
    text.font = style.font;
    text.size = style.size;
    // Held outside the parameters because the colour can only be set once the object exists. An
    // empty value later on means that there is no shadow.
    std::optional<engine::Color> shadowColor;
    if (!shadowStyle.isNil()) {
        const TextStyle shadow = fromValue<TextStyle>(shadowStyle, Where{&app().console(), "VLStyle",
                                                                         "newUpdatableText (shadow)"});
        text.shadowed = true;
        text.shadowFont = shadow.font;
        text.shadowSize = shadow.size;
        // A missing offset is no error here, unlike in makeText: textOffsets turns nil into an
        // empty list.
        text.shadowOffset = textOffsets(p.shadowOffset.isNil() ? style.shadowOffset : p.shadowOffset,
                                        Where{&app().console(), "VLStyle", "newUpdatableText (shadow)"});
        shadowColor = requiredColor(shadow, "newUpdatableText (shadow)");
    }
    auto out = UpdatableText::create(app(), std::move(text));
    if (shadowColor) out->setShadowTextColor(*shadowColor);
    const engine::Color color = requiredColor(style, "newUpdatableText");
    applyColorAnchorPosition(*out, color, p.text());
    // The helper sees the object only as a DisplayObject and passes four numbers. This call uses
    // the overload that takes a whole Color.
    out->setFillColor(color);
    return out;
}

// Covers the two kinds of text that makeText produces. An object of another kind is left
// unchanged.
void setTextOf(engine::DisplayObject& text, const std::string& wording) {
    if (auto* plain = dynamic_cast<engine::Text*>(&text)) plain->setText(wording);
    else if (auto* shadowed = dynamic_cast<ShadowText*>(&text)) shadowed->setText(wording);
}

std::shared_ptr<LineSpacedText> StyleModule::newLineSpacedText(const LineSpacedTextParams& p) {
    auto group = std::shared_ptr<LineSpacedText>(new LineSpacedText(*this, p));
    // The group is set up before its first lines are inserted by setText. The group makes its
    // lines through this module, now and whenever a longer text arrives.
    group->setAnchorChildren(true);
    group->setText(p.label);
    return group;
}

// Appends a line made from the stored parameters. Its y is lineSpacing times the number of lines
// before it, so with a spacing of 20 the lines stand at 0, 20 and 40. This replaces the y that the
// factory set from the parameters.
engine::DisplayObjectPtr LineSpacedText::addLine() {
    auto line = style_->newMultilineText(params_.text());
    line->setY(params_.lineSpacing * static_cast<double>(lines_.size()));
    insert(line);
    // The list keeps the line beside the group, so that it can be reused by index. The count must
    // grow only after setY, which relies on the old size.
    lines_.push_back(line);
    return line;
}

// Indexes start at 1. An index beyond the end appends exactly one line, so callers have to go up
// one by one, as setText does.
void LineSpacedText::setLineText(std::size_t index, const std::string& text) {
    const engine::DisplayObjectPtr line = index >= 1 && index <= lines_.size() ? lines_[index - 1] : addLine();
    setTextOf(*line, text);
    // The line may have been hidden by clearLine during an earlier, shorter text.
    line->setVisible(true);
}

// The line stays in the group and in the list, emptied and hidden, ready for the next longer text.
// An index out of range does nothing.
void LineSpacedText::clearLine(std::size_t index) {
    if (index < 1 || index > lines_.size()) return;
    setTextOf(*lines_[index - 1], "");
    lines_[index - 1]->setVisible(false);
}

void LineSpacedText::setText(const std::string& text) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", i);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > i) setLineText(++count, text.substr(i, stop - i));
        // Steps over the break character. After the last piece this is one past the end of the
        // text, which ends the loop.
        i = stop + 1;
    }
    for (std::size_t line = count + 1; line <= lines_.size(); ++line) clearLine(line);
}

// Colours the lines that exist now, hidden ones included. A line added later starts with the
// colour of its style.
void LineSpacedText::setFillColor(const engine::Color& c) {
    for (const auto& line : lines_) {
        if (auto* shadowed = dynamic_cast<ShadowText*>(line.get())) shadowed->setFillColor(c);
        else line->setFillColor(c.r, c.g, c.b, c.a);
    }
}

// ---- images ----

namespace {
// The sheet data of an image params record: a module name, a sheet-data object, or (for
// hand-made sheets) a record whose `frameIndex` maps names to numbers.
struct FrameSource {
    // Set for a module name or a sheet-data object. When it is null the data is a hand-made record
    // and frameIndex is used instead, so callers test this member first.
    SheetInfoPtr info;
    Value frameIndex;
};
FrameSource frameSource(engine::App& app, const Value& sheetInfo) {
    if (sheetInfo.isString()) return {scaledImageSheet(app, sheetInfo.asString()), {}};
    if (auto info = objectOf<const SheetInfo>(sheetInfo)) return {info, {}};
    return {nullptr, sheetInfo.get("frameIndex")};
}
}  // namespace

// Finds the size without making an image. An explicit size wins, but only if both numbers are
// given; otherwise the frame's size is taken from the sheet data. A hand-made record carries no
// sizes, so it gives nothing.
std::optional<std::pair<double, double>> StyleModule::getImageSize(const ImageParams& p) {
    if (p.width && p.height) return std::pair{*p.width, *p.height};
    if (!p.sheetInfo.isNil() && !p.name.empty())
        if (auto info = frameSource(app(), p.sheetInfo).info) return imageFromImageSheetSize(*info, p.name);
    return std::nullopt;
}

// Makes an image from a builder, from a frame of a sheet, or from a file with an explicit size, in
// that order. A frame or file that cannot be found is an error, while parameters that describe no
// image give a console warning and null.
engine::DisplayObjectPtr StyleModule::newImage(const ImageParams& params) {
    // An image from a builder is returned as it comes, without the colour and rotation set further
    // down.
    if (params.builder) return params.builder();
    // A copy, because localisation may replace the sheet pair and the caller's parameters must
    // stay as they were.
    ImageParams p = params;
    // Localised: the sheet pair of the first locale of the fallback chain whose sheet holds the
    // frame. Only paths are localised; sheets and data given loaded stay as they are.
    if (p.localize && std::holds_alternative<std::string>(p.imageSheet) && p.sheetInfo.isString()) {
        auto [sheet, data] = app().get<VLI18n>().localizeImageSheet({p.name}, std::get<std::string>(p.imageSheet),
                                                                    p.sheetInfo.asString());
        p.imageSheet = sheet;
        p.sheetInfo = data;
    }
    engine::DisplayObjectPtr image;
    if (p.hasSheetPair()) {
        const FrameSource source = frameSource(app(), p.sheetInfo);
        engine::ImageSheetPtr sheet;
        if (source.info) sheet = newImageSheet(app(), p.imageSheet, source.info).imageSheet;
        else if (const auto* given = std::get_if<engine::ImageSheetPtr>(&p.imageSheet)) sheet = *given;
        if (source.info) {
            image = imageFromImageSheet(app(), sheet, *source.info, p.name, p.usePlainImage);
        } else {
            // Frame numbers start at 1. A missing name or a smaller number leaves the image null,
            // and the check below reports it.
            const Value frame = source.frameIndex.get(p.name);
            if (frame.isNumber() && frame.asNumber() >= 1)
                image = engine::Image::fromFrame(sheet, static_cast<std::size_t>(frame.asNumber()));
        }
        if (!image) throw Error("ERROR : VLStyle : newImage - cant find image " + p.name);
    } else if (p.width && p.height) {
        image = engine::Image::create(app(), p.name, *p.width, *p.height);
        if (!image) throw Error("ERROR : VLStyle : newImage - cant find image " + p.name);
    } else {
        // Neither a sheet pair nor a full size was given. Callers have to expect the null:
        // TileBuilder, for one, turns it into an error.
        app().console().print("WARNING : VLStyle : newImage - could not create image " +
                                           injectiveToString(Value(p.name)));
        return nullptr;
    }
    if (p.color) image->setFillColor(p.color->r, p.color->g, p.color->b, p.color->a);
    image->setRotation(p.rotation);
    return image;
}

// Colours the tiles one by one through the flat list, whatever rows they are grouped in.
void TiledImage::setFillColor(const engine::Color& c) {
    for (const auto& tile : images_) tile->setFillColor(c.r, c.g, c.b, c.a);
}

namespace {
// Tiles that are plain images are passed over, so play, pause and setSequence have no effect on a
// tiled image without sprites.
template <class F>
void eachSprite(const std::vector<engine::DisplayObjectPtr>& tiles, F f) {
    for (const auto& tile : tiles)
        if (auto* sprite = dynamic_cast<engine::Sprite*>(tile.get())) f(*sprite);
}
}  // namespace

void TiledImage::play() { eachSprite(images_, [](engine::Sprite& s) { s.play(); }); }
void TiledImage::pause() { eachSprite(images_, [](engine::Sprite& s) { s.pause(); }); }
void TiledImage::setSequence(const std::string& name) {
    eachSprite(images_, [&](engine::Sprite& s) { s.setSequence(name); });
}

// Reuses the tiling of images by giving it a builder that makes one sprite per tile. The builder
// runs only inside the newTiledImage call below.
std::shared_ptr<TiledImage> StyleModule::newTiledSprite(const TiledSpriteParams& p) {
    TiledImageParams tiled;
    tiled.image.builder = [this, p]() -> engine::DisplayObjectPtr {
        auto sprite = newSprite(app(), p.imageSheet, p.sequenceData);
        // An empty name leaves the sprite on the sequence it starts with.
        if (sprite && !p.sequenceName.empty()) sprite->setSequence(p.sequenceName);
        return sprite;
    };
    tiled.tileOffsetX = p.tileOffsetX;
    tiled.tileOffsetY = p.tileOffsetY;
    tiled.width = p.width;
    tiled.height = p.height;
    return newTiledImage(tiled);
}

// Lays the tiles of one tiled image.
struct TileBuilder {
    StyleModule& style;
    const TiledImageParams& p;
    TiledImage& out;

    // Makes one tile and records it in the result, so that the colour and playback calls of
    // TiledImage reach it later.
    engine::DisplayObjectPtr tile(const char* line) {
        engine::DisplayObjectPtr image;
        std::string why = "no image";
        // An error from newImage is caught and raised again with the name of the tiling step in
        // front. A null result gets the reason "no image".
        try {
            image = style.newImage(p.image);
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (!image) throw Error(std::string("ERROR : Style : ") + line + " - invalid tile image\n" + why);
        out.images_.push_back(image);
        return image;
    }

    // One row (across) or one column (down) of tiles.
    engine::GroupPtr line(bool across) {
        const char* name = across ? "addNewHorizontalLine" : "addNewVerticalLine";
        // Tiling goes on until both the length is covered and the count is reached, so either one
        // alone is enough to ask for tiles.
        const double length = across ? p.width : p.height, count = across ? p.horizontalTiles : p.verticalTiles;
        const double offset = across ? p.tileOffsetX : p.tileOffsetY;
        const bool mirror = across ? p.mirrorHorizontally : p.mirrorVertically;
        auto group = engine::Group::create();
        double covered = 0;
        // With a length of 100, tiles 30 wide and no offset, tiles are placed at 0, 30, 60 and 90
        // and covered ends at 120. A count of 6 would carry on to 180.
        for (int i = 0; covered < length || i < count; ++i) {
            auto image = tile(name);
            if (across) image->setX(covered);
            else image->setY(covered);
            // Every second tile is flipped, so neighbours meet at the same edge of the picture and
            // the seam does not show.
            if (mirror && i % 2 == 1) {
                if (across) image->setXScale(-image->xScale());
                else image->setYScale(-image->yScale());
            }
            const double step = (across ? image->width() : image->height()) + offset;
            // covered has to grow with each tile or the loop would never end. Written as a
            // negation, the test also refuses a step that is not a number.
            if (!(step > 0))
                throw Error(std::string("ERROR: Style : ") + name +
                            (across ? " - tileOffsetX + tile width is negative" : " - tileOffsetY + tile height is negative"));
            covered += step;
            group->insert(image);
        }
        // The tiles usually overshoot the length. Unless constrainScale is set, the line is
        // squeezed to fit: 120 covered for a length of 100 gives a scale of about 0.83. The test
        // for a size above 0 avoids dividing by zero when the line is empty.
        const double size = across ? group->width() : group->height();
        if (!p.constrainScale && size > 0) {
            if (across) group->setXScale(length / size);
            else group->setYScale(length / size);
        }
        return group;
    }

    // Stacks complete rows until the height is covered and the row count reached. Horizontal
    // tiling, mirroring and fitting happen inside each row; only the vertical side is handled
    // here.
    engine::GroupPtr block() {
        auto group = engine::Group::create();
        double covered = 0;
        for (int i = 0; covered < p.height || i < p.verticalTiles; ++i) {
            auto row = line(true);
            row->setY(covered);
            // Flips the whole row at once, which has the same effect as flipping each of its
            // tiles.
            if (p.mirrorVertically && i % 2 == 1) row->setYScale(-row->yScale());
            const double step = row->height() + p.tileOffsetY;
            if (!(step > 0)) throw Error("ERROR: Style : addNewBlock - tileOffsetY + line height is negative");
            covered += step;
            group->insert(row);
        }
        if (!p.constrainScale && group->height() > 0) group->setYScale(p.height / group->height());
        return group;
    }
};

std::shared_ptr<TiledImage> StyleModule::newTiledImage(const TiledImageParams& p) {
    auto out = TiledImage::create();
    out->setAnchorChildren(true);
    TileBuilder builder{*this, p, *out};
    // A size or a count asks for tiling in that direction. Both directions give a block and one
    // gives a single row or column. With neither, the column loop does not run and the result
    // holds an empty group.
    const bool across = p.width > 0 || p.horizontalTiles > 0, down = p.height > 0 || p.verticalTiles > 0;
    auto content = across && down ? builder.block() : builder.line(across);
    out->insert(content);
    return out;
}

// Fills a rectangle with a two-colour gradient. Without a style it runs from opaque white to
// transparent black, and without a size it covers the screen as measured when the module was made.
std::shared_ptr<engine::Rect> StyleModule::newGradient(const GradientParams& p) {
    const Value fallback = Value::record({{"initialColor", Value::array({1, 1, 1, 1})},
                                          {"finalColor", Value::array({0, 0, 0, 0})},
                                          {"orientation", "up"}});
    Value style;
    if (p.style.absent()) {
        style = fallback;
    } else {
        style = getStyle(p.style, getStyleSheet(p.styleSheet, "gradient"), "newGradient");
        // Only an inline style is filled in. A style found by name belongs to the sheet and is
        // left untouched; colours missing there stay as the engine's gradient has them.
        if (p.style.value.isTable())  // an inline style is completed from the default, in place
            for (const char* key : {"initialColor", "finalColor", "orientation"})
                if (style.get(key).isNil()) style.set(key, fallback.get(key));
    }
    const Where where{&app().console(), "VLStyle", "newGradient"};
    auto rect = engine::Rect::create(p.width.value_or(screenWidth_), p.height.value_or(screenHeight_));
    engine::Gradient gradient;
    const auto read = fromValue<GradientStyle>(style, where);
    if (read.initialColor) gradient.from = *read.initialColor;
    if (read.finalColor) gradient.to = *read.finalColor;
    gradient.direction = read.orientation;
    rect->setFill(gradient);
    return rect;
}

// The counterpart of newImage for backgrounds, which goes through the background helpers. Colour
// and rotation of the parameters are not applied.
engine::DisplayObjectPtr StyleModule::newBackgroundImage(const ImageParams& p) {
    if (p.builder) return p.builder();
    if (p.hasSheetPair()) {
        const FrameSource source = frameSource(app(), p.sheetInfo);
        // The helper needs full sheet data, so a hand-made record gives no image.
        if (!source.info) return nullptr;
        auto sheet = newImageSheet(app(), p.imageSheet, source.info).imageSheet;
        return bgImageFromImageSheet(app(), sheet, *source.info, p.name);
    }
    return bgImageFromImageName(app(), p.name);
}

// The style decides what the background is: tiled comes first, then an image, then a plain
// coloured rectangle. A style that fits none of these gives null.
engine::DisplayObjectPtr StyleModule::newBackground(const BackgroundParams& p) {
    const Value style = getStyle(p.style, getStyleSheet(p.styleSheet, "background"), "newBackground");
    const Where where{&app().console(), "VLStyle", "newBackground"};
    const auto read = fromValue<BackgroundStyle>(style, where);
    // A size in the call takes precedence over the style, and width and height are chosen
    // separately.
    const std::optional<double> width = p.width ? p.width : read.width;
    const std::optional<double> height = p.height ? p.height : read.height;
    if (read.tiled) {
        // The same style table is read again as tiling parameters. Its sizes are then overwritten
        // by those chosen above, with 0 for a missing one so that this direction asks for no
        // length.
        TiledImageParams tiled = fromValue<TiledImageParams>(style, where);
        tiled.width = width.value_or(0);
        tiled.height = height.value_or(0);
        return newTiledImage(tiled);
    }
    if (!read.image.isNil()) {
        const ImageParams image = fromValue<ImageParams>(read.image, where);
        // constrainScale takes the ordinary image route, where the size and frame given in the
        // record are used.
        if (read.constrainScale) return newImage(image);
        return newBackgroundImage(image);
    }
    const auto& color = read.color;
    // A rectangle needs both sizes. A colour with only one of them falls through to null.
    if (color && width && height) {
        auto rect = engine::Rect::create(*width, *height);
        rect->setFillColor(color->r, color->g, color->b, color->a);
        return rect;
    }
    return nullptr;
}

std::shared_ptr<engine::Rect> StyleModule::newTiledTexturedImage(const TexturedImageParams& p) {
    auto& display = app().get<engine::Display>();
    // The engine's default wrap modes are the record's while the fill is made, and restored
    // afterwards, also when the record is refused (a refusal never leaves them changed).
    struct Restore {
        engine::Display& d;
        // The members are initialised in order, so d is already bound when these two read the
        // modes to restore.
        engine::WrapMode x = d.textureWrapX(), y = d.textureWrapY();
        ~Restore() {
            d.setTextureWrapX(x);
            d.setTextureWrapY(y);
        }
    } restore{display};
    display.setTextureWrapX(engine::wrapModeFromName(p.xTextureWrapMode).value_or(engine::WrapMode::Repeat));
    display.setTextureWrapY(engine::wrapModeFromName(p.yTextureWrapMode).value_or(engine::WrapMode::Repeat));
    // Stays empty for an image given by file name. Width, height and both tile sizes must then
    // come from the record.
    std::optional<std::pair<double, double>> frameSize;
    std::optional<engine::ImageFill> fill;
    if (p.image.hasSheetPair()) {
        const FrameSource source = frameSource(app(), p.image.sheetInfo);
        if (!source.info) throw Error("ERROR : VLStyle : newTiledTexturedImage - sheetInfo could not be created");
        const auto sheet = newImageSheet(app(), p.image.imageSheet, source.info).imageSheet;
        frameSize = imageFromImageSheetSize(*source.info, p.image.name);
        fill = engine::makeImageFill(app(), sheet, 1);
    } else {
        fill = engine::makeImageFill(app(), p.image.name);
    }
    // The rectangle takes the record's size, or else the size of the frame.
    const auto width = p.width ? p.width : frameSize ? std::optional(frameSize->first) : std::nullopt;
    const auto height = p.height ? p.height : frameSize ? std::optional(frameSize->second) : std::nullopt;
    if (!width || !height) throw Error("ERROR : VLStyle : newTiledTexturedImage - missing width or height fields");
    auto rect = engine::Rect::create(*width, *height);
    const auto tileWidth = p.tileWidth ? p.tileWidth : frameSize ? std::optional(frameSize->first) : std::nullopt;
    const auto tileHeight = p.tileHeight ? p.tileHeight : frameSize ? std::optional(frameSize->second) : std::nullopt;
    if (!tileWidth || !tileHeight)
        throw Error("ERROR : VLStyle : newTiledTexturedImage - missing tileWidth or tileHeight fields");
    if (fill) {
        fill->rotation = p.image.rotation;
        // The scale is the share of the rectangle that one tile takes up: a tile 50 wide in a
        // rectangle 200 wide gives 0.25, so four tiles fit side by side.
        fill->scaleX = *tileWidth / *width;
        fill->scaleY = *tileHeight / *height;
        rect->setFill(*fill);
    }
    return rect;
}

// Shows one of several frames depending on a state. Each state becomes a sprite sequence of a
// single frame, so changing the state is just a change of sequence.
std::shared_ptr<StateImage> StyleModule::newStateImage(const StateImageParams& p) {
    const FrameSource source = frameSource(app(), p.sheetInfo);
    if (!source.info) throw Error("ERROR : VLStyle : newStateImage - sheetInfo could not be created");
    const engine::ImageSheetPtr sheet = newImageSheet(app(), p.imageSheet, source.info).imageSheet;
    auto out = std::shared_ptr<StateImage>(new StateImage());
    out->setAnchorChildren(true);
    std::vector<engine::SpriteSequence> sequences;
    for (const auto& [state, frame] : p.states) {
        const std::string key = injectiveToString(state);
        // The same key names the sequence below. setImageState depends on this pair to get from a
        // state to its sequence.
        out->keys_.emplace_back(state, key);
        const auto number = source.info->getFrameIndex(frame);
        if (!number) throw Error("ERROR : VLStyle : newStateImage - cant find image " + frame);
        sequences.push_back(engine::SpriteSequence{.name = key, .frames = {*number}, .time = 0, .loopCount = 1});
    }
    out->sprite_ = newSprite(app(), sheet, std::move(sequences));
    if (!out->sprite_) throw Error("ERROR : VLStyle : newStateImage - the sprite could not be made");
    out->insert(out->sprite_);
    // Applied last, since setImageState needs both the keys and the sprite. A value that is not
    // truthy leaves the sprite on its first display and no state recorded.
    if (p.initialState.truthy()) out->setImageState(p.initialState);
    return out;
}

void TiledSpriteParams::schema(Schema<TiledSpriteParams>& s) {
    using P = TiledSpriteParams;
    s.field("imageSheet", &P::imageSheet);
    s.field<Value>("sequenceData", [](P& p, const Value& data, const Where& w) {
        p.sequenceData = engine::SpriteSequence::fromValue(data, w);
    });
    s.field("sequenceName", &P::sequenceName).leftOutWhenEmpty();
    s.field("tileOffsetX", &P::tileOffsetX).field("tileOffsetY", &P::tileOffsetY);
    s.field("width", &P::width).field("height", &P::height).completesRecord();
}

void StateImageParams::schema(Schema<StateImageParams>& s) {
    using P = StateImageParams;
    s.field("imageSheet", &P::imageSheet).field("sheetInfo", &P::sheetInfo);
    // The table of state to frame name becomes a list of pairs. States keep their own type and
    // frame names are turned into text, so a numeric name is accepted.
    s.field<TablePtr>("states", [](P& p, const TablePtr& states) {
        for (const auto& [state, frame] : states->entries()) p.states.emplace_back(state, frame.toString());
    });
    s.field("initialState", &P::initialState);
}

void TiledImage::bind(Binder<TiledImage>& b) {
    b.name("VLStyle")
        .include<engine::Group>()
        .method("play", &TiledImage::play)
        .method("pause", &TiledImage::pause)
        .method("setSequence", &TiledImage::setSequence)
        .property("images", [](const TiledImage& t) {
            // A new table is built on each read. It holds the tiles themselves, but changing the
            // list does not add or remove tiles.
            Value list = Value::table();
            for (const auto& image : t.images()) list.asTable()->push(Value(std::static_pointer_cast<Object>(image)));
            return list;
        });
}

void StateImage::bind(Binder<StateImage>& b) {
    b.name("VLStyle")
        .include<engine::Group>()
        .method("setImageState", &StateImage::setImageState)
        .property("imageState", &StateImage::imageState)
        .property("stateToSequenceKey", [](const StateImage& s) {
            Value map = Value::table();
            for (const auto& [state, key] : s.stateToSequenceKey()) map.set(state, key);
            return map;
        });
}

// A state that was not declared is ignored without an error, and both the picture and the recorded
// state stay as they were.
void StateImage::setImageState(const Value& state) {
    for (const auto& [known, key] : keys_)
        if (known == state) {
            sprite_->setSequence(key);
            state_ = state;
            return;
        }
}

StyleModule& VLStyle::of(engine::App& app) { return app.get<StyleModule>(); }

// ---- the binding ----

void StyleModule::bind(Binder<StyleModule>& b) {
    b.name("VLStyle")
        .function("configureDefaultStyleSheet", &StyleModule::configureDefaultStyleSheet)
        .function("newText", [](StyleModule& m, const TextParams& p) { return m.newText(p); })
        .function("newMultilineText", [](StyleModule& m, const TextParams& p) { return m.newMultilineText(p); })
        .function("newAlignedText", [](StyleModule& m, const TextParams& p) { return m.newAlignedText(p); })
        .function("newUpdatableText",
                  [](StyleModule& m, const UpdatableTextStyleParams& p) { return m.newUpdatableText(p); })
        .function("newLineSpacedText",
                  [](StyleModule& m, const LineSpacedTextParams& p) { return m.newLineSpacedText(p); })
        .function("getImageSize",
                  [](StyleModule& m, const ImageParams& p) {
                      // Script code gets the size as an array of width and height, or nil when it
                      // cannot be determined.
                      auto size = m.getImageSize(p);
                      return size ? Value::array({size->first, size->second}) : Value();
                  })
        .function("newImage", [](StyleModule& m, const ImageParams& p) { return m.newImage(p); })
        .function("newTiledImage", [](StyleModule& m, const TiledImageParams& p) { return m.newTiledImage(p); })
        .function("newTiledTexturedImage",
                  [](StyleModule& m, const TexturedImageParams& p) { return m.newTiledTexturedImage(p); })
        .function("newGradient", [](StyleModule& m, const GradientParams& p) { return m.newGradient(p); })
        .function("newBackgroundImage", [](StyleModule& m, const ImageParams& p) { return m.newBackgroundImage(p); })
        .function("newBackground", [](StyleModule& m, const BackgroundParams& p) { return m.newBackground(p); })
        .function("newParallax", [](StyleModule& m, const ParallaxParams& p) { return parallaxValue(m, p); })
        .function("newTiledSprite", [](StyleModule& m, const TiledSpriteParams& p) { return m.newTiledSprite(p); })
        .function("newStateImage", [](StyleModule& m, const StateImageParams& p) { return m.newStateImage(p); })
        .function("getButtonParamsForStyle",
                  [](StyleModule& m, const StyleRef& style, const Value& sheet) { return m.getButtonParamsForStyle(style, sheet); })
        .function("newButton", [](StyleModule& m, const ButtonParams& p) { return m.newButton(p); })
        .function("newStateButton",
                  [](StyleModule& m, const Value& record) {
                      // The caller's record holds the option records afterwards.
                      const auto p = fromValue<StateButtonParams>(record, Where{&m.app().console(), "VLStyle", "newStateButton"});
                      // Declared before the writer below so that it is destroyed after it; the
                      // destructor still reads this list.
                      std::vector<Value> options;
                      struct Write {
                          const Value& record;
                          std::vector<Value>& options;
                          // Runs when the function is left, also through an error from
                          // newStateButton, so the record then holds whatever option records were
                          // collected up to that point.
                          ~Write() { if (record.isTable()) record.set("states", toValue(options)); }
                      } write{record, options};
                      return m.newStateButton(p, &options);
                  })
        .function("newBorder", [](StyleModule& m, const BorderParams& p) { return m.newBorder(p); })
        .function("newHeader", [](StyleModule& m, const HeaderParams& p) { return m.newHeader(p); })
        .function("newBox", [](StyleModule& m, const BoxParams& p) { return m.newBox(p); })
        .function("newHolder", [](StyleModule& m, const HolderParams& p) { return m.newHolder(p); })
        .function("newLevelBar", [](StyleModule& m, const LevelBarParams& p) { return m.newLevelBar(p); })
        .function("newPageMarker", [](StyleModule& m, const PageMarkerParams& p) { return m.newPageMarker(p); })
        .function("getCellStyle", [](StyleModule& m, const StyleRef& style, const Value& sheet) { return m.getCellStyle(style, sheet); })
        .function("newScrollView", [](StyleModule& m, const ScrollViewParams& p) { return m.newScrollView(p); })
        .function("newTableView", &StyleModule::newTableView)
        .property("defaultStyleSheet", [](StyleModule& m) { return m.defaultStyleSheet(); });
}

VL_REGISTER_MODULE(modules::VLStyle, moduleValue<StyleModule>);

}  // namespace vl
