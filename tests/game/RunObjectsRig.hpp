#pragma once
// A headless App for the run's objects: sounds on a recording silent device, the physics world
// running, the chosen hero's skin loaded and a camera group on the stage, as the run has them.
#include <memory>
#include <optional>
#include <string>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/audio/AudioBackend.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/Sprites/SpriteHero.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAudio.hpp"

namespace run_objects {

struct Rig {
    testing_support::TestApp t;
    engine::NullAudioBackend* backend = nullptr;
    engine::GroupPtr camera = engine::Group::create();

    explicit Rig(std::string_view heroType = "kHeroTypeNimbo") {
        t->console().capture();
        auto b = std::make_unique<engine::NullAudioBackend>();
        backend = b.get();
        t->put<engine::Audio>(std::make_shared<engine::Audio>(*t, std::move(b)));
        t->get<engine::PhysicsWorld>().start();
        t->get<game::SpriteHero>().loadHeroSkin(heroType);
        t->get<engine::Display>().stage()->insert(camera);
    }
    engine::Runtime& runtime() { return t->runtime(); }
    void frames(int n) { t->runtime().advanceFrames(n); }
    // The gain a sound record plays at now, or nothing when no channel plays it.
    std::optional<double> playing(const vl::SoundInfoPtr& sound) {
        vl::VLAudio& audio = t->get<vl::VLAudio>();
        for (int c = 1; c <= engine::Audio::kChannels; ++c)
            if (audio.soundOn(c) == sound && backend->voice(c).active) return backend->voice(c).gain;
        return std::nullopt;
    }
};

}  // namespace run_objects
