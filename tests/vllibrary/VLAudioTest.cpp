// The sound service on the null audio back end and the virtual clock: plays dropped by the
// minimum interval, titles, channel choice, volume and fades, the two switches in the
// settings, muting, video-ad silence, suspend and resume, stops, fade-outs and the legacy
// media path of old phones.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "tests/support/SoundFiles.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::makeSound;
using vl::SoundFields;
using vl::SoundGroup;
using vl::SoundInfoPtr;
using vl::SoundTitle;
using vl::Value;

// One analytics hit as the service sends it. The defaulted equality lets a test compare whole
// lists, order included.
struct Hit {
    std::string category, action, label;
    friend bool operator==(const Hit&, const Hit&) = default;
};

// A test App whose audio runs on a recording null back end, with the settings and analytics
// links kept in the rig. The service is made on first use of audio().
struct Rig {
    testing_support::TestApp t;
    // Not owned: the engine audio takes over the unique_ptr. This pointer is kept so that tests
    // can read the recorded calls and pretend that another app is playing.
    engine::NullAudioBackend* backend = nullptr;
    std::shared_ptr<engine::Audio> engineAudio;
    std::map<std::string, Value> settings;
    // Counts the calls of writeSetting, including those that store the same value again, so a
    // skipped write can be told from a repeated one.
    int writes = 0;
    std::vector<Hit> hits;
    std::vector<std::pair<std::string, Value>> events;

    // Puts the engine audio and the link callbacks in place without touching VLAudio. A test can
    // therefore still change platform facts or back end state until its first call of audio(),
    // when the service starts and reads them. The callbacks capture this, so a Rig must not be
    // copied or moved.
    explicit Rig(std::map<std::string, Value> stored = {}) : settings(std::move(stored)) {
        t->console().capture();
        auto b = std::make_unique<engine::NullAudioBackend>();
        // Taken before the move in the next line leaves b empty.
        backend = b.get();
        engineAudio = std::make_shared<engine::Audio>(*t, std::move(b));
        t->put<engine::Audio>(engineAudio);
        auto& links = t->get<vl::AudioLinks>();
        // A missing key answers nullopt, which differs from a stored false: with nothing stored
        // both switches start on, with false stored the switch starts off.
        links.readSetting = [this](std::string_view key) -> std::optional<Value> {
            auto it = settings.find(std::string(key));
            if (it == settings.end()) return std::nullopt;
            return it->second;
        };
        links.writeSetting = [this](std::string_view key, const Value& v) {
            settings[std::string(key)] = v;
            ++writes;
        };
        links.sendEventHit = [this](std::string_view c, std::string_view a, std::string_view l) {
            hits.push_back({std::string(c), std::string(a), std::string(l)});
        };
        links.logEvent = [this](std::string_view name, const Value& params) {
            events.emplace_back(std::string(name), params);
        };
    }

    // Looks the service up on each call instead of keeping a reference, so a test that replaces
    // the service gets the new one from here on.
    vl::VLAudio& audio() { return t->get<vl::VLAudio>(); }
    engine::Audio& engine() { return *engineAudio; }
    engine::App& app() { return *t; }

    // A record of a WAV file `ms` long, written for this test.
    SoundInfoPtr sound(const std::string& name, SoundFields fields = {}, double ms = 1000) {
        // The file path comes from the name and replaces any file set in fields, so using a name
        // twice in one rig writes the same file again.
        fields.file = testing_support::writeWavMs(t.dir.file(name + ".wav"), ms);
        return makeSound(std::move(fields));
    }
    // isBackground makes the service treat the record as music, and loops of -1 repeats it without
    // end.
    SoundInfoPtr music(const std::string& name) { return sound(name, {.isBackground = true, .loops = -1}, 4000); }

    // Moves the clock to `ms` in one frame (the minimum interval compares clock readings).
    void at(double ms) { t->runtime().runFrame(ms - t->runtime().now()); }
    // Runs n frames one after another, whereas at() jumps to a given time in a single frame.
    void frames(int n) { t->runtime().advanceFrames(n); }
    // The channel a play took, 0 when none, -1 when the play returned nothing.
    int play(const SoundInfoPtr& s) {
        // Callers test for a value above 0, which rules out both a missing result and a result
        // without a channel.
        auto r = audio().playSound(s);
        return r ? r->channel : -1;
    }
    bool warned(std::string_view text) const { return t.app->console().contains(text); }
    bool playingOn(int channel) { return engine().isChannelPlaying(channel); }
    bool pausedOn(int channel) { return engine().isChannelPaused(channel); }
};

// ---- the minimum interval ----

TEST(VLAudio, TheMinimumIntervalDropsPlaysThatComeTooSoon) {
    struct Request {
        // An absolute clock reading in milliseconds, not the gap to the request before.
        double at;
        bool played;
    };
    struct Case {
        const char* what;
        double interval;
        std::vector<Request> requests;
        bool effectsOffAtFirst = false;  // the first request is dropped by the switch
    };
    const std::vector<Case> cases = {
        {"a dropped request leaves the last accepted time", 100, {{500, true}, {600, false}, {601, true}}},
        {"the first request just after the start plays", 100, {{0, true}, {50, false}, {101, true}}},
        {"a request the switch drops still counts as accepted", 100, {{500, false}, {550, false}, {601, true}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        auto s = rig.sound("blip", {.minimumInterval = c.interval}, 50);
        if (c.effectsOffAtFirst) rig.audio().setEnableSfx(false);
        for (std::size_t i = 0; i < c.requests.size(); ++i) {
            // With an interval of 100 and a play at 500, the request at 600 has a gap of exactly
            // 100 and is dropped, while 601 has 101 and plays: the gap must exceed the interval.
            // Had the dropped request at 600 moved the mark, 601 would have been too soon.
            rig.at(c.requests[i].at);
            // The switch goes back on only after the request at 500. The one at 550 is then
            // dropped by the interval alone, because the request at 500 set the time although it
            // made no sound.
            if (i == 1 && c.effectsOffAtFirst) rig.audio().setEnableSfx(true);
            EXPECT_EQ(rig.play(s) > 0, c.requests[i].played) << "at " << c.requests[i].at;
        }
    }
}

TEST(VLAudio, ATitlesMinimumIntervalCoversAllItsMembers) {
    Rig rig;
    auto a = rig.sound("a", {}, 50), b = rig.sound("b", {}, 50);
    // The title's own interval is 200. The request at 1100 comes 100 after the first play and is
    // dropped, although the next member in turn is a different record; the one at 1300 comes 300
    // after it and passes.
    auto title = std::make_shared<SoundTitle>(std::vector{a, b}, "sequentialLoop", 200);
    rig.at(1000);
    EXPECT_GT(rig.audio().playSound(title)->channel, 0);
    rig.at(1100);
    EXPECT_FALSE(rig.audio().playSound(title));
    // The member's own interval does not apply through the title.
    a->minimumInterval = 10000;
    // The plays at 1300 and 1600 take two turns in a title of two members, so one of them starts
    // a. That is at most 600 ms after a sounded at 1000, far below the 10000 just given to it.
    rig.at(1300);
    EXPECT_GT(rig.audio().playSound(title)->channel, 0);
    rig.at(1600);
    EXPECT_GT(rig.audio().playSound(title)->channel, 0);
}

// ---- titles ----

// The member each play of the title started.
std::vector<SoundInfoPtr> membersPlayed(Rig& rig, const std::shared_ptr<SoundTitle>& title, int plays) {
    std::vector<SoundInfoPtr> out;
    for (int i = 0; i < plays; ++i) {
        auto r = rig.audio().playSound(title);
        EXPECT_TRUE(r && r->channel > 0);
        // Read before stopAll in the next line, which takes the record off its channel. A failed
        // play adds a null entry, so the list keeps one entry per play and a comparison still
        // lines up.
        out.push_back(r ? rig.audio().soundOn(r->channel) : nullptr);
        rig.audio().stopAll();
    }
    return out;
}

TEST(VLAudio, ASequentialTitlePlaysItsMembersInTurn) {
    Rig rig;
    auto a = rig.sound("a"), b = rig.sound("b"), c = rig.sound("c");
    auto title = std::make_shared<SoundTitle>(std::vector{a, b, c}, "sequentialLoop");
    // Five plays over three members wrap round once: a, b, c and then a, b.
    EXPECT_EQ(membersPlayed(rig, title, 5), (std::vector{a, b, c, a, b}));
}

TEST(VLAudio, ARandomTitleNeverRepeatsItsLastMemberAndATitleOfOnePlaysIt) {
    Rig rig;
    auto a = rig.sound("a"), b = rig.sound("b"), c = rig.sound("c");
    // Without a mode argument the title picks at random.
    auto title = std::make_shared<SoundTitle>(std::vector{a, b, c});
    // Two hundred plays make it practically certain that each of the three members comes up, so
    // the set comparison does not hang on luck.
    auto played = membersPlayed(rig, title, 200);
    std::set<SoundInfoPtr> seen(played.begin(), played.end());
    EXPECT_EQ(seen, (std::set{a, b, c}));
    for (std::size_t i = 1; i < played.size(); ++i) ASSERT_NE(played[i], played[i - 1]) << "play " << i;

    // The rule against repeats has to give way here, because there is no other member to choose.
    auto single = std::make_shared<SoundTitle>(std::vector{a}, "random");
    EXPECT_EQ(membersPlayed(rig, single, 3), (std::vector{a, a, a}));
}

TEST(VLAudio, ATitlesEndlessMusicMemberPlaysUntilTheTitleIsStopped) {
    Rig rig;
    auto m1 = rig.music("m1"), m2 = rig.music("m2"), m3 = rig.music("m3");
    auto title = std::make_shared<SoundTitle>(std::vector{m1, m2, m3});
    auto first = rig.audio().playSound(title);
    ASSERT_TRUE(first && first->channel > 0);
    // The first pick is random, so the test asks the channel map which member it was instead of
    // expecting a certain one.
    SoundInfoPtr chosen = rig.audio().soundOn(first->channel);
    for (int i = 0; i < 4; ++i) {
        // The engine frees the channel behind the service's back: the title still picks the same.
        rig.engine().stop(first->channel);
        auto again = rig.audio().playSound(title);
        ASSERT_TRUE(again && again->channel > 0);
        // The no-repeat rule of random titles would bring another member here. For an endless
        // music member the title keeps its choice until it is stopped through the service.
        EXPECT_EQ(rig.audio().soundOn(again->channel), chosen);
    }
    auto stopped = rig.audio().stopSound(title);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->count, 1);
    EXPECT_TRUE(stopped->ok);
    // Never played (again): nothing to stop.
    stopped = rig.audio().stopSound(title);
    // The result is still present, with count 0 and ok false. A nil sound, by contrast, gets no
    // result at all.
    EXPECT_EQ(stopped->count, 0);
    EXPECT_FALSE(stopped->ok);
}

// Screens that follow each other ask for the menu music each: the music plays on, unbroken.
TEST(VLAudio, MusicThatPlaysAlreadyGoesOnAndAnswersItsChannel) {
    Rig rig;
    auto m = rig.music("menu");
    rig.audio().loadSound(m);
    const int first = rig.play(m);
    ASSERT_GT(first, 0);
    rig.frames(30);
    const double volume = rig.engine().getVolume(first);
    // Cleared here so that the list checked below holds just what the second request causes. That
    // request must answer the running channel and reach the back end with nothing.
    rig.backend->clearCalls();
    EXPECT_EQ(rig.play(m), first);
    EXPECT_FALSE(rig.warned("Failed on")) << "asking again is no failure";
    EXPECT_TRUE(rig.backend->callTexts().empty()) << "nothing restarts it";
    EXPECT_DOUBLE_EQ(rig.engine().getVolume(first), volume);
    // Once it has stopped, the next request starts it again.
    rig.audio().stopSound(m);
    EXPECT_GT(rig.play(m), 0);
    EXPECT_FALSE(rig.warned("Failed on"));
}

// ---- channels, volume, pitch, fades ----

TEST(VLAudio, ChannelCandidatesAreTriedInOrderAndAFailureIsReported) {
    struct Case {
        std::vector<int> candidates;
        std::vector<int> busy;  // taken before the play
        int expected;           // 0: no channel took it
    };
    const std::vector<Case> cases = {
        {{3, 4}, {}, 3}, {{3, 4}, {3}, 4}, {{3, 4}, {3, 4}, 0}, {{5}, {}, 5},
        {{5}, {5}, 0},   {{}, {1, 2}, 3},
    };
    for (const auto& c : cases) {
        Rig rig;
        auto other = rig.sound("other");
        // The first load answers the engine's handle, which lets the test play this sound past the
        // service.
        auto h = *rig.audio().loadSound(other);
        for (int ch : c.busy) {
            engine::PlayOptions on;
            // The busy channels are taken directly in the engine, so the service has no entry for
            // them in its own channel map and must still notice that they are occupied.
            on.channel = ch;
            ASSERT_EQ(rig.engine().play(h, on).channel, ch);
        }
        auto s = rig.sound("s", {.channel = c.candidates});
        rig.audio().loadSound(s);
        auto r = rig.audio().playSound(s);
        ASSERT_TRUE(r);
        // With candidates 3 and 4 and channel 3 busy the play goes to 4; with both busy there is
        // still a result, but its channel is 0. An empty candidate list leaves the choice open, so
        // with 1 and 2 busy the play lands on 3.
        EXPECT_EQ(r->channel, c.expected);
        EXPECT_EQ(rig.warned("WARNING: VLAudio : playSound - Failed on"), c.expected == 0);
        if (c.expected) {
            EXPECT_EQ(rig.audio().soundOn(c.expected), s);
        }
    }
}

// The channel map has a place for each of the engine's channels, the first and the last
// included, and none for any other number.
TEST(VLAudio, TheChannelMapCoversExactlyTheEngineChannels) {
    Rig rig;
    for (const int channel : {1, engine::Audio::kChannels}) {
        SCOPED_TRACE(channel);
        auto s = rig.sound("s" + std::to_string(channel), {.channel = {channel}});
        rig.audio().loadSound(s);
        ASSERT_EQ(rig.audio().playSound(s)->channel, channel);
        EXPECT_EQ(rig.audio().soundOn(channel), s);
        // A count of 1 shows that pausing and resuming all channels reach the first and the last
        // channel too, where a loop bound that is off by one would miss them.
        EXPECT_EQ(rig.audio().pauseAllChannels().count, 1);
        EXPECT_EQ(rig.audio().resumeAllChannels().count, 1);
        EXPECT_EQ(rig.audio().stopSound(s)->count, 1);
        EXPECT_EQ(rig.audio().soundOn(channel), nullptr);
    }
    // Valid numbers run from 1 to kChannels. The values tried lie just below and just above that
    // range, and each answers a null record.
    for (const int outside : {-1, 0, engine::Audio::kChannels + 1}) EXPECT_EQ(rig.audio().soundOn(outside), nullptr);
}

TEST(VLAudio, APlaySetsVolumePitchAndFadesInUpToItsVolume) {
    Rig rig;
    std::optional<engine::AudioCompletion> done;
    auto s = rig.sound("s", {.fadein = 1000}, 2000);
    auto r = rig.audio().playSound(s, 0.5, 2, [&](const engine::AudioCompletion& c) { done = c; });
    ASSERT_TRUE(r && r->channel > 0);
    EXPECT_EQ(rig.engine().getMaxVolume(r->channel), 0.5);
    // Pitch belongs to the source and volume to the channel, so the checks use two different
    // fields of the result.
    EXPECT_EQ(rig.engine().getPitch(r->source), 2);
    EXPECT_EQ(rig.engine().outputGain(r->channel), 0);
    rig.at(250);
    // The fade-in climbs by 0.001 per millisecond, so 250 ms give 0.25, and the maximum volume of
    // 0.5 then cuts it off, as the reading at 750 shows. A ramp stretched to reach 0.5 only at
    // 1000 ms would stand at 0.125 here.
    EXPECT_NEAR(rig.engine().outputGain(r->channel), 0.25, 1e-9);
    rig.at(750);
    EXPECT_NEAR(rig.engine().outputGain(r->channel), 0.5, 1e-9);
    // 2000 ms at pitch 2 ends at 1000 ms; the completion reaches the caller.
    rig.at(1000);
    rig.frames(1);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->completed);

    // A volume above 1 sounds as 1.
    auto loud = rig.sound("loud");
    auto l = rig.audio().playSound(loud, 1.4);
    EXPECT_EQ(rig.engine().outputGain(l->channel), 1);
    // This acts on the channel that is already sounding, not just on later plays. The new gain is
    // checked without a frame in between.
    rig.audio().setSoundVolume(loud, 0.3);
    EXPECT_NEAR(rig.engine().outputGain(l->channel), 0.3, 1e-9);
}

// ---- the switches ----

struct SwitchCase {
    const char* name;
    std::string key;
    // Both setters take the new state and a flag that forces the report even without a change. The
    // member pointers let one test body run for both switches.
    void (vl::VLAudio::*set)(bool, bool);
    bool (vl::VLAudio::*get)() const;
    // The action of the analytics hit, the name of the logged event and the key of that event's
    // parameter.
    std::string changed, event, param;
    bool offStopsMusic;  // music stops, effects play on (else the reverse)
};

const std::vector<SwitchCase>& switchCases() {
    static const std::vector<SwitchCase> cases = {
        {"music", "kVLBgmEnabled", &vl::VLAudio::setEnableBgm, &vl::VLAudio::getEnableBgm, "BGM State changed",
         "vl_change_bgm", "vl_bgm", true},
        {"effects", "kVLSfxEnabled", &vl::VLAudio::setEnableSfx, &vl::VLAudio::getEnableSfx, "SFX State changed",
         "vl_change_sfx", "vl_sfx", false},
    };
    return cases;
}

TEST(VLAudio, ASwitchIsStoredReportedAndSilencesItsKind) {
    for (const auto& c : switchCases()) {
        SCOPED_TRACE(c.name);
        Rig rig;
        auto& audio = rig.audio();
        auto music = rig.music("music"), effect = rig.sound("effect");
        const int m = rig.play(music), e = rig.play(effect);
        ASSERT_GT(m, 0);
        ASSERT_GT(e, 0);
        // Starting the service has already sent its session start hits. They are dropped so that
        // the comparison below sees only the hit of the switch.
        rig.hits.clear();

        (audio.*c.set)(false, false);
        EXPECT_FALSE((audio.*c.get)());
        EXPECT_EQ(rig.settings[c.key], Value(false));
        EXPECT_EQ(rig.hits, (std::vector<Hit>{{"VL-Audio", c.changed, "Disabled"}}));
        ASSERT_EQ(rig.events.size(), 1u);
        EXPECT_EQ(rig.events[0].first, c.event);
        EXPECT_EQ(rig.events[0].second[c.param], Value(false));
        // For the music switch m must fall silent and e must go on; for the effects switch it is
        // the other way round.
        const int silenced = c.offStopsMusic ? m : e, goesOn = c.offStopsMusic ? e : m;
        EXPECT_FALSE(rig.playingOn(silenced));
        EXPECT_TRUE(rig.playingOn(goesOn));
        const SoundInfoPtr& off = c.offStopsMusic ? music : effect;
        // A kind that is switched off gets no result, unlike a play that merely found no free
        // channel and answers 0.
        EXPECT_EQ(rig.play(off), -1);

        // The same value again stores and sends nothing; forced, it does both again.
        const int writes = rig.writes;
        (audio.*c.set)(false, false);
        EXPECT_EQ(rig.writes, writes);
        EXPECT_EQ(rig.hits.size(), 1u);
        (audio.*c.set)(false, true);
        EXPECT_EQ(rig.writes, writes + 1);
        EXPECT_EQ(rig.hits.size(), 2u);
        EXPECT_EQ(rig.events.size(), 2u);

        // On again: nothing starts by itself, the next play does.
        (audio.*c.set)(true, false);
        EXPECT_EQ(rig.settings[c.key], Value(true));
        EXPECT_EQ(rig.hits.back(), (Hit{"VL-Audio", c.changed, "Enabled"}));
        EXPECT_FALSE(rig.playingOn(silenced));
        EXPECT_GT(rig.play(off), 0);
    }
}

TEST(VLAudio, TheSwitchesStartFromTheStoredChoicesAndTheHitSwitch) {
    struct Case {
        const char* what;
        std::map<std::string, Value> stored;
        bool music, effects;
        std::vector<Hit> hits;
    };
    const std::vector<Case> cases = {
        {"nothing stored", {}, true, true,
         {{"VL-Audio", "BGM on Session Start", "Enabled"}, {"VL-Audio", "SFX on Session Start", "Enabled"}}},
        {"music off", {{"kVLBgmEnabled", false}}, false, true,
         {{"VL-Audio", "BGM on Session Start", "Disabled"}, {"VL-Audio", "SFX on Session Start", "Enabled"}}},
        {"hits off", {{"kVLSfxEnabled", false}, {"kLogEventSettingsKey", false}}, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.stored);
        // This first use of audio() creates the service, which reads the stored choices and sends
        // the session start hits compared below.
        EXPECT_EQ(rig.audio().isBgmEnabled(), c.music);
        EXPECT_EQ(rig.audio().isSfxEnabled(), c.effects);
        // The order counts: the music hit comes before the effects hit. With the hit switch stored
        // as false the list is empty, although the effects choice is still read and obeyed.
        EXPECT_EQ(rig.hits, c.hits);
        // Starting up must not write the defaults back, or a missing choice would turn into a
        // stored one.
        EXPECT_EQ(rig.writes, 0);
    }
    // The hit switch is stored; the events are logged whatever it says.
    Rig rig;
    rig.audio().setAudioEventLog(false);
    EXPECT_EQ(rig.settings["kLogEventSettingsKey"], Value(false));
    // The session start hits went out while the hit switch was still on, so they are removed
    // before the next change is judged.
    rig.hits.clear();
    rig.audio().setEnableBgm(false);
    EXPECT_TRUE(rig.hits.empty());
    EXPECT_EQ(rig.events.size(), 1u);
}

TEST(VLAudio, OnIOSAnotherAppsAudioKeepsBothSwitchesOffForTheRun) {
    Rig rig({{"kVLBgmEnabled", true}});
    // The platform name and the other app's playing state have to be set before the first call of
    // audio(), because the switches are decided when the service starts.
    rig.app().get<engine::DeviceInfo>().facts().platformName = "iphone os";
    rig.backend->setOtherAudioPlaying(true);
    EXPECT_FALSE(rig.audio().isBgmEnabled());
    EXPECT_FALSE(rig.audio().isSfxEnabled());
    EXPECT_TRUE(rig.engine().ambientMixing());
    EXPECT_EQ(rig.hits, (std::vector<Hit>{{"VL-Audio", "BGM on Session Start", "Disabled"},
                                          {"VL-Audio", "SFX on Session Start", "Disabled"}}));
    EXPECT_EQ(rig.writes, 0);
    // The stored choice stays true although the switch reads false, so the setting is not lost
    // because another app happened to be playing.
    EXPECT_EQ(rig.settings["kVLBgmEnabled"], Value(true));
    EXPECT_EQ(rig.play(rig.sound("e")), -1);
}

TEST(VLAudio, EffectsThatSurviveTheSwitchPlayOnButDoNotStart) {
    Rig rig;
    auto keeper = rig.sound("keeper", {.dontStopSoundWhenDisablingSfx = true});
    auto plain = rig.sound("plain");
    const int k = rig.play(keeper), p = rig.play(plain);
    rig.audio().setEnableSfx(false);
    EXPECT_TRUE(rig.playingOn(k));
    EXPECT_FALSE(rig.playingOn(p));
    // The flag protects a sound that is already running when effects go off. It gives no right to
    // start, so the same record is refused now.
    EXPECT_EQ(rig.play(keeper), -1);
}

// ---- muting, advertisements, suspend ----

TEST(VLAudio, AMutedGroupIsStoppedAndStaysSilentWhileOthersPlay) {
    for (bool keepPlaying : {false, true}) {
        SCOPED_TRACE(keepPlaying ? "keep playing" : "stopped first");
        Rig rig;
        auto a = rig.sound("a"), b = rig.sound("b"), other = rig.sound("other");
        auto group = std::make_shared<SoundGroup>(std::initializer_list<SoundInfoPtr>{a, b});
        const int playing = rig.play(a);
        // With keepPlaying the member that already sounds is left alone; without it, it is
        // stopped. New plays of the group are refused in both runs.
        rig.audio().muteGroup(group, keepPlaying);
        EXPECT_TRUE(rig.audio().isGroupMuted(group));
        EXPECT_EQ(rig.playingOn(playing), keepPlaying);
        // b has not been played before, so its refusal shows that the mute covers the whole group
        // and not just the member that was sounding.
        EXPECT_EQ(rig.play(b), -1);
        EXPECT_GT(rig.play(other), 0);
        rig.audio().unmuteGroup(group);
        EXPECT_FALSE(rig.audio().isGroupMuted(group));
        EXPECT_GT(rig.play(b), 0);
    }
}

TEST(VLAudio, AVideoAdSilencesAndResumesExactlyTheChannelsThatPlayed) {
    Rig rig;
    // a and b loop without end, so neither can run out during the ad and be mistaken for a
    // silenced channel.
    auto a = rig.sound("a", {.loops = -1}), b = rig.sound("b", {.loops = -1}), c = rig.sound("c");
    const int pa = rig.play(a), pb = rig.play(b);
    // Paused by the test before the ad begins. The service has to remember which channels the ad
    // silenced, or it would wake this one too when the ad ends.
    rig.audio().pauseSound(b);
    auto centre = vl::defaultNotificationCentre(rig.app());

    centre->notify(vl::Signal("kVLAdsWillStartVideo"));
    EXPECT_TRUE(rig.audio().temporarilyDisabled());
    EXPECT_TRUE(rig.pausedOn(pa));
    EXPECT_EQ(rig.play(c), -1);
    EXPECT_FALSE(rig.audio().playSound(rig.music("m")).has_value());

    centre->notify(vl::Signal("kVLAdsDidStopVideo"));
    EXPECT_FALSE(rig.audio().temporarilyDisabled());
    EXPECT_TRUE(rig.playingOn(pa));
    EXPECT_TRUE(rig.pausedOn(pb)) << "paused before the ad, it stays paused";
    EXPECT_GT(rig.play(c), 0);

    // The service's registrations end with it: a replaced service leaves the signals to the new one.
    rig.t->put<vl::VLAudio>(std::make_shared<vl::VLAudio>(rig.app()));
    // One entry per signal means that the new service has registered and the replaced one has
    // withdrawn. A second entry would be a callback into a service that is gone.
    EXPECT_EQ(centre->entryCount(vl::Signal("kVLAdsWillStartVideo")), 1u);
    EXPECT_EQ(centre->entryCount(vl::Signal("kVLAdsDidStopVideo")), 1u);
    centre->notify(vl::Signal("kVLAdsWillStartVideo"));
    EXPECT_TRUE(rig.audio().temporarilyDisabled());
}

TEST(VLAudio, SuspendPausesThePlayingChannelsAndResumeRestoresThem) {
    Rig rig;
    auto a = rig.sound("a", {.loops = -1}), b = rig.sound("b", {.loops = -1}), ad = rig.sound("ad", {.loops = -1});
    const int pa = rig.play(a), pb = rig.play(b), pad = rig.play(ad);
    rig.audio().pauseSound(b);
    // System events are queued, so a frame has to run before the service can react to one.
    auto system = [&](const char* type) {
        rig.app().runtime().queueSystemEvent(type);
        rig.frames(1);
    };
    system("applicationSuspend");
    EXPECT_TRUE(rig.pausedOn(pa));
    system("applicationResume");
    EXPECT_TRUE(rig.playingOn(pa));
    // b was paused by hand before the suspend, so it is not among the channels that the resume
    // restores.
    EXPECT_TRUE(rig.pausedOn(pb));
    EXPECT_TRUE(rig.playingOn(pad));

    // A channel the ad holds is not playing at suspend: it waits for the ad's end.
    auto centre = vl::defaultNotificationCentre(rig.app());
    // Sets up three different states. a is paused before the ad starts, so the ad does not hold
    // it, and resuming it during the ad makes it the one channel playing at suspend. The third
    // sound is held by the ad, and b has been paused since the beginning.
    rig.audio().pauseSound(a);
    centre->notify(vl::Signal("kVLAdsWillStartVideo"));
    rig.audio().resumeSound(a);
    system("applicationSuspend");
    system("applicationResume");
    EXPECT_TRUE(rig.playingOn(pa));
    // Channels held by the ad and channels held by the suspend have to be kept apart. If they were
    // merged, the resume would start this sound while the ad is still on.
    EXPECT_TRUE(rig.pausedOn(pad));
    centre->notify(vl::Signal("kVLAdsDidStopVideo"));
    EXPECT_TRUE(rig.playingOn(pad));
    EXPECT_TRUE(rig.pausedOn(pb));
}

// ---- stopping and fading out ----

TEST(VLAudio, StopCountsTheRecordsChannelsAndRewindsOrDisposes) {
    Rig rig;
    auto s = rig.sound("s");
    const int one = rig.play(s), two = rig.play(s);
    // A second play of an effect that still sounds takes another channel, which is why the stop
    // below counts 2.
    ASSERT_NE(one, two);
    auto r = rig.audio().stopSound(s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->count, 2);
    EXPECT_TRUE(r->ok);
    // Without the second argument a stop keeps the file loaded for the next play. With true, as in
    // the stop further down, the record is disposed of and counts as not loaded.
    EXPECT_TRUE(*rig.audio().soundIsLoaded(s));
    rig.play(s);
    EXPECT_EQ(rig.audio().stopSound(s, true)->count, 1);
    EXPECT_FALSE(*rig.audio().soundIsLoaded(s));
    // A play that ended leaves its channel to others: stopping the record leaves them alone.
    auto shortOne = rig.sound("short", {}, 50);
    const int ch = rig.play(shortOne);
    // A sound of 50 ms has ended by the time the clock has moved 100 ms, so the engine can give
    // its channel to another sound.
    rig.at(rig.app().runtime().now() + 100);
    auto other = *rig.audio().loadSound(rig.sound("other"));
    // Played past the service and on the very channel the short sound had. The assertion makes
    // sure that the situation needed by the next check has really come about.
    ASSERT_EQ(rig.engine().play(other).channel, ch);
    EXPECT_EQ(rig.audio().stopSound(shortOne)->count, 0);
    EXPECT_TRUE(rig.playingOn(ch));
    // The engine's -1 for a channel it does not have is left out of the count.
    EXPECT_EQ(rig.audio().stopChannels(std::vector<int>{40, ch}).count, 1);
}

TEST(VLAudio, AFadeOutRecordFadesWhenPlayingAndDisposesWhenSilent) {
    Rig rig;
    auto s = rig.sound("s", {.loops = -1, .fadeout = 500});
    const int ch = rig.play(s);
    auto r = rig.audio().stopSound(s, true);
    ASSERT_TRUE(r);
    // Disposal is asked for, but a record with a fade-out that still sounds begins to fade
    // instead. No channel has stopped yet, so the count is 0, while ok is true because the fade
    // was started. The file stays loaded, as the channel still plays from it.
    EXPECT_EQ(r->count, 0);
    EXPECT_TRUE(r->ok);
    EXPECT_TRUE(rig.playingOn(ch));
    EXPECT_EQ(rig.audio().soundOn(ch), nullptr) << "a fading channel leaves the channel map";
    EXPECT_TRUE(*rig.audio().soundIsLoaded(s));
    rig.at(250);
    // Half of the 500 ms are over, so the gain has fallen from 1 to 0.5.
    EXPECT_NEAR(rig.engine().outputGain(ch), 0.5, 1e-9);
    rig.at(500);
    EXPECT_FALSE(rig.playingOn(ch));
    // Nothing sounds any more, so the same call now disposes of the record at once.
    rig.audio().stopSound(s, true);
    EXPECT_FALSE(*rig.audio().soundIsLoaded(s));
}

TEST(VLAudio, StoppingByKindTouchesLoadedRecordsOnly) {
    Rig rig;
    auto m = rig.music("m"), e1 = rig.sound("e1"), e2 = rig.sound("e2"),
         keeper = rig.sound("k", {.dontStopSoundWhenDisablingSfx = true});
    for (const auto& s : {m, e1, e2, keeper}) rig.play(s);
    rig.play(e1);
    // e1 sounds twice and e2 once, which makes 3, and the flagged keeper is spared. stopBgm then
    // finds m, and stopAll has only the keeper left to stop.
    EXPECT_EQ(rig.audio().stopSfx().count, 3);
    EXPECT_EQ(rig.audio().stopBgm().count, 1);
    EXPECT_EQ(rig.audio().stopAll().count, 1);
    EXPECT_EQ(rig.audio().pauseAllChannels().count, 0);
}

// ---- loading and misuse ----

TEST(VLAudio, LoadingStreamsMusicLoadsEffectsWholeAndOnDemandWithAWarning) {
    Rig rig;
    auto m = rig.music("m"), e = rig.sound("e");
    auto group = std::make_shared<SoundGroup>(std::initializer_list<SoundInfoPtr>{m});
    rig.audio().loadSoundGroup(group);
    EXPECT_TRUE(*rig.audio().soundIsLoaded(m));
    EXPECT_FALSE(rig.audio().loadSound(m).has_value()) << "loaded already";
    EXPECT_GT(rig.play(e), 0);
    EXPECT_TRUE(rig.warned("WARNING : VLAudio : playSound - playing sound was not loaded (will load sound file: '" +
                           e->file + "')"));
    // Compares just the beginning of each recorded call, so whatever follows the file path in the
    // text does not matter.
    auto called = [&](const std::string& start) {
        for (const auto& text : rig.backend->callTexts())
            if (text.rfind(start, 0) == 0) return true;
        return false;
    };
    // The back end's call names tell the two ways of loading apart: music goes through loadStream
    // and an effect through loadSound. The effect was not loaded beforehand, so its call comes
    // from the play above.
    EXPECT_TRUE(called("loadStream " + m->file));
    EXPECT_TRUE(called("loadSound " + e->file));
    // A record without a file throws, whereas a title handed to loadSound is skipped with a
    // warning and an empty result. Reaching ADD_FAILURE means that the exception did not come.
    try {
        rig.audio().loadSound(makeSound({}));
        ADD_FAILURE() << "a record without a file loaded";
    } catch (const vl::Error& error) {
        EXPECT_STREQ(error.what(), "ERROR : VLAudio : loadSound - sound.file not found!");
    }
    EXPECT_FALSE(rig.audio().loadSound(std::make_shared<SoundTitle>(std::vector{e})).has_value());
    EXPECT_TRUE(rig.warned("VLAudio : WARNING : Trying to load an array of sounds, skipped."));
}

TEST(VLAudio, MissingRecordsAndGroupsWarnAndDoNothing) {
    struct Case {
        // The service is a parameter because the table is built before any Rig exists, and each
        // case later runs on a fresh one.
        std::function<void(vl::VLAudio&)> call;
        std::string warning;
    };
    // Empty pointers of the proper types. The lambdas capture them by reference, so they are
    // declared before the cases and live as long as the test does.
    const SoundInfoPtr none;
    const vl::SoundGroupPtr noGroup;
    const std::vector<Case> cases = {
        {[&](vl::VLAudio& a) { EXPECT_FALSE(a.playSound(none)); }, "WARNING : VLAudio : playSound - soundInfo is nil!"},
        {[&](vl::VLAudio& a) { EXPECT_FALSE(a.loadSound(none)); }, "VLAudio : WARNING : Trying to load nil sound"},
        {[&](vl::VLAudio& a) { EXPECT_FALSE(a.stopSound(none)); }, "VLAudio : WARNING : Trying to stop nil sound"},
        {[&](vl::VLAudio& a) { EXPECT_FALSE(a.stopWithFadeOut(none, 10)); }, "VLAudio : WARNING : Trying to stop nil sound"},
        {[&](vl::VLAudio& a) { a.pauseSound(none); }, "VLAudio : WARNING : Trying to pause nil sound"},
        {[&](vl::VLAudio& a) { a.resumeSound(none); }, "VLAudio : WARNING : Trying to resume nil sound"},
        {[&](vl::VLAudio& a) { a.setSoundVolume(none, 1); }, "VLAudio : WARNING : Trying to set volume of nil sound"},
        {[&](vl::VLAudio& a) { EXPECT_FALSE(a.soundIsLoaded(none)); },
         "VLAudio : WARNING : Trying to check if nil sound is loaded"},
        {[&](vl::VLAudio& a) { a.loadSoundGroup(noGroup); }, "WARNING : VLAudio : Trying to load nil Sound Group"},
        {[&](vl::VLAudio& a) { a.pauseGroup(noGroup); }, "WARNING : VLAudio : Trying to pause nil Sound Group"},
        {[&](vl::VLAudio& a) { a.resumeGroup(noGroup); }, "WARNING : VLAudio : Trying to resume nil Sound Group"},
        {[&](vl::VLAudio& a) { a.stopGroup(noGroup); }, "WARNING : VLAudio : Trying to stop nil Sound Group"},
        {[&](vl::VLAudio& a) { a.muteGroup(noGroup); }, "VLAudio : WARNING : Trying to mute nil sound group"},
        {[&](vl::VLAudio& a) { a.unmuteGroup(noGroup); }, "VLAudio : WARNING : Trying to unmute nil sound group"},
        {[&](vl::VLAudio& a) { EXPECT_FALSE(a.isGroupMuted(noGroup)); },
         "VLAudio : WARNING : Trying to check if nil sound group is mute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        Rig rig;
        // Creates the service first, so that anything its start prints is thrown away by the
        // take() in the next line and the final comparison sees the output of the call alone.
        rig.audio();
        rig.app().console().take();
        c.call(rig.audio());
        // Comparing the whole list demands exactly one line, so a second message would fail the
        // case just as a missing one would.
        EXPECT_EQ(rig.app().console().take(), std::vector<std::string>{c.warning});
    }
}

// ---- old Android's legacy media interface ----

TEST(VLAudio, OldAndroidPlaysMediaTypedEffectsOutsideTheChannels) {
    // The same body runs with an old and a newer system version, and the legacy flag below turns
    // the expectations round.
    for (const char* version : {"4.4.2", "10"}) {
        SCOPED_TRACE(version);
        Rig rig;
        auto& facts = rig.app().get<engine::DeviceInfo>().facts();
        // Set before the first use of audio(), so the service meets these facts from its start.
        facts.platformName = "android";
        facts.osVersion = version;
        const bool legacy = std::string(version) == "4.4.2";
        auto sfx = rig.sound("sfx", {.mediaAPIType = "sfx"}), media = rig.sound("media", {.mediaAPIType = "sound"});
        rig.audio().loadSound(sfx);
        EXPECT_EQ(rig.warned("VLAudio : loading sound with old media api : " + sfx->file), legacy);
        // The result itself is present in both runs, but the handle inside it is empty on the
        // legacy path. The conditional turns the handle into a bool that can be compared.
        EXPECT_EQ(*rig.audio().loadSound(media) ? true : false, !legacy);
        // On the legacy path the media sound does not count as loaded even though loadSound was
        // just called for it.
        EXPECT_EQ(*rig.audio().soundIsLoaded(media), !legacy);
        const int e = rig.play(sfx), m = rig.play(media);
        if (legacy) {
            // Here -1 does not mean silence: the service names no channel, yet both sounds run in
            // the engine, on channels 1 and 2 in the order of the plays.
            EXPECT_EQ(e, -1);
            EXPECT_EQ(m, -1);
            EXPECT_TRUE(rig.playingOn(1)) << "the event sound";
            EXPECT_TRUE(rig.playingOn(2)) << "the media sound";
            auto r = rig.audio().stopSound(media);
            // The service can still find and stop the media sound, although the play gave the
            // caller no channel for it.
            EXPECT_EQ(r->count, 1);
            EXPECT_FALSE(rig.playingOn(2));
        } else {
            EXPECT_GT(e, 0);
            EXPECT_GT(m, 0);
            EXPECT_EQ(rig.audio().stopSound(media)->count, 1);
        }
    }
}

// ---- the module ----

TEST(VLAudio, TheModuleIsTheServiceAndSetsTheMasterVolume) {
    Rig rig;
    Value module = vl::require(rig.app(), vl::libModule(rig.app(), vl::modules::VLAudio));
    ASSERT_TRUE(module.isObject());
    // Loading the module must give the very service that the app holds. A second instance would
    // keep its own switches and channel map, and the two would drift apart.
    EXPECT_EQ(vl::objectOf<vl::VLAudio>(module).get(), &rig.audio());
    // The volume call is made on the way to the finished service and leaves no result to check, so
    // the test looks for it among the recorded back end calls.
    auto calls = rig.backend->callTexts();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setMasterVolume 1"), calls.end());
}

}  // namespace
