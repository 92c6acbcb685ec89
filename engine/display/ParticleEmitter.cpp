/*
 * Emits, moves and retires particles, each a square Image inserted in the group. The hook made by
 * attach measures the time since the previous frame and passes it to step, which emits at a steady
 * rate, advances the living particles and then removes the dead. The emit method draws the start
 * and finish values once and stores their difference as a change per second, so step only has to
 * add. Whether particles move (state_) and whether new ones appear (emitting_) are kept apart,
 * which lets emission end while the last particles live on.
 */
#include "engine/display/ParticleEmitter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/transition/Transitions.hpp"

namespace engine {

void ParticleDefinition::schema(vl::Schema<ParticleDefinition>& s) {
    using D = ParticleDefinition;
    s.field("textureFileName", &D::textureFileName);
    // Converting a double outside the range of int is undefined, so the number is clamped first:
    // -5 becomes 0 and 2.7 is cut to 2.
    s.field<double>(
        "maxParticles",
        [](D& d, double n) { d.maxParticles = static_cast<int>(std::clamp(n, 0.0, double(std::numeric_limits<int>::max()))); },
        [](const D& d) { return static_cast<double>(d.maxParticles); });
    s.field("duration", &D::duration);
    s.field("particleLifespan", &D::particleLifespan).field("particleLifespanVariance", &D::particleLifespanVariance);
    s.field("angle", &D::angle).field("angleVariance", &D::angleVariance);
    s.field("speed", &D::speed).field("speedVariance", &D::speedVariance);
    s.field("sourcePositionVariancex", &D::sourcePositionVariancex).field("sourcePositionVariancey", &D::sourcePositionVariancey);
    s.field("gravityx", &D::gravityx).field("gravityy", &D::gravityy);
    s.field("startParticleSize", &D::startParticleSize).field("startParticleSizeVariance", &D::startParticleSizeVariance);
    s.field("finishParticleSize", &D::finishParticleSize).field("finishParticleSizeVariance", &D::finishParticleSizeVariance);
    s.field("rotationStart", &D::rotationStart).field("rotationStartVariance", &D::rotationStartVariance);
    s.field("rotationEnd", &D::rotationEnd).field("rotationEndVariance", &D::rotationEndVariance);
    // "startColorRed", ..., "startColorRedVariance", ...: the components of four colours.
    struct Components {
        std::string stem, suffix;
        Color D::*color;
    };
    // Four entries with four components each register sixteen fields; stem "startColor" and suffix
    // "Variance" give "startColorRedVariance" and its siblings.
    for (const auto& c : {Components{"startColor", "", &D::startColor}, Components{"startColor", "Variance", &D::startColorVariance},
                          Components{"finishColor", "", &D::finishColor},
                          Components{"finishColor", "Variance", &D::finishColorVariance}}) {
        s.field(c.stem + "Red" + c.suffix, c.color, &Color::r).field(c.stem + "Green" + c.suffix, c.color, &Color::g);
        s.field(c.stem + "Blue" + c.suffix, c.color, &Color::b).field(c.stem + "Alpha" + c.suffix, c.color, &Color::a);
    }
    // Exactly 1 selects Add and other numbers select Normal. The number itself is not kept, so a
    // record with 770 reads back as 771.
    s.field<double>(
        "blendFuncDestination", [](D& d, double n) { d.blend = n == 1 ? BlendMode::Add : BlendMode::Normal; },
        [](const D& d) { return d.blend == BlendMode::Add ? 1.0 : 771.0; });
}

std::shared_ptr<ParticleEmitter> ParticleEmitter::create(App& app, const ParticleDefinition& definition) {
    auto texture = app.get<Display>().texture(definition.textureFileName);
    if (!texture) throw vl::Error("ParticleEmitter: no texture '" + definition.textureFileName + "'");
    auto e = std::make_shared<ParticleEmitter>(app, definition, std::move(texture));
    // Needs the finished shared_ptr to make its weak one, so it cannot move into the constructor.
    // No start call is needed, since state_ and emitting_ begin as playing.
    attach(app, e);
    return e;
}

void ParticleEmitter::attach(App& app, const std::shared_ptr<ParticleEmitter>& e) {
    // A shared pointer in the callback would keep the emitter alive as long as the hook is
    // registered, while the hook's connection is itself a member of the emitter.
    std::weak_ptr<ParticleEmitter> weak = e;
    e->hook_ = app.get<Transitions>().addFrameHook([weak](double now) {
        auto self = weak.lock();
        if (!self || self->isRemoved()) return;
        // The negative initial last_ marks the first call, which steps by 0: frames at 1000 and
        // 1016 give 0 and then 16. As last_ moves on even while step ignores a paused emitter, the
        // time spent paused is not made up on resume.
        const double ms = self->last_ < 0 ? 0 : now - self->last_;
        self->last_ = now;
        self->step(ms);
    });
}

ParticleEmitter::ParticleEmitter(App& app, ParticleDefinition definition, std::shared_ptr<Texture> texture)
    : app_(app), def_(std::move(definition)), texture_(std::move(texture)) {}

// Works from any state. Living particles and the fraction in emitCounter_ are kept; only the
// duration starts again.
void ParticleEmitter::start() {
    state_ = State::Playing;
    emitting_ = true;
    elapsed_ = 0;
}

void ParticleEmitter::stop() {
    emitting_ = false;
    // Stopped still lets step move the particles, even when the emitter was paused before. A later
    // resume does nothing, because it acts only on Paused.
    if (state_ != State::Idle) state_ = State::Stopped;
}

void ParticleEmitter::pause() {
    // Leaves emitting_ alone, so resuming after the duration has run out does not restart
    // emission.
    if (state_ == State::Playing) state_ = State::Paused;
}

void ParticleEmitter::resume() {
    if (state_ == State::Paused) state_ = State::Playing;
}

double ParticleEmitter::vary(double base, double variance) {
    // A draw of 0.75 with base 10 and variance 4 gives 12. Zero variance takes no draw, so both
    // the definition and the order of calls in emit decide which random number goes where;
    // reordering them changes a seeded replay.
    return variance == 0 ? base : base + variance * (app_.random().real() * 2 - 1);
}

void ParticleEmitter::emit() {
    Particle p;
    const double angle = vary(def_.angle, def_.angleVariance) * std::numbers::pi / 180;
    const double speed = vary(def_.speed, def_.speedVariance);
    p.x = vary(0, def_.sourcePositionVariancex);
    p.y = vary(0, def_.sourcePositionVariancey);
    // The format's y points up; content y points down.
    p.vx = std::cos(angle) * speed;
    p.vy = -std::sin(angle) * speed;
    p.life = std::max(0.0, vary(def_.particleLifespan, def_.particleLifespanVariance));
    // Stands in as divisor when the life is 0. Such a particle is retired in the same step, before
    // its rates are used.
    const double life = p.life > 0 ? p.life : 1;
    p.size = std::max(0.0, vary(def_.startParticleSize, def_.startParticleSizeVariance));
    const double finish = std::max(0.0, vary(def_.finishParticleSize, def_.finishParticleSizeVariance));
    // Change per second: from 20 to 5 over a life of 3 s is -5.
    p.sizeDelta = (finish - p.size) / life;
    p.rotation = vary(def_.rotationStart, def_.rotationStartVariance);
    p.rotationDelta = (vary(def_.rotationEnd, def_.rotationEndVariance) - p.rotation) / life;
    auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    const Color& s = def_.startColor;
    const Color& sv = def_.startColorVariance;
    const Color& f = def_.finishColor;
    const Color& fv = def_.finishColorVariance;
    p.color = {clamp01(vary(s.r, sv.r)), clamp01(vary(s.g, sv.g)), clamp01(vary(s.b, sv.b)), clamp01(vary(s.a, sv.a))};
    const Color end{clamp01(vary(f.r, fv.r)), clamp01(vary(f.g, fv.g)), clamp01(vary(f.b, fv.b)), clamp01(vary(f.a, fv.a))};
    p.colorDelta = {(end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                    (end.a - p.color.a) / life};
    auto image = Image::create(app_, def_.textureFileName, p.size, p.size);
    // The particle is dropped, but step still takes 1 from emitCounter_, so its loop comes to an
    // end.
    if (!image) return;
    image->setBlendMode(def_.blend);
    p.image = image;
    // Position, rotation and tint are not set yet; the second part of the same step applies them.
    insert(image);
    particles_.push_back(std::move(p));
}

void ParticleEmitter::step(double ms) {
    if (state_ == State::Paused || state_ == State::Idle || ms < 0) return;
    const double dt = ms / 1000;
    if (emitting_ && state_ == State::Playing && def_.particleLifespan > 0) {
        // With 100 particles and a lifespan of 2 s the rate is 50 a second. A 16 ms frame adds
        // 0.8, so the first emits nothing and the second, at 1.6, emits one and carries 0.6 over.
        const double rate = def_.maxParticles / def_.particleLifespan;
        emitCounter_ += rate * dt;
        while (emitCounter_ >= 1 && particles_.size() < static_cast<std::size_t>(def_.maxParticles)) {
            emit();
            emitCounter_ -= 1;
        }
        if (emitCounter_ >= 1) emitCounter_ = 0;  // full: no backlog
        elapsed_ += dt;
        // Checked after emitting, so the step that reaches the duration still emits. A duration of
        // 0 ends emission in the first step, and a negative one never does.
        if (def_.duration >= 0 && elapsed_ >= def_.duration) emitting_ = false;
    }
    for (auto& p : particles_) {
        p.life -= dt;
        // The dead are only skipped here, since erasing inside this range-for would invalidate its
        // iterators; the loop below removes them.
        if (p.life <= 0) continue;
        p.vx += def_.gravityx * dt;
        // Subtracted because the definition's y points up: gravityy -100 over 0.1 s adds 10 to vy,
        // which is downwards on screen.
        p.vy -= def_.gravityy * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.size = std::max(0.0, p.size + p.sizeDelta * dt);
        p.rotation += p.rotationDelta * dt;
        p.color = {p.color.r + p.colorDelta.r * dt, p.color.g + p.colorDelta.g * dt, p.color.b + p.colorDelta.b * dt,
                   p.color.a + p.colorDelta.a * dt};
        auto& o = *p.image;
        o.setPosition(p.x, p.y);
        o.setWidth(p.size);
        o.setHeight(p.size);
        o.setRotation(p.rotation);
        // The running sums are stored unclamped, and rounding can carry them slightly past 0 or 1.
        o.setFillColor(std::clamp(p.color.r, 0.0, 1.0), std::clamp(p.color.g, 0.0, 1.0), std::clamp(p.color.b, 0.0, 1.0));
        o.setAlpha(std::clamp(p.color.a, 0.0, 1.0));
    }
    for (auto it = particles_.begin(); it != particles_.end();) {
        if (it->life <= 0) {
            // Takes the image out of the group before erase drops the particle's pointer to it.
            it->image->removeSelf();
            it = particles_.erase(it);
        } else {
            ++it;
        }
    }
}

void ParticleEmitter::bind(vl::Binder<ParticleEmitter>& b) {
    b.name("emitter")
        .include<Group>()
        .method("start", [](ParticleEmitter& e) { e.start(); })
        .method("stop", [](ParticleEmitter& e) { e.stop(); })
        .method("pause", [](ParticleEmitter& e) { e.pause(); })
        .method("resume", [](ParticleEmitter& e) { e.resume(); })
        .property("particleCount", &ParticleEmitter::particleCount);
}

}  // namespace engine
