#pragma once
// VLParticleLoader: particle emitters made from definition files, whose timing becomes
// "emitter" events, so that an owner learns when the emission stops and when the last particle
// has died.
//
// newEmitter reads the JSON definition `filePath` in `baseDir` (through VLTableToFile), puts
// `assetsPath` before its `configName` and its texture file name (the parameters' one when
// given), replaces the start and finish colour components given in the parameters, and makes
// an engine::ParticleEmitter of it. The definition must hold `duration` and `configName`; file
// names it holds must be relative and must not climb out of their folder ("..").
//
// Times: the emission time is duration × 1000 ms (none for a negative, endless duration), the
// lifespan time (particleLifespan + particleLifespanVariance) × 1000 ms.
// - start: with an emission time and not started, the named timer "emitterDuration"; when it
//   fires (the emitter still on display) "stopped", then the lifespan timer. Then started, and
//   the engine's start.
// - pause / resume: every timer of the emitter paused / resumed, then the engine's pause; on
//   resume, start again when started (so no second emission timer).
// - stop: every timer stopped; when started, not any more, "stopped" and the lifespan timer;
//   then the engine's stop.
// - the lifespan timer fires (the emitter still on display): "ended", then not started.
// Event "emitter" (EmitterEvent): {name = "emitter", phase = "stopped" | "ended", target = the
// emitter}, to the emitter's own listeners.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Files.hpp"
#include "engine/display/ParticleEmitter.hpp"
#include "vllibrary/VLEvents.hpp"
#include "vllibrary/VLTimer.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kEmitterEvent = "emitter";

enum class EmitterPhase { Stopped, Ended };

// The event "emitter" (vllibrary/VLEvents.hpp).
struct EmitterEvent {
    static constexpr std::string_view kName = kEmitterEvent;
    static constexpr EventPhases<EmitterPhase, 2> kPhases{{"stopped", "ended"}};
    EmitterPhase phase = EmitterPhase::Stopped;
    ObjectPtr target;  // the emitter it is delivered to
    Value toValue() const;
    static EmitterEvent fromValue(const Value& record);
    void setTarget(const ObjectPtr& object) { target = object; }
};

struct ParticleEmitterParams {
    std::string filePath{};
    engine::Directory baseDir = engine::Directory::Resource;
    std::string assetsPath = "assets/Particles/";
    std::optional<std::string> textureFileName{};
    // Red, green, blue, alpha fractions; each entry present replaces the definition's.
    std::vector<double> startColor{}, finishColor{};
    static void schema(Schema<ParticleEmitterParams>& s);
};

class Emitter : public engine::ParticleEmitter, public TimerControls {
public:
    Emitter(engine::App& app, engine::ParticleDefinition definition, std::shared_ptr<engine::Texture> texture);
    std::string typeName() const override { return "emitter"; }
    VL_BOUND(Emitter);

    void start() override;
    void pause() override;
    void stop() override;
    void resume() override;

    bool started() const { return started_; }
    std::optional<double> emissionTime() const { return emissionMs_; }
    double lifespanTime() const { return lifespanMs_; }
    // At "ended": the listener goes, then `callback`, then the emitter leaves the display unless
    // `keepAlive`.
    void addOnCompleteToEmmiter(std::function<void()> callback = {}, bool keepAlive = false);

private:
    friend std::shared_ptr<Emitter> newEmitter(engine::App& app, ParticleEmitterParams params);
    void raise(EmitterPhase phase);
    void startLifespan();
    bool started_ = false;
    std::optional<double> emissionMs_;
    double lifespanMs_ = 0;
};

// Raises "ERROR : VLParticleLoader : newEmitter - ..." when the definition is missing, not
// JSON, lacks `duration` or `configName`, names a file by an absolute path or through "..",
// or its texture cannot be read.
std::shared_ptr<Emitter> newEmitter(engine::App& app, ParticleEmitterParams params);

// The module "vllibrary.VLParticleLoader": `newEmitter(params)`, the record completed in place
// with the defaults; `baseDir` is "ResourceDirectory" (the default), "DocumentsDirectory",
// "TemporaryDirectory" or "CachesDirectory".
class ParticleLoaderModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ParticleLoaderModule);
};

}  // namespace vl
