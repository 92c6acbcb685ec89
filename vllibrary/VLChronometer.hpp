#pragma once
// VLChronometer: stopwatches and countdowns in seconds of the engine clock. A chronometer ticks
// on a repeating named timer of its own ("kChronometerTimer"); each tick accounts the time
// elapsed since the previous accounting, so the measured time does not depend on how regularly
// the timer fires (a 1 ms tick fires once per frame). Every change of the time is announced,
// synchronously, as the runtime event "chronometer" (ChronometerEvent) with the phase
// "timeChanged" or "timeUp".
//
// Its record: {name = "chronometer", phase, target = the chronometer, tick, tickCount, time,
// elapsedTime (timeChanged only)}.
//
// States: stopped (initial: `stoped` true), running, paused. Reaching a bound does not stop it:
// it keeps ticking and sends "timeUp" at every tick until it is stopped.
//
// Ownership: the owner holds the chronometer; its ticking timer does not keep it alive.
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Runtime.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLEvents.hpp"
#include "vllibrary/VLTimer.hpp"

namespace engine {
class App;
}

namespace vl {

// The runtime event of every chronometer.
inline constexpr std::string_view kChronometerEvent = "chronometer";
// The id of the ticking timer among the chronometer's timer controls.
inline constexpr std::string_view kChronometerTimer = "kChronometerTimer";

class Chronometer;

enum class ChronometerPhase { TimeChanged, TimeUp };

// The event "chronometer" (vllibrary/VLEvents.hpp).
struct ChronometerEvent {
    static constexpr std::string_view kName = kChronometerEvent;
    static constexpr EventPhases<ChronometerPhase, 2> kPhases{{"timeChanged", "timeUp"}};
    ChronometerPhase phase = ChronometerPhase::TimeChanged;
    std::shared_ptr<Chronometer> target;
    double tick = 0;   // ms
    int tickCount = 0;
    double time = 0;   // s
    double elapsedTime = 0;  // s; in the record of "timeChanged" only
    Value toValue() const;
    static ChronometerEvent fromValue(const Value& record);
};

// The parameters of `new`.
struct ChronometerParams {
    double tick = 1000;       // ms between ticks (its absolute value is used)
    bool countdown = false;   // true: the time runs down
    double initialTime = 0;   // s, set by reset
    double minTime = 0;       // s, lower bound
    double maxTime = std::numeric_limits<double>::infinity();  // s, upper bound
    // The record's fields; the fields it lacks are filled into it from the defaults.
    static void schema(Schema<ChronometerParams>& s);
};

class Chronometer : public Object, public TimerControls {
public:
    using Params = ChronometerParams;

    // `new`: a stopped chronometer, already reset (which sent one event).
    static std::shared_ptr<Chronometer> create(engine::App& app, Params params = {});
    Chronometer(engine::App& app, Params params);
    // For dynamic callers: the operations (the chronometer first) and the live fields.
    VL_BOUND(Chronometer);
    std::string typeName() const override { return "chronometer"; }

    // ---- operations ----
    // The time limited to [minTime, maxTime]; "timeUp" when the value given reaches the bound the
    // chronometer runs toward, "timeChanged" otherwise.
    void setTime(double seconds);
    // Adds |delta| to elapsedTime and sets time + delta.
    void incrementTime(double delta);
    void increaseTime(double delta) { incrementTime(delta); }
    void decreaseTime(double delta) { incrementTime(-delta); }
    // Stops, then ticks every |tick| ms. It neither resets nor accounts.
    void start();
    // Stopped; the time since the last tick is not accounted.
    void stop();
    // Running only: one event covering the time up to the pause, then the timer waits.
    void pause();
    // Paused only: the paused span is not counted.
    void resume();
    // tickCount and elapsedTime 0, the time initialTime (one event).
    void reset();
    // Accounts the time since the last accounting (one event).
    void update();
    // One tick: tickCount + 1, then update.
    void tickEvent();

    // ---- fields ----
    double tick() const { return params_.tick; }
    bool countdown() const { return params_.countdown; }
    double initialTime() const { return params_.initialTime; }
    double minTime() const { return params_.minTime; }
    double maxTime() const { return params_.maxTime; }
    double referenceTime() const { return referenceTime_; }  // engine clock at the last accounting, s
    double elapsedTime() const { return elapsedTime_; }      // s of change since reset, by absolute value
    bool stoped() const { return stoped_; }
    int tickCount() const { return tickCount_; }
    double time() const { return time_; }                    // s
    // Absent until the first pause.
    std::optional<bool> paused() const { return paused_; }

private:
    void send(ChronometerPhase phase);
    double nowSeconds() const;
    // Takes the accounting reference now.
    void markReference();


    engine::App& app_;
    Params params_;
    double referenceTime_ = 0, elapsedTime_ = 0;
    // The accounted span is measured on the chronometer's own clock (ticks since its reset, the
    // paused spans left out), so that its sum is the same whatever frame it began on.
    engine::Ticks referenceTicks_ = 0, originTicks_ = 0;
    bool stoped_ = true;
    int tickCount_ = 0;
    double time_ = 0;
    std::optional<bool> paused_;
};

// The module "vllibrary.VLChronometer" (loads VLTimer and sets the global kChronometerEvent):
// `new` (parameters record) gives a chronometer.
class ChronometerModule : public ModuleObject {
public:
    explicit ChronometerModule(engine::App& app);
    VL_BOUND(ChronometerModule);
};

}  // namespace vl
