/*
 * Turns tilt readings into a steering position. create picks the axis mapping, centres the
 * position, zeroes the offsets and sets the sampling rate; the control then hears nothing until
 * activate subscribes it. A reading goes through getGravityForEvent, which stores the raw
 * components and returns scaled ones, and onAccelerate then clamps, sums and maps them and posts
 * the result. The stored raw components are what calibrate turns into offsets for later readings.
 * bind and the schemas offer the same operations to scripts working with plain records.
 */
#include "vllibrary/VLAccelerometerControl.hpp"

#include <algorithm>
#include <array>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/input/DeviceOrientation.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {

constexpr std::string_view kOrientationEvent = "orientation";

// A screen edge from the screen geometry's global, or the content area's edge while none is set.

struct Mapping {
    std::string_view orientation, horizontalAxis, verticalAxis;
    double xOrientation, yOrientation;
};
// The landscape entries swap the two axes, and the second entry of each pair flips both signs,
// because the device is turned by half a circle.
constexpr std::array<Mapping, 4> kMappings{{
    {"portrait", "x", "y", 1, 1},
    {"portraitUpsideDown", "x", "y", -1, -1},
    {"landscapeLeft", "y", "x", 1, 1},
    {"landscapeRight", "y", "x", -1, -1},
}};

double position(double min, double max, double scale, double gravity) {
    return std::clamp(0.5 * (max + min + scale * gravity * (max - min)), min, max);
}

}  // namespace

Value AccelerometerControlEvent::toValue() const {
    // Starting from the reading's own record lets its other fields pass through. The sets must
    // follow, since they replace the name and the fields both records share, such as xGravity.
    Value e = reading.toValue();
    e.set("name", Value(kName));
    e.set("x", x);
    e.set("y", y);
    e.set("xGravity", xGravity);
    e.set("yGravity", yGravity);
    e.set("xInstant", xInstant);
    e.set("yInstant", yInstant);
    e.set("xGravityTotal", xGravityTotal);
    e.set("yGravityTotal", yGravityTotal);
    return e;
}

AccelerometerControlEvent AccelerometerControlEvent::fromValue(const Value& r) {
    const auto n = [&r](const char* field) { return r.get(field).numberOr(0); };
    // The values are matched by position, so they must follow the order in which the struct
    // declares its fields.
    return {engine::AccelerometerEvent::fromValue(r), n("x"), n("y"), n("xGravity"), n("yGravity"),
            n("xInstant"), n("yInstant"), n("xGravityTotal"), n("yGravityTotal")};
}

VLAccelerometerControl::VLAccelerometerControl(engine::App& app, Options options)
    : app_(app), options_(std::move(options)) {
    // The defaults complete the list position by position.
    const Options defaults;
    // {"landscapeLeft"} becomes {"landscapeLeft", "portraitUpsideDown"}; a list of two or more
    // entries stays as given. An empty list is left empty so that create can refuse it.
    auto& list = options_.suportedOrientations;
    if (!list.empty())
        for (std::size_t i = list.size(); i < defaults.suportedOrientations.size(); ++i)
            list.push_back(defaults.suportedOrientations[i]);
    // Given limits win over the screen's. After this all four are present, which xMin() and the
    // other getters rely on when they dereference them. They are not updated if the screen
    // geometry changes later.
    const ScreenGeometry screen = screenGeometry(app);
    if (!options_.xMin) options_.xMin = screen.screenLeft;
    if (!options_.xMax) options_.xMax = screen.screenRight;
    if (!options_.yMin) options_.yMin = screen.screenTop;
    if (!options_.yMax) options_.yMax = screen.screenBottom;
}

std::shared_ptr<VLAccelerometerControl> VLAccelerometerControl::create(engine::App& app, Options options) {
    auto c = std::make_shared<VLAccelerometerControl>(app, std::move(options));
    const auto& list = c->options_.suportedOrientations;
    if (list.empty()) throw Error("ERROR : GameControl : addAccelerometerControl - Suported orientations is empty!");
    const std::string& current = app.get<engine::DeviceOrientation>().current();
    // The device's orientation may be outside the list, and setOrientation would then ignore it,
    // so the first listed one takes its place.
    c->setOrientation(std::find(list.begin(), list.end(), current) != list.end() ? current : list.front());
    c->initialize();
    c->calibrate();
    // The rate is set on the app's accelerometer, not kept by this control alone, and deactivate
    // does not put the earlier rate back.
    app.get<engine::Accelerometer>().setFrequency(c->options_.frequency);
    return c;
}

void VLAccelerometerControl::activate() {
    // A second call must not subscribe again.
    if (active_) return;
    active_ = true;
    auto& rt = app_.runtime();
    // weak_from_this is empty unless a shared_ptr holds the control, so it has to be made through
    // create or make_shared before it can listen.
    const std::weak_ptr<const void> owner = weak_from_this();
    listening_[0] = rt.on<engine::AccelerometerEvent>(owner, [this](const engine::AccelerometerEvent& e) { onAccelerate(e); });
    listening_[1] = rt.addEventListener(kOrientationEvent, owner, [this](const Value& e) {
        onChangeOrientation(e);
        return false;
    });
}

// Stops the listening and nothing more: position, totals, offsets and axis mapping stay for the
// next activate.
void VLAccelerometerControl::deactivate() {
    if (!active_) return;
    active_ = false;
    for (auto& c : listening_) c.disconnect();
}

// Makes the current tilt the neutral one. A last raw x gravity of 0.2 gives the offset -0.2, so
// the same tilt then yields 0 and the centre of the range. The raw values hold no offset, so
// calibrating twice on one reading gives the same result.
void VLAccelerometerControl::calibrate() {
    options_.xGravityOffset = -rawXGravity_.value_or(0);
    options_.yGravityOffset = -rawYGravity_.value_or(0);
    options_.xInstantOffset = -rawXInstant_.value_or(0);
    options_.yInstantOffset = -rawYInstant_.value_or(0);
}

// Moves the position to the middle of both ranges, for example 160 for 0 to 320. The gravities and
// totals are not reset.
void VLAccelerometerControl::initialize() {
    x_ = 0.5 * (xMin() + xMax());
    y_ = 0.5 * (yMin() + yMax());
}

// Changes the mapping and nothing else: the raw values, offsets and position stay until the next
// reading or calibration. A listed name that has no entry in kMappings leaves the mapping as it
// was.
void VLAccelerometerControl::setOrientation(std::string_view orientation) {
    const auto& list = options_.suportedOrientations;
    if (std::find(list.begin(), list.end(), orientation) == list.end()) return;
    for (const Mapping& m : kMappings) {
        if (m.orientation != orientation) continue;
        horizontalAxis_ = m.horizontalAxis;
        verticalAxis_ = m.verticalAxis;
        xOrientation_ = m.xOrientation;
        yOrientation_ = m.yOrientation;
    }
}

void VLAccelerometerControl::onChangeOrientation(const Value& event) { setOrientation(event.get("type").stringOr("")); }

TiltValues VLAccelerometerControl::getGravityForEvent(const engine::AccelerometerEvent& event) {
    const bool xFromY = horizontalAxis_ == "y", yFromX = verticalAxis_ == "x";
    const engine::AccelerometerReading& r = event.reading;
    // Kept before offset and gain are applied, because calibrate needs the plain component.
    rawXGravity_ = xFromY ? r.yGravity : r.xGravity;
    rawXInstant_ = xFromY ? r.yInstant : r.xInstant;
    rawYGravity_ = yFromX ? r.xGravity : r.yGravity;
    rawYInstant_ = yFromX ? r.xInstant : r.yInstant;
    const Options& o = options_;
    // With the default gains in portrait, yGain is -1, so a raw y gravity of -0.3 with offset 0
    // becomes 0.3.
    const double xGain = xOrientation_ * o.xAcceleration, yGain = yOrientation_ * -o.yAcceleration;
    return TiltValues{xGain * (*rawXGravity_ + o.xGravityOffset), yGain * (*rawYGravity_ + o.yGravityOffset),
                      xGain * (*rawXInstant_ + o.xInstantOffset), yGain * (*rawYInstant_ + o.yInstantOffset)};
}

void VLAccelerometerControl::onAccelerate(const engine::AccelerometerEvent& event) {
    const TiltValues v = getGravityForEvent(event);
    const Options& o = options_;
    // std::clamp requires each minimum to be no greater than its maximum, so options that change
    // one limit must respect the other.
    xGravity_ = std::clamp(v.xGravity, o.xGravityMin, o.xGravityMax);
    yGravity_ = std::clamp(v.yGravity, o.yGravityMin, o.yGravityMax);
    xInstant_ = v.xInstant;
    yInstant_ = v.yInstant;
    // The totals are absent until the first reading and start from 0 there: instants of 0.1 and
    // then 0.2 give 0.1 and then about 0.3.
    xGravityTotal_ = xGravityTotal_.value_or(0) + xInstant_;
    yGravityTotal_ = yGravityTotal_.value_or(0) + yInstant_;
    // Uses the clamped gravity: with the defaults a scaled gravity of 0.8 counts as 0.5 and puts x
    // on the range's edge.
    x_ = position(xMin(), xMax(), o.xGravityScale, xGravity_);
    y_ = position(yMin(), yMax(), o.yGravityScale, yGravity_);

    // Posted last, so a listener that asks the control finds the same values as in the event. The
    // optionals are dereferenced without a test because the lines above have just set them.
    app_.runtime().dispatchEvent(AccelerometerControlEvent{event, *x_, *y_, xGravity_, yGravity_, xInstant_, yInstant_,
                                                           *xGravityTotal_, *yGravityTotal_});
}

// ---- the faces ----

void AccelerometerControlOptions::schema(Schema<AccelerometerControlOptions>& s) {
    using O = AccelerometerControlOptions;
    // These names are the keys of the options record, so the spelling of suportedOrientations is
    // part of the interface and must match what scripts pass.
    s.field("xMin", &O::xMin)
        .field("xMax", &O::xMax)
        .field("yMin", &O::yMin)
        .field("yMax", &O::yMax)
        .field("xAcceleration", &O::xAcceleration)
        .field("yAcceleration", &O::yAcceleration)
        .field("xGravityOffset", &O::xGravityOffset)
        .field("yGravityOffset", &O::yGravityOffset)
        .field("xInstantOffset", &O::xInstantOffset)
        .field("yInstantOffset", &O::yInstantOffset)
        .field("xGravityMin", &O::xGravityMin)
        .field("xGravityMax", &O::xGravityMax)
        .field("yGravityMin", &O::yGravityMin)
        .field("yGravityMax", &O::yGravityMax)
        .field("xGravityScale", &O::xGravityScale)
        .field("yGravityScale", &O::yGravityScale)
        .field("frequency", &O::frequency)
        .field("suportedOrientations", &O::suportedOrientations);
}

void TiltValues::schema(Schema<TiltValues>& s) {
    s.field("xGravity", &TiltValues::xGravity)
        .field("yGravity", &TiltValues::yGravity)
        .field("xInstant", &TiltValues::xInstant)
        .field("yInstant", &TiltValues::yInstant);
}

void VLAccelerometerControl::bind(Binder<VLAccelerometerControl>& b) {
    using C = VLAccelerometerControl;
    // Scripts hold events as records, so the two lambdas convert them before calling the typed
    // methods. The properties are bound with getters alone, and the list of orientations is
    // returned as a copy.
    b.name("accelerometerControl")
        .include<SteeringControl>()
        .method("setOrientation", &C::setOrientation)
        .method("onChangeOrientation", &C::onChangeOrientation)
        .method("getGravityForEvent",
                [](C& c, const Value& event) {
                    return c.getGravityForEvent(engine::AccelerometerEvent::fromValue(event));
                })
        .method("onAccelerate",
                [](C& c, const Value& event) { c.onAccelerate(engine::AccelerometerEvent::fromValue(event)); })
        .property("xMin", &C::xMin)
        .property("xMax", &C::xMax)
        .property("yMin", &C::yMin)
        .property("yMax", &C::yMax)
        .property("suportedOrientations", [](const C& c) { return c.options().suportedOrientations; })
        .property("frequency", [](const C& c) { return c.options().frequency; })
        .property("horizontalAxis", &C::horizontalAxis)
        .property("verticalAxis", &C::verticalAxis)
        .property("xOrientation", &C::xOrientation)
        .property("yOrientation", &C::yOrientation)
        .property("accelerometerXGravity", &C::accelerometerXGravity)
        .property("accelerometerYGravity", &C::accelerometerYGravity)
        .property("accelerometerXInstant", &C::accelerometerXInstant)
        .property("accelerometerYInstant", &C::accelerometerYInstant)
        .property("xGravity", &C::xGravity)
        .property("yGravity", &C::yGravity)
        .property("xInstant", &C::xInstant)
        .property("yInstant", &C::yInstant)
        .property("xGravityTotal", &C::xGravityTotal)
        .property("yGravityTotal", &C::yGravityTotal);
}

VL_REGISTER_MODULE(modules::VLAccelerometerControl, moduleValue<AccelerometerControlModule>);

}  // namespace vl
