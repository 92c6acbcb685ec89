// The game's sound records and groups, and the generated files they name: every file loads
// through the sound service on SDL's dummy sound device and lasts as long as its record's kind
// says, and the files that loop join their last sample to their first without a jump.
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/audio/SoundFile.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using game::VLAudioConfig;

// The group sizes add up to the record count, 3 + 1 + 27 = 31, so a record added to the config has
// to be added to a group here too.
TEST(VLAudioConfig, ThirtyOneRecordsInThreeGroupsEachRecordInOne) {
    testing_support::TestApp t;
    auto& config = t->get<VLAudioConfig>();
    ASSERT_EQ(config.records().size(), 31u);
    EXPECT_EQ(config.kGeneralSoundGroup->sounds(),
              (std::vector{config.kBGMMenu, config.kSFXButtonGeneric, config.kSFXButtonPlay}));
    EXPECT_EQ(config.kGameMusicGroup->sounds(), std::vector{config.kBGMGame});
    EXPECT_EQ(config.kGameSoundGroup->sounds().size(), 27u);

    std::set<const vl::SoundInfo*> seen;
    std::map<std::string, int> endless;
    for (const auto& r : config.records()) {
        SCOPED_TRACE(std::string(r.name));
        // For kBGMGame the sum is 1 for its own group, 0 for the general one, 1 for the music one
        // and 0 for the sound one, which makes 2. A record that also sat in a second group would
        // give 3.
        const int groups = r.group->contains(r.sound.get()) + config.kGeneralSoundGroup->contains(r.sound.get()) +
                           config.kGameMusicGroup->contains(r.sound.get()) +
                           config.kGameSoundGroup->contains(r.sound.get());
        EXPECT_EQ(groups, 2) << "its own group, counted twice, and no other";
        // The insert reports false for a pointer already seen, so two records that share one
        // SoundInfo fail here.
        EXPECT_TRUE(seen.insert(r.sound.get()).second);
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix; the next line uses the same idiom on the name.
        EXPECT_EQ(r.sound->file.rfind("assets/Sounds/", 0), 0u);
        EXPECT_EQ(r.sound->isBackground, r.name.rfind("kBGM", 0) == 0);
        EXPECT_FALSE(r.sound->duration || r.sound->fadein || r.sound->fadeout || r.sound->minimumInterval);
        EXPECT_TRUE(r.sound->channel.empty() && r.sound->mediaAPIType.empty());
        EXPECT_FALSE(r.sound->dontStopSoundWhenDisablingSfx);
        // Only a record with loops set enters the map, so the whole-map comparison below also
        // catches a record that gains or loses its looping.
        if (r.sound->loops) endless[std::string(r.name)] = *r.sound->loops;
        // The module sets the record as the global of its name.
        EXPECT_EQ(vl::global(*t, r.name).asObjectOf<vl::SoundInfo>(), r.sound);
    }
    EXPECT_EQ(endless, (std::map<std::string, int>{{"kBGMMenu", -1},
                                                   {"kBGMGame", -1},
                                                   {"kSFXPowerupMagnetLoop", -1},
                                                   {"kSFXPowerupHourglassLoop", -1},
                                                   {"kSFXPlatformIceLoop", -1},
                                                   {"kSFXBallRoll", -1}}));
    EXPECT_EQ(config.kSFXCollectWatermelon->file, "assets/Sounds/sfx_collect_golden_watermelon.ogg");
    // The file name says loop, yet this record is not among the looping ones above: the record
    // decides, not the file name.
    EXPECT_EQ(config.kSFXEnemySnake->file, "assets/Sounds/sfx_enemy_snake_loop.ogg");
    EXPECT_EQ(vl::global(*t, "kGameSoundGroup").asObjectOf<vl::SoundGroup>(), config.kGameSoundGroup);

    // Requiring the module by name must hand back the very object the app holds, hence the
    // comparison of addresses.
    vl::Value module = vl::require(*t, vl::configModule(*t, vl::modules::VLConfig::VLAudioConfig));
    EXPECT_EQ(vl::objectOf<VLAudioConfig>(module).get(), &config);
}

// The driver variable is set without overwriting, so one already chosen in the environment stays
// in force. It has to be set before the mixer opens.
TEST(VLAudioConfig, EveryFileLoadsOnTheDummyDeviceWithItsKindsLengthAndLoopsJoin) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    auto backend = engine::openMixerAudioBackend(&error);
    // A machine where the mixer cannot open skips the test instead of failing it.
    if (!backend) GTEST_SKIP() << "the mixer could not open the dummy sound device: " << error;
    testing_support::TestApp t;
    // The mixer-backed service goes in before this test first asks for VLAudio, so that the loads
    // below reach the device.
    t->put<engine::Audio>(std::make_shared<engine::Audio>(*t, std::move(backend)));
    auto& audio = t->get<vl::VLAudio>();
    auto& config = t->get<VLAudioConfig>();
    for (const auto& r : config.records()) {
        SCOPED_TRACE(std::string(r.name));
        auto handle = audio.loadSound(r.sound);
        // Stops the test here, since the handle is dereferenced just below.
        ASSERT_TRUE(handle && *handle) << "does not load";
        const double ms = *t->get<engine::Audio>().durationOf(*handle);
        // What the headless back end measures from the file is what the device decodes.
        const std::string path = t->files().pathFor(r.sound->file, engine::Directory::Resource);
        EXPECT_NEAR(*engine::soundFileDurationMs(path), ms, 1.0);
        if (r.sound->isBackground) {
            EXPECT_GE(ms, 12000);
            EXPECT_LE(ms, 40000);
        } else {
            EXPECT_GE(ms, 50);
            EXPECT_LE(ms, 600);
        }
        if (!r.sound->loops) continue;
        // Decoded as the device plays it (16-bit stereo): the step across the join is no bigger
        // than the steps beside it.
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const auto* s = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        // The length is in bytes and a stereo frame takes 2 * 2 = 4 of them, so 176400 bytes are
        // 44100 frames.
        const std::size_t frames = chunk->alen / (2 * sizeof(std::int16_t));
        // The steps beside the join read frames 1 and frames - 2, which a very short file would
        // not have.
        ASSERT_GT(frames, 4u);
        // Samples are interleaved left, right, so frame i has its left sample at 2 * i. Dividing
        // by 32768 brings it into the range from -1 to just under 1.
        auto left = [&](std::size_t i) { return s[2 * i] / 32768.0; };
        const double join = std::abs(left(0) - left(frames - 1));
        const double beside = std::max(std::abs(left(1) - left(0)), std::abs(left(frames - 1) - left(frames - 2)));
        // With a neighbouring step of 0.02 the join may be up to 0.05. The constant 0.01 leaves
        // some room where both ends are almost flat and the neighbouring steps are near zero.
        EXPECT_LE(join, 2 * beside + 0.01) << "first " << left(0) << ", last " << left(frames - 1);
        // The sample pointer looks into this chunk, so it is freed only after the last read, the
        // failure message's included.
        Mix_FreeChunk(chunk);
    }
}

}  // namespace
