// The sprite factories over the generated sheets: which sequence a sprite starts on, and how
// the sequences play on the virtual clock, with their "sprite" phases.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Runtime.hpp"
#include "game/Constants.hpp"
#include "game/SkinsManager.hpp"
#include "game/Sprites/SpriteBlocks.hpp"
#include "game/Sprites/SpriteEffects.hpp"
#include "game/Sprites/SpriteHero.hpp"
#include "game/Sprites/SpriteHome.hpp"
#include "game/Sprites/SpriteItem.hpp"
#include "game/Sprites/SpritePlatform.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace {

using testing_support::TestApp;

// A sprite on the clock: the sheet frame after each display frame, and its "sprite" phases
// with the display frame (counted from play()) in which they came.
struct Played {
    // One entry per display frame, read after the clock has moved. A step that lasts 6 display
    // frames therefore shows up 5 times at the start: the sixth reading already falls on the next
    // step.
    std::vector<std::size_t> frames;
    std::vector<std::pair<std::string, int>> phases;
};

// Supplies a fresh app per test and the helpers that turn playback into comparable data: play()
// records it, runs() shortens the list of frames, and frameOf() with sheet() gives the indexes to
// expect.
struct Factories : ::testing::Test {
    TestApp t;

    // Starts the named sequence, or the current one if none is given, and advances the clock one
    // display frame at a time, reading the sheet frame after each. Use a new sprite for each call,
    // as the listener is not removed and would go on recording.
    Played play(const engine::SpritePtr& sprite, int displayFrames, std::string_view sequence = {}) {
        // An EXPECT followed by a return, because ASSERT macros only work in functions that return
        // void.
        EXPECT_TRUE(sprite);
        if (!sprite) return {};
        if (!sequence.empty()) {
            EXPECT_TRUE(sprite->setSequence(std::string(sequence))) << sequence;
        }
        // Shared with the listener, which stays on the sprite.
        auto out = std::make_shared<Played>();
        // Counts display frames for the listener. It is set to 1 before the first advance, so a
        // phase sent during that advance is recorded as 1, and one sent from inside play() would
        // show as 0.
        auto now = std::make_shared<int>(0);
        (void)sprite->addEventListener("sprite", [out, now](const vl::Value& e) {
            out->phases.emplace_back(e["phase"].asString(), *now);
            return false;
        });
        sprite->play();
        for (*now = 1; *now <= displayFrames; ++*now) {
            t->runtime().advanceFrames(1);
            out->frames.push_back(sprite->sheetFrame());
        }
        // A copy is returned, so the result doesn't change if the sprite goes on playing and the
        // listener adds more phases.
        return *out;
    }
    // The frames as runs: (sheet frame, display frames shown).
    static std::vector<std::pair<std::size_t, int>> runs(const std::vector<std::size_t>& frames) {
        std::vector<std::pair<std::size_t, int>> out;
        for (std::size_t f : frames) {
            if (!out.empty() && out.back().first == f) {
                ++out.back().second;
            } else {
                out.emplace_back(f, 1);
            }
        }
        return out;
    }
    // The name must exist in the sheet, since the lookup's result is dereferenced unchecked.
    std::size_t frameOf(const vl::SheetInfo& info, const char* name) { return *info.getFrameIndex(name); }
    vl::SheetInfoPtr sheet(const char* module) { return vl::scaledImageSheet(*t, module); }
};

TEST_F(Factories, SequenceNamesBecomeGlobalsWhenTheFactoriesLoad) {
    // The results are dropped on purpose: getting each factory is what creates it and registers
    // its sequence names.
    t->get<game::SpriteHero>();
    t->get<game::SpriteItem>();
    t->get<game::SpriteEffects>();
    t->get<game::SpriteBlocks>();
    t->get<game::SpritePlatform>();
    t->get<game::SpriteHome>();
    const char* selfNamed[] = {"kHeroIdleSequence",       "kHeroRunSequence",        "kHeroHitSequence",
                               "kHeroFallSequence",       "kHeroBallSequence",       "kItemIdleSequence",
                               "kItemCollectSequence",    "kSparkleOverlaySequence", "kEffectLoopSequence",
                               "kObstacleSequenceIdle",   "kObstacleSequenceMenace", "kObstacleSequenceStab",
                               "kObstacleSequenceUp",     "kObstacleSequenceRetract", "kSequencePlatformIdle",
                               "kSequencePlatformBreak",  "kSequencePlatformBreakFast", "kHomeHeroRunSequence"};
    for (const char* name : selfNamed) EXPECT_EQ(vl::global(*t, name), vl::Value(name)) << name;
    // The one name checked here whose value differs from it, so it can't join the list above. Code
    // that compares sequence names has to use the value.
    EXPECT_EQ(vl::global(*t, "kItemRotateSequence"), vl::Value("kCoinSequenceRotate"));
}

// Six steps in 700 ms, the first frame shown for three of them, endlessly: at 60 display frames
// a second a step is 7 of them.
TEST_F(Factories, ACoinTurnsEndlessly) {
    auto coin = t->get<game::SpriteItem>().create();
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->sequence(), "kCoinSequenceRotate");
    auto items = sheet("assets.ScreenGame.Items-sheet");
    // 84 display frames are 1400 ms, two full turns of 700 ms.
    const Played p = play(coin, 84);
    const std::size_t c1 = frameOf(*items, "coin1"), c2 = frameOf(*items, "coin2"), c3 = frameOf(*items, "coin3"),
                      c5 = frameOf(*items, "coin5");
    // Reading n lies in step n / 7, rounded down. Steps 0 to 2 cover readings 1 to 20, which is
    // why the first run is 20 and not 21; after the loop at 42 the same three steps give the full
    // 21. The single c1 at the end is reading 84, the first of the third turn.
    EXPECT_EQ(runs(p.frames),
              (std::vector<std::pair<std::size_t, int>>{{c1, 20}, {c2, 7}, {c3, 7}, {c5, 7}, {c1, 21}, {c2, 7},
                                                        {c3, 7}, {c5, 7}, {c1, 1}}));
    // 700 ms at 60 frames a second is 42 display frames, so the loops fall on 42 and 84. An
    // endless sequence sends no "ended".
    EXPECT_EQ(p.phases, (std::vector<std::pair<std::string, int>>{{"began", 1}, {"loop", 42}, {"loop", 84}}));
}

TEST_F(Factories, ItemsStartOnTheirFirstSequenceAndCollectInThreeFrames) {
    auto& items = t->get<game::SpriteItem>();
    const std::pair<std::string_view, std::string_view> starts[] = {
        {game::kCoinType1, "kCoinSequenceRotate"},      {game::kCoinType2, "kCoinSequenceRotate"},
        {game::kPowerUpMagnetic, "kItemIdleSequence"}, {game::kPowerUpSmasher, "kItemIdleSequence"},
        {game::kPowerUpFreeze, "kItemIdleSequence"},   {game::kPowerUpShield, "kItemIdleSequence"},
        {game::kPowerUpCoinsRain, "kItemIdleSequence"}};
    auto info = sheet("assets.ScreenGame.Items-sheet");
    const std::size_t explosion1 = frameOf(*info, "explosion1");
    for (const auto& [type, first] : starts) {
        auto sprite = items.create({.type = std::string(type)});
        ASSERT_TRUE(sprite) << type;
        EXPECT_EQ(sprite->sequence(), first) << type;
        // The starting sequence and the collect burst. The size is asserted, so a sequence added
        // to an item type must be counted here.
        ASSERT_EQ(sprite->sequences().size(), 2u) << type;
        // The collect burst: three frames, "ended" after 300 ms of play.
        const Played p = play(sprite, 24, game::kItemCollectSequence);
        // 100 ms a frame is 6 display frames: readings 1 to 5, 6 to 11, then 12 onwards. The
        // sequence ends at 18 but its last frame stays on the sprite, so readings 12 to 24 make
        // 13. Adding 1 and 2 to the first index needs the explosion frames to be neighbours in the
        // sheet.
        EXPECT_EQ(runs(p.frames), (std::vector<std::pair<std::size_t, int>>{
                                      {explosion1, 5}, {explosion1 + 1, 6}, {explosion1 + 2, 13}}))
            << type;
        EXPECT_EQ(p.phases, (std::vector<std::pair<std::string, int>>{{"began", 1}, {"ended", 18}})) << type;
    }
    // The golden watermelon turns but has no idle sequence.
    auto melon = items.create({.type = std::string(game::kCoinType2)});
    EXPECT_FALSE(melon->setSequence("kItemIdleSequence"));
    EXPECT_EQ(melon->sequences()[0].frames, vl::frameIndexesFromImageSheetByFormat(*info, "golden_watermelon%d", 1, 5));
    EXPECT_EQ(melon->sequences()[0].time, 800);
    // The power-ups show their own frame.
    EXPECT_EQ(items.create({.type = std::string(game::kPowerUpSmasher)})->sheetFrame(), frameOf(*info, "pie"));
    EXPECT_EQ(items.create({.type = std::string(game::kPowerUpCoinsRain)})->sheetFrame(), frameOf(*info, "cornucopia"));
    // The sparkle overlay.
    auto sparkle = items.newOverlay();
    ASSERT_TRUE(sparkle);
    EXPECT_EQ(sparkle->sequence(), "kSparkleOverlaySequence");
    EXPECT_EQ(sparkle->numFrames(), 6u);
    // An unknown type raises an error instead of giving back an empty sprite.
    EXPECT_THROW(items.create({.type = "kCoinType3"}), vl::Error);
}

TEST_F(Factories, EffectsAndTheirIds) {
    auto& effects = t->get<game::SpriteEffects>();
    auto items = sheet("assets.ScreenGame.Items-sheet");
    // The ids run against the numbers in the frame names: id 1 starts on star3 and id 3 on the
    // star with no number.
    const std::pair<int, const char*> shields[] = {{1, "star3_01"}, {2, "star2_01"}, {3, "star_01"}};
    for (const auto& [id, firstStar] : shields) {
        auto stars = effects.create({.type = std::string(game::kShieldEffect), .id = id});
        ASSERT_TRUE(stars) << id;
        EXPECT_EQ(stars->sequence(), "kEffectLoopSequence");
        EXPECT_EQ(stars->numFrames(), 10u);
        EXPECT_EQ(stars->sheetFrame(), frameOf(*items, firstStar)) << id;
    }
    auto magnet = effects.create();
    ASSERT_TRUE(magnet);
    EXPECT_EQ(magnet->sheetFrame(), frameOf(*items, "magnetic_animation1"));
    EXPECT_EQ(magnet->sequences()[0].time, 600);
    // Effects of one sheet share it while they live.
    EXPECT_EQ(magnet->sheet(), effects.create({.type = std::string(game::kShieldEffect), .id = 2})->sheet());
    // A shield needs an id from 1 to 3, so a missing one, 4 and 0 are refused. The magnet takes no
    // id, and giving one is an error, not ignored. The last entry is a type that doesn't exist.
    const game::SpriteEffects::Params wrong[] = {{.type = std::string(game::kShieldEffect), .id = {}},
                                                 {.type = std::string(game::kShieldEffect), .id = 4},
                                                 {.type = std::string(game::kShieldEffect), .id = 0},
                                                 {.type = std::string(game::kMagneticEffect), .id = 1},
                                                 {.type = "kFireEffect", .id = {}}};
    for (const auto& p : wrong) EXPECT_THROW(effects.create(p), vl::Error) << p.type;
}

// The smoke's three frames in 300 ms; its users hide it at the "loop" that ends the first pass.
TEST_F(Factories, SmokeLoopsOnceAfterItsFirstPass) {
    auto smoke = t->get<game::SpriteEffects>().create({.type = std::string(game::kSmokeEffect), .id = {}});
    auto blocks = sheet("assets.ScreenGame.Blocks-sheet");
    const Played p = play(smoke, 40);
    const std::size_t s1 = frameOf(*blocks, "smoke01");
    // Again 6 display frames a step, the first run one short. The second pass begins at reading 18
    // with the first frame, so a user that hides the smoke later than the "loop" would show it
    // starting again. The last frame stays after the end at 36, for readings 30 to 40.
    EXPECT_EQ(runs(p.frames), (std::vector<std::pair<std::size_t, int>>{
                                  {s1, 5}, {s1 + 1, 6}, {s1 + 2, 6}, {s1, 6}, {s1 + 1, 6}, {s1 + 2, 11}}));
    // Two passes give one "loop" between them and one "ended" after the second: 300 ms is 18
    // display frames, twice that is 36.
    EXPECT_EQ(p.phases,
              (std::vector<std::pair<std::string, int>>{{"began", 1}, {"loop", 18}, {"ended", 36}}));
}

TEST_F(Factories, Obstacles) {
    auto& blocks = t->get<game::SpriteBlocks>();
    auto info = sheet("assets.ScreenGame.Blocks-sheet");
    auto rock = blocks.create();
    ASSERT_TRUE(rock);
    EXPECT_EQ(rock->sheetFrame(), frameOf(*info, "bobcat_rock"));
    EXPECT_EQ(blocks.create({.type = std::string(game::kObstacleTypeSnake)})->sheetFrame(),
              frameOf(*info, "enemy_snake"));
    auto spikes = blocks.create({.type = std::string(game::kObstacleTypeSpikes)});
    ASSERT_TRUE(spikes);
    std::vector<std::string> names;
    for (const auto& s : spikes->sequences()) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"kObstacleSequenceIdle", "kObstacleSequenceMenace",
                                               "kObstacleSequenceStab", "kObstacleSequenceUp",
                                               "kObstacleSequenceRetract"}));
    const std::size_t spike1 = frameOf(*info, "spike1");
    // Idle and up: two equal frames at one a display frame; "ended" once both were shown.
    for (std::string_view still : {game::kObstacleSequenceIdle, game::kObstacleSequenceUp}) {
        // A new sprite for each sequence, so that the listener from the first playback doesn't
        // record the second.
        auto s = blocks.create({.type = std::string(game::kObstacleTypeSpikes)});
        const Played p = play(s, 4, still);
        EXPECT_EQ(p.phases, (std::vector<std::pair<std::string, int>>{{"began", 1}, {"ended", 2}})) << still;
    }
    // The retract runs from the fifth frame back to the first in 120 ms.
    const Played retract = play(blocks.create({.type = std::string(game::kObstacleTypeSpikes)}), 9,
                                game::kObstacleSequenceRetract);
    // The sheet frames go down by one at each reading until the first is reached, which then stays
    // through the end of the sequence, for readings 5 to 9.
    EXPECT_EQ(runs(retract.frames), (std::vector<std::pair<std::size_t, int>>{
                                        {spike1 + 4, 1}, {spike1 + 3, 1}, {spike1 + 2, 1}, {spike1 + 1, 1},
                                        {spike1, 5}}));
    // 120 ms is 7.2 display frames, so the end is noticed in the eighth, the first one past that
    // time.
    EXPECT_EQ(retract.phases, (std::vector<std::pair<std::string, int>>{{"began", 1}, {"ended", 8}}));
    EXPECT_THROW(blocks.create({.type = "kObstacleTypeWall"}), vl::Error);
}

TEST_F(Factories, AWoodenTileHoldsItsSecondStageForThreeOfSixSteps) {
    auto& platforms = t->get<game::SpritePlatform>();
    auto info = sheet("assets.ScreenGame.Platforms-sheet");
    auto tile = platforms.create();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->sheetFrame(), frameOf(*info, "wood_middle1_0"));
    ASSERT_EQ(tile->sequences().size(), 3u);
    // Position 1 is the slow break, which the name check below confirms.
    const auto& breaking = tile->sequences()[1];
    EXPECT_EQ(breaking.name, "kSequencePlatformBreak");
    EXPECT_EQ(breaking.frames, vl::frameIndexesFromImageSheetByName(
                                   *info, std::vector<std::string>{"wood_middle1_0", "wood_middle1_1", "wood_middle1_1",
                                                                   "wood_middle1_1", "wood_middle1_2", "wood_middle1_3"}));
    // Six entries in 600 ms give 100 ms each, so the second stage, listed three times, holds for
    // 300 ms of every pass.
    EXPECT_EQ(breaking.time, 600);
    EXPECT_EQ(breaking.loopCount, 2);
    // The fast break: the four stages in 400 ms; the tile is hidden at the first "loop".
    const Played fast = play(platforms.create({.part = "left"}), 24, game::kSequencePlatformBreakFast);
    const std::size_t left1 = frameOf(*info, "wood_corner_left1");
    // Four stages of 100 ms fill 24 display frames. Reading 24 already shows the first stage
    // again, so code that waits for the "loop" must hide the tile in that same frame or it appears
    // whole once more.
    EXPECT_EQ(runs(fast.frames), (std::vector<std::pair<std::size_t, int>>{
                                     {left1, 5}, {left1 + 1, 6}, {left1 + 2, 6}, {left1 + 3, 6}, {left1, 1}}));
    EXPECT_EQ(fast.phases, (std::vector<std::pair<std::string, int>>{{"began", 1}, {"loop", 24}}));
    for (const char* part : {"middle2", "middle3", "right"})
        EXPECT_TRUE(platforms.create({.part = part})) << part;
    EXPECT_THROW(platforms.create({.part = "middle4"}), vl::Error);
    // The platform type is refused even though the game has a constant for it: having a constant
    // doesn't mean that this factory can build it.
    EXPECT_THROW(platforms.create({.type = std::string(game::kPlatformTypeIce)}), vl::Error);
}

TEST_F(Factories, TheHeroRunsOnItsLoadedSkin) {
    auto& hero = t->get<game::SpriteHero>();
    // The skin must be loaded before create(), which uses whatever hero skin is loaded and raises
    // an error when there is none.
    hero.loadHeroSkin(game::kHeroTypePixie);
    auto sprite = hero.create();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->sequence(), "kHeroIdleSequence");
    // The pixie's frames are in the sheet named after another hero, so the expected indexes have
    // to be looked up there.
    auto roruv = sheet("assets.ScreenGame.Roruv-sheet");
    EXPECT_EQ(sprite->sheetFrame(), frameOf(*roruv, "pixie_parada"));
    // Six run frames in 400 ms, endless.
    const Played run = play(sprite, 24, game::kHeroRunSequence);
    // Each run frame lasts 400 / 6 ms, or 4 display frames. The 24 readings split into 3, 4, 4, 4,
    // 4, 4 and 1: six frames and then the first again at the loop, hence seven runs.
    EXPECT_EQ(runs(run.frames).size(), 7u);
    EXPECT_EQ(run.frames.front(), frameOf(*roruv, "pixie_andando01"));
    EXPECT_EQ(run.phases, (std::vector<std::pair<std::string, int>>{{"began", 1}, {"loop", 24}}));
}

TEST_F(Factories, TheHomeMascotHasNoFramesInThisBuild) {
    auto& home = t->get<game::SpriteHome>();
    EXPECT_TRUE(home.configuration().sequenceData[0].frames.empty());
    // With no frames to show, newHero() returns null and prints a warning but raises no error, so
    // callers have to check for null.
    EXPECT_EQ(home.newHero(), nullptr);
    EXPECT_EQ(t->console().take(), (std::vector<std::string>{"WARNING : SpriteHome : newHero - the sequence "
                                                              "kHomeHeroRunSequence has no frames"}));
}

}  // namespace
