#pragma once
// VLLifeBar: a segmented fill bar. One or more fill images, each a segment worth `barValue`
// units, lie in a fill group (masked, by default with "mask_life_bar" of the general assets)
// between an optional background and an optional foreground image. setValue(v) brings the bar
// to v segment after segment with one of five fill animations; `newLabeled` adds a counting
// label "value/total" above everything.
//
// Segments: for v > 0 and barValue > 0 segment k = ceil(v / barValue) stands at fraction
// (v - (k - 1) barValue) / barValue, the ones before it full and the ones after it empty; past
// the last segment every one is full; otherwise all are empty. Rising (v above the last value)
// the later segments empty at once, then segments 1 .. k - 1 fill one after another and
// segment k goes to its fraction; falling (or the same value) the earlier segments fill at once,
// then the last ones empty one after another down to k + 1 and segment k goes to its fraction.
// Every segment of a sequence gets its step, even one at its target already; `onComplete` runs
// once, after the last. A new setValue cancels the running sequence where it stands (the old
// callback never runs) and starts from there.
//
// The fill animations, per segment driven to fraction p (a tween of VLTransitionImproved with the
// bar's easing, held in the bar's registry; without animation the values are set at once):
//   kLifeBarAnimationMove:      the fill image to initial + p (final - initial), at `speed` units/ms
//   kLifeBarAnimationMoveMask:  the fill group's mask to the same place
//   kLifeBarAnimationScaleFill: the fill image's scale along each growing axis of `orientation`
//                               to p x fillScale (never exactly 0), at `speed` scale units/ms
//   kLifeBarAnimationScaleMask: the fill group's mask scale the same way, from `maskScale`
//   kLifeBarAnimationRotate:    the fill image's rotation to initialAngle + p (finalAngle -
//                               initialAngle), at `speed` degrees/ms
// A speed of 0 takes 200 ms a step. `animation` may instead be a callback of the same shape
// (bar, segment, fraction, animated, done) that calls `done`.
//
// Empty and full places of a fill (or of the mask), from the fill extent W x H of the last fill
// image: final = (-inset.right, -inset.bottom); initial x = inset.left - W when orientation.x >
// 0, + W when < 0, inset.left when 0 (y likewise with the top inset and H).
//
// Ownership: the bar owns its images; running tweens hold their object, and their callbacks
// hold the bar weakly.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLText.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace vl {

class LifeBar;

inline constexpr std::string_view kLifeBarAnimationMove = "kLifeBarAnimationMove";
inline constexpr std::string_view kLifeBarAnimationMoveMask = "kLifeBarAnimationMoveMask";
inline constexpr std::string_view kLifeBarAnimationScaleFill = "kLifeBarAnimationScaleFill";
inline constexpr std::string_view kLifeBarAnimationScaleMask = "kLifeBarAnimationScaleMask";
inline constexpr std::string_view kLifeBarAnimationRotate = "kLifeBarAnimationRotate";

enum class LifeBarAnimation { Move, MoveMask, ScaleFill, ScaleMask, Rotate };
// A step of a custom fill animation: segment (from 1) to fraction 0..1, then `done`.
using LifeBarStep = std::function<void(LifeBar& bar, std::size_t segment, double fraction, bool animated,
                                       std::function<void()> done)>;
// One of the five kinds (by their constants' names in a record) or a custom step.
using LifeBarAnimationKind = std::variant<LifeBarAnimation, LifeBarStep>;

struct LifeBarInset {
    double left = 0, top = 0, right = 0, bottom = 0;
    static void schema(Schema<LifeBarInset>& s);
};
struct LifeBarVector {
    double x = 0, y = 0;
    static void schema(Schema<LifeBarVector>& s);
};

struct LifeBarOptions {
    std::optional<ImageParams> backgroundImage{}, foregroundImage{};
    std::vector<ImageParams> fillImages{};  // one a segment, segment 1 first; at least one
    // The fill group's mask file: nil gives "mask_life_bar" (a labelled bar: "mask_loading_bar")
    // in the global `generalResourcesFolder`; false leaves the group unmasked.
    Value mask{};
    double initialValue = 0;
    double barValue = 0;  // units a segment; 0 keeps every segment empty
    std::optional<double> totalValue{};
    double x = 0, y = 0;
    LifeBarInset fillInset{};
    LifeBarVector fillOffset{};
    LifeBarVector fillScale{1, 1};
    LifeBarVector maskScale{1, 1};
    double fillAnchorX = 0.5, fillAnchorY = 0.5;
    Value fillReferencePoint{};  // a reference-point constant; wins over the two anchors
    double speed = 1;
    LifeBarVector orientation{1, 0};
    LifeBarAnimationKind animation = LifeBarAnimation::Move;
    std::string transition = "linear";
    double initialAngle = 0, finalAngle = 0;
    // ---- the labelled bar's ----
    StyleRef labelStyle = 1;
    LifeBarVector labelOffset{};
    std::string labelFormat = "%s/%s", valueLabelFormat = "%d", totalLabelFormat = "%d";
    Value labelReferencePoint{};
    double anchorX = 0.5, anchorY = 0.5;
    static void schema(Schema<LifeBarOptions>& s);
};

class LifeBar : public engine::Group, public ImprovedTransitionControls {
public:
    using Options = LifeBarOptions;
    static constexpr double kZeroSpeedTime = 200;  // ms of a step when `speed` is 0
    static constexpr double kLabelTick = 20;       // ms between the label's counting steps

    // `new`. Raises "ERROR : VLLifeBar : new - at least one fill image expected", or "... -
    // <which> could not be made" for an image it cannot make.
    static std::shared_ptr<LifeBar> create(engine::App& app, Options options = {});
    // `newLabeled`: the same bar with the counting label "value/total" on top.
    static std::shared_ptr<LifeBar> createLabeled(engine::App& app, Options options = {});
    VL_BOUND(LifeBar);
    std::string typeName() const override { return "lifeBar"; }
    engine::App& app() const { return app_; }

    // Brings the bar to `value` (see above); `onComplete` after the last segment's step, before
    // this returns when not animated. A labelled bar counts its label to `value` first.
    void setValue(double value, bool animated = false, std::function<void()> onComplete = {});
    // The label's counting first, then the bar's tweens: cancel (no callback runs), pause, resume.
    void stop();
    void pause();
    void resume();
    // One step of the bar's own kind (what a custom animation replaces).
    void animateSegment(std::size_t segment, double fraction, bool animated, std::function<void()> done);

    // ---- fields ----
    const std::vector<engine::DisplayObjectPtr>& fillImages() const { return fills_; }
    const engine::GroupPtr& fillGroup() const { return fillGroup_; }
    const engine::DisplayObjectPtr& background() const { return background_; }
    const engine::DisplayObjectPtr& foreground() const { return foreground_; }
    // The last value given (nothing before the first setValue).
    std::optional<double> value() const { return value_; }
    double barValue() const { return o_.barValue; }
    std::optional<double> totalValue() const { return o_.totalValue; }
    double initialX() const { return initialX_; }
    double initialY() const { return initialY_; }
    double finalX() const { return finalX_; }
    double finalY() const { return finalY_; }
    const Options& options() const { return o_; }
    double fillAnchorX() const { return anchorX_; }
    double fillAnchorY() const { return anchorY_; }
    // The counting label of a labelled bar (nullptr for a plain one) and its number format.
    const std::shared_ptr<UpdatableText>& label() const { return label_; }
    const std::string& labelNumberFormat() const { return labelFormat_; }

private:
    explicit LifeBar(engine::App& app) : app_(app) {}
    // Drives steps[i..] one after another; a later setValue ends the chain (`sequence` moved on).
    void chain(std::shared_ptr<const std::vector<std::pair<std::size_t, double>>> steps, std::size_t i,
               std::uint64_t sequence, bool animated, std::function<void()> onComplete);
    void step(std::size_t segment, double fraction, bool animated, std::function<void()> done);
    void tween(const engine::DisplayObjectPtr& object, TweenParams params, double time, std::function<void()> done);
    double stepTime(double distance) const;

    engine::App& app_;
    Options o_;
    engine::DisplayObjectPtr background_, foreground_;
    engine::GroupPtr fillGroup_;
    std::vector<engine::DisplayObjectPtr> fills_;
    std::optional<double> value_{};
    double initialX_ = 0, initialY_ = 0, finalX_ = 0, finalY_ = 0;
    double anchorX_ = 0.5, anchorY_ = 0.5;
    std::shared_ptr<UpdatableText> label_;
    std::string labelFormat_;
    std::uint64_t sequence_ = 0;
};

// The module "vllibrary.VLLifeBar": `new` and `newLabeled`; loading it sets the five animation
// constants as globals of their own names.
class LifeBarModule : public ModuleObject {
public:
    explicit LifeBarModule(engine::App& app);
    VL_BOUND(LifeBarModule);
    std::string typeName() const override { return "VLLifeBar"; }
    std::shared_ptr<LifeBar> create(LifeBarOptions options = {}) const { return LifeBar::create(app(), std::move(options)); }
    std::shared_ptr<LifeBar> createLabeled(LifeBarOptions options = {}) const {
        return LifeBar::createLabeled(app(), std::move(options));
    }
};

}  // namespace vl
