// The audio service's channel state machine on the null back end, on the virtual clock.
// Sound lengths are multiples of 50 ms so that ends fall on frame times (3 frames = 50 ms).
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/audio/Audio.hpp"
#include "tests/support/SoundFiles.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::Audio;
using engine::AudioCompletion;
using engine::AudioHandle;
using engine::NullAudioBackend;
using engine::PlayOptions;

constexpr double kFrame = 1000.0 / 60;

// Play options by position (designated initialisers would leave fields to -Wextra's warning).
PlayOptions opts(int channel, int loops = 0, std::optional<double> durationMs = std::nullopt) {
    PlayOptions o;
    o.channel = channel;
    o.loops = loops;
    o.durationMs = durationMs;
    return o;
}

struct Ended {
    double time;
    int channel;
    bool completed;
    bool operator==(const Ended& o) const {
        return std::abs(time - o.time) < 1e-6 && channel == o.channel && completed == o.completed;
    }
};

std::ostream& operator<<(std::ostream& os, const Ended& e) {
    return os << "{t=" << e.time << " ch=" << e.channel << " completed=" << e.completed << "}";
}

class AudioTest : public ::testing::Test {
protected:
    testing_support::TestApp app;
    Audio& audio = app->get<Audio>();
    std::vector<Ended> ended;

    // A new WAV file of `ms` in the test's directory.
    std::string wav(double ms) {
        std::string name = std::to_string(counter++);
        name += ".wav";
        return testing_support::writeWavMs(app.dir.file(name), ms);
    }
    AudioHandle sound(double ms) { return audio.loadSound(wav(ms)); }
    AudioHandle stream(double ms) { return audio.loadStream(wav(ms)); }
    // Play options that record the end in `ended`.
    PlayOptions watched(PlayOptions o = {}) {
        o.onComplete = [this](const AudioCompletion& c) {
            ended.push_back({app->runtime().now(), c.channel, c.completed});
        };
        return o;
    }
    // Runs frames until the clock reaches `ms`.
    void runTo(double ms) {
        while (app->runtime().now() < ms - 1e-6) app->runtime().advanceFrames(1);
    }
    double now() { return app->runtime().now(); }
    NullAudioBackend& null() { return dynamic_cast<NullAudioBackend&>(audio.backend()); }

    int counter = 0;
};

TEST_F(AudioTest, HeadlessAppsGetTheNullBackEndAndTestsMayPutAnother) {
    EXPECT_EQ(audio.backend().name(), "null");
    auto mine = std::make_shared<Audio>(*app, std::make_unique<NullAudioBackend>());
    app->put<Audio>(mine);
    EXPECT_EQ(&app->get<Audio>(), mine.get());
}

TEST_F(AudioTest, APlayLastsItsFileAndCompletesInTheFrameItEnds) {
    AudioHandle h = sound(500);
    ASSERT_TRUE(h);
    EXPECT_DOUBLE_EQ(*audio.durationOf(h), 500);
    runTo(100);
    auto r = audio.play(h, watched());
    EXPECT_EQ(r.channel, 1);
    EXPECT_EQ(r.source, 1);
    EXPECT_EQ(audio.handleOn(1), h);
    runTo(600 - kFrame);  // one frame before the end
    EXPECT_TRUE(audio.isChannelPlaying(1));
    EXPECT_TRUE(ended.empty());
    runTo(600);
    EXPECT_FALSE(audio.isChannelPlaying(1));
    EXPECT_EQ(ended, (std::vector<Ended>{{600, 1, true}}));
    EXPECT_FALSE(null().isVoiceActive(1));
    EXPECT_EQ(audio.findFreeChannel(), 1);
}

TEST_F(AudioTest, FreeChannelSearchSkipsBusyAndReservedChannels) {
    AudioHandle h = sound(1000);
    EXPECT_EQ(audio.play(h).channel, 1);
    EXPECT_EQ(audio.play(h).channel, 2);
    EXPECT_EQ(audio.reserveChannels(4), 4);
    EXPECT_EQ(audio.findFreeChannel(), 5);
    EXPECT_EQ(audio.play(h).channel, 5);
    EXPECT_EQ(audio.findFreeChannel(10), 10);
    // A named channel may be reserved, must be free and must exist.
    EXPECT_EQ(audio.play(h, opts(3)).channel, 3);
    EXPECT_EQ(audio.play(h, opts(3)).channel, 0);
    EXPECT_EQ(audio.play(h, opts(33)).channel, 0);
    EXPECT_EQ(audio.play(h, opts(-1)).channel, 0);
    EXPECT_EQ(audio.play(AudioHandle{999}).channel, 0);
    EXPECT_EQ(audio.reserveChannels(40), Audio::kChannels);
    EXPECT_EQ(audio.play(h).channel, 0);
    EXPECT_EQ(audio.reserveChannels(0), 0);
    for (int i = 0; i < Audio::kChannels; ++i) audio.play(h);
    EXPECT_EQ(audio.findFreeChannel(), 0);
    EXPECT_EQ(audio.play(h).source, 0);
}

TEST_F(AudioTest, PauseFreezesAPlayAndResumeGoesOn) {
    AudioHandle h = sound(500);
    audio.play(h, watched());
    runTo(200);
    EXPECT_EQ(audio.pause(1), 1);
    EXPECT_EQ(audio.pause(1), 0);
    EXPECT_TRUE(audio.isChannelPaused(1));
    EXPECT_FALSE(audio.isChannelPlaying(1));
    EXPECT_TRUE(null().voice(1).paused);
    EXPECT_EQ(audio.findFreeChannel(), 2);  // a paused channel is not free
    runTo(1000);
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(audio.resume(2), 0);
    EXPECT_EQ(audio.resume(1), 1);
    EXPECT_FALSE(null().voice(1).paused);
    runTo(1300 - kFrame);
    EXPECT_TRUE(ended.empty());
    runTo(1300);  // 300 ms were left at the pause
    EXPECT_EQ(ended, (std::vector<Ended>{{1300, 1, true}}));
}

TEST_F(AudioTest, StopPauseAndResumeOfEveryChannelReturnCounts) {
    AudioHandle h = sound(1000);
    for (int i = 0; i < 3; ++i) audio.play(h, watched());
    audio.pause(2);
    EXPECT_EQ(audio.pause(0), 2);
    EXPECT_EQ(audio.resume(0), 3);
    EXPECT_EQ(audio.pause(33), -1);
    EXPECT_EQ(audio.resume(-1), -1);
    EXPECT_EQ(audio.stop(40), -1);
    audio.pause(3);
    EXPECT_EQ(audio.stop(0), 3);  // the paused one too
    EXPECT_EQ(audio.stop(0), 0);
    EXPECT_EQ(audio.stop(1), 0);
}

TEST_F(AudioTest, LoopsRepeatTheFileAndMinusOneNeverEnds) {
    AudioHandle h = sound(250);
    audio.play(h, watched(opts(0, 2)));
    audio.play(h, watched(opts(0, -1)));
    runTo(750 - kFrame);
    EXPECT_TRUE(ended.empty());
    runTo(750);
    EXPECT_EQ(ended, (std::vector<Ended>{{750, 1, true}}));
    runTo(10000);
    EXPECT_TRUE(audio.isChannelPlaying(2));
    EXPECT_EQ(null().voice(2).loops, -1);
    audio.stop(2);
    EXPECT_EQ(ended.size(), 1u);  // never from inside the call
    runTo(10000 + kFrame);
    EXPECT_EQ(ended.back(), (Ended{10000 + kFrame, 2, false}));
}

TEST_F(AudioTest, PitchScalesTheTimeAPlayTakesAlsoWhenChangedMidPlay) {
    AudioHandle h = sound(500);
    AudioHandle longer = sound(1000);
    auto a = audio.play(h, watched());
    EXPECT_TRUE(audio.setPitch(a.source, 2));
    EXPECT_DOUBLE_EQ(null().voice(1).pitch, 2);
    auto b = audio.play(longer, watched());
    runTo(200);
    // 200 ms of the 1000 are played; the other 800 take 400 at pitch 2.
    audio.setPitch(b.source, 2);
    runTo(250);
    EXPECT_EQ(ended, (std::vector<Ended>{{250, 1, true}}));
    runTo(600 - kFrame);
    EXPECT_EQ(ended.size(), 1u);
    runTo(600);
    EXPECT_EQ(ended.back(), (Ended{600, 2, true}));
    // Bad pitches are refused; big ones capped; a free channel has none.
    auto c = audio.play(h);
    EXPECT_FALSE(audio.setPitch(c.source, 0));
    EXPECT_FALSE(audio.setPitch(c.source, -1));
    EXPECT_FALSE(audio.setPitch(c.source, NAN));
    EXPECT_TRUE(audio.setPitch(c.source, 100));
    EXPECT_DOUBLE_EQ(audio.getPitch(c.source), Audio::kMaxPitch);
    EXPECT_FALSE(audio.setPitch(9, 1.2));
}

TEST_F(AudioTest, FadeInUnderAMaximumVolumeIsExactOnTheClock) {
    // A play at volume 0.8 faded in over 500 ms: volume 0, then up to 1, capped at 0.8.
    auto r = audio.play(sound(2000));
    audio.setVolume(r.channel, 0.8);
    audio.setMaxVolume(r.channel, 0.8);
    audio.setVolume(r.channel, 0);
    EXPECT_EQ(audio.fade(r.channel, 500, 1), 1);
    runTo(250);
    EXPECT_DOUBLE_EQ(audio.getVolume(r.channel), 0.5);
    EXPECT_DOUBLE_EQ(audio.outputGain(r.channel), 0.5);
    EXPECT_DOUBLE_EQ(null().voice(r.channel).gain, 0.5);
    runTo(450);
    EXPECT_NEAR(audio.getVolume(r.channel), 0.9, 1e-9);
    EXPECT_DOUBLE_EQ(audio.outputGain(r.channel), 0.8);
    runTo(1000);
    EXPECT_DOUBLE_EQ(audio.getVolume(r.channel), 1);
    EXPECT_DOUBLE_EQ(null().voice(r.channel).gain, 0.8);
    // Volumes above 1 are clamped; setVolume cancels a fade.
    audio.fade(r.channel, 1000, 0);
    runTo(1500);
    EXPECT_TRUE(audio.setVolume(r.channel, 1.4));
    runTo(1600);
    EXPECT_DOUBLE_EQ(audio.getVolume(r.channel), 1);
}

TEST_F(AudioTest, FadeOutStopsAtItsEndAndPauseFreezesIt) {
    AudioHandle h = sound(5000);
    audio.play(h, watched());
    audio.play(h, watched());
    runTo(100);
    EXPECT_EQ(audio.fadeOut(1, 300), 1);
    EXPECT_EQ(audio.fadeOut(1, 100), 0);  // already leaving
    EXPECT_FALSE(audio.setVolume(1, 1));
    EXPECT_EQ(audio.fade(1, 100, 1), 0);
    EXPECT_EQ(audio.fadeOut(2, 300), 1);
    runTo(250);
    EXPECT_DOUBLE_EQ(audio.getVolume(1), 0.5);
    audio.pause(2);
    runTo(400 - kFrame);
    EXPECT_TRUE(ended.empty());
    runTo(400);
    EXPECT_EQ(ended, (std::vector<Ended>{{400, 1, false}}));
    EXPECT_DOUBLE_EQ(audio.getVolume(2), 0.5);
    audio.resume(2);
    runTo(550);
    EXPECT_EQ(ended.back(), (Ended{550, 2, false}));
    // Zero time stops at once; fade of every channel counts them.
    audio.play(h);
    audio.play(h);
    EXPECT_EQ(audio.fade(0, 100, 0.5), 2);
    EXPECT_EQ(audio.fadeOut(0, 0), 2);
    EXPECT_FALSE(audio.isChannelPlaying(1));
}

TEST_F(AudioTest, CompletionCallbacksComeAtTheNextFrameStartAndMayPlayAgain) {
    AudioHandle h = sound(500);
    std::vector<std::string> order;
    (void)app->runtime().addEventListener("enterFrame", [&](const vl::Value&) {
        order.push_back("enterFrame");
        return false;
    });
    PlayOptions o;
    o.onComplete = [&](const AudioCompletion& c) {
        order.push_back("completed " + std::to_string(c.channel) + (c.completed ? " true" : " false"));
        EXPECT_EQ(audio.findFreeChannel(), c.channel);  // free again when told
        if (!c.completed) audio.play(h, watched(opts(c.channel)));
    };
    audio.play(h, o);
    audio.stop(1);
    EXPECT_TRUE(order.empty());
    app->runtime().advanceFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"completed 1 false", "enterFrame"}));
    EXPECT_TRUE(audio.isChannelPlaying(1));
    runTo(500 + kFrame);
    EXPECT_EQ(ended, (std::vector<Ended>{{500 + kFrame, 1, true}}));
}

TEST_F(AudioTest, MasterVolumeScalesEveryChannel) {
    AudioHandle h = sound(1000);
    audio.play(h);
    audio.play(h);
    audio.setVolume(2, 0.5);
    audio.setMasterVolume(0.5);
    EXPECT_DOUBLE_EQ(audio.getMasterVolume(), 0.5);
    EXPECT_DOUBLE_EQ(audio.outputGain(1), 0.5);
    EXPECT_DOUBLE_EQ(audio.outputGain(2), 0.25);
    EXPECT_DOUBLE_EQ(null().voice(2).gain, 0.25);
    EXPECT_DOUBLE_EQ(audio.getVolume(2), 0.5);  // the channel's own volume is unchanged
    audio.setMasterVolume(1.4);
    EXPECT_DOUBLE_EQ(audio.getMasterVolume(), 1);
    // A new play starts at full volume whatever the channel had before.
    audio.stop(2);
    audio.play(h, opts(2));
    EXPECT_DOUBLE_EQ(audio.getVolume(2), 1);
}

TEST_F(AudioTest, DisposingAPlayingSoundStopsItsChannelsAndForgetsIt) {
    AudioHandle h = sound(1000);
    AudioHandle other = sound(1000);
    audio.play(h, watched());
    audio.play(other, watched());
    audio.play(h, watched());
    runTo(100);
    EXPECT_TRUE(audio.dispose(h));
    EXPECT_FALSE(audio.isLoaded(h));
    EXPECT_FALSE(audio.isChannelPlaying(1));
    EXPECT_FALSE(null().isVoiceActive(3));
    EXPECT_TRUE(audio.isChannelPlaying(2));
    EXPECT_EQ(audio.play(h).channel, 0);
    EXPECT_FALSE(audio.dispose(h));
    EXPECT_FALSE(audio.rewind(h));
    runTo(100 + kFrame);
    EXPECT_EQ(ended, (std::vector<Ended>{{100 + kFrame, 1, false}, {100 + kFrame, 3, false}}));
}

TEST_F(AudioTest, AStreamGoesOnWhereItStoppedUntilRewoundOrPlayedOut) {
    AudioHandle music = stream(1000);
    auto r = audio.play(music, watched());
    EXPECT_EQ(audio.play(music).channel, 0);  // one channel at a time
    runTo(400);
    audio.stop(r.channel);
    runTo(500);
    audio.play(music, watched());
    EXPECT_DOUBLE_EQ(null().voice(1).offsetMs, 400);
    runTo(1100);  // the 600 ms that were left
    EXPECT_EQ(ended.back(), (Ended{1100, 1, true}));
    // Played out: the next play starts at the beginning.
    audio.play(music);
    EXPECT_DOUBLE_EQ(null().voice(1).offsetMs, 0);
    runTo(1400);
    EXPECT_EQ(audio.fadeOut(1, 100), 1);
    runTo(1500);
    EXPECT_FALSE(audio.isChannelPlaying(1));
    EXPECT_TRUE(audio.rewind(music));
    audio.play(music);
    EXPECT_DOUBLE_EQ(null().voice(1).offsetMs, 0);
    // Rewinding while it plays goes back to the start of the current repetition.
    runTo(1800);
    audio.rewind(music);
    EXPECT_DOUBLE_EQ(null().voice(1).offsetMs, 0);
    runTo(2800);
    EXPECT_FALSE(audio.isChannelPlaying(1));
}

// What a loop's play showed: the back end's gain of its channel after each frame, its ends, and
// where a new play of its stream starts after the last stop.
struct LoopSeen {
    std::vector<double> gains;
    std::vector<double> endedAt;
    double offsetMs = -1;
    bool operator==(const LoopSeen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LoopSeen& s) {
    os << "{gains";
    for (double g : s.gains) os << ' ' << g;
    os << "; ended";
    for (double t : s.endedAt) os << ' ' << t;
    return os << "; offset " << s.offsetMs << "}";
}

// A loop without end at pitch 1 has nothing that falls due, so the service lets it be between
// calls and brings it up to date at the next one. Whatever it is left to, it must come out as
// a play that is settled at every frame does (here: one kept company by a long sound, which
// keeps every frame settling), and a change that makes it move on its own (a fade, a
// fade-out, another pitch, a pause) must act from the next frame on.
TEST(AudioEndlessLoopTest, ALoopLeftAloneComesOutAsOneSettledAtEveryFrame) {
    using Change = std::function<void(Audio&, int channel)>;
    // 30 frames of the loop, the change, 100 frames more, then the stream stopped and played
    // again; `company`: a 60 s sound plays on another channel all along.
    const auto run = [](const Change& change, bool company) {
        testing_support::TestApp app;
        Audio& audio = app->get<Audio>();
        auto& null = dynamic_cast<NullAudioBackend&>(audio.backend());
        LoopSeen seen;
        AudioHandle music = audio.loadStream(testing_support::writeWavMs(app.dir.file("music.wav"), 1000));
        PlayOptions loop = opts(1, -1);
        loop.onComplete = [&](const AudioCompletion&) { seen.endedAt.push_back(app->runtime().now()); };
        EXPECT_EQ(audio.play(music, std::move(loop)).channel, 1);
        if (company) audio.play(audio.loadSound(testing_support::writeWavMs(app.dir.file("long.wav"), 60000)), opts(2));
        for (int frame = 1; frame <= 130; ++frame) {
            app->runtime().advanceFrames(1);
            if (frame == 30) change(audio, 1);
            seen.gains.push_back(null.voice(1).gain);
        }
        audio.stop(1);
        audio.setPitch(1, 1);
        app->runtime().advanceFrames(1);
        if (audio.play(music, opts(1)).channel == 1) seen.offsetMs = null.voice(1).offsetMs;
        return seen;
    };
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"left alone", [](Audio&, int) {}},
        {"paused", [](Audio& a, int ch) { a.pause(ch); }},
        {"faded", [](Audio& a, int ch) { a.fade(ch, 1000, 0.2); }},
        {"faded out", [](Audio& a, int ch) { a.fadeOut(ch, 500); }},
        {"at a pitch whose steps round", [](Audio& a, int ch) { a.setPitch(ch, 4.0 / 3); }},
        {"rewound", [](Audio& a, int ch) { a.rewind(a.handleOn(ch)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.change, false), run(c.change, true));
    }
    // What the plain rule gives, so the comparison above compares something.
    const LoopSeen alone = run([](Audio&, int) {}, false);
    EXPECT_DOUBLE_EQ(alone.offsetMs, 130000.0 / 60 - 2000);
    const LoopSeen faded = run([](Audio& a, int ch) { a.fade(ch, 1000, 0.2); }, false);
    EXPECT_DOUBLE_EQ(faded.gains[29], 1);
    EXPECT_NEAR(faded.gains[59], 0.6, 1e-9);  // half way
    EXPECT_DOUBLE_EQ(faded.gains[129], 0.2);
    const LoopSeen out = run([](Audio& a, int ch) { a.fadeOut(ch, 500); }, false);
    EXPECT_EQ(out.endedAt, (std::vector<double>{1000}));  // frame 60
    // At 4/3 a frame's 1000 ticks come to a sum that rounds: taken in one step it differs.
    double steps = 30000, once = 30000;
    for (int i = 0; i < 100; ++i) steps += 1000 * (4.0 / 3);
    once += 100000 * (4.0 / 3);
    EXPECT_NE(steps, once);
}

TEST_F(AudioTest, ATimeLimitEndsThePlayAsCompleted) {
    AudioHandle h = sound(250);
    audio.play(h, watched(opts(0, -1, 600)));
    runTo(200);
    audio.pause(1);
    runTo(300);
    audio.resume(1);
    runTo(700 - kFrame);
    EXPECT_TRUE(ended.empty());
    runTo(700);
    EXPECT_EQ(ended, (std::vector<Ended>{{700, 1, true}}));
}

TEST_F(AudioTest, TheNullBackEndRecordsEveryCommandAndEnd) {
    std::string file = app.dir.file("coin.wav");
    testing_support::writeWavMs(file, 100);
    AudioHandle h = audio.loadSound(file);
    audio.reserveChannels(1);
    audio.setMasterVolume(1);
    audio.play(h, opts(0, 1));
    audio.setVolume(2, 0.2);
    audio.setMaxVolume(2, 0.2);
    audio.setPitch(2, 1.2);
    runTo(200);
    audio.stop();
    EXPECT_EQ(null().callTexts(),
              (std::vector<std::string>{"loadSound " + file + " = 1", "reserveChannels 1 = 1", "setMasterVolume 1",
                                        "play 1 channel=0 loops=1 = 2", "setVolume 2 0.2 = true",
                                        "setMaxVolume 2 0.2 = true", "setPitch 2 1.2 = true",
                                        "end 2 1 completed=true", "stop 0 = 0"}));
    EXPECT_NEAR(null().calls()[7].time, 166.67, 0.01);  // 200 ms of file at pitch 1.2
}

// A headless game runs for hours: the record keeps the newest calls, never all of them.
TEST_F(AudioTest, TheNullBackEndKeepsOnlyItsNewestCalls) {
    AudioHandle h = sound(100);
    auto round = [&] {
        audio.play(h);
        audio.setVolume(1, 0.5);
        audio.stop();
    };
    null().clearCalls();
    round();
    const std::vector<std::string> one = null().callTexts();
    ASSERT_GE(one.size(), 3u);
    null().clearCalls();
    const std::size_t rounds = 4 * NullAudioBackend::kLogSize;
    for (std::size_t i = 0; i < rounds; ++i) round();
    const std::vector<std::string> kept = null().callTexts();
    EXPECT_GE(kept.size(), NullAudioBackend::kLogSize);
    EXPECT_LE(kept.size(), 2 * NullAudioBackend::kLogSize);
    ASSERT_GE(kept.size(), one.size());
    EXPECT_EQ(std::vector<std::string>(kept.end() - static_cast<std::ptrdiff_t>(one.size()), kept.end()), one)
        << "the newest are kept";
    null().clearCalls();
    EXPECT_TRUE(null().calls().empty());
    round();
    EXPECT_EQ(null().callTexts(), one);
}

TEST_F(AudioTest, FilesThatCannotBeMeasuredStillLoadWithTheKnownLength) {
    AudioHandle missing = audio.loadSound("no-such-file.ogg");
    ASSERT_TRUE(missing);
    EXPECT_DOUBLE_EQ(*audio.durationOf(missing), Audio::kUnknownDurationMs);
    audio.play(missing, watched());
    runTo(1000);
    EXPECT_EQ(ended, (std::vector<Ended>{{1000, 1, true}}));
}

TEST_F(AudioTest, ThePhoneSessionAndLegacyMediaCallsWorkOverTheChannels) {
    EXPECT_FALSE(audio.isOtherAudioPlaying());
    null().setOtherAudioPlaying(true);
    EXPECT_TRUE(audio.isOtherAudioPlaying());
    audio.setAmbientMixing(true);
    EXPECT_TRUE(audio.ambientMixing());

    std::string a = testing_support::writeWavMs(app.dir.file("a.wav"), 1000);
    std::string b = testing_support::writeWavMs(app.dir.file("b.wav"), 1000);
    EXPECT_TRUE(audio.playEventSound(audio.loadEventSound(a)));
    EXPECT_TRUE(audio.playMediaSound(a));
    AudioHandle first = audio.handleOn(2);
    EXPECT_TRUE(audio.playMediaSound(b));  // replaces the first media sound, on its channel
    EXPECT_FALSE(audio.isLoaded(first));
    EXPECT_TRUE(audio.isChannelPlaying(2));
    EXPECT_FALSE(audio.isChannelPlaying(3));
    audio.stopMediaSound();
    EXPECT_FALSE(audio.isChannelPlaying(2));
    EXPECT_TRUE(audio.isChannelPlaying(1));
}

TEST_F(AudioTest, TheDeviceGoesAtApplicationExit) {
    struct Closing : NullAudioBackend {
        bool* closed;
        explicit Closing(bool* c) : closed(c) {}
        void close() override { *closed = true; }
    };
    bool closed = false;
    app->put<Audio>(std::make_shared<Audio>(*app, std::make_unique<Closing>(&closed)));
    vl::Value e = engine::makeEvent("system");
    e.set("type", "applicationSuspend");
    app->runtime().dispatchEvent(e);
    EXPECT_FALSE(closed);
    e.set("type", "applicationExit");
    app->runtime().dispatchEvent(e);
    EXPECT_TRUE(closed);
}

}  // namespace
