#pragma once
// VLTransitionImproved: the library's own tween engine, and its registry capability.
//
// Sections: easings · subjects (what a tween animates) · the parameter record · the tween handle
// · the module's operations · the own registry (addImprovedTransitionControlsToTable).
//
// A tween animates numeric properties of one object, in the property order x, y, width, height,
// xScale, yScale, alpha, rotation, maskX, maskY, maskScaleX, maskScaleY, maskRotation, vx, vy,
// targetX, targetY (then any further named fields), with a named easing, a start delay, repeats
// (forward or bouncing) and callbacks on start, at fractions of the run, on each repeat, on stop,
// on cancel and on completion.
//
// Frames: every live tween is called once per "enterFrame" (paused ones too, so that paused
// time is never counted), in the order the tweens were made; a tween made during a frame's pass
// is first called in the next frame. Callbacks may start, pause or cancel any tween, their own
// included; a tween that a callback cancels does no more of that frame's work.
//
// Ownership: a live tween is held by the module's stack `transitionStack` and by its frame
// listening until it completes or is cancelled; it holds its object until then. Registries hold
// tweens weakly. Callbacks must not hold their own tween strongly beyond its end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/SmallFunction.hpp"
#include "engine/Runtime.hpp"
#include "engine/Value.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/transition/PropertyTarget.hpp"
#include "vllibrary/VLTable.hpp"

namespace engine {
class App;
}  // namespace engine

namespace vl {

// ---- easings ----

// The library's easing form: (elapsed time t, start b, change c, duration d), t from 0 to d.
using TweenEasing = double (*)(double t, double b, double c, double d);

// ---- subjects ----

// The tweened properties, in the property order.
enum class TweenProperty {
    X, Y, Width, Height, XScale, YScale, Alpha, Rotation,
    MaskX, MaskY, MaskScaleX, MaskScaleY, MaskRotation,
    Vx, Vy, TargetX, TargetY,
};
inline constexpr std::size_t kTweenPropertyCount = 17;
// "x", "y", "width", ..., "targetY".
std::string_view tweenPropertyName(TweenProperty p);

// What a tween animates. The implementations cover display objects (with the linear velocity of
// their physics body), records (a vl::Value table), property targets (any getter and setter
// pair, engine::ProxyTarget) and touch joints (their target point).
class TweenSubject {
public:
    virtual ~TweenSubject() = default;
    // False once the object is gone (a removed display object): its tween is cancelled.
    virtual bool present() const = 0;
    // A numeric property (x .. maskRotation); nothing when the object has none.
    virtual std::optional<double> get(TweenProperty p) const = 0;
    virtual void set(TweenProperty p, double value) = 0;
    // A numeric field by name (the fields beyond the property order).
    virtual std::optional<double> getField(const std::string& name) const;
    virtual void setField(const std::string& name, double value);
    // Moves by an offset and rotates by an angle (x, y and rotation are applied this way).
    virtual void translate(double dx, double dy);
    // Places the object at (x, y) in one move, as a display object's position: false (nothing
    // done) for a subject without one.
    virtual bool place(double, double) { return false; }
    virtual void rotate(double degrees);
    // The physics body's linear velocity (content units per second), when the object offers it.
    virtual std::optional<std::pair<double, double>> linearVelocity() const { return std::nullopt; }
    virtual bool setLinearVelocity(double, double) { return false; }
    // The target point of a touch joint, when the object has one.
    virtual std::optional<std::pair<double, double>> targetPoint() const { return std::nullopt; }
    virtual void setTargetPoint(double, double) {}
    // The object as callbacks receive it.
    virtual Value value() const = 0;
};

// A subject for each kind of object; `fromValue` takes a record, or an object reference to a
// display object, a touch joint or a property target (nullptr for anything else).
std::shared_ptr<TweenSubject> tweenSubject(std::shared_ptr<engine::DisplayObject> object);
std::shared_ptr<TweenSubject> tweenSubject(std::shared_ptr<engine::TouchJoint> joint);
std::shared_ptr<TweenSubject> tweenSubject(std::shared_ptr<engine::PropertyTarget> target);
std::shared_ptr<TweenSubject> tweenSubjectFromValue(const Value& object);

// The object argument of `to` and `from`: any of the kinds above.
struct TweenObject {
    std::shared_ptr<TweenSubject> subject;
    TweenObject(std::shared_ptr<TweenSubject> s) : subject(std::move(s)) {}
    TweenObject(const Value& object) : subject(tweenSubjectFromValue(object)) {}
    template <class T>
    TweenObject(std::shared_ptr<T> object) {
        if constexpr (std::is_base_of_v<TweenSubject, T>)
            subject = std::move(object);
        else if constexpr (std::is_base_of_v<engine::DisplayObject, T>)
            subject = tweenSubject(std::shared_ptr<engine::DisplayObject>(std::move(object)));
        else if constexpr (std::is_base_of_v<engine::TouchJoint, T>)
            subject = tweenSubject(std::shared_ptr<engine::TouchJoint>(std::move(object)));
        else
            subject = tweenSubject(std::shared_ptr<engine::PropertyTarget>(std::move(object)));
    }
};

// ---- the parameter record ----

// Callbacks receive the tweened object; they are kept in place up to engine::SmallFunction's
// size, so starting a tween with small callbacks allocates nothing.
using TweenCallback = engine::SmallFunction<void(const Value& object)>;

// A fraction record: `listener` (object, fraction) fires once per run when the run reaches
// `fraction` of its time. `used` marks the tween's own copies that fired in the current run.
struct TweenFraction {
    double fraction = 0;
    engine::SmallFunction<void(const Value& object, double fraction)> listener{};
    bool used = false;
};

// A curve the position (or the target point) follows: `curve`(startT + elapsed ms).
struct TweenCurve {
    double startT = 0;
    engine::SmallFunction<std::pair<double, double>(double t)> curve{};
};

struct TweenParams {
    bool delta = false;  // values are offsets from the object's current ones
    std::optional<double> x{}, y{}, width{}, height{}, xScale{}, yScale{}, alpha{}, rotation{};
    std::optional<double> maskX{}, maskY{}, maskScaleX{}, maskScaleY{}, maskRotation{};
    std::optional<double> vx{}, vy{}, targetX{}, targetY{};
    // Further numeric fields by name, after the property order (a record's or a target's own).
    std::vector<std::pair<std::string, double>> fields{};
    std::optional<TweenCurve> parametrizedCurve{}, parametrizedCurveTarget{};  // without delta only
    std::string transition = "linear";               // an easing name; any other name is linear
    std::optional<std::string> transitionBounce{};   // easing of reversed runs (default: the partner)
    double time = 500;                               // ms of one run
    double delay = 0;                                // ms before the first run
    int loopCount = 0;                               // repeats after the first run; < 0: endless
    std::string loopDirection = "forward";           // "bounce": each repeat runs back
    TweenCallback onStart{}, onComplete{}, onStop{}, onCancel{}, onLoop{};
    std::vector<TweenFraction> onFrac{};

    // The property's slot in the record.
    std::optional<double>& value(TweenProperty p);
    const std::optional<double>& value(TweenProperty p) const;
    // The parameter record: keys it does not know are ignored; an unknown easing name is
    // linear; callbacks are functions of the object; `onFrac` is one fraction record or a list
    // of them; a curve gives its point as a list {x, y} or a record {x =, y =}.
    static void schema(Schema<TweenParams>& s);
    // Writes the property values back into a record (what `from` does to the caller's record).
    void writePropertiesTo(const Value& record) const;
};

template <>
struct Convert<TweenCurve> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isTable(); }
    static TweenCurve from(const Value& record, const Where&);
};
template <>
struct Convert<std::vector<TweenFraction>> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isTable(); }
    static std::vector<TweenFraction> from(const Value& records, const Where&);
};
template <>
struct Convert<TweenObject> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isNil() || v.isTable() || v.isObject(); }
    static TweenObject from(const Value& v, const Where&) { return TweenObject(v); }
};

// ---- the tween handle ----

class Tween : public Object {
public:
    Tween(engine::App& app, std::shared_ptr<TweenSubject> subject);
    std::string typeName() const override { return "tween"; }

    // ---- operations ----
    // The per-frame handler (`transitFunc`) with the frame's time stamp, ms.
    void transitFunc(double frameTime) { transitFunc(frameTime, engine::Runtime::toTicks(frameTime)); }
    // The same with that stamp already on the clock's ticks (the engine's pass takes them once
    // for all its tweens).
    void transitFunc(double frameTime, engine::Ticks frameTicks);
    // `completeTransition`: end values, the remaining fractions, the cancel as completed, onComplete.
    void complete();
    // `stepTransition`: the fractions reached and every property eased at t ms of the run.
    void step(double t);
    // `loopTransition`: the remaining fractions, the reversal when bouncing, a new run, onLoop.
    void loop();
    // `revertTransition`: start and end values swapped, easings swapped, fractions mirrored.
    void revert();
    void pause() { isActive_ = false; }
    void resume() { isActive_ = true; }
    // Ends the tween: onStop, then onCancel unless `completed`. An ended tween calls nothing.
    void cancel(bool completed = false);

    // ---- fields ----
    bool animated(TweenProperty p) const { return animated_[index(p)]; }
    double startValue(TweenProperty p) const { return start_[index(p)]; }
    double endValue(TweenProperty p) const { return end_[index(p)]; }
    double change(TweenProperty p) const { return end_[index(p)] - start_[index(p)]; }
    const std::string& transitionEasing() const { return easing_; }
    const std::string& transitionEasingBounce() const { return easingBounce_; }
    double time() const { return time_; }
    double delay() const { return delay_; }
    double timeScale() const { return timeScale_; }
    void setTimeScale(double s) { timeScale_ = s; }
    double prevTime() const { return prevTime_; }
    double timePassed() const { return timePassed_; }
    int loopCount() const { return loopCount_; }
    const std::string& loopDirection() const { return loopDirection_; }
    const std::vector<TweenFraction>& onFrac() const { return onFrac_; }
    bool isActive() const { return isActive_; }
    bool canceled() const { return canceled_; }
    bool hasOnStart() const { return static_cast<bool>(onStart_); }
    // The tweened object (nullptr once the tween has ended).
    const std::shared_ptr<TweenSubject>& obj() const { return obj_; }

private:
    friend class TweenEngine;
    static std::size_t index(TweenProperty p) { return static_cast<std::size_t>(p); }
    Value objectValue() const { return obj_ ? obj_->value() : Value(); }
    void apply(const std::array<double, kTweenPropertyCount>& values, const std::vector<double>& fieldValues);
    void applyCurves(double t);
    // Fires the fraction records not yet fired whose fraction is at most `upTo`; false when a
    // listener ended the tween.
    bool fireFractions(double upTo);
    void release();

    engine::App& app_;
    std::shared_ptr<TweenSubject> obj_;
    std::array<bool, kTweenPropertyCount> animated_{};
    // The animated properties' indices in order (a frame's step walks only these).
    std::array<std::uint8_t, kTweenPropertyCount> animatedList_{};
    std::size_t animatedCount_ = 0;
    std::array<double, kTweenPropertyCount> start_{}, end_{};
    std::vector<std::string> fieldNames_;
    std::vector<double> fieldStart_, fieldEnd_;
    mutable std::array<double, kTweenPropertyCount> scratch_{};
    mutable std::vector<double> fieldScratch_;
    std::optional<TweenCurve> curve_, curveTarget_;
    std::string easing_, easingBounce_;
    TweenEasing transition_ = nullptr;
    double time_ = 500, delay_ = 0, timeScale_ = 1, prevTime_ = 0, timePassed_ = 0;
    engine::Ticks prevTicks_ = 0;  // prevTime_ and timePassed_ on the clock's ticks
    double passedTicks_ = 0;
    int loopCount_ = 0;
    std::string loopDirection_ = "forward";
    TweenCallback onStart_, onComplete_, onStop_, onCancel_, onLoop_;
    std::vector<TweenFraction> onFrac_;
    bool isActive_ = true;
    bool canceled_ = false;
    bool listening_ = false;
};

// ---- the module's operations ----
namespace VLTransitionImproved {

// The 31 easings by name, and the bounce partner of each name.
const std::map<std::string, TweenEasing, std::less<>>& easings();
const std::map<std::string, std::string, std::less<>>& easingsBounce();
// The easing of a name; linear for a name `easings` does not hold.
TweenEasing easing(std::string_view name);

// Starts a tween of the object (raises vl::Error when it has no object, or lacks a named
// property or the target point).
std::shared_ptr<Tween> to(engine::App& app, TweenObject object, TweenParams params);
// Sets the object to the given values (or moves it by the offsets), writes where it was (or the
// negated offsets) into the parameters, and tweens it back.
std::shared_ptr<Tween> from(engine::App& app, TweenObject object, TweenParams& params);
// The handle's cancel, pause and resume; an absent handle is ignored.
void cancel(const std::shared_ptr<Tween>& handle, bool completed = false);
void pause(const std::shared_ptr<Tween>& handle);
void resume(const std::shared_ptr<Tween>& handle);
// Every tween of `transitionStack`, newest first. cancelAll skips tweens a callback ended
// meanwhile; a tween that a callback starts during cancelAll stays live in the stack.
void cancelAll(engine::App& app);
void pauseAll(engine::App& app);
void resumeAll(engine::App& app);
// The live tweens, oldest first.
const std::vector<std::shared_ptr<Tween>>& transitionStack(engine::App& app);
// Room for `tweens` tweens live at once, made while a game loads: pooled tweens, display subjects
// and registry entries, and the engine's lists, so that a burst of tweens in play (a platform
// breaking apart tweens each of its tiles) takes nothing from the heap. A burst past it still
// works: the pools and lists grow as before.
void reserve(engine::App& app, std::size_t tweens);

// Makes room ahead for `count` hosts at once to hold a tween under the text id `id` (a host
// kind made in play, such as a platform, names its id and how many there can be). A text longer
// than a string's in-place room takes heap room when a registry first holds a tween under it;
// the entries made here, and those registries let go (a host gone, an entry whose tween ended),
// are kept with their text for the next registry that needs that id, up to the room made. A
// shorter id needs none and makes nothing.
void reserveIds(std::string_view id, std::size_t count);

}  // namespace VLTransitionImproved

// ---- the own registry ----

// The capability of `addImprovedTransitionControlsToTable`: a host derives from it (or holds
// one). Ids are texts given by the caller or whole numbers the registry assigns (the lowest from
// 1 up under which nothing is held). The map `vltransitions` holds tweens weakly.
class ImprovedTransitionControls {
public:
    // Keeps the entries of long text ids for other hosts (VLTransitionImproved::reserveIds).
    virtual ~ImprovedTransitionControls();

    // Cancels the tween held under `id` (its onStop and onCancel fire if it had not ended),
    // holds `tween` there and returns the id (the registry's own key: a tween restarted under
    // its id makes no new entry).
    const Value& startTransition(std::string_view id, std::shared_ptr<Tween> tween);
    // Holds `tween` under the next assigned index and returns it.
    Value startTransition(std::shared_ptr<Tween> tween);
    // pause, resume or cancel of the tween held there; nothing when none is. A cancelled tween's
    // entry vanishes with its handle.
    void pauseTransition(const Value& id);
    void resumeTransition(const Value& id);
    void cancelTransition(const Value& id);
    // The same for every tween held when the call begins.
    void pauseAllTransitions();
    void resumeAllTransitions();
    void cancelAllTransitions();

    // The tween held under an id (nullptr when none is).
    std::shared_ptr<Tween> transition(const Value& id) const;
    std::vector<Value> transitionIds() const;
    // Installing again: a new empty map (the tweens of the old one run on).
    void resetImprovedTransitionControls();

    // The registry's methods, in their order, for a host's binding (include<...>()):
    // startTransition(host, idOrTransition, transition), pauseTransition(host, idOrIndex),
    // pauseAllTransitions(host), resumeTransition, resumeAllTransitions, cancelTransition,
    // cancelAllTransitions; and `vltransitions`, the ids held (a list).
    static void bind(Binder<ImprovedTransitionControls>& b);

private:
    mutable WeakIdMap<Tween> vltransitions_;
};

// `addImprovedTransitionControlsToTable` (also `addTransitionControlsToTable` and
// `addControlsToTable` of this module): (re)installs the own registry on a host.
inline void addImprovedTransitionControlsToTable(ImprovedTransitionControls& host) {
    host.resetImprovedTransitionControls();
}
inline void addTransitionControlsToTable(ImprovedTransitionControls& host) { addImprovedTransitionControlsToTable(host); }
inline void addControlsToTable(ImprovedTransitionControls& host) { addImprovedTransitionControlsToTable(host); }

// The module "vllibrary.VLTransitionImproved" (its load starts the tween engine's frame
// listening): `cancel`, `pause`, `resume`, `to`, `from` (which writes where the object was into
// the caller's record), `cancelAll`, `pauseAll`, `resumeAll`, and the three installers of the
// own registry, which take a host object carrying it (others are ignored).
class TransitionImprovedModule : public ModuleObject {
public:
    explicit TransitionImprovedModule(engine::App& app);
    VL_BOUND(TransitionImprovedModule);
};

}  // namespace vl
