// The SDL2_mixer back end, opened on SDL's dummy driver (the only one these machines open).
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/audio/Audio.hpp"
#include "tests/support/SoundFiles.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::Audio;
using engine::AudioCompletion;

TEST(MixerAudio, PlaysAGeneratedSoundAtPitchTwoToItsEnd) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    auto backend = engine::openMixerAudioBackend(&error);
    if (!backend) GTEST_SKIP() << "the mixer could not open the dummy sound device: " << error;
    ASSERT_EQ(backend->name(), "mixer");

    testing_support::TestApp app;
    auto audio = std::make_shared<Audio>(*app, std::move(backend));
    app->put<Audio>(audio);
    // 600 ms of 440 Hz at 22050 Hz mono; the mixer converts it to its own format.
    std::string file = testing_support::writeWavMs(app.dir.file("tone.wav"), 600, 22050, 1, 440);
    auto h = audio->loadSound(file);
    ASSERT_TRUE(h);
    EXPECT_NEAR(*audio->durationOf(h), 600, 0.05);
    EXPECT_FALSE(audio->loadSound(app.dir.file("missing.wav")));
    EXPECT_TRUE(app->console().contains("WARNING: audio: cannot load 'missing.wav'") ||
                app->console().contains("cannot load '" + app.dir.file("missing.wav")));

    std::optional<AudioCompletion> done;
    double doneAt = 0;
    engine::PlayOptions options;
    options.onComplete = [&](const AudioCompletion& c) {
        done = c;
        doneAt = app->runtime().now();
    };
    auto r = audio->play(h, options);
    ASSERT_EQ(r.channel, 1);
    ASSERT_TRUE(audio->setPitch(r.source, 2));
    EXPECT_TRUE(audio->backend().isVoiceActive(1));
    app->runtime().advanceTime(300 - 1000.0 / 60);
    EXPECT_TRUE(audio->isChannelPlaying(1));
    EXPECT_TRUE(audio->backend().isVoiceActive(1));
    EXPECT_FALSE(done);
    app->runtime().advanceFrames(2);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->completed);
    EXPECT_EQ(done->channel, 1);
    // 600 ms at pitch 2: over in the first frame at or after 300 ms (the mixer's conversion
    // to 44100 Hz may round the length by a frame of sound).
    const double frame = 1000.0 / 60;
    EXPECT_NEAR(doneAt, std::ceil((*audio->durationOf(h) / 2 - 1e-6) / frame) * frame, 1e-6);
    EXPECT_FALSE(audio->backend().isVoiceActive(1));

    // Pause, resume, stop and dispose reach the device.
    r = audio->play(h);
    audio->pause(r.channel);
    EXPECT_TRUE(audio->backend().isVoiceActive(r.channel));
    audio->resume(r.channel);
    EXPECT_TRUE(audio->dispose(h));
    EXPECT_FALSE(audio->backend().isVoiceActive(r.channel));
}

TEST(MixerAudio, AWindowAppWithoutASoundDeviceFallsBackToSilenceWithOneLine) {
    const char* was = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = was ? was : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing_support::TempDir dir;
    engine::AppOptions options;
    options.headless = false;
    options.dataDir = dir.path();
    engine::App app(options);
    app.console().capture(false);
    Audio& audio = app.get<Audio>();
    if (was) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(audio.backend().name(), "null");
    ASSERT_EQ(app.console().lines().size(), 1u);
    EXPECT_EQ(app.console().lines()[0].rfind("audio: no sound device (", 0), 0u) << app.console().lines()[0];
    // The service works the same, silently.
    std::string file = testing_support::writeWavMs(dir.file("tone.wav"), 100);
    EXPECT_EQ(audio.play(audio.loadSound(file)).channel, 1);
}

}  // namespace
