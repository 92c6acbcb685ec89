/*
 * Builds the look of the five-star vote as one nested record. `stylesheet` does the work for a
 * given font and label offset, with small helpers for colours, points, texts and buttons;
 * `defaultStylesheet` fixes those two choices for the registered module. Screen size, sheet paths
 * and sound are read from the app during the call, so the record does not follow later changes of
 * the screen.
 */
#include "vllibrary/VLContents/VLContentFeedback/VLContentFeedbackStylesheet.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Fonts.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl::feedback {

namespace {
// Positive moves the label down, as y grows downwards here.
constexpr double kPressedLabelOffset = 3;

Value black(double alpha = 1) { return Value::array({0, 0, 0, alpha}); }
Value at(double x, double y) { return Value::record({{"x", x}, {"y", y}}); }
}  // namespace

Value stylesheet(engine::App& app, std::string_view font, bool pressedLabelOffset) {
    const ScreenGeometry screen = screenGeometry(app);
    const ContentSheetPaths sheet = contentSheetPaths(app, modules::VLAssets::VLContentFeedback::VLContentFeedbackSheet);
    // The three buttons differ only in frames and pressed colour; sheet, font, size and offset
    // come from the enclosing call. The lambda holds these by reference, so it must not outlive
    // the call.
    auto button = [&](const char* normal, const char* pressed, const Value& pressedColor) {
        Value style = Value::record({{"defaultImage", normal},
                                     {"overImage", pressed},
                                     {"imageSheet", sheet.imageSheet},
                                     {"sheetInfo", sheet.sheetInfo},
                                     {"font", font},
                                     {"fontSize", 15},
                                     {"labelColor", Value::record({{"default", black()}, {"over", pressedColor}})}});
        // Without the flag the key is left out altogether, not set to 0. The choice covers all
        // three buttons, the disabled one included.
        if (pressedLabelOffset) style.set("pressedLabelYOffset", kPressedLabelOffset);
        return style;
    };
    auto text = [&](double size) { return Value::record({{"font", font}, {"size", size}, {"color", black()}}); };
    // Giving ConfirmDisabled the pressed frame twice and full black twice means a touch changes
    // neither its picture nor its label colour. Later and Confirm sit at -65 and 65, so their
    // centres are 130 apart on one row. With a step of 40, the first and fifth star are 160 apart.
    return Value::record({
        {"background", Value::record({{"Default", Value::record({{"width", screen.screenWidth},
                                                                   {"height", screen.screenHeight},
                                                                   {"color", black(0.75)}})}})},
        {"text", Value::record({{"Title", text(12)}, {"Stars", text(15)}})},
        {"button", Value::record({{"Later", button("bt_vellorshort_notpressed", "bt_vellorshort_pressed", black(0.75))},
                                  {"ConfirmEnabled",
                                   button("bt_vellorlong_notpressed", "bt_vellorlong_pressed", black(0.75))},
                                  {"ConfirmDisabled", button("bt_vellorlong_pressed", "bt_vellorlong_pressed", black())}})},
        {"positions", Value::record({{"Title", at(0, -60)},
                                     {"Stars", at(0, -15)},
                                     {"StarsText", at(0, 17)},
                                     {"LaterButton", at(-65, 53)},
                                     {"ConfirmButton", at(65, 53)}})},
        {"offsets", Value::record({{"Stars", at(40, 0)}})},
        {"sound", app.get<ContentButtonSound>().record()},
        {"imageSheet", sheet.imageSheet},
        {"sheetInfo", sheet.sheetInfo},
    });
}

Value defaultStylesheet(engine::App& app) { return stylesheet(app, engine::Fonts::kSystemFont, true); }

// Runs on load with the App, which the geometry and sheet lookups need.
VL_REGISTER_MODULE(modules::VLContents::VLContentFeedback::VLContentFeedbackStylesheet,
                   [](engine::App& app) { return defaultStylesheet(app); });

}  // namespace vl::feedback
