/*
 * Runs timed changes of numeric properties on the runtime's transition stage. A record becomes
 * TransitionParams through the schema; to() and from() turn these into an Entry held in live_, and
 * step() advances the entries once per stage call. Time is counted in the runtime's ticks, from
 * which the delay and paused time are taken off. An entry leaves live_ before its onCancel or
 * onComplete runs, so a callback sees it as no longer live and may start another one.
 */
#include "engine/transition/Transitions.hpp"

#include <functional>
#include <variant>

#include "engine/App.hpp"
#include "engine/Lent.hpp"

namespace engine {

namespace {
using ValueCallback = std::function<void(const vl::Value&)>;
// A callback value, called with the target as a value: its record, or its object.
TransitionCallback callbackOf(ValueCallback fn) {
    // An absent function stays an empty callback, because the code that fires callbacks tests them
    // for emptiness first.
    if (!fn) return {};
    return [fn](const std::shared_ptr<PropertyTarget>& target) {
        // A record target hands over the table itself, so the callback can write to it. Other
        // targets are cast sideways to vl::Object, which gives a null pointer for a target that is
        // not one.
        if (auto record = std::dynamic_pointer_cast<RecordTarget>(target))
            fn(record->record());
        else
            fn(vl::Value(std::dynamic_pointer_cast<vl::Object>(target)));
    };
}
}  // namespace

void TransitionParams::schema(vl::Schema<TransitionParams>& s) {
    using P = TransitionParams;
    using EasingFunction = std::function<vl::Value(double, double, double, double)>;
    s.field("time", &P::time).field("delay", &P::delay);
    s.field<std::variant<std::string, EasingFunction>>("transition", [](P& p, const std::variant<std::string, EasingFunction>& v) {
        if (const auto* name = std::get_if<std::string>(&v)) {
            // An unknown name gives an empty easing, which stepOne runs as linear.
            p.easing = easingByName(*name);
        } else if (const auto& fn = std::get<EasingFunction>(v)) {
            // A result that is not a number counts as the end value: with start 10 and change 30
            // the property goes to 40.
            p.easing = [fn](double t, double d, double b, double c) { return fn(t, d, b, c).numberOr(b + c); };
        }
    });
    s.field<ValueCallback>("onStart", [](P& p, ValueCallback f) { p.onStart = callbackOf(std::move(f)); });
    s.field<ValueCallback>("onComplete", [](P& p, ValueCallback f) { p.onComplete = callbackOf(std::move(f)); });
    s.field<ValueCallback>("onCancel", [](P& p, ValueCallback f) { p.onCancel = callbackOf(std::move(f)); });
    // Every other numeric field is a property, in the record's order.
    s.rest([](P& p, const vl::Value& key, const vl::Value& v) {
        // Entries with a non-string key or a non-numeric value are skipped.
        if (key.isString() && v.isNumber()) p.values.emplace_back(key.asString(), v.asNumber());
    });
}

}  // namespace engine

engine::TransitionParams vl::Convert<engine::TransitionParams>::from(const vl::Value& record, const vl::Where& where) {
    return schemaOf<engine::TransitionParams>().read(record, where);
}

namespace engine {

// The stage callback holds a bare `this`. stage_ is the last member declared, so it is destroyed
// first, while live_ and hooks_ still exist.
Transitions::Transitions(App& app) : app_(app) {
    stage_ = app_.runtime().setTransitionStage([this](double now) { step(now); });
}

TransitionId Transitions::to(std::shared_ptr<PropertyTarget> target, TransitionParams params) {
    return start(std::move(target), std::move(params), false);
}

TransitionId Transitions::from(std::shared_ptr<PropertyTarget> target, TransitionParams params) {
    return start(std::move(target), std::move(params), true);
}

TransitionId Transitions::start(std::shared_ptr<PropertyTarget> target, TransitionParams params, bool isFrom) {
    if (!target) return 0;
    auto e = std::make_shared<Entry>();
    // Ids count up from 1, which leaves 0 to mean "no transition" and makes the order of live_ the
    // start order.
    e->id = next_++;
    e->startTime = app_.runtime().ticks();
    e->startFrame = app_.runtime().frameCount();
    e->isFrom = isFrom;
    if (isFrom) {
        // Jump to the given values now; the run goes back to where the target was.
        for (const auto& [name, value] : params.values) {
            // With x at 100 and a given x of 0, x is set to 0 and the run goes from 0 to 100. A
            // property the target cannot read is left out.
            auto current = target->getProperty(name);
            if (!current) continue;
            target->setProperty(name, value);
            e->properties.push_back({name, value, *current});
        }
    } else {
        // The start of 0 only fills the slot; stepOne replaces it once the delay is over.
        for (const auto& [name, value] : params.values) e->properties.push_back({name, 0, value});
    }
    e->target = std::move(target);
    e->params = std::move(params);
    live_[e->id] = e;
    return e->id;
}

void Transitions::finish(const std::shared_ptr<Entry>& e) {
    // The flag is needed besides the erase: a snapshot in step() may still hold this entry, and
    // stepOne skips it by the flag.
    e->ended = true;
    live_.erase(e->id);
}

bool Transitions::cancel(TransitionId id) {
    auto it = live_.find(id);
    if (it == live_.end()) return false;
    // This copy keeps the entry alive after finish() erases it from the map, so its callback can
    // still be called.
    auto e = it->second;
    finish(e);
    if (e->params.onCancel) e->params.onCancel(e->target);
    return true;
}

bool Transitions::pause(TransitionId id) {
    auto it = live_.find(id);
    if (it == live_.end() || it->second->paused) return false;
    it->second->paused = true;
    it->second->pausedAt = app_.runtime().ticks();
    return true;
}

bool Transitions::resume(TransitionId id) {
    auto it = live_.find(id);
    if (it == live_.end() || !it->second->paused) return false;
    it->second->paused = false;
    // Pauses add up: one from 100 ms to 250 ms adds 150 ms, which stepOne takes off the elapsed
    // time.
    it->second->pausedTotal += app_.runtime().ticks() - it->second->pausedAt;
    return true;
}

bool Transitions::isPaused(TransitionId id) const {
    auto it = live_.find(id);
    return it != live_.end() && it->second->paused;
}

void Transitions::cancelAll() {
    // The ids are copied first because cancel() erases from live_ and onCancel may change it
    // further. An id that has ended meanwhile just returns false, and transitions started by these
    // callbacks are not cancelled.
    std::vector<TransitionId> ids;
    for (const auto& [id, e] : live_) ids.push_back(id);
    for (auto id : ids) cancel(id);
}

void Transitions::cancelAll(const PropertyTarget* target) {
    std::vector<TransitionId> ids;
    for (const auto& [id, e] : live_)
        if (e->target.get() == target) ids.push_back(id);
    for (auto id : ids) cancel(id);
}

void Transitions::pauseAll() {
    // Iterating live_ directly works here, as pause() only changes fields of the entry.
    for (const auto& [id, e] : live_) pause(id);
}

void Transitions::resumeAll() {
    for (const auto& [id, e] : live_) resume(id);
}

void Transitions::stepOne(const std::shared_ptr<Entry>& e, Ticks now) {
    if (e->ended || e->paused || e->startFrame >= app_.runtime().frameCount()) return;
    PropertyTarget& target = *e->target;
    if (!target.propertyTargetAlive()) {
        finish(e);
        return;
    }
    // Exact on the clock's ticks: the run's time since its delay ended.
    const Ticks run = now - e->startTime - e->pausedTotal - Runtime::toTicks(e->params.delay);
    // Started at 1000 ms with a delay of 200 and 50 ms of pauses, the run is at 50 ms when the
    // clock shows 1300.
    if (run < 0) return;
    if (!e->started) {
        e->started = true;
        if (!e->isFrom) {
            // Start values are read when the run begins, after the delay.
            std::vector<Property> kept;
            // Properties the target cannot read are dropped, so the later writes touch only the
            // ones kept.
            for (auto& p : e->properties) {
                if (auto v = target.getProperty(p.name)) {
                    p.start = *v;
                    kept.push_back(p);
                }
            }
            e->properties.swap(kept);
        }
        if (e->params.onStart) {
            e->params.onStart(e->target);
            if (e->ended || e->paused) return;  // cancelled or paused by its own callback
        }
    }
    const double time = e->params.time;
    // The end is tested in ticks, like the run itself. A time of 0 ends at the first step, right
    // after onStart, without calling the easing.
    if (run >= Runtime::toTicks(time)) {
        for (const auto& p : e->properties) target.setProperty(p.name, p.end);
        finish(e);
        if (e->params.onComplete) e->params.onComplete(e->target);
        return;
    }
    const double t = Runtime::toMs(run);
    const Easing& ease = e->params.easing;
    for (const auto& p : e->properties) {
        const double change = p.end - p.start;
        const double v = ease ? ease(t, time, p.start, change) : easing::linear(t, time, p.start, change);
        target.setProperty(p.name, v);
    }
}

void Transitions::step(double now) {
    if (!live_.empty()) {
        // A snapshot in start order: callbacks may start or cancel transitions. Its storage is
        // kept from frame to frame (a nested step makes its own).
        Lent<std::vector<std::shared_ptr<Entry>>> snapshot(stepSpare_);
        for (const auto& [id, e] : live_) snapshot->push_back(e);
        const Ticks ticks = app_.runtime().ticks();
        // Entries ended by an earlier callback are still in the snapshot and are skipped in
        // stepOne. Entries started by a callback wait for a later frame.
        for (const auto& e : *snapshot) stepOne(e, ticks);
    }
    // The hooks run even when no transition is live.
    hooks_.call(now);
}

}  // namespace engine
