#pragma once
// VLLoadingBar: a progress bar of images that move or scale with a value (the module
// "vllibrary.VLLoadingBar"; app.get<vl::VLLoadingBar>().create(params) makes a bar).
//
// A bar is a display group holding, in drawing order, the background image, the fill group
// (the group of fill images, offset by fillOffsetX/Y, with the optional mask) and the
// foreground image. Each fill image travels from its initial to its final place (the move
// animation) or scale (the scale animation) as the fraction goes from 0 to 1; the fraction is
// |value - minValue| / |maxValue - minValue|, not clamped. Animated changes are tweens of the
// library's engine held in the bar's own registry, at (bar speed × image speed) content units
// per millisecond; an image without a speed, or with speed 0, goes there at once.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Value.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLTransitionImproved.hpp"
#include "vllibrary/VLUtil.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kLoadingBarAnimationMove = "kLoadingBarAnimationMove";
inline constexpr std::string_view kLoadingBarAnimationScale = "kLoadingBarAnimationScale";

class LoadingBar;
struct FillImage;

// An animation of one fill image to the fraction `percent`; it calls `arrived` once the image is
// there (at once when not `animated`).
using LoadingBarAnimationFn =
    std::function<void(LoadingBar& bar, FillImage& fill, double percent, bool animated, std::function<void()> arrived)>;
// An animation by name (kLoadingBarAnimationMove, kLoadingBarAnimationScale) or a function.
using LoadingBarAnimation = std::variant<std::string, LoadingBarAnimationFn>;
// An animation as dynamic callers give it: its name, or a function called with (bar, fill,
// percent, animated, arrived), the fill as the bar's `fillImages` list shows it.
template <>
struct Convert<LoadingBarAnimation> {
    static constexpr std::string_view kind = "string or function";
    static bool fits(const Value& v) { return v.isString() || v.isFunction(); }
    static LoadingBarAnimation from(const Value& v, const Where&);
};

// A fill image of a bar with its travel.
struct FillImage {
    engine::DisplayObjectPtr image;
    std::optional<double> speed;
    double initialX = 0, finalX = 0, initialY = 0, finalY = 0;
    double initialXScale = 1, finalXScale = 1, initialYScale = 1, finalYScale = 1;
    LoadingBarAnimation animation;
};

// A fill record: the image, its speed factor and what it sets for itself of the bar's values.
struct LoadingBarFill {
    engine::DisplayObjectPtr image{};
    std::optional<double> speed{};
    std::optional<double> fillInsetLeft{}, fillInsetTop{}, fillInsetRight{}, fillInsetBottom{};
    std::optional<double> maxXScale{}, minXScale{}, maxYScale{}, minYScale{};
    std::optional<LoadingBarAnimation> animation{};
    static void schema(Schema<LoadingBarFill>& s);
};

// The mask's placement on the fill group.
struct LoadingBarMask {
    double maskX = 0, maskY = 0, maskRotation = 0, maskScaleX = 1, maskScaleY = 1;
    static void schema(Schema<LoadingBarMask>& s);
};

// The direction of filling per axis: 1 forward, -1 backward, 0 none.
struct LoadingBarOrientation {
    double x = 1, y = 0;
    static void schema(Schema<LoadingBarOrientation>& s);
};

struct LoadingBarParams {
    double initialValue = 0;  // shown at creation, without animation
    double maxValue = 100, minValue = 0;
    std::optional<double> x{}, y{};  // default centerX, screenTop as they were when the module loaded
    double fillOffsetX = 0, fillOffsetY = 0;
    double fillInsetLeft = 0, fillInsetTop = 0, fillInsetRight = 0, fillInsetBottom = 0;
    engine::DisplayObjectPtr backgroundImage{}, foregroundImage{};
    double maxXScale = 1, minXScale = 0.001, maxYScale = 1, minYScale = 0.001;
    std::vector<LoadingBarFill> fillImages{};
    double fillAnchorX = 0.5, fillAnchorY = 0.5;
    std::optional<ReferencePoint> fillReferencePoint{};  // wins over the fill anchors
    std::string mask{};                                   // a mask image file for the fill group
    LoadingBarMask maskProperties{};
    double speed = 1;
    LoadingBarOrientation orientation{};
    LoadingBarAnimation animation = std::string(kLoadingBarAnimationMove);
    std::string transition = "linear";  // the easing of the fill tweens
    static void schema(Schema<LoadingBarParams>& s);
};

class LoadingBar : public engine::Group, public ImprovedTransitionControls {
public:
    LoadingBar(engine::App& app, LoadingBarParams params);
    std::string typeName() const override { return "loadingBar"; }
    // The face: the group's, the tween registry's, setValue, setPercent, stop, pause and resume
    // as methods, and the fields below by their names (`fillImages` as records {image, speed,
    // initialX, finalX, initialY, finalY, initialXScale, finalXScale, initialYScale,
    // finalYScale}).
    VL_BOUND(LoadingBar);
    // The fill image that `fill` (a record of `fillImages`, or its image) stands for.
    FillImage* fillOf(const Value& fill);

    // Shows a value; with `animated` the fill images tween there. `onComplete` is called once
    // every fill image has arrived.
    void setValue(double value, bool animated = false, std::function<void()> onComplete = {});
    // Shows a fraction (0 empty, 1 full).
    void setPercent(double percent, bool animated = false, std::function<void()> onComplete = {});
    // Cancel, pause or resume every tween of the bar.
    void stop() { cancelAllTransitions(); }
    void pause() { pauseAllTransitions(); }
    void resume() { resumeAllTransitions(); }

    // ---- fields ----
    std::vector<FillImage>& fillImages() { return fills_; }
    const engine::DisplayObjectPtr& background() const { return background_; }
    const engine::DisplayObjectPtr& foreground() const { return foreground_; }
    const engine::GroupPtr& fillGroup() const { return fillGroup_; }
    double minValue() const { return params_.minValue; }
    double maxValue() const { return params_.maxValue; }
    double fillAnchorX() const { return params_.fillAnchorX; }
    double fillAnchorY() const { return params_.fillAnchorY; }
    double speed() const { return params_.speed; }
    const LoadingBarOrientation& orientation() const { return params_.orientation; }
    const std::string& transition() const { return params_.transition; }
    double value() const { return value_; }
    double percent() const { return percent_; }
    engine::App& app() { return app_; }

private:
    friend class VLLoadingBar;
    void build();
    engine::App& app_;
    LoadingBarParams params_;
    std::vector<FillImage> fills_;
    engine::DisplayObjectPtr background_, foreground_;
    engine::GroupPtr fillGroup_;
    double value_ = 0, percent_ = 0;
};

// The module: `new` (create), the two animation names and the map of animations; loading it
// sets the globals kLoadingBarAnimationMove and kLoadingBarAnimationScale.
class VLLoadingBar : public Object {
public:
    explicit VLLoadingBar(engine::App& app);
    std::string typeName() const override { return "VLLoadingBar"; }
    // The module's face: new(params); setValue(bar, value, animated, onComplete),
    // setPercent(bar, ...), stop(bar), pause(bar), resume(bar); `animationMove`,
    // `animationScale` and `animations` (the two animations as functions of the dynamic form).
    VL_BOUND(VLLoadingBar);

    std::shared_ptr<LoadingBar> create(LoadingBarParams params) const;
    static constexpr std::string_view animationMove = kLoadingBarAnimationMove;
    static constexpr std::string_view animationScale = kLoadingBarAnimationScale;
    static const std::map<std::string, LoadingBarAnimationFn, std::less<>>& animations();
    // The default position of a bar: centerX and screenTop when the module loaded.
    double defaultX() const { return defaultX_; }
    double defaultY() const { return defaultY_; }

private:
    engine::App& app_;
    double defaultX_, defaultY_;
};

}  // namespace vl
