#pragma once
// engine::Accelerometer (app.get<engine::Accelerometer>()): the device's accelerometer as the
// runtime sees it. While running it sends a runtime "accelerometer" event at its sampling rate
// (10 per second by default), on the virtual clock:
//   {name = "accelerometer", xGravity, yGravity, zGravity (the gravity vector in units of g,
//    device axes: x to the right, y up the screen, z out of it), xInstant, yInstant, zInstant
//   (change of each since the previous sample), isShake = false, deltaTime (seconds since the
//   previous sample)}.
// A desktop has no sensor: the tilt keys set a target for the x gravity (kKeyTilt to either
// side, 0 level) and every sample moves it toward the target by rampPerSecond per second of
// virtual time; the device lies level otherwise (gravity (0, 0, -1)).
//
// The keys tilt as a player tilts a phone to steer: about 24 degrees (an x gravity of 0.4), a
// little past where the game's steering is at its full speed and its control at its clamp
// (0.22 and 0.33 of g), reached in a tenth of a second. So a held key steers fully from the
// second sample at the game's rate of 20 a second, and a released one is off the clamp at the
// first sample after the release and level at the second: the hero answers at once, and does
// not keep running at full speed while the tilt comes back (as a tilt of a whole g would).
#include "engine/Runtime.hpp"

namespace engine {

class App;

struct AccelerometerReading {
    double xGravity = 0, yGravity = 0, zGravity = -1;
    double xInstant = 0, yInstant = 0, zInstant = 0;
};

// The runtime event "accelerometer" (its record as above, fields in that order).
struct AccelerometerEvent {
    static constexpr std::string_view kName = "accelerometer";
    AccelerometerReading reading;
    bool isShake = false;
    double deltaTime = 0;  // s
    vl::Value toValue() const;
    static AccelerometerEvent fromValue(const vl::Value& record);
};

class Accelerometer {
public:
    static constexpr double kDefaultFrequency = 10;  // samples per second
    static constexpr double kMaxFrequency = Runtime::kFps;  // at most one sample per frame
    static constexpr double kDefaultRampPerSecond = 4;  // x gravity change per second toward the target
    static constexpr double kKeyTilt = 0.4;  // the x gravity a held tilt key steers to, either side

    explicit Accelerometer(App& app);
    ~Accelerometer();
    Accelerometer(const Accelerometer&) = delete;
    Accelerometer& operator=(const Accelerometer&) = delete;

    // Samples per second, clamped to 1..60; a running sampler restarts at the new rate.
    // Not a number or not above 0: ignored.
    void setFrequency(double hz);
    double frequency() const { return frequency_; }
    double intervalMs() const { return 1000.0 / frequency_; }

    // Starts or stops the samples (the window driver starts them; headless runs have none).
    void start();
    void stop();
    bool running() const { return timer_ != 0; }

    // Where the x gravity goes (the tilt keys: ±kKeyTilt or 0), clamped to -1..1.
    void setTiltTarget(double x);
    double tiltTarget() const { return target_; }
    // x gravity per second of virtual time that a sample moves toward the target.
    void setRampPerSecond(double rate) { ramp_ = rate > 0 ? rate : kDefaultRampPerSecond; }
    double rampPerSecond() const { return ramp_; }

    // The last sample sent (the level device before the first).
    const AccelerometerReading& reading() const { return reading_; }

private:
    void sample(double now);

    App& app_;
    TimerId timer_ = 0;
    double frequency_ = kDefaultFrequency;
    double ramp_ = kDefaultRampPerSecond;
    double target_ = 0;
    double lastSample_ = 0;
    AccelerometerReading reading_;
};

}  // namespace engine
