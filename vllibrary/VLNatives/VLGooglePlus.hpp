#pragma once
// VLGooglePlus: Google's +1 button, a native view of the app's own native module VLNGooglePlus,
// placed over the game at a point in content coordinates. One of three variants, chosen once at
// load:
//
// - inert, in builds for another store unless the debug flag is on in the simulator or on
//   Android: both operations do nothing, isVisible() is false;
// - the placeholder, where VLNGooglePlus is missing ("VLGooglePlus: using DummyModule"): a red
//   rectangle of the button's size (the table below times the content-to-native scale of
//   VLNativeInfo, taken at load) on the stage, its top-left corner at the point minus the anchor
//   offsets (anchor times the scaled size); a new button replaces the previous rectangle;
// - the native one ("VLGooglePlus: using NativeModule with bundle '<configVL.androidBundle>'",
//   then VLNGooglePlus.init(bundle)): the point converted to native pixels (VLNativeInfo), minus
//   the anchor times the table size times the display scale (Android's display density / 160,
//   taken at load), goes to createPlusOneButton(x, y, size, annotationType), whose answer is
//   newPlusOneButton's. With the debug flag on, every operation runs on the native variant and
//   then on the placeholder, and isVisible is the native one's.
//
// newPlusOneButton(x, y, size = ButtonSizeStandard, annotationType = AnnotationTypeNone,
// anchorX = 0, anchorY = 0); removePlusOneButton(); isVisible().
//
// Button sizes in points, by annotation (rows) and size (Small, Medium, Standard, Tall):
//   None     24x15   32x20   38x24   50x20
//   Bubble   70x15   90x20  106x24   50x60
//   Inline  450x15  450x20  450x24  450x20
#include <memory>
#include <optional>
#include <utility>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
class Rect;
}  // namespace engine

namespace vl {

class GooglePlus : public ModuleObject {
public:
    static constexpr const char* kNative = "VLNGooglePlus";
    enum ButtonSize { ButtonSizeSmall = 0, ButtonSizeMedium = 1, ButtonSizeTall = 2, ButtonSizeStandard = 3 };
    enum AnnotationType { AnnotationTypeNone = 0, AnnotationTypeBubble = 1, AnnotationTypeInline = 2 };
    enum class Variant { Inert, Placeholder, Native, Combined };

    explicit GooglePlus(engine::App& app);
    VL_BOUND(GooglePlus);

    // The button's size in points; nothing for an unknown size or annotation.
    static std::optional<std::pair<double, double>> buttonSize(int size, int annotationType);

    Value newPlusOneButton(double x, double y, int size = ButtonSizeStandard, int annotationType = AnnotationTypeNone,
                           double anchorX = 0, double anchorY = 0);
    void removePlusOneButton();
    bool isVisible() const { return variant_ == Variant::Placeholder || variant_ == Variant::Native || variant_ == Variant::Combined; }

    Variant variant() const { return variant_; }
    // The placeholder's rectangle on the stage; nullptr when none is shown.
    const std::shared_ptr<engine::Rect>& placeholder() const { return placeholder_; }

private:
    Value nativeButton(double x, double y, int size, int annotationType, double anchorX, double anchorY);
    void placeholderButton(double x, double y, int size, int annotationType, double anchorX, double anchorY);
    void removePlaceholder();

    Variant variant_ = Variant::Inert;
    Native native_;
    double displayScale_ = 1;                       // native pixels per point (the native variant)
    std::pair<double, double> contentScale_{1, 1};  // content units per native unit (the placeholder)
    std::shared_ptr<engine::Rect> placeholder_;
};

}  // namespace vl
