/*
 * Shows a +1 button as a native view, as a red rectangle on the stage, or as both. The constructor
 * settles variant_ and the scales that variant needs, and the public operations then branch on it.
 * Both drawing paths take their size from buttonSize, but nativeButton computes in native pixels
 * and placeholderButton in content units. placeholder_ is the only member reassigned after
 * construction.
 */
#include "vllibrary/VLNatives/VLGooglePlus.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNativeInfo.hpp"

namespace vl {

namespace {
constexpr double kAndroidBaseDensity = 160;
}

std::optional<std::pair<double, double>> GooglePlus::buttonSize(int size, int annotationType) {
    // By annotation, then by size in the order of the constants (Small, Medium, Tall, Standard).
    static constexpr double sizes[3][4][2] = {
        {{24, 15}, {32, 20}, {50, 20}, {38, 24}},
        {{70, 15}, {90, 20}, {50, 60}, {106, 24}},
        {{450, 15}, {450, 20}, {450, 20}, {450, 24}},
    };
    // The bound function lets callers pass any integer, so this check keeps the lookup inside the
    // 3 by 4 table.
    if (size < 0 || size > 3 || annotationType < 0 || annotationType > 2) return std::nullopt;
    // Size 3 with annotation 1 reads row 1, column 3: 106 by 24. The header's table puts Standard
    // before Tall, so its columns do not match these indexes.
    return std::pair{sizes[annotationType][size][0], sizes[annotationType][size][1]};
}

GooglePlus::GooglePlus(engine::App& app) : ModuleObject(app) {
    const bool debug = configVL(app).debug;
    // The return comes before native_ is bound, so an inert instance keeps a default Native. The
    // operations stay away from it by testing variant_ first.
    if (!VLStore(app).google && (!debug || !(platformFlag(app, "simulator") || platformFlag(app, "android")))) {
        variant_ = Variant::Inert;
        return;
    }
    native_ = Native(app, kNative);
    auto& info = app.get<VLNativeInfo>();
    if (!native_.present()) {
        app.console().print("VLGooglePlus: using DummyModule");
        variant_ = Variant::Placeholder;
        contentScale_ = info.calculateSollexToNativeScale();
        return;
    }
    const std::string bundle = configVL(app).androidBundle;
    app.console().print("VLGooglePlus: using NativeModule with bundle '" + bundle + "'");
    native_.call("init", bundle);
    const double density = app.get<engine::DeviceInfo>().facts().dpi;
    // A density of 320 gives 2 and 160 gives 1. Without a positive density the base takes its
    // place and the scale is 1, so the anchor offsets neither vanish nor change sign.
    displayScale_ = (density > 0 ? density : kAndroidBaseDensity) / kAndroidBaseDensity;
    variant_ = debug ? Variant::Combined : Variant::Native;
    // Combined draws both buttons and so needs both scales; the plain native variant leaves
    // contentScale_ at 1, 1.
    if (debug) contentScale_ = info.calculateSollexToNativeScale();
}

Value GooglePlus::newPlusOneButton(double x, double y, int size, int annotationType, double anchorX, double anchorY) {
    Value answer;
    // Combined passes this test and the next. Only the native call fills the answer, so a
    // placeholder alone returns nothing.
    if (variant_ == Variant::Native || variant_ == Variant::Combined)
        answer = nativeButton(x, y, size, annotationType, anchorX, anchorY);
    if (variant_ == Variant::Placeholder || variant_ == Variant::Combined)
        placeholderButton(x, y, size, annotationType, anchorX, anchorY);
    return answer;
}

void GooglePlus::removePlusOneButton() {
    if (variant_ == Variant::Native || variant_ == Variant::Combined) native_.call("removePlusOneButton");
    if (variant_ == Variant::Placeholder || variant_ == Variant::Combined) removePlaceholder();
}

Value GooglePlus::nativeButton(double x, double y, int size, int annotationType, double anchorX, double anchorY) {
    // An unknown size or annotation counts as 0 by 0, which cancels the anchor, and the native
    // still receives the numbers as given. The placeholder draws nothing in that case.
    const auto table = buttonSize(size, annotationType).value_or(std::pair{0.0, 0.0});
    auto [nx, ny] = app().get<VLNativeInfo>().convertSollexPointToNative(x, y);
    // The anchor is applied after the conversion because its offset is in native pixels. A 38
    // point wide button with anchorX 0.5 and a display scale of 2 moves left by 0.5 * 38 * 2 = 38
    // pixels.
    nx -= anchorX * table.first * displayScale_;
    ny -= anchorY * table.second * displayScale_;
    return native_.call<Value>("createPlusOneButton", nx, ny, size, annotationType).value_or(Value());
}

void GooglePlus::placeholderButton(double x, double y, int size, int annotationType, double anchorX, double anchorY) {
    // Done before the size check, so a request with an unknown size also clears the previous
    // rectangle.
    removePlaceholder();
    const auto table = buttonSize(size, annotationType);
    if (!table) return;
    const double width = table->first * contentScale_.first, height = table->second * contentScale_.second;
    placeholder_ = engine::Rect::create(width, height);
    placeholder_->setFill(engine::Color{1, 0, 0, 1});
    placeholder_->setAnchor(0, 0);
    // The rectangle's own anchor is its top-left corner, so the caller's anchor is subtracted
    // here. With width 76, anchorX 0.5 and x = 100 the left edge lands at 62.
    placeholder_->setPosition(x - anchorX * width, y - anchorY * height);
    app().get<engine::Display>().stage()->insert(placeholder_);
}

void GooglePlus::removePlaceholder() {
    // Dropping the pointer alone would not take the rectangle off the stage. After the reset a
    // second call does nothing.
    if (placeholder_) placeholder_->removeSelf();
    placeholder_.reset();
}

void GooglePlus::bind(Binder<GooglePlus>& b) {
    b.name("VLGooglePlus")
        .constant("ButtonSizeSmall", ButtonSizeSmall)
        .constant("ButtonSizeMedium", ButtonSizeMedium)
        .constant("ButtonSizeTall", ButtonSizeTall)
        .constant("ButtonSizeStandard", ButtonSizeStandard)
        .constant("AnnotationTypeNone", AnnotationTypeNone)
        .constant("AnnotationTypeBubble", AnnotationTypeBubble)
        .constant("AnnotationTypeInline", AnnotationTypeInline)
        .function("newPlusOneButton",
                  [](GooglePlus& g, double x, double y, std::optional<int> size, std::optional<int> annotation,
                     std::optional<double> anchorX, std::optional<double> anchorY) {
                      // Default arguments do not carry over to a bound function, so they are
                      // repeated here and must match those in the header.
                      return g.newPlusOneButton(x, y, size.value_or(ButtonSizeStandard),
                                                annotation.value_or(AnnotationTypeNone), anchorX.value_or(0),
                                                anchorY.value_or(0));
                  })
        .function("removePlusOneButton", &GooglePlus::removePlusOneButton)
        .function("isVisible", &GooglePlus::isVisible);
}

VL_REGISTER_MODULE(modules::VLNatives::VLGooglePlus, moduleValue<GooglePlus>);

}  // namespace vl
