#pragma once
// VLPowerBar: a marker image on a straight path drawn over a background image. Its value, 0 to
// 100, is how far along the path the marker stands. The marker is placed at once (setValue), or
// run back and forth along the path a number of legs before it stops, optionally ending at a
// value (start, startWithValue); the run's phases are the runtime event "powerBar".
//
// The path runs per axis from the background's position c, its size s (width for x, height for
// y), the inset p of the start side (left, top) and q of the end side (right, bottom), by the
// sign of the orientation's component on that axis:
//     > 0: from c + p − s/2 to c − q + s/2;   < 0: from c + p + s/2 to c − q − s/2;
//     0:   from c + p to c − q.
// With the default orientation (x 0, y 1) the marker runs down the bar's vertical centre line
// from the top edge (value 0) to the bottom edge (value 100), each end pulled in by its inset.
//
// A free run start(finalCount, finalValue) keeps a counter c, from animationTimes; step "forth":
// when finalCount is given and c equals it, a leg to finalValue's place and stop() on arrival
// (no final value: stop() at once); else, while c > 0, a leg to the end point with step "back"
// on arrival, c − 1; else stop(). Step "back" is the same toward the start point. start posts
// "start" after its first step. A leg takes (distance left) ÷ speed ms, linearly; a leg begun
// in another leg's completion steps from the next frame, so a run of n legs may end up to a
// frame or two per leg after n times its length.
//
// Event "powerBar" (PowerBarEvent): {name = "powerBar", target = the bar, phase = "start",
// "pause", "resume" or "stop", value = getValue() when posted}.
//
// Ownership: the bar's parent holds it; it owns its background and marker. A leg's tween holds
// the marker until it ends, and its callbacks hold the bar weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLEvents.hpp"
#include "vllibrary/VLFactoryModule.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kPowerBarEvent = "powerBar";

class VLPowerBar;

enum class PowerBarPhase { Start, Pause, Resume, Stop };

// The event "powerBar" (vllibrary/VLEvents.hpp).
struct PowerBarEvent {
    static constexpr std::string_view kName = kPowerBarEvent;
    static constexpr EventPhases<PowerBarPhase, 4> kPhases{{"start", "pause", "resume", "stop"}};
    std::shared_ptr<VLPowerBar> target;
    PowerBarPhase phase = PowerBarPhase::Start;
    double value = 0;
    Value toValue() const;
    static PowerBarEvent fromValue(const Value& record);
};

// Along which axes the path runs and which way (the sign of each component).
struct PowerBarOrientation {
    double x = 0, y = 1;
    static void schema(Schema<PowerBarOrientation>& s);
};

// The options of `new`.
struct PowerBarOptions {
    ImageParams backgroundImage{};
    ImageParams markerImage{};
    // Shifts of the path's ends, content units.
    double markerInsetLeft = 0, markerInsetTop = 0, markerInsetRight = 0, markerInsetBottom = 0;
    double speed = 0.25;      // content units per ms of the marker's legs
    int animationTimes = 10;  // legs of a free run
    PowerBarOrientation orientation{};
    static void schema(Schema<PowerBarOptions>& s);
};

class VLPowerBar : public engine::Group, public ImprovedTransitionControls {
public:
    using Options = PowerBarOptions;

    // `new`: the background at the group's origin, the marker above it at the start point.
    // Raises "ERROR : VLPowerBar : new - <backgroundImage|markerImage> could not be made" when
    // an image is missing.
    static std::shared_ptr<VLPowerBar> create(engine::App& app, Options options = {});
    explicit VLPowerBar(engine::App& app) : app_(app) {}
    // The face: the group's, the tween registry's, the operations below as methods and the
    // fields below by their names (a point as {x, y}).
    VL_BOUND(VLPowerBar);

    // ---- placing ----
    // The marker at once at the value's place; a value outside 0..100 lies on the path's
    // extension.
    void setValue(double value);
    // 100 × min(1, |(d − m) ÷ d|), d the path's length and m the marker's distance from the end
    // point; 0 on a path of length 0.
    double getValue() const;
    // The start point + (end point − start point) × value ÷ 100.
    engine::Point getMarkerPositionForValue(double value) const;
    // The marker on the start point; posts nothing.
    void reset();

    // ---- running ----
    // A linear tween of the marker to (x, y) at `speed`, held in the bar's registry; then
    // `onComplete`.
    void animateMarker(double x, double y, std::function<void()> onComplete = {});
    // A free run (see above); posts "start".
    void start(std::optional<int> finalCount = std::nullopt, std::optional<double> finalValue = std::nullopt);
    // `animationCount` (0 when absent) legs back and forth, then a last leg to `value`:
    // start(animationTimes − animationCount, value).
    void startWithValue(std::optional<double> value, std::optional<int> animationCount = std::nullopt);
    // The bar's tweens paused or resumed; posts "pause" or "resume".
    void pause();
    void resume();
    // The bar's tweens cancelled (no leg completes, no further leg starts); posts "stop".
    void stop();

    // ---- fields ----
    const engine::DisplayObjectPtr& background() const { return background_; }
    const engine::DisplayObjectPtr& marker() const { return marker_; }
    double initialX() const { return initial_.x; }
    double initialY() const { return initial_.y; }
    double finalX() const { return final_.x; }
    double finalY() const { return final_.y; }
    double speed() const { return speed_; }
    int animationTimes() const { return animationTimes_; }

private:
    struct Run {
        int count;
        std::optional<int> finalCount;
        std::optional<double> finalValue;
    };
    void step(const std::shared_ptr<Run>& run, bool forth);
    void post(PowerBarPhase phase);

    engine::App& app_;
    engine::DisplayObjectPtr background_, marker_;
    engine::Point initial_, final_;
    double speed_ = 0.25;
    int animationTimes_ = 10;
};

// The module "vllibrary.VLPowerBar": its `new` is VLPowerBar::create.
using PowerBarModule = FactoryModule<VLPowerBar, modules::VLPowerBar>;

}  // namespace vl
