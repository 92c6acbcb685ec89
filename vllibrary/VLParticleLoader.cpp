/*
 * Builds particle emitters from JSON definitions and turns their timing into events. newEmitter
 * checks the definition, applies the caller's overrides and stores two durations in the Emitter.
 * After start(), an emission timer raises Stopped and starts the lifespan timer, which raises
 * Ended; stop() enters the same chain early. The started_ flag ties these paths together: it keeps
 * a repeated start() from adding a second emission timer and lets stop() raise Stopped only for a
 * started emitter.
 */
#include "vllibrary/VLParticleLoader.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Events.hpp"
#include "engine/Files.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTableToFile.hpp"

namespace vl {

namespace {

Error loaderError(const std::string& text) { return Error("ERROR : VLParticleLoader : newEmitter - " + text); }

// The parameters of addOnCompleteToEmmiter.
struct OnComplete {
    std::function<void()> callback{};
    bool keepAlive = false;
    static void schema(Schema<OnComplete>& s) { s.field("callback", &OnComplete::callback).field("keepAlive", &OnComplete::keepAlive); }
};

// The record names of the directories a definition file may be read from.
constexpr std::pair<engine::Directory, const char*> kDirectories[] = {
    {engine::Directory::Resource, "ResourceDirectory"},
    {engine::Directory::Documents, "DocumentsDirectory"},
    {engine::Directory::Temporary, "TemporaryDirectory"},
    {engine::Directory::Caches, "CachesDirectory"},
};

// A file name from a definition: relative, and never through "..".
void checkFileName(const std::string& name, const char* field) {
    // The bare name is tested, before assetsPath goes in front of it.
    if (!engine::Files::isContainedName(name))
        throw loaderError(std::string("unsafe file name in '") + field + "': " + name);
}

}  // namespace

Emitter::Emitter(engine::App& app, engine::ParticleDefinition definition, std::shared_ptr<engine::Texture> texture)
    : ParticleEmitter(app, std::move(definition), std::move(texture)), TimerControls(app) {}

Value EmitterEvent::toValue() const {
    Value e = engine::makeEvent(kName);
    e.set("phase", Value(kPhases.name(phase)));
    if (target) e.set("target", Value(target));
    return e;
}

EmitterEvent EmitterEvent::fromValue(const Value& r) {
    return {kPhases.from(r.get("phase"), EmitterPhase::Stopped), objectOf(r.get("target"))};
}

void Emitter::raise(EmitterPhase phase) {
    EmitterEvent e{phase, nullptr};
    dispatchEvent(e);
}

void Emitter::startLifespan() {
    // Held weakly, because a shared pointer in the emitter's own timer could keep the emitter
    // alive until the timer fired.
    std::weak_ptr<Emitter> weak = std::static_pointer_cast<Emitter>(self());
    (void)startTimer(lifespanMs_, [weak](const TimerEvent&) {
        auto e = weak.lock();
        if (!e || e->isRemoved()) return;
        // started_ drops after the event, so when the emission ran out by itself, listeners of
        // Ended still read started() as true.
        e->raise(EmitterPhase::Ended);
        e->started_ = false;
    });
}

void Emitter::start() {
    // emissionMs_ is tested for presence, not value: 0 still gets a timer, while an endless
    // emitter has none and reaches Stopped only through stop(). With duration 2, lifespan 1 and
    // variance 0.5, Stopped comes at 2000 ms and Ended 1500 ms later.
    if (emissionMs_ && !started_) {
        std::weak_ptr<Emitter> weak = std::static_pointer_cast<Emitter>(self());
        startTimer("emitterDuration", *emissionMs_, [weak](const TimerEvent&) {
            auto e = weak.lock();
            if (!e || e->isRemoved()) return;
            e->raise(EmitterPhase::Stopped);
            e->startLifespan();
        });
    }
    started_ = true;
    ParticleEmitter::start();
}

void Emitter::pause() {
    pauseAllTimers();
    ParticleEmitter::pause();
}

void Emitter::stop() {
    // Must come before startLifespan(), or the new lifespan timer would be stopped with the old
    // ones.
    stopAllTimers();
    if (started_) {
        // Cleared before the event goes out, so a listener that calls stop() does not raise
        // Stopped again.
        started_ = false;
        raise(EmitterPhase::Stopped);
        startLifespan();
    }
    ParticleEmitter::stop();
}

void Emitter::resume() {
    resumeAllTimers();
    ParticleEmitter::resume();
    if (started_) start();
}

void Emitter::addOnCompleteToEmmiter(std::function<void()> callback, bool keepAlive) {
    // The listener has to end its own connection, which exists only once on() has returned, so
    // both share this holder and the assignment below fills it.
    auto link = std::make_shared<engine::Connection>();
    std::weak_ptr<Emitter> weak = std::static_pointer_cast<Emitter>(self());
    *link = on<EmitterEvent>([weak, link, callback = std::move(callback), keepAlive](const EmitterEvent& e) {
        if (e.phase != EmitterPhase::Ended) return false;
        link->disconnect();
        if (callback) callback();
        // Locked after callback has run, since callback may have let go of the last reference to
        // the emitter.
        if (auto self = weak.lock(); self && !keepAlive) self->removeSelf();
        return false;
    });
}

void Emitter::bind(Binder<Emitter>& b) {
    b.name("emitter")
        .include<engine::ParticleEmitter>()
        .include<TimerControls>()
        .method("start", [](Emitter& e) { e.start(); })
        .method("stop", [](Emitter& e) { e.stop(); })
        .method("pause", [](Emitter& e) { e.pause(); })
        .method("resume", [](Emitter& e) { e.resume(); })
        .property("started", &Emitter::started)
        .method("addOnCompleteToEmmiter", [](Emitter& e, const OnComplete& params) {
            e.addOnCompleteToEmmiter(params.callback, params.keepAlive);
        });
}

std::shared_ptr<Emitter> newEmitter(engine::App& app, ParticleEmitterParams params) {
    if (params.filePath.empty()) throw loaderError("no filePath");
    const Value def = app.get<VLTableToFile>().read(params.filePath, params.baseDir);
    if (!def.isTable()) throw loaderError("no particle definition in '" + params.filePath + "'");
    if (!def.get("duration").isNumber()) throw loaderError("the definition has no duration");
    if (!def.get("configName").isString()) throw loaderError("the definition has no configName");
    const std::string configName = def.get("configName").asString();
    checkFileName(configName, "configName");
    // With the default assetsPath, fire.json becomes assets/Particles/fire.json. The two are
    // joined as plain text, so assetsPath must bring its own trailing separator.
    def.set("configName", params.assetsPath + configName);
    std::string texture = def.get("textureFileName").stringOr("");
    if (params.textureFileName) texture = *params.textureFileName;
    else checkFileName(texture, "textureFileName");
    def.set("textureFileName", params.assetsPath + texture);
    const char* channels[] = {"Red", "Green", "Blue", "Alpha"};
    // Colours may be given in part: a startColor of {1, 0.5} replaces red and green and leaves the
    // definition's blue and alpha. Entries beyond the fourth are ignored.
    for (std::size_t i = 0; i < 4; ++i) {
        if (i < params.startColor.size()) def.set(std::string("startColor") + channels[i], params.startColor[i]);
        if (i < params.finishColor.size()) def.set(std::string("finishColor") + channels[i], params.finishColor[i]);
    }
    const engine::ParticleDefinition d =
        fromValue<engine::ParticleDefinition>(def, Where{&app.console(), "VLParticleLoader", "newEmitter"});
    auto tex = app.get<engine::Display>().texture(d.textureFileName);
    if (!tex) throw loaderError("no texture '" + d.textureFileName + "'");
    auto e = std::make_shared<Emitter>(app, d, std::move(tex));
    engine::ParticleEmitter::attach(app, e);
    addTimerControlsToTable(*e);
    // A duration of 1.5 gives 1500 ms and 0 gives 0 ms; -1 leaves emissionMs_ empty, which start()
    // takes as endless.
    if (d.duration >= 0) e->emissionMs_ = d.duration * 1000;
    // The variance is added in full to cover the longest-lived particle: 0.8 plus 0.2 gives 1000
    // ms.
    e->lifespanMs_ = (d.particleLifespan + d.particleLifespanVariance) * 1000;
    return e;
}

// ---- the module ----

void ParticleEmitterParams::schema(Schema<ParticleEmitterParams>& s) {
    using P = ParticleEmitterParams;
    s.field("filePath", &P::filePath).leftOutWhenEmpty();
    // The record holds a directory name and the struct an enum value, so both directions go
    // through kDirectories. An unknown name is an error, not a fall back to the default.
    s.field<std::string>(
        "baseDir",
        [](P& p, const std::string& name, const Where& where) {
            const auto* named = std::find_if(std::begin(kDirectories), std::end(kDirectories),
                                             [&](const auto& d) { return name == d.second; });
            if (named == std::end(kDirectories)) throw Error(where.error("no directory '" + name + "'"));
            p.baseDir = named->first;
        },
        [](const P& p) {
            for (const auto& [dir, dirName] : kDirectories)
                if (dir == p.baseDir) return std::string(dirName);
            return std::string();
        });
    s.field("assetsPath", &P::assetsPath).field("textureFileName", &P::textureFileName);
    s.field("startColor", &P::startColor).leftOutWhenEmpty().field("finishColor", &P::finishColor).leftOutWhenEmpty();
    s.completesRecord();
}

void ParticleLoaderModule::bind(Binder<ParticleLoaderModule>& b) {
    // The emitter is handed back without a call to start(), which is left to the caller.
    b.name("VLParticleLoader").function("newEmitter", [](engine::App& app, const ParticleEmitterParams& params) {
        return newEmitter(app, params);
    });
}

VL_REGISTER_MODULE(modules::VLParticleLoader, moduleValue<ParticleLoaderModule>);

}  // namespace vl
