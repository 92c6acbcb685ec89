#include "vllibrary/VLContents/VLContentYearPicker/VLContentYearPickerDefaultData.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLBitmapText.hpp"
#include "vllibrary/VLContents/VLContentParentalGate/VLContentParentalGateDefaultData.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl::yearPicker {

namespace {
Value at(double x, double y) { return Value::record({{"x", x}, {"y", y}}); }
Value black() { return Value::array({0, 0, 0, 1}); }
}  // namespace

Value defaultStylesheet(engine::App& app) {
    app.get<VLBitmapText>().loadFont("VLkomikatitle", configVL(app).libAssetsFolder + "Fonts/");
    const ScreenGeometry screen = screenGeometry(app);
    const ContentSheetPaths sheet = contentSheetPaths(app, modules::VLAssets::VLContentYearPicker::VLContentYearPickerSheet);
    const ContentSheetPaths tiles =
        contentSheetPaths(app, modules::VLAssets::VLContentYearPicker::VLContentYearPickerTilesSheet);
    auto button = [&](const char* stem) {
        return Value::record({{"defaultImage", std::string(stem) + "_notpressed"},
                              {"overImage", std::string(stem) + "_pressed"},
                              {"imageSheet", sheet.imageSheet},
                              {"sheetInfo", sheet.sheetInfo}});
    };
    Value confirm = button("bt_vellorlong");
    confirm.set("font", "VLkomikatitle");
    confirm.set("fontSize", 20);
    confirm.set("labelColor", Value::record({{"default", black()}}));
    confirm.set("labelXOffset", 0);
    confirm.set("labelYOffset", -3);
    const double inset = parentalGate::kBoxInset;
    using parentalGate::textStyle;
    return Value::record({
        {"background", Value::record({{"Default", Value::record({{"width", screen.screenWidth},
                                                                   {"height", screen.screenHeight},
                                                                   {"color", Value::array({0, 0, 0, 0.75})}})}})},
        {"text", Value::record({{"SubTitle", textStyle(22, black())},
                                {"Title", textStyle(15, Value::array({1, 0, 0, 1}))},
                                {"Years", textStyle(18, black())},
                                {"ExternalLink", textStyle(14, Value::array({1, 1, 1, 1}))}})},
        {"button", Value::record({{"ArrowButton", button("bt_miniarrow")}, {"ConfirmButton", confirm}})},
        {"border", parentalGate::borderStyles(tiles)},
        {"box", Value::record({{"Default", Value::record({{"color", parentalGate::boxColor()},
                                                          {"border", "Box"},
                                                          {"inset", Value::record({{"left", inset},
                                                                                   {"top", inset},
                                                                                   {"right", inset},
                                                                                   {"bottom", inset}})}})}})},
        {"boxDimensions", Value::record({{"width", 220}, {"height", 310}})},
        {"images", Value::record({{"icon", "vellorpop_logo"}})},
        {"scrollPicker",
         Value::record({{"images", Value::record({{"background", "wheel_base"}, {"top", "wheel_top"}})},
                        {"mask", configVL(app).libraryFolder() + "VLAssets/VLContentYearPicker/wheel_mask.png"},
                        {"maxLimitedSize", 80},
                        {"maxScrollableSize", 70},
                        {"minScrollableSize", -60},
                        {"scrollSize", 120},
                        {"touchAreaOffset", Value::record({{"y", -57}})},
                        {"cellTextOffset", at(0, 0)}})},
        {"positions", Value::record({{"Title", at(0, -138)},
                                     {"Icon", at(-100, -125)},
                                     {"SubTitle", at(0, -112)},
                                     {"ConfirmButton", at(0, 100)},
                                     {"YearPicker", at(0, -10)},
                                     {"ExternalLinks", at(0, 140)}})},
        {"sound", app.get<ContentButtonSound>().record()},
        {"imageSheet", sheet.imageSheet},
        {"sheetInfo", sheet.sheetInfo},
        {"tilesImageSheet", tiles.imageSheet},
        {"tilesSheetInfo", tiles.sheetInfo},
    });
}

Value defaultData(engine::App& app) { return Value::record({{"stylesheet", defaultStylesheet(app)}}); }

VL_REGISTER_MODULE(modules::VLContents::VLContentYearPicker::VLContentYearPickerDefaultData,
                   [](engine::App& app) { return defaultData(app); });

}  // namespace vl::yearPicker
