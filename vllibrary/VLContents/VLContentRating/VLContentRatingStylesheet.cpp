/*
 * Assembles the look of the rating popup as one record. The background, buttons and sound come
 * from the feedback stylesheet, the border pieces from the rating tiles sheet, and the sizes and
 * positions from the constants here and in the header. ContentRating::create completes a caller's
 * partial stylesheet from the result, and its build reads the box, title and button entries by
 * name, so the keys have to match on both sides.
 */
#include "vllibrary/VLContents/VLContentRating/VLContentRatingStylesheet.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Fonts.hpp"
#include "vllibrary/VLContents/VLContentFeedback/VLContentFeedbackStylesheet.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTable.hpp"

namespace vl::rating {

namespace {
constexpr double kSmallLabel = 10;
// Measured from the box's centre, so the title sits above the middle; ContentRating puts its
// button row at 28, which is 51 units lower.
constexpr double kTitleSize = 14, kTitleY = -23;
// The tiles of the top edge overlap by a unit, so no seam shows where a squeezed tile ends.
constexpr double kTileOverlap = -1;
}  // namespace

Value defaultStylesheet(engine::App& app) {
    const Value feedbackSheet = feedback::defaultStylesheet(app);
    const ContentSheetPaths tiles =
        contentSheetPaths(app, modules::VLAssets::VLContentRating::VLContentRatingTilesSheet);
    // The content's own sheet, which no asset holds: named, never drawn.
    const std::string own = configVL(app).libraryFolder() + "VLAssets/VLContentRating/VLContentRating-sheet.png";
    // The same sheet as a dotted module name; the image above is a file path with slashes.
    const std::string ownInfo = configVL(app).libPath + "VLAssets.VLContentRating.VLContentRating-sheet";

    // Makes a new copy per call, so the smaller font reaches neither the feedback button it
    // started from nor the other small button.
    auto smallButton = [&] {
        Value style = VLTable::copy(feedbackSheet.get("button").get("Later"));
        style.set("fontSize", kSmallLabel);
        return style;
    };
    // Names the tiles sheet inside the image entry itself, since the stylesheet's top-level
    // `imageSheet` points at another sheet that does not hold these frames.
    auto tile = [&](const char* name) {
        return Value::record({{"name", name}, {"imageSheet", tiles.imageSheet}, {"sheetInfo", tiles.sheetInfo}});
    };
    // A scale of 1 matches what ContentRating::build assumes for an absent entry. The entries give
    // a caller's partial stylesheet a key to override per button.
    auto unit = [] { return Value::record({{"xScale", 1}, {"yScale", 1}}); };
    // With 44 taken off each side, the 320 x 112 box leaves an inner area of 232 x 24, and the
    // tiled top edge spans the same 232 between its corners. The box colour has alpha 0, so the
    // border tiles are what shows. The right corner is the left frame flipped by an x scale of -1.
    return Value::record({
        {"background", VLTable::copy(feedbackSheet.get("background"))},
        {"text", Value::record({{"Title", Value::record({{"font", engine::Fonts::kSystemFont},
                                                          {"size", kTitleSize},
                                                          {"color", Value::array({0, 0, 0, 1})}})}})},
        {"button", Value::record({{"rateLaterButton", smallButton()},
                                  {"rateCancelButton", smallButton()},
                                  {"rateButton", VLTable::copy(feedbackSheet.get("button").get("ConfirmEnabled"))}})},
        {"border", Value::record({{"Box", Value::record({
                                              {"topBorder", Value::record({{"tiled", true},
                                                                           {"image", tile("box_vellorsimple_center")},
                                                                           {"insetLeft", kBoxInset},
                                                                           {"insetRight", kBoxInset},
                                                                           {"tileOffsetX", kTileOverlap}})},
                                              {"topLeftCorner", Value::record({{"image", tile("box_vellorsimple_left")}})},
                                              {"topRightCorner", Value::record({{"image", tile("box_vellorsimple_left")},
                                                                                {"xScale", -1}})},
                                          })}})},
        {"box", Value::record({{"Default", Value::record({{"color", Value::array({0, 0, 0, 0})},
                                                          {"border", "Box"},
                                                          {"inset", Value::record({{"left", kBoxInset},
                                                                                   {"top", kBoxInset},
                                                                                   {"right", kBoxInset},
                                                                                   {"bottom", kBoxInset}})}})}})},
        {"positions", Value::record({{"Title", Value::record({{"x", 0}, {"y", kTitleY}})}})},
        {"boxDimensions", Value::record({{"width", kBoxWidth}, {"height", kBoxHeight}})},
        {"buttonScales", Value::record({{"rateButton", unit()}, {"rateLaterButton", unit()}, {"rateCancelButton", unit()}})},
        {"sound", feedbackSheet.get("sound")},
        {"tilesImageSheet", tiles.imageSheet},
        {"tilesSheetInfo", tiles.sheetInfo},
        {"imageSheet", own},
        {"sheetInfo", ownInfo},
    });
}

VL_REGISTER_MODULE(modules::VLContents::VLContentRating::VLContentRatingStylesheet,
                   [](engine::App& app) { return defaultStylesheet(app); });

}  // namespace vl::rating
