#include "engine/transition/Transitions.hpp"

#include "engine/App.hpp"

namespace engine {

namespace {
// Frame times are sums of 1000/60; compare with a little slack.
constexpr double kEpsilon = 1e-6;

TransitionCallback callbackOf(const vl::Value& fn, const vl::Value& arg) {
    if (!fn.isFunction()) return {};
    return [fn, arg](const std::shared_ptr<PropertyTarget>&) { fn.call({arg}); };
}
}  // namespace

TransitionParams TransitionParams::fromRecord(const vl::Value& record, vl::Value callbackArg) {
    TransitionParams p;
    if (!record.isTable()) return p;
    for (const auto& [k, v] : record.asTable()->entries()) {
        if (!k.isString()) continue;
        const std::string& key = k.asString();
        if (key == "time") {
            p.time = v.numberOr(500);
        } else if (key == "delay") {
            p.delay = v.numberOr(0);
        } else if (key == "transition") {
            if (v.isString()) {
                p.easing = easingByName(v.asString());
            } else if (v.isFunction()) {
                p.easing = [v = v](double t, double d, double b, double c) { return v(t, d, b, c).numberOr(b + c); };
            }
        } else if (key == "onStart") {
            p.onStart = callbackOf(v, callbackArg);
        } else if (key == "onComplete") {
            p.onComplete = callbackOf(v, callbackArg);
        } else if (key == "onCancel") {
            p.onCancel = callbackOf(v, callbackArg);
        } else if (v.isNumber()) {
            p.values.emplace_back(key, v.asNumber());
        }
    }
    return p;
}

Transitions::Transitions(App& app) : app_(app) {
    app_.runtime().setTransitionStage([this](double now) { step(now); });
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
    e->id = next_++;
    e->startTime = app_.runtime().now();
    e->startFrame = app_.runtime().frameCount();
    e->isFrom = isFrom;
    if (isFrom) {
        // Jump to the given values now; the run goes back to where the target was.
        for (const auto& [name, value] : params.values) {
            auto current = target->getProperty(name);
            if (!current) continue;
            target->setProperty(name, value);
            e->properties.push_back({name, value, *current});
        }
    } else {
        for (const auto& [name, value] : params.values) e->properties.push_back({name, 0, value});
    }
    e->target = std::move(target);
    e->params = std::move(params);
    live_[e->id] = e;
    return e->id;
}

void Transitions::finish(const std::shared_ptr<Entry>& e) {
    e->ended = true;
    live_.erase(e->id);
}

bool Transitions::cancel(TransitionId id) {
    auto it = live_.find(id);
    if (it == live_.end()) return false;
    auto e = it->second;
    finish(e);
    if (e->params.onCancel) e->params.onCancel(e->target);
    return true;
}

bool Transitions::pause(TransitionId id) {
    auto it = live_.find(id);
    if (it == live_.end() || it->second->paused) return false;
    it->second->paused = true;
    it->second->pausedAt = app_.runtime().now();
    return true;
}

bool Transitions::resume(TransitionId id) {
    auto it = live_.find(id);
    if (it == live_.end() || !it->second->paused) return false;
    it->second->paused = false;
    it->second->pausedTotal += app_.runtime().now() - it->second->pausedAt;
    return true;
}

bool Transitions::isPaused(TransitionId id) const {
    auto it = live_.find(id);
    return it != live_.end() && it->second->paused;
}

void Transitions::cancelAll() {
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
    for (const auto& [id, e] : live_) pause(id);
}

void Transitions::resumeAll() {
    for (const auto& [id, e] : live_) resume(id);
}

std::uint64_t Transitions::addFrameHook(FrameHook hook) {
    const auto id = nextHook_++;
    hooks_[id] = std::move(hook);
    return id;
}

void Transitions::removeFrameHook(std::uint64_t id) { hooks_.erase(id); }

void Transitions::stepOne(const std::shared_ptr<Entry>& e, double now) {
    if (e->ended || e->paused || e->startFrame >= app_.runtime().frameCount()) return;
    PropertyTarget& target = *e->target;
    if (!target.propertyTargetAlive()) {
        finish(e);
        return;
    }
    const double t = now - e->startTime - e->pausedTotal - e->params.delay;
    if (t < -kEpsilon) return;
    if (!e->started) {
        e->started = true;
        if (!e->isFrom) {
            // Start values are read when the run begins, after the delay.
            std::vector<Property> kept;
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
    if (t >= time - kEpsilon) {
        for (const auto& p : e->properties) target.setProperty(p.name, p.end);
        finish(e);
        if (e->params.onComplete) e->params.onComplete(e->target);
        return;
    }
    const Easing& ease = e->params.easing;
    for (const auto& p : e->properties) {
        const double change = p.end - p.start;
        const double v = ease ? ease(t, time, p.start, change) : easing::linear(t, time, p.start, change);
        target.setProperty(p.name, v);
    }
}

void Transitions::step(double now) {
    // A snapshot in start order: callbacks may start or cancel transitions.
    std::vector<std::shared_ptr<Entry>> snapshot;
    snapshot.reserve(live_.size());
    for (const auto& [id, e] : live_) snapshot.push_back(e);
    for (const auto& e : snapshot) stepOne(e, now);
    std::vector<FrameHook> hooks;
    hooks.reserve(hooks_.size());
    for (const auto& [id, h] : hooks_) hooks.push_back(h);
    for (const auto& h : hooks) h(now);
}

}  // namespace engine
