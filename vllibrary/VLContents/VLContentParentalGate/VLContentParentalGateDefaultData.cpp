/*
 * Supplies the gate's default look as a stylesheet record, along with helpers that build popup
 * parts from any such record. `defaultData` wraps `defaultStylesheet`, which starts from the
 * general `popupStylesheet` (background, border, box, sound, sheets) and adds the gate's own
 * texts, buttons, sizes and positions. The insert helpers read the same keys back and leave out
 * the optional images and the header border when their entries are missing. The back-key lock for
 * the opening is separate from the styles: `hold` takes it, and the function from `releaser` gives
 * it back at most once per hold.
 */
#include "vllibrary/VLContents/VLContentParentalGate/VLContentParentalGateDefaultData.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLBitmapText.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStyle.hpp"

namespace vl::parentalGate {

namespace {
constexpr const char* kFont = "VLkomikatitle";

Value at(double x, double y) { return Value::record({{"x", x}, {"y", y}}); }
Value black() { return Value::array({0, 0, 0, 1}); }
}  // namespace

// Colour components run from 0 to 1, so the 0 to 255 values are divided by 255. The `.0` matters:
// 13 / 255 in integers would be 0, while 13.0 / 255 is about 0.05.
Value boxColor() { return Value::array({13.0 / 255, 172.0 / 255, 248.0 / 255, 1}); }

Value textStyle(double size, const Value& color) {
    return Value::record({{"font", kFont}, {"size", size}, {"color", color}});
}

// Draws every side from few images by mirroring: a scale of -1 flips the left edge into the right
// one, the top edge into the bottom one, and the top-left corner into the other three. An image
// used here must therefore look right when flipped.
Value borderStyles(const ContentSheetPaths& tiles) {
    auto tile = [&](const char* name) {
        return Value::record({{"name", name}, {"imageSheet", tiles.imageSheet}, {"sheetInfo", tiles.sheetInfo}});
    };
    // A stretched edge between the corners, mirrored by the scales.
    auto across = [&](const char* name, double yScale) {
        // The insets leave kBoxInset free at both ends for the corners. `popupStylesheet` gives
        // the box the same inset on all four sides, so border and fill stay matched when the
        // constant changes.
        return Value::record({{"scaled", true}, {"image", tile(name)}, {"insetLeft", kBoxInset},
                              {"insetRight", kBoxInset}, {"yScale", yScale}});
    };
    auto along = [&](const char* name, double xScale) {
        return Value::record({{"scaled", true}, {"image", tile(name)}, {"insetTop", kBoxInset},
                              {"insetBottom", kBoxInset}, {"xScale", xScale}});
    };
    auto corner = [&](const char* name, double xScale, double yScale) {
        return Value::record({{"image", tile(name)}, {"xScale", xScale}, {"yScale", yScale}});
    };
    // `Header` has only a top edge and two top corners, as it lies over the upper part of a box
    // that already has its own full border.
    return Value::record({
        {"Box", Value::record({{"topBorder", across("box_vellor_top", 1)},
                               {"rightBorder", along("box_vellor_left", -1)},
                               {"bottomBorder", across("box_vellor_top", -1)},
                               {"leftBorder", along("box_vellor_left", 1)},
                               {"topLeftCorner", corner("box_vellor_topleft", 1, 1)},
                               {"topRightCorner", corner("box_vellor_topleft", -1, 1)},
                               {"bottomRightCorner", corner("box_vellor_topleft", -1, -1)},
                               {"bottomLeftCorner", corner("box_vellor_topleft", 1, -1)}})},
        {"Header", Value::record({{"topBorder", across("boxheaderbig_center", 1)},
                                  {"topLeftCorner", corner("boxheaderbig_left", 1, 1)},
                                  {"topRightCorner", corner("boxheaderbig_left", -1, 1)}})},
    });
}

// The stem gives both image names: "bt_number" becomes "bt_number_notpressed" and
// "bt_number_pressed", and the sheet must hold frames with exactly these names. The label fields
// are set only for `labelled`, so a button that is just a picture carries no font.
Value buttonStyle(const ContentSheetPaths& sheet, const std::string& stem, bool labelled) {
    Value style = Value::record({{"defaultImage", stem + "_notpressed"},
                                 {"overImage", stem + "_pressed"},
                                 {"imageSheet", sheet.imageSheet},
                                 {"sheetInfo", sheet.sheetInfo}});
    if (labelled) {
        style.set("font", kFont);
        style.set("fontSize", 20);
        style.set("labelColor", Value::record({{"default", black()}}));
        style.set("labelXOffset", 0);
        // Negative y is up, so the label sits 3 above the middle.
        style.set("labelYOffset", -3);
    }
    return style;
}

// Holds what does not depend on the gate's content: there are no texts, buttons, positions or box
// dimensions in it, and the caller has to add them. Images for the content come from `sheet`,
// those for the borders from `tiles`.
Value popupStylesheet(engine::App& app, const ContentSheetPaths& sheet, const ContentSheetPaths& tiles) {
    // The text and button styles refer to this font by name, so it is loaded along with the
    // stylesheet, before a text can be made from it.
    app.get<VLBitmapText>().loadFont(kFont, configVL(app).libAssetsFolder + "Fonts/");
    // The background takes the screen size as it is at this call; the record does not follow a
    // later change.
    const ScreenGeometry screen = screenGeometry(app);
    const double inset = kBoxInset;
    // The background is black at an alpha of 0.75, so what lies behind the popup stays dimly
    // visible.
    return Value::record({
        {"background", Value::record({{"Default", Value::record({{"width", screen.screenWidth},
                                                                   {"height", screen.screenHeight},
                                                                   {"color", Value::array({0, 0, 0, 0.75})}})}})},
        {"border", borderStyles(tiles)},
        {"box", Value::record({{"Default", Value::record({{"color", boxColor()},
                                                          {"border", "Box"},
                                                          {"inset", Value::record({{"left", inset},
                                                                                   {"top", inset},
                                                                                   {"right", inset},
                                                                                   {"bottom", inset}})}})}})},
        {"sound", app.get<ContentButtonSound>().record()},
        {"imageSheet", sheet.imageSheet},
        {"sheetInfo", sheet.sheetInfo},
        {"tilesImageSheet", tiles.imageSheet},
        {"tilesSheetInfo", tiles.sheetInfo},
    });
}

// Leaves some optional entries out on purpose of the fallbacks: without an `EraseButton` style the
// erase key is a number key with the `eraseButton` image, without a `titleHolder` image the title
// stands alone, and without a `Question` position the question ends at the answer holder.
Value defaultStylesheet(engine::App& app) {
    const ContentSheetPaths sheet =
        contentSheetPaths(app, modules::VLAssets::VLContentParentalGate::VLContentParentalGateSheet);
    Value style = popupStylesheet(
        app, sheet, contentSheetPaths(app, modules::VLAssets::VLContentParentalGate::VLContentParentalGateTilesSheet));
    style.set("text", Value::record({{"AnswerText", textStyle(22, black())},
                                     {"Title", textStyle(15, Value::array({1, 0, 0, 1}))}}));
    style.set("button", Value::record({{"AnswerNumber", buttonStyle(sheet, "bt_number", true)},
                                       {"CloseButton", buttonStyle(sheet, "bt_closesimple", false)}}));
    // Positions are relative to the box's centre, so the box spans -110 to 110 across and -150 to
    // 150 down. The title at y = -138 lies 12 below the top edge.
    style.set("boxDimensions", Value::record({{"width", 220}, {"height", 300}}));
    // Key centres run from y = -50 to -50 + 3 * 55 = 115 and from x = -55 to 55, inside the box. A
    // change to the box size or to these offsets has to keep that.
    style.set("answerNumbersOffsets", Value::record({{"xOffset", 55}, {"yOffset", 55}, {"initialY", -50}}));
    style.set("images", Value::record({{"icon", "vellorpop_logo"}, {"answerBox", "holder_result"},
                                       {"eraseButton", "calculatorback"}}));
    style.set("positions", Value::record({{"Title", at(0, -138)}, {"Icon", at(-100, -125)}, {"Answer", at(40, -112)}}));
    return style;
}

// The extra level is needed: the gate reads its default by the key "stylesheet" from this record.
Value defaultData(engine::App& app) { return Value::record({{"stylesheet", defaultStylesheet(app)}}); }

void BoxSize::schema(Schema<BoxSize>& s) { s.field("width", &BoxSize::width).field("height", &BoxSize::height); }

// Returns null when the name is not a string, which is how a stylesheet leaves an image out, so
// callers must test the result before they place or insert it. The frame is looked up in the
// stylesheet's main sheet, not in the tiles sheet.
engine::DisplayObjectPtr sheetFrame(engine::App& app, const Value& stylesheet, const Value& name, const Where& where) {
    if (!name.isString()) return nullptr;
    const Value record = Value::record(
        {{"name", name}, {"imageSheet", stylesheet.get("imageSheet")}, {"sheetInfo", stylesheet.get("sheetInfo")}});
    return VLStyle::newImage(app, fromValue<ImageParams>(record, where));
}

// `fallback` counts only when the stylesheet has no `boxDimensions` table. Box, header and icon
// are inserted in that order because a later child is drawn over an earlier one.
BoxSize insertBox(engine::App& app, engine::Group& group, const Value& stylesheet, BoxSize fallback, const Where& where) {
    const Value dimensions = stylesheet.get("boxDimensions");
    const BoxSize size = dimensions.isTable() ? fromValue<BoxSize>(dimensions, where) : fallback;
    group.insert(VLStyle::newBox(app, {.style = "Default", .styleSheet = stylesheet, .x = 0, .y = 0,
                                       .width = size.width, .height = size.height}));
    if (stylesheet.get("border").get("Header").isTable())
        group.insert(VLStyle::newBorder(app, {.style = "Header", .styleSheet = stylesheet, .x = 0, .y = 0,
                                              .width = size.width, .height = size.height}));
    if (auto icon = sheetFrame(app, stylesheet, stylesheet.get("images").get("icon"), where)) {
        placeFromStylesheet(*icon, stylesheet, "Icon", where);
        group.insert(icon);
    }
    return size;
}

void insertTitle(engine::App& app, engine::Group& group, const Value& stylesheet, const std::string& key,
                 const Where& where) {
    // Inserted before the title so that the text is drawn over it.
    if (auto holder = sheetFrame(app, stylesheet, stylesheet.get("images").get("titleHolder"), where)) {
        placeFromStylesheet(*holder, stylesheet, "TitleHolder", where);
        group.insert(holder);
    }
    // `key` is looked up in the translations and is not shown as such. A width of 300 centred at x
    // = 0 spans -150 to 150, more than the default box's -110 to 110, so a long title can reach
    // past the box.
    auto title = VLStyle::newText(app, {.style = "Title", .styleSheet = stylesheet, .label = app.get<VLI18n>().t(key),
                                        .width = 300, .align = "center"});
    placeFromStylesheet(*title, stylesheet, "Title", where);
    group.insert(title);
}

// Sets the flag that the releasers test; until this has run, they do nothing.
void OpeningBackKeyLock::hold(engine::App& app) {
    app.get<BackKeyListeners>().getSharedInstance()->lock(token_);
    *held_ = true;
}

// The function keeps its own copies of the token and of the pointer to the flag, so it works
// without this object and shares one flag with the other releasers. Only `app` is held by
// reference and must outlive it.
std::function<void()> OpeningBackKeyLock::releaser(engine::App& app) const {
    return [&app, token = token_, held = held_] {
        if (!*held) return;
        *held = false;
        app.get<BackKeyListeners>().getSharedInstance()->unlock(token);
    };
}

VL_REGISTER_MODULE(modules::VLContents::VLContentParentalGate::VLContentParentalGateDefaultData,
                   [](engine::App& app) { return defaultData(app); });

}  // namespace vl::parentalGate
