#pragma once
// engine::ParticleEmitter: a display group that emits, moves and retires textured particles, made
// from a definition record in the particle-emitter parameter format (gravity emitters):
//
//   textureFileName (a resource image), maxParticles, duration (s; negative: endless),
//   particleLifespan(+Variance) (s), angle(+Variance) (degrees, counter-clockwise from the right,
//   y up as the format has it), speed(+Variance) (units/s), sourcePositionVariancex/y,
//   gravityx/y (units/s², y up), startParticleSize(+Variance), finishParticleSize(+Variance),
//   rotationStart(+Variance), rotationEnd(+Variance) (degrees), start/finishColorRed, Green,
//   Blue, Alpha (+Variance), blendFuncDestination (1: additive, else normal).
// Absent numbers are 0, except alpha 1 and maxParticles 100.
//
// Each particle is an image of the texture child of the emitter, tinted by its colour, faded
// by its alpha, sized and turned as its life goes from the start to the finish values. The
// emitter emits maxParticles ÷ particleLifespan a second while playing, until its duration has
// passed; `stop` ends the emission and lets the particles live out their lives; `pause` freezes
// everything. It steps after the value transitions of each frame, on the virtual clock, and
// draws its variances from the App's random source, so a seeded run replays.
#include <memory>
#include <string>
#include <vector>

#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "engine/display/DisplayObject.hpp"

namespace engine {

class App;
class Texture;

struct ParticleDefinition {
    std::string textureFileName;
    int maxParticles = 100;
    double duration = -1;
    double particleLifespan = 0, particleLifespanVariance = 0;
    double angle = 0, angleVariance = 0;
    double speed = 0, speedVariance = 0;
    double sourcePositionVariancex = 0, sourcePositionVariancey = 0;
    double gravityx = 0, gravityy = 0;
    double startParticleSize = 0, startParticleSizeVariance = 0;
    double finishParticleSize = 0, finishParticleSizeVariance = 0;
    double rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    Color startColor{0, 0, 0, 1}, startColorVariance{0, 0, 0, 0};
    Color finishColor{0, 0, 0, 1}, finishColorVariance{0, 0, 0, 0};
    BlendMode blend = BlendMode::Normal;

    // The definition record (vl::fromValue).
    static void schema(vl::Schema<ParticleDefinition>& s);
};

class ParticleEmitter : public Group {
public:
    enum class State { Idle, Playing, Paused, Stopped };

    // Raises vl::Error when the texture cannot be read. Playing from the next frame.
    static std::shared_ptr<ParticleEmitter> create(App& app, const ParticleDefinition& definition);
    ParticleEmitter(App& app, ParticleDefinition definition, std::shared_ptr<Texture> texture);
    // Steps `emitter` after the value transitions of every frame while it lives (create does
    // this; a subclass made otherwise calls it once).
    static void attach(App& app, const std::shared_ptr<ParticleEmitter>& emitter);
    std::string typeName() const override { return "emitter"; }
    VL_BOUND(ParticleEmitter);

    // Emission from now, its duration counted afresh.
    virtual void start();
    virtual void stop();
    virtual void pause();
    virtual void resume();

    State state() const { return state_; }
    std::size_t particleCount() const { return particles_.size(); }
    const ParticleDefinition& definition() const { return def_; }

    // One step of `ms` (the frame hook's).
    void step(double ms);

private:
    struct Particle {
        std::shared_ptr<DisplayObject> image;
        double x, y, vx, vy;
        double life;
        double size, sizeDelta;
        double rotation, rotationDelta;
        Color color, colorDelta;
    };
    void emit();
    double vary(double base, double variance);

    App& app_;
    ParticleDefinition def_;
    std::shared_ptr<Texture> texture_;
    std::vector<Particle> particles_;
    State state_ = State::Playing;
    bool emitting_ = true;
    double elapsed_ = 0, emitCounter_ = 0, last_ = -1;
    ScopedConnection hook_;
};

}  // namespace engine
