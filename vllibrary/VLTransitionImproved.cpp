/*
 * Runs timed changes of numeric properties on display objects, records, touch joints and other
 * property targets. The object is wrapped in a TweenSubject, then TweenEngine::start reads its
 * current values, fixes a start and an end for each property and lists the new tween twice, once
 * for the frame pass and once for the calls that act on all tweens. Each frame hands the clock to
 * Tween::transitFunc, which waits out the delay and then steps, loops or completes. Completion and
 * cancelling both end in Tween::cancel, which runs the callbacks before it drops them. A host's
 * registry refers to tweens weakly, so the engine's lists are what keeps a running tween alive.
 */
#include "vllibrary/VLTransitionImproved.hpp"

// Sections: property names · subjects · the parameter record · the engine (stack and frames) ·
// the tween handle · the module's operations · the own registry · the module.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/Pool.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
// Indexed by the numeric value of TweenProperty, so the order here must match the enum and the
// member pointers in kSlots. An entry out of place would read one property's parameter and write
// another's value.
constexpr std::array<std::string_view, kTweenPropertyCount> kNames = {
    "x",     "y",        "width", "height", "xScale",     "yScale",     "alpha",        "rotation", "maskX",
    "maskY", "maskScaleX", "maskScaleY", "maskRotation", "vx", "vy", "targetX", "targetY"};

// The index must be below kTweenPropertyCount; the loops over the arrays keep to that.
constexpr TweenProperty prop(std::size_t i) { return static_cast<TweenProperty>(i); }
// Velocities and target points are told apart because they come in pairs from linearVelocity() and
// targetPoint(), not from get().
bool isVelocity(TweenProperty p) { return p == TweenProperty::Vx || p == TweenProperty::Vy; }
bool isTarget(TweenProperty p) { return p == TweenProperty::TargetX || p == TweenProperty::TargetY; }
}  // namespace

// ---- property names ----

std::string_view tweenPropertyName(TweenProperty p) { return kNames[static_cast<std::size_t>(p)]; }

// ---- subjects ----

std::optional<double> TweenSubject::getField(const std::string&) const { return std::nullopt; }
// A subject that does not override the field accessors has no named fields: getField gives
// nothing, and TweenEngine::start throws for any field asked of it.
void TweenSubject::setField(const std::string&, double) {}

// Only the coordinates the object has are moved: a record tweened in x gains no field y.
void TweenSubject::translate(double dx, double dy) {
    // The default move is a read followed by a write. With x at 10 and dx of 5 it sets x to 15; a
    // coordinate that get() does not report is left alone.
    if (auto x = get(TweenProperty::X)) set(TweenProperty::X, *x + dx);
    if (auto y = get(TweenProperty::Y)) set(TweenProperty::Y, *y + dy);
}

// Relative like translate, so Tween::apply passes the difference to the wanted angle: going from
// 30 to 45 calls this with 15.
void TweenSubject::rotate(double degrees) {
    if (auto r = get(TweenProperty::Rotation)) set(TweenProperty::Rotation, *r + degrees);
}

namespace {

// A display object, with the linear velocity of its physics body.
class DisplaySubject : public TweenSubject {
public:
    // The shared pointer keeps the C++ object alive for the whole tween, even after it is removed
    // from the display. Removal is therefore detected through present(), not by a pointer going
    // null.
    explicit DisplaySubject(std::shared_ptr<engine::DisplayObject> o) : o_(std::move(o)) {}
    bool present() const override { return !o_->isRemoved(); }
    // Velocity and target properties fall to the default and give nothing. TweenEngine::start
    // never asks for them here, since it sorts those out before it calls get().
    std::optional<double> get(TweenProperty p) const override {
        switch (p) {
            case TweenProperty::X: return o_->x();
            case TweenProperty::Y: return o_->y();
            case TweenProperty::Width: return o_->width();
            case TweenProperty::Height: return o_->height();
            case TweenProperty::XScale: return o_->xScale();
            case TweenProperty::YScale: return o_->yScale();
            case TweenProperty::Alpha: return o_->alpha();
            case TweenProperty::Rotation: return o_->rotation();
            case TweenProperty::MaskX: return o_->maskX();
            case TweenProperty::MaskY: return o_->maskY();
            case TweenProperty::MaskScaleX: return o_->maskScaleX();
            case TweenProperty::MaskScaleY: return o_->maskScaleY();
            case TweenProperty::MaskRotation: return o_->maskRotation();
            default: return std::nullopt;
        }
    }
    void set(TweenProperty p, double v) override {
        switch (p) {
            case TweenProperty::X: o_->setX(v); break;
            case TweenProperty::Y: o_->setY(v); break;
            case TweenProperty::Width: o_->setWidth(v); break;
            case TweenProperty::Height: o_->setHeight(v); break;
            case TweenProperty::XScale: o_->setXScale(v); break;
            case TweenProperty::YScale: o_->setYScale(v); break;
            case TweenProperty::Alpha: o_->setAlpha(v); break;
            case TweenProperty::Rotation: o_->setRotation(v); break;
            case TweenProperty::MaskX: o_->setMaskX(v); break;
            case TweenProperty::MaskY: o_->setMaskY(v); break;
            case TweenProperty::MaskScaleX: o_->setMaskScaleX(v); break;
            case TweenProperty::MaskScaleY: o_->setMaskScaleY(v); break;
            case TweenProperty::MaskRotation: o_->setMaskRotation(v); break;
            default: break;
        }
    }
    std::optional<double> getField(const std::string& name) const override { return o_->getProperty(name); }
    void setField(const std::string& name, double v) override { o_->setProperty(name, v); }
    void translate(double dx, double dy) override { o_->translate(dx, dy); }
    // Sets both coordinates in one move. The true result tells Tween::apply that the position is
    // done and that the separate x and y moves must be skipped.
    bool place(double x, double y) override {
        o_->setPosition(x, y);
        return true;
    }
    void rotate(double d) override { o_->rotate(d); }
    std::optional<std::pair<double, double>> linearVelocity() const override {
        // The body is looked up on each call and not stored, so a body that is added or destroyed
        // while the tween runs is noticed. Without one there is no velocity, and velocity
        // properties are then passed over without an error.
        auto body = engine::PhysicsWorld::bodyOf(*o_);
        if (!body || !body->exists()) return std::nullopt;
        auto v = body->linearVelocity();
        return std::pair{v.x, v.y};
    }
    bool setLinearVelocity(double vx, double vy) override {
        auto body = engine::PhysicsWorld::bodyOf(*o_);
        if (!body || !body->exists()) return false;
        body->setLinearVelocity(vx, vy);
        return true;
    }
    Value value() const override { return Value(o_); }

private:
    std::shared_ptr<engine::DisplayObject> o_;
};

// A record: its numeric fields. A record never vanishes.
class RecordSubject : public TweenSubject {
public:
    // Every property is just a field of the same name, so x and a field of the caller's own go
    // through the same two accessors.
    explicit RecordSubject(Value r) : r_(std::move(r)) {}
    bool present() const override { return true; }
    std::optional<double> get(TweenProperty p) const override { return getField(std::string(tweenPropertyName(p))); }
    void set(TweenProperty p, double v) override { setField(std::string(tweenPropertyName(p)), v); }
    std::optional<double> getField(const std::string& name) const override {
        Value v = r_.get(Value(name));
        // A field that is absent or holds something other than a number counts as missing, which
        // makes TweenEngine::start throw instead of tweening from zero.
        return v.isNumber() ? std::optional<double>(v.asNumber()) : std::nullopt;
    }
    void setField(const std::string& name, double v) override { r_.set(Value(name), v); }
    Value value() const override { return r_; }

private:
    Value r_;
};

// Any property target: a pair of accessors, a record target, a display object's properties.
class PropertySubject : public TweenSubject {
public:
    // Moves and rotations on this subject use the inherited read-then-write versions, since a
    // property target offers only named values. Its own alive flag decides whether the tween goes
    // on.
    explicit PropertySubject(std::shared_ptr<engine::PropertyTarget> t) : t_(std::move(t)) {}
    bool present() const override { return t_->propertyTargetAlive(); }
    std::optional<double> get(TweenProperty p) const override { return t_->getProperty(tweenPropertyName(p)); }
    void set(TweenProperty p, double v) override { t_->setProperty(tweenPropertyName(p), v); }
    std::optional<double> getField(const std::string& name) const override { return t_->getProperty(name); }
    void setField(const std::string& name, double v) override { t_->setProperty(name, v); }
    // What the callbacks receive: the object itself when the target is one, the underlying record
    // for a record target, and an empty value for a plain pair of accessors.
    Value value() const override {
        if (auto o = std::dynamic_pointer_cast<Object>(t_)) return Value(o);
        if (auto r = std::dynamic_pointer_cast<engine::RecordTarget>(t_)) return r->record();
        return {};
    }

private:
    std::shared_ptr<engine::PropertyTarget> t_;
};

// A touch joint: its target point. An engine-native object, present for as long as it is tweened.
class JointSubject : public TweenSubject {
public:
    // Only the target point can be tweened. Because get() gives nothing, a parameter such as x or
    // alpha makes TweenEngine::start throw for a joint.
    explicit JointSubject(std::shared_ptr<engine::TouchJoint> j) : j_(std::move(j)) {}
    bool present() const override { return true; }
    std::optional<double> get(TweenProperty) const override { return std::nullopt; }
    void set(TweenProperty, double) override {}
    std::optional<std::pair<double, double>> targetPoint() const override {
        auto t = j_->target();
        return std::pair{t.x, t.y};
    }
    void setTargetPoint(double x, double y) override { j_->setTarget(x, y); }
    Value value() const override { return Value(j_); }

private:
    std::shared_ptr<engine::TouchJoint> j_;
};

}  // namespace

std::shared_ptr<TweenSubject> tweenSubject(std::shared_ptr<engine::DisplayObject> object) {
    // Display subjects come from a pool, as the most frequent churn is expected there; the
    // allocator and type must stay the same as in VLTransitionImproved::reserve, or the prefilled
    // blocks would not fit. A null object gives a null subject, which start() reports as an error.
    return object ? std::allocate_shared<DisplaySubject>(engine::PoolAllocator<DisplaySubject>{}, std::move(object))
                  : nullptr;
}
std::shared_ptr<TweenSubject> tweenSubject(std::shared_ptr<engine::TouchJoint> joint) {
    return joint ? std::make_shared<JointSubject>(std::move(joint)) : nullptr;
}
std::shared_ptr<TweenSubject> tweenSubject(std::shared_ptr<engine::PropertyTarget> target) {
    if (!target) return nullptr;
    // A display object is also a property target, so it is picked out first. As a plain
    // PropertySubject it would lose the velocity of its body and the single-move path of place().
    if (auto d = std::dynamic_pointer_cast<engine::DisplayObject>(target)) return tweenSubject(std::move(d));
    return std::make_shared<PropertySubject>(std::move(target));
}

// Tests go from the specific to the general: record, display object, joint, then any property
// target. Numbers, strings and other values give null, which turns into an error when a tween is
// started on them.
std::shared_ptr<TweenSubject> tweenSubjectFromValue(const Value& object) {
    if (object.isTable()) return std::make_shared<RecordSubject>(object);
    if (!object.isObject()) return nullptr;
    if (auto d = object.asObjectOf<engine::DisplayObject>()) return tweenSubject(std::move(d));
    if (auto j = object.asObjectOf<engine::TouchJoint>()) return tweenSubject(std::move(j));
    if (auto t = object.asObjectOf<engine::PropertyTarget>()) return tweenSubject(std::move(t));
    return nullptr;
}

// ---- the parameter record ----

namespace {
using Slot = std::optional<double> TweenParams::*;
// One member pointer per property, in the same order as kNames. This lets the loops treat the
// separate named members of TweenParams as an array.
constexpr std::array<Slot, kTweenPropertyCount> kSlots = {
    &TweenParams::x,          &TweenParams::y,          &TweenParams::width,        &TweenParams::height,
    &TweenParams::xScale,     &TweenParams::yScale,     &TweenParams::alpha,        &TweenParams::rotation,
    &TweenParams::maskX,      &TweenParams::maskY,      &TweenParams::maskScaleX,   &TweenParams::maskScaleY,
    &TweenParams::maskRotation, &TweenParams::vx,       &TweenParams::vy,           &TweenParams::targetX,
    &TweenParams::targetY};
}  // namespace

// The curve function may answer in two forms: a record with x and y, or a list of two numbers. So
// {x = 3, y = 4} and {3, 4} both give the pair 3, 4, and a missing number counts as 0. Without a
// function the curve stays empty and Tween::applyCurves skips it.
TweenCurve Convert<TweenCurve>::from(const Value& record, const Where&) {
    Value fn = record.get("curve");
    if (!fn.isFunction()) return {record.get("startT").numberOr(0), {}};
    return TweenCurve{record.get("startT").numberOr(0), [fn](double t) {
                          Value p = fn(t);
                          if (p.get("x").isNumber()) return std::pair{p.get("x").asNumber(), p.get("y").numberOr(0)};
                          return std::pair{p.get(1).numberOr(0), p.get(2).numberOr(0)};
                      }};
}

// Accepts one fraction record or a list of them. The list length decides, so an empty table is
// also read as a single record, with fraction 0 and no listener, and has no effect when it comes
// due.
std::vector<TweenFraction> Convert<std::vector<TweenFraction>>::from(const Value& records, const Where&) {
    auto fractionOf = [](const Value& record) {
        TweenFraction f;
        f.fraction = record.get("fraction").numberOr(0);
        if (Value l = record.get("listener"); l.isFunction())
            f.listener = [l](const Value& object, double fraction) { l(object, fraction); };
        return f;
    };
    // A record without list elements is one fraction record.
    if (records.asTable()->length() == 0) return {fractionOf(records)};
    std::vector<TweenFraction> out;
    for (const auto& f : records.asTable()->array()) out.push_back(fractionOf(f));
    return out;
}

// Gives a reference to the named member itself, so VLTransitionImproved::from can replace a given
// value in place.
std::optional<double>& TweenParams::value(TweenProperty p) { return this->*kSlots[static_cast<std::size_t>(p)]; }
const std::optional<double>& TweenParams::value(TweenProperty p) const {
    return this->*kSlots[static_cast<std::size_t>(p)];
}

void TweenParams::schema(Schema<TweenParams>& s) {
    using P = TweenParams;
    s.field("delta", &P::delta);
    // The property names come from the shared tables, so a property added to kNames and kSlots is
    // read from records without a further line here.
    for (std::size_t i = 0; i < kTweenPropertyCount; ++i) s.field(std::string(kNames[i]), kSlots[i]);
    s.field("parametrizedCurve", &P::parametrizedCurve)
        .field("parametrizedCurveTarget", &P::parametrizedCurveTarget)
        .field("transition", &P::transition)
        .field("transitionBounce", &P::transitionBounce)
        .field("time", &P::time)
        .field("delay", &P::delay)
        .field("loopCount", &P::loopCount)
        .field("loopDirection", &P::loopDirection)
        .field("onStart", &P::onStart)
        .field("onComplete", &P::onComplete)
        .field("onStop", &P::onStop)
        .field("onCancel", &P::onCancel)
        .field("onLoop", &P::onLoop)
        .field("onFrac", &P::onFrac);
}

// Writes only the properties that were given, so the record gains no new keys. The binding of
// `from` uses this to hand the swapped values back to the caller.
void TweenParams::writePropertiesTo(const Value& record) const {
    for (std::size_t i = 0; i < kTweenPropertyCount; ++i)
        if (const auto& v = value(prop(i))) record.set(Value(kNames[i]), *v);
    for (const auto& [name, v] : fields) record.set(Value(name), v);
}

// ---- the engine ----

// The module's state in one App: `transitionStack` and the frame listening of every live tween.
class TweenEngine {
public:
    // One frame listener serves all tweens of the App. It captures `this`, which is why the engine
    // can be neither copied nor assigned and why the destructor disconnects before it does
    // anything else.
    explicit TweenEngine(engine::App& app) : app_(app) {
        listener_ = app.runtime().on<engine::EnterFrameEvent>([this](const engine::EnterFrameEvent& e) { onFrame(e.time); });
    }
    ~TweenEngine() {
        listener_.disconnect();
        // Ends nothing (no callbacks run), but lets go of the objects and callbacks.
        for (auto& t : listening_) t->release();
        for (auto& t : stack_) t->release();
    }
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    std::shared_ptr<Tween> start(const std::shared_ptr<TweenSubject>& subject, TweenParams params);
    // Outside a frame's pass the tween leaves the list at once; inside, after the pass.
    void stopListening(Tween& t) {
        t.listening_ = false;
        // During the pass the list is walked by index and holds the tween that is running. Erasing
        // now would shift the later entries and could destroy a tween inside its own method, so
        // the entry is only flagged and swept afterwards.
        if (inPass_) {
            dirty_ = true;
            return;
        }
        auto it = std::find_if(listening_.begin(), listening_.end(), [&t](const auto& l) { return l.get() == &t; });
        if (it != listening_.end()) listening_.erase(it);
    }
    // Called near the end of Tween::cancel, after the stop and cancel callbacks, so these still
    // see the tween in the stack. A tween that is not listed is ignored.
    void removeFromStack(const Tween* t) {
        auto it = std::find_if(stack_.begin(), stack_.end(), [t](const auto& s) { return s.get() == t; });
        if (it != stack_.end()) stack_.erase(it);
    }
    const std::vector<std::shared_ptr<Tween>>& stack() const { return stack_; }
    void reserve(std::size_t tweens) {
        listening_.reserve(tweens);
        stack_.reserve(tweens);
    }

private:
    void onFrame(double time) {
        // Tweens made during this pass are first called in the next frame.
        const std::size_t n = listening_.size();
        if (n == 0) return;
        // The clock's own ticks when the event carries the clock's time (the frame's, always
        // but for a record someone dispatches): rounding that time gives them back (for a clock
        // below 2^51 ticks, over a thousand years: RuntimeTest).
        const engine::Runtime& runtime = app_.runtime();
        const engine::Ticks ticks = time == runtime.now() ? runtime.ticks() : engine::Runtime::toTicks(time);
        inPass_ = true;
        for (std::size_t i = 0; i < n; ++i) {
            // The entry owns the tween until the pass is over, even if the list grows meanwhile.
            Tween* t = listening_[i].get();
            // A tween cancelled by an earlier callback of the same pass is still in the list with
            // its flag cleared, and must not run any more.
            if (t->listening_) t->transitFunc(time, ticks);
        }
        inPass_ = false;
        if (dirty_) {
            std::erase_if(listening_, [](const auto& t) { return !t->listening_; });
            dirty_ = false;
        }
    }

    engine::App& app_;
    engine::ScopedConnection listener_;
    std::vector<std::shared_ptr<Tween>> stack_;
    std::vector<std::shared_ptr<Tween>> listening_;
    bool dirty_ = false;
    bool inPass_ = false;
};

// All errors are thrown before the tween is put on either list, so a failed start leaves nothing
// running. Values are read once, here: the end points do not follow later changes of the object.
std::shared_ptr<Tween> TweenEngine::start(const std::shared_ptr<TweenSubject>& subject, TweenParams params) {
    if (!subject) throw Error("ERROR : VLTransitionImproved : to - no object to tween");
    // Tweens come and go all the time: their storage is pooled.
    auto tw = std::allocate_shared<Tween>(engine::PoolAllocator<Tween>{}, app_, subject);
    Tween& t = *tw;
    // Filled at the first target property, so targetX and targetY start from the same reading.
    std::optional<std::pair<double, double>> target;
    for (std::size_t i = 0; i < kTweenPropertyCount; ++i) {
        const TweenProperty p = prop(i);
        const auto& given = params.value(p);
        if (!given) continue;
        double start = 0;
        if (isVelocity(p)) {
            auto v = subject->linearVelocity();
            // An object without a live body drops the velocity part and tweens the rest, while a
            // missing target point or ordinary property is an error.
            if (!v) continue;
            start = p == TweenProperty::Vx ? v->first : v->second;
        } else if (isTarget(p)) {
            if (!target) target = subject->targetPoint();
            if (!target) throw Error("ERROR : VLTransitionImproved : to - the object has no target point");
            start = p == TweenProperty::TargetX ? target->first : target->second;
        } else {
            auto current = subject->get(p);
            if (!current)
                throw Error("ERROR : VLTransitionImproved : to - the object has no property '" + std::string(kNames[i]) +
                            "'");
            start = *current;
        }
        t.animated_[i] = true;
        // A compact list of the indices in use, in ascending order, so each frame visits only
        // those. For x and alpha it holds 0 and 6 with a count of 2.
        t.animatedList_[t.animatedCount_++] = static_cast<std::uint8_t>(i);
        t.start_[i] = start;
        // With x at 100 and a given value of 50, a delta tween ends at 150 and an ordinary one at
        // 50.
        t.end_[i] = params.delta ? start + *given : *given;
    }
    for (const auto& [name, given] : params.fields) {
        auto current = subject->getField(name);
        if (!current) throw Error("ERROR : VLTransitionImproved : to - the object has no property '" + name + "'");
        t.fieldNames_.push_back(name);
        t.fieldStart_.push_back(*current);
        t.fieldEnd_.push_back(params.delta ? *current + given : given);
    }
    // Sized once here, so that a step can write the field values by index without allocating.
    t.fieldScratch_.resize(t.fieldNames_.size());
    // Curves give absolute positions, so a delta tween does not take them over.
    if (!params.delta) {
        t.curve_ = std::move(params.parametrizedCurve);
        t.curveTarget_ = std::move(params.parametrizedCurveTarget);
    }
    t.easing_ = params.transition;
    // The easing for the way back of a bouncing loop: the one given by the caller, else the
    // partner listed for the forward easing. Tween::revert swaps the two names.
    if (params.transitionBounce) {
        t.easingBounce_ = *params.transitionBounce;
    } else {
        const auto& partners = VLTransitionImproved::easingsBounce();
        auto it = partners.find(t.easing_);
        t.easingBounce_ = it == partners.end() ? std::string() : it->second;
    }
    t.transition_ = VLTransitionImproved::easing(t.easing_);
    t.time_ = params.time;
    t.delay_ = params.delay;
    t.onStart_ = std::move(params.onStart);
    t.onComplete_ = std::move(params.onComplete);
    t.onStop_ = std::move(params.onStop);
    t.onCancel_ = std::move(params.onCancel);
    t.onLoop_ = std::move(params.onLoop);
    t.timeScale_ = 1;
    // The clock is taken at the start, so the first frame counts only the time since this call.
    // Starting at zero would count the whole running time of the program as elapsed.
    t.prevTime_ = app_.runtime().now();
    t.prevTicks_ = app_.runtime().ticks();
    t.timePassed_ = 0;
    t.passedTicks_ = 0;
    t.loopCount_ = params.loopCount;
    t.loopDirection_ = params.loopDirection;
    t.onFrac_ = std::move(params.onFrac);
    // The flags may arrive already set when parameters are used again; a listener whose flag
    // stayed set would not fire in this run.
    for (auto& f : t.onFrac_) f.used = false;
    t.isActive_ = true;
    t.listening_ = true;
    listening_.push_back(tw);
    stack_.push_back(tw);
    return tw;
}

// ---- the tween handle ----

Tween::Tween(engine::App& app, std::shared_ptr<TweenSubject> subject) : app_(app), obj_(std::move(subject)) {}

// Advances the tween to the given frame. Callbacks may cancel it in here; during the frame pass
// the engine's list still owns it, so members remain readable after complete() or loop() returns.
void Tween::transitFunc(double frameTime, engine::Ticks frame) {
    // Summed in clock ticks, so that a run ends on its exact frame whenever it began.
    if (isActive_) {
        // Only the ticks since the previous frame are scaled, so a change of timeScale_ affects
        // the time to come and not what has passed. At a scale of 2, a 16 ms frame adds 32 ms.
        passedTicks_ += static_cast<double>(frame - prevTicks_) * timeScale_;
        timePassed_ = passedTicks_ / static_cast<double>(engine::Runtime::kTicksPerMs);
        // The object is checked before the delay, so a tween still waiting is also dropped when
        // its object goes away. While isActive_ is false the check does not run.
        if (obj_ && obj_->present()) {
            // With a delay of 100, nothing happens at exactly 100 ms passed; at 116 the tween
            // starts with t = 16.
            if (timePassed_ - delay_ > 0) {
                if (onStart_) {
                    // Emptied first: it never fires again, not after repeats either.
                    TweenCallback onStart = std::move(onStart_);
                    onStart_ = nullptr;
                    onStart(objectValue());
                    // A tween that its onStart ended does no more of this frame's work.
                    if (canceled_) return;
                }
                const double t = timePassed_ - delay_;
                if (t >= time_) {
                    if (loopCount_ == 0) {
                        complete();
                    } else {
                        // A positive count is the number of repeats left: 2 gives three runs in
                        // all. A negative count is never lowered and so repeats until cancelled; 0
                        // completes.
                        if (loopCount_ > 0) --loopCount_;
                        loop();
                    }
                } else {
                    step(t);
                }
            }
        } else {
            app_.console().print("Transition Warning: Object Missing. Cancelling transition.");
            // Counts as a cancel and not as a completion, so both onStop and onCancel run and
            // onComplete does not.
            cancel(false);
            return;
        }
    }
    // Brought up to date even while the tween is inactive, so paused time is not added in one leap
    // when it becomes active again.
    prevTime_ = frameTime;
    prevTicks_ = frame;
}

// Fires each listener due at or below `upTo` once per run, in list order and not by fraction. At
// 0.6, entries of 0.25 and 0.5 fire and 0.75 waits. False means a listener cancelled the tween,
// and the caller must stop, since the object has been let go.
bool Tween::fireFractions(double upTo) {
    for (std::size_t i = 0; i < onFrac_.size(); ++i) {
        TweenFraction& f = onFrac_[i];
        if (f.used || f.fraction > upTo) continue;
        f.used = true;
        // Copied out because a listener that cancels the tween makes release() clear f.listener
        // while it is still being called.
        auto listener = f.listener;
        const double fraction = f.fraction;
        if (listener) listener(objectValue(), fraction);
        if (canceled_) return false;
    }
    return true;
}

namespace {
// Compares representations, so 0.0 and -0.0 differ, where == would treat them as equal. The
// shortcut in Tween::apply may be taken only if the result is identical to the last bit.
bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
}  // namespace

// Moves the object to the given absolute values. Position and rotation go through relative moves
// from where the object is now, so a change made by other code since the last frame is corrected
// and not added to.
void Tween::apply(const std::array<double, kTweenPropertyCount>& values, const std::vector<double>& fieldValues) {
    TweenSubject& o = *obj_;
    std::optional<double> targetX, targetY;
    std::size_t first = 0;
    // x then y are two moves, each of which moves a physics body. When the second one leaves
    // the position as the first one made it (a tween along one axis), the one move that ends
    // there does the same, body and all.
    constexpr auto ix = static_cast<std::size_t>(TweenProperty::X), iy = static_cast<std::size_t>(TweenProperty::Y);
    // Setting `first` to 2 skips both coordinates in the loop below, which works only while X and
    // Y hold the two lowest indices.
    static_assert(ix == 0 && iy == 1);
    if (animated_[ix] && animated_[iy]) {
        const std::optional<double> x0 = o.get(TweenProperty::X), y0 = o.get(TweenProperty::Y);
        if (x0 && y0) {
            // Repeats the arithmetic of the two translations. From (10, 50) to (12, 50) the first
            // move gives (12, 50) and the second changes nothing, so one place() suffices. To (12,
            // 53) the results differ in y and both moves are made.
            const double x1 = *x0 + (values[ix] - *x0), y1 = *y0 + 0.0;
            const double x2 = x1 + 0.0, y2 = y1 + (values[iy] - y1);
            if (sameBits(x1, x2) && sameBits(y1, y2) && o.place(x2, y2)) first = iy + 1;
        }
    }
    for (std::size_t k = 0; k < animatedCount_; ++k) {
        const std::size_t i = animatedList_[k];
        if (i < first) continue;
        const double v = values[i];
        switch (prop(i)) {
            case TweenProperty::X: o.translate(v - o.get(TweenProperty::X).value_or(0), 0); break;
            case TweenProperty::Y: o.translate(0, v - o.get(TweenProperty::Y).value_or(0)); break;
            case TweenProperty::Rotation: o.rotate(v - o.get(TweenProperty::Rotation).value_or(0)); break;
            case TweenProperty::Vx:
                // The other component is read afresh, so gravity or a collision keeps its effect
                // on the axis that is not tweened. When both are tweened, the Vy case reads back
                // the vx just set.
                if (auto vel = o.linearVelocity()) o.setLinearVelocity(v, vel->second);
                break;
            case TweenProperty::Vy:
                if (auto vel = o.linearVelocity()) o.setLinearVelocity(vel->first, v);
                break;
            case TweenProperty::TargetX: targetX = v; break;
            case TweenProperty::TargetY: targetY = v; break;
            default: o.set(prop(i), v); break;
        }
    }
    // Both coordinates are gathered first so that the joint gets one new target and no
    // half-updated point. A coordinate that is not tweened keeps its current value.
    if (targetX || targetY) {
        auto current = o.targetPoint().value_or(std::pair{0.0, 0.0});
        o.setTargetPoint(targetX.value_or(current.first), targetY.value_or(current.second));
    }
    for (std::size_t i = 0; i < fieldNames_.size(); ++i) o.setField(fieldNames_[i], fieldValues[i]);
}

// Runs after apply(), so a curve has the last word on x and y or on the target point. The curve's
// parameter is startT plus the elapsed milliseconds: a startT of 200 and t of 50 evaluates it at
// 250.
void Tween::applyCurves(double t) {
    if (curve_ && curve_->curve) {
        auto [x, y] = curve_->curve(curve_->startT + t);
        obj_->set(TweenProperty::X, x);
        obj_->set(TweenProperty::Y, y);
    }
    if (curveTarget_ && curveTarget_->curve) {
        auto [x, y] = curveTarget_->curve(curveTarget_->startT + t);
        obj_->setTargetPoint(x, y);
    }
}

// Called with t above 0 and below time_, so the division cannot be by zero. Fractions fire before
// the object moves, which means their listeners see the position of the previous frame.
void Tween::step(double t) {
    if (!obj_) return;
    if (!fireFractions(t / time_)) return;
    for (std::size_t k = 0; k < animatedCount_; ++k) {
        const std::size_t i = animatedList_[k];
        // The easing takes elapsed time, start, change and duration. For 100 to 150 over 400 ms,
        // it gets a change of 50.
        scratch_[i] = transition_(t, start_[i], end_[i] - start_[i], time_);
    }
    for (std::size_t i = 0; i < fieldNames_.size(); ++i)
        fieldScratch_[i] = transition_(t, fieldStart_[i], fieldEnd_[i] - fieldStart_[i], time_);
    apply(scratch_, fieldScratch_);
    applyCurves(t);
}

// Sets the exact end values instead of evaluating the easing at its end, so no rounding remains.
// The callback order is the remaining fractions, then onStop from cancel(true), then onComplete.
void Tween::complete() {
    if (!obj_) return;
    apply(end_, fieldEnd_);
    applyCurves(time_);
    if (!fireFractions(1)) return;
    // Taken before the cancel lets go of them.
    const Value object = objectValue();
    TweenCallback onComplete = onComplete_;
    cancel(true);
    if (onComplete) onComplete(object);
}

// Starts the next run without moving the object in this frame; the next step does that. The
// fractions still due fire first, before revert() turns their values round.
void Tween::loop() {
    if (!fireFractions(1)) return;
    if (loopDirection_ == "bounce") revert();
    timePassed_ = delay_;
    // Back to the end of the delay, so the delay is waited out once and not per repeat. Both forms
    // of the elapsed time must change together, since the next frame recomputes timePassed_ from
    // the ticks. Time beyond the duration is dropped: 516 ms of 500 restarts at 0, not at 16.
    passedTicks_ = delay_ * static_cast<double>(engine::Runtime::kTicksPerMs);
    for (auto& f : onFrac_) f.used = false;
    if (onLoop_) {
        TweenCallback onLoop = onLoop_;
        onLoop(objectValue());
    }
}

// Turns the tween round for the way back: ends and easings swap, and each fraction is mirrored, so
// a listener at 0.25 comes due at 0.75, the same place on the path. A second call restores the
// forward direction.
void Tween::revert() {
    for (std::size_t i = 0; i < kTweenPropertyCount; ++i)
        if (animated_[i]) std::swap(start_[i], end_[i]);
    std::swap(fieldStart_, fieldEnd_);
    std::swap(easing_, easingBounce_);
    transition_ = VLTransitionImproved::easing(easing_);
    for (auto& f : onFrac_) f.fraction = 1 - f.fraction;
}

// The one way a tween ends in play. It stops listening first, then runs onStop and, unless
// completed, onCancel, and last leaves the stack and releases what it holds. A later call finds
// canceled_ set and runs no callback twice.
void Tween::cancel(bool completed) {
    // Kept alive to the end: leaving the stack may drop the last owner.
    const auto self = shared_from_this();
    auto& engine = app_.get<TweenEngine>();
    if (listening_) engine.stopListening(*this);
    if (canceled_) return;
    // Marked first, so that a stop or cancel callback that cancels this tween again calls nothing.
    canceled_ = true;
    const Value object = objectValue();
    if (onStop_) {
        // Called through a local copy, so the function stays intact whatever the callback does to
        // this tween.
        TweenCallback onStop = onStop_;
        onStop(object);
    }
    if (!completed && onCancel_) {
        TweenCallback onCancel = onCancel_;
        onCancel(object);
    }
    engine.removeFromStack(this);
    release();
}

// Callbacks often capture the object or the tween's own handle. Clearing them breaks such cycles,
// so a handle kept by the caller does not hold the object in memory.
void Tween::release() {
    obj_.reset();
    onStart_ = onComplete_ = onStop_ = onCancel_ = onLoop_ = nullptr;
    for (auto& f : onFrac_) f.listener = nullptr;
    curve_.reset();
    curveTarget_.reset();
}

// ---- the module's operations ----

namespace VLTransitionImproved {

std::shared_ptr<Tween> to(engine::App& app, TweenObject object, TweenParams params) {
    return app.get<TweenEngine>().start(object.subject, std::move(params));
}

// Puts the object at the given values and then tweens it back to where it was. For that, each
// value in `params` is replaced by the one to return to, and the caller can read these afterwards
// because `params` is a reference.
std::shared_ptr<Tween> from(engine::App& app, TweenObject object, TweenParams& params) {
    auto& o = object.subject;
    if (!o) throw Error("ERROR : VLTransitionImproved : from - no object to tween");
    // Sets the object to `value` by the means a step uses, and gives where it was.
    auto place = [&](TweenProperty p, double value) -> std::optional<double> {
        switch (p) {
            case TweenProperty::X: {
                double cur = o->get(p).value_or(0);
                o->translate(value - cur, 0);
                return cur;
            }
            case TweenProperty::Y: {
                double cur = o->get(p).value_or(0);
                o->translate(0, value - cur);
                return cur;
            }
            case TweenProperty::Rotation: {
                double cur = o->get(p).value_or(0);
                o->rotate(value - cur);
                return cur;
            }
            case TweenProperty::Vx:
            case TweenProperty::Vy: {
                auto vel = o->linearVelocity();
                if (!vel) return std::nullopt;
                const bool isX = p == TweenProperty::Vx;
                o->setLinearVelocity(isX ? value : vel->first, isX ? vel->second : value);
                return isX ? vel->first : vel->second;
            }
            case TweenProperty::TargetX:
            case TweenProperty::TargetY: {
                auto tp = o->targetPoint();
                if (!tp) return std::nullopt;
                const bool isX = p == TweenProperty::TargetX;
                o->setTargetPoint(isX ? value : tp->first, isX ? tp->second : value);
                return isX ? tp->first : tp->second;
            }
            default: {
                auto cur = o->get(p);
                if (!cur) return std::nullopt;
                o->set(p, value);
                return cur;
            }
        }
    };
    for (std::size_t i = 0; i < kTweenPropertyCount; ++i) {
        auto& given = params.value(prop(i));
        if (!given) continue;
        // As in TweenEngine::start, velocities without a live body are passed over.
        auto current = isVelocity(prop(i)) ? o->linearVelocity() : std::nullopt;
        if (isVelocity(prop(i)) && !current) continue;
        if (params.delta) {
            double cur = 0;
            if (isVelocity(prop(i))) {
                cur = prop(i) == TweenProperty::Vx ? current->first : current->second;
            } else if (isTarget(prop(i))) {
                auto tp = o->targetPoint();
                if (!tp) continue;
                cur = prop(i) == TweenProperty::TargetX ? tp->first : tp->second;
            } else {
                cur = o->get(prop(i)).value_or(0);
            }
            place(prop(i), cur + *given);
            // With x at 100 and a delta of 30, the object moves to 130 and the value becomes -30,
            // so the tween that follows ends at 100. Without delta, a given 30 moves it to 30 and
            // the value becomes 100.
            given = -*given;
        } else if (auto was = place(prop(i), *given)) {
            given = *was;
        }
    }
    for (auto& [name, given] : params.fields) {
        auto cur = o->getField(name);
        // A missing field is left to the call of to() below, which throws for it.
        if (!cur) continue;
        o->setField(name, params.delta ? *cur + given : given);
        given = params.delta ? -given : *cur;
    }
    // Passes a copy, so the swapped values stay in the caller's `params`.
    return to(app, object, params);
}

void cancel(const std::shared_ptr<Tween>& handle, bool completed) {
    if (handle) handle->cancel(completed);
}
void pause(const std::shared_ptr<Tween>& handle) {
    if (handle) handle->pause();
}
void resume(const std::shared_ptr<Tween>& handle) {
    if (handle) handle->resume();
}

void cancelAll(engine::App& app) {
    // The stack as the call began; a tween started by a callback meanwhile stays live and listed.
    auto all = app.get<TweenEngine>().stack();
    // Newest first, over a copy, since each cancel erases from the real stack. A callback may
    // already have cancelled others in the copy, hence the test.
    for (std::size_t i = all.size(); i-- > 0;)
        if (!all[i]->canceled()) all[i]->cancel();
}

void pauseAll(engine::App& app) {
    auto all = app.get<TweenEngine>().stack();
    for (std::size_t i = all.size(); i-- > 0;) all[i]->pause();
}

void resumeAll(engine::App& app) {
    auto all = app.get<TweenEngine>().stack();
    for (std::size_t i = all.size(); i-- > 0;) all[i]->resume();
}

const std::vector<std::shared_ptr<Tween>>& transitionStack(engine::App& app) { return app.get<TweenEngine>().stack(); }

void reserve(engine::App& app, std::size_t tweens) {
    app.get<TweenEngine>().reserve(tweens);
    // Made as TweenEngine::start and tweenSubject make them, so the blocks are of the same size.
    engine::prefillPool(tweens, [&app] {
        return std::allocate_shared<Tween>(engine::PoolAllocator<Tween>{}, app, nullptr);
    });
    // Only display subjects are prepared, since records, joints and other targets take their
    // subjects from the heap.
    engine::prefillPool(tweens, [] {
        return std::allocate_shared<DisplaySubject>(engine::PoolAllocator<DisplaySubject>{}, nullptr);
    });
    reserveWeakIdMap<Tween>(tweens);
}

}  // namespace VLTransitionImproved

// ---- the own registry ----

namespace {
using VLTransitionImprovedIdNode = WeakIdMap<Tween>::node_type;

// Registry entries of text ids longer than a string's in-place room, kept with their text when
// their registry lets them go, for the next registry that holds a tween under the same id: a
// host made in play then makes no copy of the text. The store keeps no more than the room
// reserveIds made (it never grows in play); past it an entry is freed as before. Made once and
// never destroyed, like the pools, so a host that goes at the program's end still finds it.
struct VLTransitionImprovedSpareIds {
    std::vector<VLTransitionImprovedIdNode> nodes;

    static VLTransitionImprovedSpareIds& get() {
        static auto* spares = new VLTransitionImprovedSpareIds;
        return *spares;
    }
    // The capacity of an empty string is what it holds without heap room. Where that is 15
    // characters, an id of 16 is worth keeping and one of 15 is not.
    static bool worthKeeping(std::string_view id) { return id.size() > std::string().capacity(); }
    static bool worthKeeping(const Value& id) { return id.isString() && worthKeeping(std::string_view(id.asString())); }
    // Keeps `node` if there is room for it; else it is freed.
    void give(VLTransitionImprovedIdNode node) {
        if (nodes.size() == nodes.capacity()) return;
        // The entry must forget its tween. A weak reference would hold on to the pooled block,
        // because allocate_shared puts the tween and its count in one piece of storage.
        node.mapped().reset();
        nodes.push_back(std::move(node));
    }
    // A kept entry of `id`, or an empty node when none is kept.
    VLTransitionImprovedIdNode take(std::string_view id) {
        for (std::size_t i = nodes.size(); i-- > 0;) {
            if (nodes[i].key().asString() != id) continue;
            VLTransitionImprovedIdNode node = std::move(nodes[i]);
            // The last node fills the gap, so nothing is shifted; the order of the store has no
            // meaning.
            nodes[i] = std::move(nodes.back());
            nodes.pop_back();
            return node;
        }
        return {};
    }
    std::size_t held(std::string_view id) const {
        return static_cast<std::size_t>(std::count_if(
            nodes.begin(), nodes.end(), [id](const VLTransitionImprovedIdNode& n) { return n.key().asString() == id; }));
    }
};

// Removes the entry at `it` from `registry`, keeping it when its id is worth keeping; returns
// the entry after it.
WeakIdMap<Tween>::iterator dropTransitionEntry(WeakIdMap<Tween>& registry, WeakIdMap<Tween>::iterator it) {
    if (!VLTransitionImprovedSpareIds::worthKeeping(it->first)) return registry.erase(it);
    // Taken before the extract, which makes `it` unusable for going on through the registry.
    auto next = std::next(it);
    VLTransitionImprovedSpareIds::get().give(registry.extract(it));
    return next;
}

void dropAllTransitionEntries(WeakIdMap<Tween>& registry) {
    for (auto it = registry.begin(); it != registry.end();) it = dropTransitionEntry(registry, it);
}
}  // namespace

void VLTransitionImproved::reserveIds(std::string_view id, std::size_t count) {
    if (!VLTransitionImprovedSpareIds::worthKeeping(id)) return;
    auto& spares = VLTransitionImprovedSpareIds::get();
    // Only the shortfall is made: with a count of 4 and 1 already held, 3 entries are added. The
    // room grows by the same number, so give() has a place for each.
    const std::size_t held = spares.held(id);
    if (held >= count) return;
    spares.nodes.reserve(spares.nodes.size() + (count - held));
    for (std::size_t i = held; i < count; ++i) {
        // A map node cannot be made on its own, so each one is built in a temporary map and
        // extracted from it.
        WeakIdMap<Tween> made;
        made.emplace(Value(id), std::weak_ptr<Tween>());
        spares.give(made.extract(made.begin()));
    }
}

ImprovedTransitionControls::~ImprovedTransitionControls() { dropAllTransitionEntries(vltransitions_); }

void ImprovedTransitionControls::resetImprovedTransitionControls() { dropAllTransitionEntries(vltransitions_); }

// Gives null both for an unknown id and for a tween that no longer exists, and clears the stale
// entry in the second case. The lookups by id rely on this for their check.
std::shared_ptr<Tween> ImprovedTransitionControls::transition(const Value& id) const {
    auto it = vltransitions_.find(id);
    if (it == vltransitions_.end()) return nullptr;
    auto tween = it->second.lock();
    if (!tween) dropTransitionEntry(vltransitions_, it);
    return tween;
}

// Also tidies the registry: entries whose tween is gone are removed on the way and not reported.
std::vector<Value> ImprovedTransitionControls::transitionIds() const {
    std::vector<Value> ids;
    for (auto it = vltransitions_.begin(); it != vltransitions_.end();) {
        if (it->second.expired()) {
            it = dropTransitionEntry(vltransitions_, it);
        } else {
            ids.push_back(it->first);
            ++it;
        }
    }
    return ids;
}

namespace {
// Calls `f` on each tween a registry holds when the call begins, in id order, dropping the
// entries whose tweens are gone; the tweens are taken first, since `f` (a cancel's callbacks)
// may change the registry. A host holds a few tweens at a time (an item's flight or hover, a
// platform's move): up to kInPlace are taken in place, so ending a host's tweens, which
// happens whenever a pickup leaves the stage, takes no heap room; more go on the heap.
template <class F>
void forEachHeldTween(WeakIdMap<Tween>& registry, F&& f) {
    constexpr std::size_t kInPlace = 8;
    std::array<std::shared_ptr<Tween>, kInPlace> inPlace;
    std::vector<std::shared_ptr<Tween>> more;
    std::size_t count = 0;
    for (auto it = registry.begin(); it != registry.end();) {
        if (auto tween = it->second.lock()) {
            if (count < kInPlace)
                inPlace[count++] = std::move(tween);
            else
                more.push_back(std::move(tween));
            ++it;
        } else {
            it = dropTransitionEntry(registry, it);
        }
    }
    // The shared pointers keep each tween valid even if an earlier callback ended it. Cancelling
    // such a tween again does nothing, as Tween::cancel guards against it.
    for (std::size_t i = 0; i < count; ++i) f(*inPlace[i]);
    for (const auto& tween : more) f(*tween);
}
}  // namespace

// The tween handed in is already running; this only files it under the id, after cancelling the
// one held there. The returned reference is the key inside the map and is good only while that
// entry exists.
const Value& ImprovedTransitionControls::startTransition(std::string_view id, std::shared_ptr<Tween> tween) {
    if (auto it = vltransitions_.find(id); it != vltransitions_.end())
        if (auto old = it->second.lock()) old->cancel();
    // Looked up again: the cancel's callbacks may have changed the registry.
    auto it = vltransitions_.find(id);
    if (it == vltransitions_.end()) {
        if (VLTransitionImprovedSpareIds::worthKeeping(id))
            if (auto kept = VLTransitionImprovedSpareIds::get().take(id)) {
                // The kept node already carries the id's text, so only the tween is filled in and
                // the node is linked into the map without an allocation.
                kept.mapped() = std::move(tween);
                return vltransitions_.insert(std::move(kept)).position->first;
            }
        it = vltransitions_.emplace(Value(id), std::move(tween)).first;
    } else
        it->second = std::move(tween);
    return it->first;
}

// Takes the lowest whole number without a held tween. With 1 and 3 in use it gives 2, and a number
// becomes free again once its tween is gone, so ids are not unique over time.
Value ImprovedTransitionControls::startTransition(std::shared_ptr<Tween> tween) {
    double n = 1;
    while (transition(Value(n))) ++n;
    const Value key(n);
    vltransitions_[key] = tween;
    return key;
}

void ImprovedTransitionControls::pauseTransition(const Value& id) {
    if (auto t = transition(id)) t->pause();
}
void ImprovedTransitionControls::resumeTransition(const Value& id) {
    if (auto t = transition(id)) t->resume();
}
void ImprovedTransitionControls::cancelTransition(const Value& id) {
    if (auto t = transition(id)) t->cancel();
}
void ImprovedTransitionControls::pauseAllTransitions() {
    forEachHeldTween(vltransitions_, [](Tween& t) { t.pause(); });
}
void ImprovedTransitionControls::resumeAllTransitions() {
    forEachHeldTween(vltransitions_, [](Tween& t) { t.resume(); });
}
void ImprovedTransitionControls::cancelAllTransitions() {
    forEachHeldTween(vltransitions_, [](Tween& t) { t.cancel(); });
}

// The two forms of startTransition differ by their arguments: an id and a tween, or a tween alone.
// The first lambda returns by value, so callers get their own id and not the reference into the
// map.
void ImprovedTransitionControls::bind(Binder<ImprovedTransitionControls>& b) {
    using C = ImprovedTransitionControls;
    b.name("VLTransitionImproved")
        .method(
            "startTransition",
            [](C& c, const std::string& id, const std::shared_ptr<Tween>& tween) { return c.startTransition(id, tween); },
            [](C& c, const std::shared_ptr<Tween>& tween) { return c.startTransition(tween); })
        .method("pauseTransition", &C::pauseTransition)
        .method("pauseAllTransitions", &C::pauseAllTransitions)
        .method("resumeTransition", &C::resumeTransition)
        .method("resumeAllTransitions", &C::resumeAllTransitions)
        .method("cancelTransition", &C::cancelTransition)
        .method("cancelAllTransitions", &C::cancelAllTransitions)
        .property("vltransitions", &C::transitionIds);
}

// ---- the module ----

TransitionImprovedModule::TransitionImprovedModule(engine::App& app) : ModuleObject(app) { app.get<TweenEngine>(); }

void TransitionImprovedModule::bind(Binder<TransitionImprovedModule>& b) {
    namespace TI = VLTransitionImproved;
    // A host that does not carry the registry is ignored without an error. On one that does, the
    // old entries are dropped but their tweens run on, since the engine owns them.
    const auto install = [](const Value& host) {
        if (auto controls = std::dynamic_pointer_cast<ImprovedTransitionControls>(objectOf(host)))
            addImprovedTransitionControlsToTable(*controls);
    };
    b.name("VLTransitionImproved")
        .function("cancel", withDefaults(&TI::cancel, false))
        .function("pause", &TI::pause)
        .function("resume", &TI::resume)
        .function("to", &TI::to)
        .function("from", [](engine::App& app, const Where& where, TweenObject object, const Value& record) {
            // Converted by hand and not through the binder, because the record itself is needed
            // again: after the call its values are overwritten with those the tween returns to.
            auto params = fromValue<TweenParams>(record, where, "argument #2");
            auto tween = TI::from(app, std::move(object), params);
            params.writePropertiesTo(record);
            return tween;
        })
        .function("cancelAll", &TI::cancelAll)
        .function("pauseAll", &TI::pauseAll)
        .function("resumeAll", &TI::resumeAll)
        .function("addImprovedTransitionControlsToTable", install)
        .function("addTransitionControlsToTable", install)
        .function("addControlsToTable", install);
}

VL_REGISTER_MODULE(modules::VLTransitionImproved, moduleValue<TransitionImprovedModule>);

}  // namespace vl
