/*
 * Slides a marker along a straight path over a background image. create works out the two ends
 * once; values from 0 to 100 map linearly onto the path, and getValue derives the value from the
 * marker's place instead of storing it. start drives the marker back and forth through step, which
 * each transition's completion calls again while a shared Run counts the passes down. start,
 * pause, resume and stop each dispatch an event that carries the current value.
 */
#include "vllibrary/VLPowerBar.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Events.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {

// The path's ends on one axis: `start` is where value 0 lies and `end` where value 100 lies.
// `start` may be the larger of the two.
struct Span {
    double start, end;
};

// One axis of the path: position c, size s, start inset p, end inset q, orientation sign.
Span pathSpan(double c, double s, double p, double q, double orientation) {
    // With c = 100, s = 200, p = 10 and q = 20, a positive orientation runs from 100 + 10 - 100 =
    // 10 to 100 - 20 + 100 = 180. A negative one starts from the opposite edge: without insets it
    // runs from 200 to 0. Zero ignores the size, so without insets both ends fall on c and the
    // marker does not move on this axis.
    if (orientation > 0) return {c + p - s / 2, c - q + s / 2};
    if (orientation < 0) return {c + p + s / 2, c - q - s / 2};
    return {c + p, c - q};
}

double distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

engine::DisplayObjectPtr makeImage(engine::App& app, const ImageParams& params, const char* which) {
    auto image = VLStyle::newImage(app, params);
    // A missing image stops create with an error that names the option, so no bar is returned
    // without its background or marker.
    if (!image) throw Error(std::string("ERROR : VLPowerBar : new - ") + which + " could not be made");
    return image;
}

}  // namespace

std::shared_ptr<VLPowerBar> VLPowerBar::create(engine::App& app, Options options) {
    auto bar = std::make_shared<VLPowerBar>(app);
    bar->background_ = makeImage(app, options.backgroundImage, "backgroundImage");
    bar->insert(bar->background_);
    const auto& bg = *bar->background_;
    // The path is measured from the background's position and size at this moment; moving or
    // resizing the background later does not shift it.
    const Span xs = pathSpan(bg.x(), bg.width(), options.markerInsetLeft, options.markerInsetRight, options.orientation.x);
    const Span ys = pathSpan(bg.y(), bg.height(), options.markerInsetTop, options.markerInsetBottom, options.orientation.y);
    bar->initial_ = {xs.start, ys.start};
    bar->final_ = {xs.end, ys.end};
    bar->marker_ = makeImage(app, options.markerImage, "markerImage");
    bar->marker_->setPosition(bar->initial_.x, bar->initial_.y);
    bar->insert(bar->marker_);
    bar->speed_ = options.speed;
    bar->animationTimes_ = options.animationTimes;
    addImprovedTransitionControlsToTable(*bar);
    bar->reset();
    return bar;
}

// ---- placing ----

engine::Point VLPowerBar::getMarkerPositionForValue(double value) const {
    // With ends at 10 and 180, value 25 gives 10 + 170 * 25 / 100 = 52.5. The value is not
    // clamped, so 120 lands beyond the end, at 214.
    return {initial_.x + (final_.x - initial_.x) * value / 100, initial_.y + (final_.y - initial_.y) * value / 100};
}

void VLPowerBar::setValue(double value) {
    const engine::Point p = getMarkerPositionForValue(value);
    marker_->setPosition(p.x, p.y);
}

double VLPowerBar::getValue() const {
    const double d = distance(initial_.x, initial_.y, final_.x, final_.y);
    if (d == 0) return 0;  // a path without length has only its start
    // Measures the distance still left to the end: with a path of 170 and the marker at 52.5, m is
    // 127.5 and the result is 100 * 42.5 / 170 = 25. The result stays within 0 to 100, so only
    // values in that range come back as they were set.
    const double m = distance(marker_->x(), marker_->y(), final_.x, final_.y);
    return 100 * std::min(1.0, std::fabs((d - m) / d));
}

void VLPowerBar::reset() { marker_->setPosition(initial_.x, initial_.y); }

// ---- running ----

void VLPowerBar::animateMarker(double x, double y, std::function<void()> onComplete) {
    TweenParams params;
    params.x = x;
    params.y = y;
    params.transition = "linear";
    // The time follows from the distance, so the marker moves at the same pace on short and long
    // ways: 170 units at speed 0.5 take 340. speed_ must not be zero.
    params.time = distance(marker_->x(), marker_->y(), x, y) / speed_;
    if (onComplete) params.onComplete = [done = std::move(onComplete)](const Value&) { done(); };
    startTransition(VLTransitionImproved::to(app_, marker_, std::move(params)));
}

// Plays one pass and arranges the next in the opposite direction. With a count of 3 and no
// finalCount the marker goes to the end, back and to the end again, then stops there.
void VLPowerBar::step(const std::shared_ptr<Run>& run, bool forth) {
    // Completions hold the bar weakly, so a running transition does not keep a discarded bar
    // alive; its chain simply ends.
    std::weak_ptr<VLPowerBar> weak = std::static_pointer_cast<VLPowerBar>(self());
    auto then = [weak](std::function<void(VLPowerBar&)> next) {
        return [weak, next = std::move(next)] {
            if (auto bar = weak.lock()) next(*bar);
        };
    };
    // Tested before the countdown, so a finalCount equal to the starting count sends the marker to
    // the final value without a single full pass.
    if (run->finalCount && run->count == *run->finalCount) {
        if (run->finalValue) {
            const engine::Point p = getMarkerPositionForValue(*run->finalValue);
            animateMarker(p.x, p.y, then([](VLPowerBar& bar) { bar.stop(); }));
        } else {
            stop();
        }
    } else if (run->count > 0) {
        const engine::Point& target = forth ? final_ : initial_;
        animateMarker(target.x, target.y, then([run, forth](VLPowerBar& bar) { bar.step(run, !forth); }));
        // The next step must see the lowered count, so this relies on the completion arriving
        // after this line.
        --run->count;
    } else {
        stop();
    }
}

void VLPowerBar::start(std::optional<int> finalCount, std::optional<double> finalValue) {
    // Each start gets a Run of its own, so the countdown begins at animationTimes_ again and that
    // member stays unchanged.
    step(std::make_shared<Run>(Run{animationTimes_, finalCount, finalValue}), true);
    post(PowerBarPhase::Start);
}

void VLPowerBar::startWithValue(std::optional<double> value, std::optional<int> animationCount) {
    // Turns the number of passes to play into the count at which to leave off: with
    // animationTimes_ 10 and animationCount 3, finalCount is 7, so passes run at 10, 9 and 8
    // before the marker heads for the value. Without a count it heads there at once. A count above
    // animationTimes_ gives a negative finalCount that is not reached, so the run ends at zero and
    // ignores the value.
    start(animationTimes_ - animationCount.value_or(0), value);
}

void VLPowerBar::pause() {
    pauseAllTransitions();
    post(PowerBarPhase::Pause);
}

void VLPowerBar::resume() {
    resumeAllTransitions();
    post(PowerBarPhase::Resume);
}

void VLPowerBar::stop() {
    // Cancelled before posting, so the event reports the value at which the marker was halted.
    cancelAllTransitions();
    post(PowerBarPhase::Stop);
}

Value PowerBarEvent::toValue() const {
    Value e = engine::makeEvent(kName);
    e.set("target", Value(target));
    e.set("phase", Value(kPhases.name(phase)));
    e.set("value", value);
    return e;
}

PowerBarEvent PowerBarEvent::fromValue(const Value& r) {
    // A record without a usable phase reads as Start, and one without a number as value 0.
    return {r.get("target").asObjectOf<VLPowerBar>(), kPhases.from(r.get("phase"), PowerBarPhase::Start),
            r.get("value").numberOr(0)};
}

void VLPowerBar::post(PowerBarPhase phase) {
    // The event shares ownership of the bar and takes its value at the moment of posting.
    app_.runtime().dispatchEvent(PowerBarEvent{std::static_pointer_cast<VLPowerBar>(self()), phase, getValue()});
}

// ---- the faces ----

void PowerBarOrientation::schema(Schema<PowerBarOrientation>& s) {
    s.field("x", &PowerBarOrientation::x).field("y", &PowerBarOrientation::y);
}

void PowerBarOptions::schema(Schema<PowerBarOptions>& s) {
    using O = PowerBarOptions;
    s.field("backgroundImage", &O::backgroundImage)
        .field("markerImage", &O::markerImage)
        .field("markerInsetLeft", &O::markerInsetLeft)
        .field("markerInsetTop", &O::markerInsetTop)
        .field("markerInsetRight", &O::markerInsetRight)
        .field("markerInsetBottom", &O::markerInsetBottom)
        .field("speed", &O::speed)
        .field("animationTimes", &O::animationTimes)
        .field("orientation", &O::orientation);
}

void VLPowerBar::bind(Binder<VLPowerBar>& b) {
    using P = VLPowerBar;
    b.name("VLPowerBar")
        .include<engine::Group>()
        .include<ImprovedTransitionControls>()
        .method("setValue", &P::setValue)
        .method("getValue", &P::getValue)
        .method("getMarkerPositionForValue",
                [](const P& p, double value) {
                    const engine::Point at = p.getMarkerPositionForValue(value);
                    return Value::record({{"x", at.x}, {"y", at.y}});
                })
        .method("reset", &P::reset)
        .method("animateMarker", &P::animateMarker)
        .method("start", &P::start)
        .method("startWithValue", &P::startWithValue)
        .method("pause", &P::pause)
        .method("resume", &P::resume)
        .method("stop", &P::stop)
        .property("background", &P::background)
        .property("marker", &P::marker)
        .property("initialX", &P::initialX)
        .property("initialY", &P::initialY)
        .property("finalX", &P::finalX)
        .property("finalY", &P::finalY)
        .property("speed", &P::speed)
        .property("animationTimes", &P::animationTimes);
}

// What gets registered is PowerBarModule; VLPowerBar itself is the object made for each bar by
// create.
VL_REGISTER_MODULE(modules::VLPowerBar, moduleValue<PowerBarModule>);

}  // namespace vl
