/*
 * Measures time by adding up the spans between accounting points on the engine's tick clock, and
 * reports each change as a runtime event. A repeating timer drives tickEvent, which calls update;
 * update turns the span since the last reference into a signed change, and setTime limits the
 * result and sends the event. The reference and origin ticks are shared by update, pause, resume
 * and reset, so each of these must leave them consistent for the next accounting. Objects are made
 * through create, because sending an event needs a shared owner.
 */
#include "vllibrary/VLChronometer.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/Events.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

namespace {
// The timer's id as the controls look it up, made once (a chronometer pauses at every death).
const Value& chronometerTimerId() {
    static const Value id(kChronometerTimer);
    return id;
}
}  // namespace

void ChronometerParams::schema(Schema<ChronometerParams>& s) {
    using P = ChronometerParams;
    s.field("tick", &P::tick)
        .field("countdown", &P::countdown)
        .field("initialTime", &P::initialTime)
        .field("minTime", &P::minTime)
        .field("maxTime", &P::maxTime)
        .completesRecord();
}

Value ChronometerEvent::toValue() const {
    Value e = engine::makeEvent(kName);
    e.set("phase", Value(kPhases.name(phase)));
    e.set("target", Value(target));
    e.set("tick", tick);
    e.set("tickCount", tickCount);
    e.set("time", time);
    // The "timeUp" record leaves this field out, so fromValue gives 0 for it there.
    if (phase == ChronometerPhase::TimeChanged) e.set("elapsedTime", elapsedTime);
    return e;
}

ChronometerEvent ChronometerEvent::fromValue(const Value& r) {
    return {kPhases.from(r.get("phase"), ChronometerPhase::TimeChanged),
            r.get("target").asObjectOf<Chronometer>(),
            r.get("tick").numberOr(0),
            static_cast<int>(r.get("tickCount").numberOr(0)),
            r.get("time").numberOr(0),
            r.get("elapsedTime").numberOr(0)};
}

Chronometer::Chronometer(engine::App& app, Params params) : TimerControls(app), app_(app), params_(params) {}

std::shared_ptr<Chronometer> Chronometer::create(engine::App& app, Params params) {
    auto c = std::make_shared<Chronometer>(app, params);
    c->markReference();
    // Cannot move into the constructor: reset sends an event, and send calls shared_from_this,
    // which works only once a shared_ptr owns the object.
    c->reset();
    return c;
}

double Chronometer::nowSeconds() const { return app_.runtime().now() / 1000; }

void Chronometer::markReference() {
    referenceTime_ = nowSeconds();
    referenceTicks_ = app_.runtime().ticks();
}

void Chronometer::send(ChronometerPhase phase) {
    app_.runtime().dispatchEvent(ChronometerEvent{phase, std::static_pointer_cast<Chronometer>(shared_from_this()),
                                                  params_.tick, tickCount_, time_, elapsedTime_});
}

void Chronometer::setTime(double value) {
    // Stored before the event is sent, so a handler reading the time sees the limited value. With
    // a countdown at 0.4 s, minTime 0 and a 1 s step, value is -0.6: the time becomes 0 and the
    // phase is "timeUp".
    time_ = std::min(std::max(value, params_.minTime), params_.maxTime);
    // The test uses the value before limiting.
    const bool up = params_.countdown ? value <= params_.minTime : value >= params_.maxTime;
    send(up ? ChronometerPhase::TimeUp : ChronometerPhase::TimeChanged);
}

void Chronometer::incrementTime(double delta) {
    // Grows by the full step even when setTime cuts the time at a bound, so it can exceed the
    // distance the time has moved.
    elapsedTime_ += std::fabs(delta);
    setTime(time_ + delta);
}

void Chronometer::update() {
    const engine::Ticks now = app_.runtime().ticks();
    const auto seconds = [this](engine::Ticks t) {
        return static_cast<double>(t - originTicks_) / (1000.0 * engine::Runtime::kTicksPerMs);
    };
    // Both readings are taken relative to the origin. With the origin at 2 s, the reference at 3 s
    // and now at 3.5 s, this is 1.5 - 1 = 0.5 s.
    const double difference = seconds(now) - seconds(referenceTicks_);
    if (params_.countdown)
        decreaseTime(difference);
    else
        increaseTime(difference);
    // After the event has been handled.
    markReference();
}

void Chronometer::tickEvent() {
    // Counted first, so the event sent by update already carries the number of this tick.
    ++tickCount_;
    update();
}

void Chronometer::start() {
    // Ends an earlier run and clears a pause, so calling start twice leaves one ticking timer. It
    // has to come before the flag below, since stop sets that flag to true.
    stop();
    stoped_ = false;
    // The callback holds a weak pointer because a strong one would keep the chronometer alive for
    // as long as the timer runs.
    std::weak_ptr<Chronometer> weak = std::static_pointer_cast<Chronometer>(shared_from_this());
    // tickEventClosure
    startTimer(
        std::string(kChronometerTimer), std::fabs(params_.tick),
        [weak](const TimerEvent& e) {
            if (auto c = weak.lock())
                c->tickEvent();
            else if (e.timer)
                e.timer->cancel();  // the chronometer was dropped while running: its tick ends too
        },
        0);
}

void Chronometer::stop() {
    // Forgets a pause, so a resume after stop does nothing; only start gets the chronometer
    // running again.
    paused_.reset();
    stoped_ = true;
    stopTimer(chronometerTimerId());
}

void Chronometer::pause() {
    if (paused_.value_or(false) || stoped_) return;
    paused_ = true;
    // Also moves the reference to the moment of the pause, which resume relies on to measure the
    // paused span.
    update();
    pauseTimer(chronometerTimerId());
}

void Chronometer::resume() {
    if (!paused_.value_or(false) || stoped_) return;
    paused_ = false;
    // Shifting the origin keeps the chronometer's own clock continuous. With the origin at 0 s,
    // paused at 5 s and resumed at 8 s, the origin becomes 3 s, and the new reference reads 8 - 3
    // = 5 s, as it did at the pause.
    originTicks_ += app_.runtime().ticks() - referenceTicks_;  // the paused span is not counted
    markReference();
    resumeTimer(chronometerTimerId());
}

void Chronometer::reset() {
    tickCount_ = 0;
    elapsedTime_ = 0;
    markReference();
    originTicks_ = referenceTicks_;
    // Comes last so that the event carries the cleared counters. The initial time passes the same
    // bound test as any other: a countdown with initialTime 0 and minTime 0 sends "timeUp" at
    // once. The timer and the stopped and paused states are left alone, so a running chronometer
    // goes on ticking.
    setTime(params_.initialTime);
}

void Chronometer::bind(Binder<Chronometer>& b) {
    using C = Chronometer;
    b.name("VLChronometer")
        .method("start", &C::start)
        .method("stop", &C::stop)
        .method("pause", &C::pause)
        .method("resume", &C::resume)
        .method("reset", &C::reset)
        .method("increaseTime", &C::increaseTime)
        .method("decreaseTime", &C::decreaseTime)
        .property("time", &C::time, &C::setTime)
        .property("tickCount", &C::tickCount)
        .property("elapsedTime", &C::elapsedTime)
        .property("stoped", &C::stoped);
}

ChronometerModule::ChronometerModule(engine::App& app) : ModuleObject(app) {
    vlRequire(app).require(libModule(app, modules::VLTimer));
    setGlobal(app, "kChronometerEvent", Value(kChronometerEvent));
}

void ChronometerModule::bind(Binder<ChronometerModule>& b) {
    b.name("VLChronometer").function("new", &Chronometer::create);
}

VL_REGISTER_MODULE(modules::VLChronometer, moduleValue<ChronometerModule>);

}  // namespace vl
