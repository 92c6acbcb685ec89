#pragma once
// VLAccelerometerControl: steering by tilting the device. Every "accelerometer" reading (while
// active) is scaled, clamped and turned into a position inside the configured ranges, then
// re-posted as the runtime event "accelerometerControl". The run loop reads `xGravity`.
//
// A reading, in order:
//   1. the axes: the raw x values are the reading's x components, or its y components when
//      horizontalAxis is "y"; the raw y values likewise (x components when verticalAxis is
//      "x"). These are kept as the last raw reading (calibrate reads them).
//   2. scaled: xGravity = xOrientation × xAcceleration × (raw x gravity + xGravityOffset),
//      yGravity = yOrientation × (−yAcceleration) × (raw y gravity + yGravityOffset); the
//      instants likewise with their own offsets. The y gain enters negated.
//   3. the gravities clamped into [xGravityMin, xGravityMax] and [yGravityMin, yGravityMax]
//      (the instants are not clamped);
//   4. the instants added to the totals;
//   5. x = ½ (xMax + xMin + xGravityScale × xGravity × (xMax − xMin)), clamped to the range;
//      y likewise. With the defaults, gravity 0 is the centre and ±0.5 the edges.
//   6. the event posted.
//
// Event "accelerometerControl" (AccelerometerControlEvent): the reading's fields, with name =
// "accelerometerControl" and x, y, xGravity, yGravity, xInstant, yInstant, xGravityTotal,
// yGravityTotal set to the derived values (zGravity, isShake and deltaTime pass through). Other
// listeners of "accelerometer" keep the platform's own reading.
//
// Orientation: the device's "orientation" events re-map the axes while active (see
// setOrientation); an orientation outside `suportedOrientations` is ignored.
//
// Ownership: whoever made the control holds it; its listening ends with it, so a dropped
// control hears nothing more.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Accelerometer.hpp"
#include "vllibrary/VLFactoryModule.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSteeringControl.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kAccelerometerControlEvent = "accelerometerControl";

// The event "accelerometerControl" (vllibrary/VLEvents.hpp).
struct AccelerometerControlEvent {
    static constexpr std::string_view kName = kAccelerometerControlEvent;
    engine::AccelerometerEvent reading;  // the reading it came from
    double x = 0, y = 0;
    double xGravity = 0, yGravity = 0, xInstant = 0, yInstant = 0;
    double xGravityTotal = 0, yGravityTotal = 0;
    Value toValue() const;
    static AccelerometerControlEvent fromValue(const Value& record);
};

// The options of `new`. Designated initialisers name what differs from the defaults.
struct AccelerometerControlOptions {
    // Ranges of x and y, content units; absent: the screen's left, right, top and bottom (the
    // globals screenLeft ... screenBottom when set, else the content area).
    std::optional<double> xMin{}, xMax{}, yMin{}, yMax{};
    // Gains on the raw readings.
    double xAcceleration = 1, yAcceleration = 1;
    // Added to the raw readings; creation ends with a calibration, which sets all four to 0.
    double xGravityOffset = 0, yGravityOffset = 0, xInstantOffset = 0, yInstantOffset = 0;
    // Clamps of the scaled gravities.
    double xGravityMin = -0.5, xGravityMax = 0.5, yGravityMin = -0.5, yGravityMax = 0.5;
    // How far a gravity reaches across its range (2 with a clamp of 0.5: exactly the edges).
    double xGravityScale = 2, yGravityScale = 2;
    // Samples per second, set on the device's accelerometer at creation.
    double frequency = 10;
    // The orientations followed. A shorter list is completed position by position from the
    // default list (one entry given: the default's second entry follows it); an empty list
    // stops creation.
    std::vector<std::string> suportedOrientations{"portrait", "portraitUpsideDown"};
    static void schema(Schema<AccelerometerControlOptions>& s);
};

// The four scaled values of one reading (before the clamp).
struct TiltValues {
    double xGravity = 0, yGravity = 0, xInstant = 0, yInstant = 0;
    static void schema(Schema<TiltValues>& s);
};

class VLAccelerometerControl : public SteeringControl {
public:
    using Options = AccelerometerControlOptions;

    // `new`: an inactive control at the centre of its ranges, calibrated, mapped to the device's
    // orientation (or the list's first one when the device's is not in the list). Raises
    // "ERROR : GameControl : addAccelerometerControl - Suported orientations is empty!".
    static std::shared_ptr<VLAccelerometerControl> create(engine::App& app, Options options = {});
    VLAccelerometerControl(engine::App& app, Options options);
    std::string typeName() const override { return "accelerometerControl"; }
    // The face: the steering control's, the readings' operations below as methods, and the
    // fields below by their names.
    VL_BOUND(VLAccelerometerControl);

    // ---- steering ----
    // Listens to the device's "accelerometer" and "orientation" events.
    void activate() override;
    void deactivate() override;
    // Each offset becomes the negated last raw reading of its component (0 before any
    // reading). The totals go on counting from where they are.
    void calibrate() override;
    void initialize() override;

    // ---- readings ----
    // The axis mapping of "portrait" (x, y, +1, +1), "portraitUpsideDown" (x, y, −1, −1),
    // "landscapeLeft" (y, x, +1, +1) or "landscapeRight" (y, x, −1, −1), when the orientation
    // is in the list; anything else leaves the mapping as it is.
    void setOrientation(std::string_view orientation);
    // An "orientation" event: setOrientation(event.type).
    void onChangeOrientation(const Value& event);
    // Steps 1 and 2 of a reading: records the raw reading and returns the scaled values.
    TiltValues getGravityForEvent(const engine::AccelerometerEvent& event);
    // A whole reading (steps 1 to 6).
    void onAccelerate(const engine::AccelerometerEvent& event);

    // ---- fields ----
    // The options as completed at creation (ranges filled in), offsets as last calibrated.
    const Options& options() const { return options_; }
    double xMin() const { return *options_.xMin; }
    double xMax() const { return *options_.xMax; }
    double yMin() const { return *options_.yMin; }
    double yMax() const { return *options_.yMax; }
    const std::string& horizontalAxis() const { return horizontalAxis_; }
    const std::string& verticalAxis() const { return verticalAxis_; }
    double xOrientation() const { return xOrientation_; }
    double yOrientation() const { return yOrientation_; }
    // The last raw reading after the axis choice (absent before the first).
    std::optional<double> accelerometerXGravity() const { return rawXGravity_; }
    std::optional<double> accelerometerYGravity() const { return rawYGravity_; }
    std::optional<double> accelerometerXInstant() const { return rawXInstant_; }
    std::optional<double> accelerometerYInstant() const { return rawYInstant_; }
    // The derived values of the last reading (0 before the first).
    double xGravity() const { return xGravity_; }
    double yGravity() const { return yGravity_; }
    double xInstant() const { return xInstant_; }
    double yInstant() const { return yInstant_; }
    // Running sums of the instants (absent, counting as 0, before the first reading).
    std::optional<double> xGravityTotal() const { return xGravityTotal_; }
    std::optional<double> yGravityTotal() const { return yGravityTotal_; }

private:
    engine::App& app_;
    Options options_;
    engine::ScopedConnection listening_[2];  // the accelerometer and the orientation, while active
    std::string horizontalAxis_ = "x", verticalAxis_ = "y";
    double xOrientation_ = 1, yOrientation_ = 1;
    std::optional<double> rawXGravity_, rawYGravity_, rawXInstant_, rawYInstant_;
    double xGravity_ = 0, yGravity_ = 0, xInstant_ = 0, yInstant_ = 0;
    std::optional<double> xGravityTotal_, yGravityTotal_;
};

// The module "vllibrary.VLAccelerometerControl": its `new` is VLAccelerometerControl::create.
using AccelerometerControlModule = FactoryModule<VLAccelerometerControl, modules::VLAccelerometerControl>;

}  // namespace vl
