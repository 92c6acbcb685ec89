/*
 * Builds the year picker's default stylesheet: a base shared with the parental gate, then the
 * picker's own texts, buttons, box size, images, wheel settings and positions set on top. The keys
 * are a contract with the picker's code, which looks pieces up by these names. Each call builds a
 * new record.
 */
#include "vllibrary/VLContents/VLContentYearPicker/VLContentYearPickerDefaultData.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLContents/VLContentParentalGate/VLContentParentalGateDefaultData.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl::yearPicker {

namespace {
Value at(double x, double y) { return Value::record({{"x", x}, {"y", y}}); }
// A function rather than a constant, so the two text styles that use it get an array each.
Value black() { return Value::array({0, 0, 0, 1}); }
}  // namespace

Value defaultStylesheet(engine::App& app) {
    const ContentSheetPaths sheet = contentSheetPaths(app, modules::VLAssets::VLContentYearPicker::VLContentYearPickerSheet);
    // The base comes first because the sections below are set on the record it returns.
    Value style = parentalGate::popupStylesheet(
        app, sheet, contentSheetPaths(app, modules::VLAssets::VLContentYearPicker::VLContentYearPickerTilesSheet));
    using parentalGate::textStyle;
    style.set("text", Value::record({{"SubTitle", textStyle(22, black())},
                                     {"Title", textStyle(15, Value::array({1, 0, 0, 1}))},
                                     {"Years", textStyle(18, black())},
                                     {"ExternalLink", textStyle(14, Value::array({1, 1, 1, 1}))}}));
    style.set("button", Value::record({{"ArrowButton", parentalGate::buttonStyle(sheet, "bt_miniarrow", false)},
                                       {"ConfirmButton", parentalGate::buttonStyle(sheet, "bt_vellorlong", true)}}));
    // The same size stands in the picker's build as the value passed to insertBox, so change both
    // together.
    style.set("boxDimensions", Value::record({{"width", 220}, {"height", 310}}));
    style.set("images", Value::record({{"icon", "vellorpop_logo"}}));
    // The two images are names of frames in the sheet, whereas the mask is a file of its own and
    // needs the full path from the library folder. touchAreaOffset gives only y, as x starts at 0
    // in the struct that reads it.
    style.set("scrollPicker",
              Value::record({{"images", Value::record({{"background", "wheel_base"}, {"top", "wheel_top"}})},
                             {"mask", configVL(app).libraryFolder() + "VLAssets/VLContentYearPicker/wheel_mask.png"},
                             {"maxLimitedSize", 80},
                             {"maxScrollableSize", 70},
                             {"minScrollableSize", -60},
                             {"scrollSize", 120},
                             {"touchAreaOffset", Value::record({{"y", -57}})},
                             {"cellTextOffset", at(0, 0)}}));
    // Offsets from the box group's origin, which buildShape puts at the screen's centre; negative
    // y is higher up. The wheel's parts are placed from `YearPicker`, so its 120-unit area runs
    // from -70 to 50 here.
    style.set("positions", Value::record({{"Title", at(0, -138)},
                                          {"Icon", at(-100, -125)},
                                          {"SubTitle", at(0, -112)},
                                          {"ConfirmButton", at(0, 100)},
                                          {"YearPicker", at(0, -10)},
                                          {"ExternalLinks", at(0, 140)}}));
    return style;
}

// Wrapped in a record because the picker asks for the `stylesheet` field.
Value defaultData(engine::App& app) { return Value::record({{"stylesheet", defaultStylesheet(app)}}); }

VL_REGISTER_MODULE(modules::VLContents::VLContentYearPicker::VLContentYearPickerDefaultData,
                   [](engine::App& app) { return defaultData(app); });

}  // namespace vl::yearPicker
