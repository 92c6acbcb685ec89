/*
 * Builds the record the popup starts from: a stylesheet, a title and the close flag. Loading the
 * module runs `defaultData`, which asks `defaultStylesheet` for the look; that one reads the
 * screen geometry, the sheet paths and the button sound from the app at the moment of the call. No
 * state is kept here, so a second call reads the screen again and returns separate records.
 */
#include "vllibrary/VLContents/VLContentBlockedVersion/VLContentBlockedVersionData.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Fonts.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl::blockedVersion {

namespace {
Value black(double alpha = 1) { return Value::array({0, 0, 0, alpha}); }

// The sheet must hold both frames of a stem: "bt_vellorlong" asks for "bt_vellorlong_notpressed"
// and "bt_vellorlong_pressed". The stem becomes a std::string first because two C strings cannot
// be joined with +.
Value buttonStyle(const ContentSheetPaths& sheet, const char* stem) {
    return Value::record({{"defaultImage", std::string(stem) + "_notpressed"},
                          {"overImage", std::string(stem) + "_pressed"},
                          {"imageSheet", sheet.imageSheet},
                          {"sheetInfo", sheet.sheetInfo},
                          {"font", engine::Fonts::kSystemFont},
                          {"fontSize", 15},
                          {"labelColor", Value::record({{"default", black()}, {"over", black(0.75)}})}});
}
}  // namespace

Value defaultStylesheet(engine::App& app) {
    const ScreenGeometry screen = screenGeometry(app);
    const ContentSheetPaths sheet = contentSheetPaths(app, modules::VLAssets::VLContentFeedback::VLContentFeedbackSheet);
    auto at = [](double x, double y) { return Value::record({{"x", x}, {"y", y}}); };
    // One factor for both axes keeps a button's proportions.
    auto scale = [](double s) { return Value::record({{"xScale", s}, {"yScale", s}}); };
    // The same two sheet paths are written into both buttons, the box image and the top level, so
    // changing them in one entry leaves the others on the old sheet.
    return Value::record({
        {"background", Value::record({{"Default", Value::record({{"width", screen.screenWidth},
                                                                   {"height", screen.screenHeight},
                                                                   {"color", black(0.75)}})}})},
        {"text", Value::record({{"Title", Value::record({{"font", engine::Fonts::kSystemFont}, {"size", 15},
                                                          {"color", black()}})}})},
        {"button", Value::record({{"Later", buttonStyle(sheet, "bt_vellorshort")},
                                  {"Confirm", buttonStyle(sheet, "bt_vellorlong")}})},
        {"positions", Value::record({{"Title", at(0, -60)}, {"LaterButton", at(0, 62)}, {"ConfirmButton", at(0, 18)}})},
        {"scales", Value::record({{"LaterButton", scale(0.75)}, {"ConfirmButton", scale(1.25)}})},
        {"image", Value::record({{"BoxImage", Value::record({{"name", "box_rating"},
                                                              {"imageSheet", sheet.imageSheet},
                                                              {"sheetInfo", sheet.sheetInfo}})}})},
        {"sound", app.get<ContentButtonSound>().record()},
        {"imageSheet", sheet.imageSheet},
        {"sheetInfo", sheet.sheetInfo},
    });
}

Value defaultData(engine::App& app) {
    return Value::record({{"stylesheet", defaultStylesheet(app)}, {"title", kTitle}, {"canClose", true}});
}

// Registers a function and not a finished record, because the screen size, sheet paths and sound
// can only be had from an App.
VL_REGISTER_MODULE(modules::VLContents::VLContentBlockedVersion::VLContentBlockedVersionData,
                   [](engine::App& app) { return defaultData(app); });

}  // namespace vl::blockedVersion
