// The run parameters, the difficulty table and the cursor over it, typed and through their
// dynamic faces.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/GameConfiguration.hpp"
#include "game/Screens/ScreenGame/GameWaves.hpp"
#include "game/Screens/ScreenGame/GameWavesManager.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using namespace game;
using testing_support::TestApp;

// Checks the data that steers a run: the wave table, the cursor that walks over it, and the
// parameter record made for a run. The opening waves are compared value by value, and the whole
// table is held to rules on speed, spacing and load. The cursor is tried on short lists built from
// a real wave, and the parameters on a replaceable economy whose levels and credit the tests set.
// The last tests repeat the work through the modules, where the same data appears as dynamic
// records with positions counted from 1.
template <class P>
std::vector<double> weights(const Chances<P>& chances) {
    std::vector<double> out;
    for (const auto& c : chances) out.push_back(c.chance.value_or(-1));
    return out;
}

// One group of `number` draws over exactly these records with these weights (-1: none).
template <class P>
void expectOneGroup(const std::vector<ChanceGroup<P>>& groups, int number,
                    const std::vector<std::shared_ptr<const P>>& records, const std::vector<double>& chances) {
    // A fatal assertion needs a function returning void, and it leaves this helper without ending
    // the calling test.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].number, number);
    std::vector<std::shared_ptr<const P>> got;
    for (const auto& c : groups[0].chances) got.push_back(c.params);
    // The pointers are compared, not the contents: a group must refer to the shared records
    // themselves, in this order, and an equal copy would fail.
    EXPECT_EQ(got, records);
    EXPECT_EQ(weights(groups[0].chances), chances);
}

// Adds up the draws of all groups and so gives how many items a wave asks for, whatever their
// weights. A single group of 3 coins gives 3, and an empty list gives 0.
template <class P>
int total(const std::vector<ChanceGroup<P>>& groups) {
    int n = 0;
    for (const auto& g : groups) n += g.number;
    return n;
}

TEST(GameWaves, TheFirstTwoWavesAreTheGameOpening) {
    const auto& waves = GameWaves::table();
    ASSERT_GE(waves.size(), 3u);
    const WaveRecords& r = WaveRecords::get();
    struct Expected {
        int goal;
        IntRange offset;
        int coins;
    };
    // Each row holds the platform goal, the range of the gap and the number of coin draws. Wave 1
    // is a single platform without coins, and wave 2 has five platforms and three coins.
    const Expected expected[] = {{1, {120, 150}, 0}, {5, {115, 155}, 3}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        const Wave& w = waves[i];
        EXPECT_EQ(w.speed, (WaveSpeed{0, 1}));
        EXPECT_EQ(w.goalPlatforms, expected[i].goal);
        EXPECT_EQ(w.platforms.offset, expected[i].offset);
        EXPECT_FALSE(w.platforms.tiles);
        EXPECT_FALSE(w.platforms.tileOffset);
        ASSERT_EQ(w.platforms.holes.size(), 1u);
        EXPECT_EQ(w.platforms.holes[0].size, (IntRange{2, 2}));
        EXPECT_EQ(w.platforms.holes[0].offset, (TileOffset{6, 4}));

        // The number 0 means that no special is drawn. The records are still listed, with weight
        // 0.
        expectOneGroup(w.platforms.specials, 0, {r.moving, r.breaking, r.breakingFloor, r.breakingWithHoles, r.ice},
                       {0, 0, 0, 0, 0});
        // The weights are set here although the number of draws is 0, so weights by themselves put
        // no power-up into the opening.
        expectOneGroup(w.platforms.powerUps, 0, {r.magnet, r.smasher, r.freeze, r.coinsRain, r.shield},
                       {90, 90, 90, 90, 40});
        expectOneGroup(w.platforms.coins, expected[i].coins, {r.coin}, {-1});  // no weight: always the coin
        expectOneGroup(w.platforms.blocks, 0, {r.rock, r.snake, r.spikes}, {0, 0, 0});
    }
}

TEST(GameWaves, TheParameterRecords) {
    const WaveRecords& r = WaveRecords::get();
    EXPECT_EQ(r.moving->type, kPlatformTypeMoving);
    EXPECT_TRUE(r.moving->centralHole);
    EXPECT_EQ(r.moving->speed, 0.1);
    EXPECT_EQ(r.ice->type, kPlatformTypeIce);
    EXPECT_EQ(r.ice->decelerationFactor, 10);
    EXPECT_EQ(r.breaking->type, kPlatformTypeFullBreak);
    EXPECT_TRUE(r.breaking->noHoles);
    // Shares its type with the breaking record above, so noHoles is what tells the two apart.
    EXPECT_EQ(r.breakingWithHoles->type, kPlatformTypeFullBreak);
    EXPECT_FALSE(r.breakingWithHoles->noHoles);
    EXPECT_EQ(r.breakingFloor->type, kPlatformTypeHoleBreak);
    EXPECT_TRUE(r.breakingFloor->noBorders);
    EXPECT_EQ(r.coin->type, kCoinType1);
    EXPECT_EQ(r.coinsRain->type, kPowerUpCoinsRain);
    // The record called rock carries the bobcat type; code that looks at the type sees a bobcat.
    EXPECT_EQ(r.rock->type, kObstacleTypeBobcat);
    EXPECT_EQ(r.snake->type, kObstacleTypeSnake);
    EXPECT_EQ(r.spikes->type, kObstacleTypeSpikes);
    EXPECT_EQ(r.spikes->timeToMenace, 500);
    EXPECT_EQ(r.spikes->timeToStab, 500);
    EXPECT_EQ(r.spikes->timeToRetract, 500);
}

// The waves after the opening get harder for minutes and stay playable: the speed, the specials
// and the obstacles never fall back, the speed stays inside the run's cap, and the time between
// two platforms never drops below two thirds of a second.
TEST(GameWaves, TheCurveClimbsAndStaysFair) {
    const auto& waves = GameWaves::table();
    // Default parameters are enough here, as only their speed limit is used.
    RunParameters limits;
    double seconds = 0;
    for (std::size_t i = 0; i < waves.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const Wave& w = waves[i];
        // The text after << is evaluated only when the check fails, so the result is not
        // dereferenced for a wave without a problem.
        EXPECT_FALSE(waveProblem(w)) << *waveProblem(w);
        // capSpeed returns a speed within the limit unchanged, so equality means that the cap
        // never cuts this wave.
        EXPECT_EQ(limits.capSpeed(w.speed), w.speed);
        EXPECT_EQ(w.speed.x, 0);
        // Gap divided by units per tick gives ticks, and 60 ticks make a second. The smallest gap
        // of wave 1 gives 120 / 1 / 60 = 2 seconds; 0.66 sits just under two thirds.
        EXPECT_GE(w.platforms.offset.min / w.speed.y / 60, 0.66);
        for (const auto& h : w.platforms.holes) EXPECT_GE(h.size.min, 2);
        // Estimates the length of the wave from its average gap. Wave 2 gives 5 * (115 + 155) / 2
        // / 1 / 60 = 11.25 seconds.
        seconds += w.goalPlatforms * (w.platforms.offset.min + w.platforms.offset.max) / 2.0 / w.speed.y / 60;
        // The first wave has no predecessor to be compared with, but its time has already been
        // added.
        if (i == 0) continue;
        const Wave& before = waves[i - 1];
        EXPECT_GE(w.speed.y, before.speed.y);
        EXPECT_GE(total(w.platforms.specials), total(before.platforms.specials));
        EXPECT_GE(total(w.platforms.blocks), total(before.platforms.blocks));
        // An obstacle needs a normal platform to stand on.
        EXPECT_LE(total(w.platforms.blocks) + total(w.platforms.specials), w.goalPlatforms);
    }
    // The first wave moves at 1, so the last one must be faster than 2.
    EXPECT_GT(waves.back().speed.y, 2 * waves.front().speed.y);
    EXPECT_GT(seconds, 4 * 60);
}

struct WavesManager : ::testing::Test {
    TestApp t;
    static Wave wave(int goal) {
        // Starts from a real table wave, so that the platform goal is the one thing that varies.
        // The goal also works as a label by which the tests recognise a wave.
        Wave w = GameWaves::table()[1];
        w.goalPlatforms = goal;
        return w;
    }
};

TEST_F(WavesManager, MovesWithinTheListAndStaysOnTheLastWave) {
    GameWavesManager m(*t, {wave(1), wave(2), wave(3)});
    // The index counts from 1, so a list of three runs from 1 to 3.
    EXPECT_EQ(m.currentIndex(), 1u);
    EXPECT_EQ(m.currentWave()->goalPlatforms, 1);
    m.goToNextWave();
    m.goToNextWave();
    EXPECT_EQ(m.currentIndex(), 3u);
    m.goToNextWave();
    EXPECT_EQ(m.currentIndex(), 3u);
    EXPECT_EQ(m.currentWave()->goalPlatforms, 3);
    // Targets on both sides of 1 to 3 are ignored rather than moved to the nearest end: 0 and -1
    // leave the cursor on 3. The signed type is needed for -1.
    for (std::ptrdiff_t index : {0, -1, 4, 100}) {
        m.goToWave(index);
        EXPECT_EQ(m.currentIndex(), 3u) << index;
    }
    m.goToPreviousWave();
    EXPECT_EQ(m.currentIndex(), 2u);
    m.resetWaves();
    EXPECT_EQ(m.currentIndex(), 1u);
    // Stepping back from the first wave stays there, just as stepping on from the last one does.
    m.goToPreviousWave();
    EXPECT_EQ(m.currentIndex(), 1u);
}

TEST_F(WavesManager, AnEmptyListHasNoCurrentWave) {
    GameWavesManager m(*t);
    EXPECT_EQ(m.currentWave(), nullptr);
    // Index 0 is no valid position, so it marks the empty list, together with the null wave.
    EXPECT_EQ(m.currentIndex(), 0u);
    m.goToNextWave();
    EXPECT_EQ(m.currentWave(), nullptr);
}

// A wave without platforms would never be counted off: the run would stay on it for ever. Such
// waves, and waves whose ranges the generator cannot draw from, are left out with a warning.
TEST_F(WavesManager, WavesTheGeneratorCannotUseAreLeftOut) {
    Wave emptyGap = wave(4);
    // The minimum lies above the maximum, so the range holds no value to draw.
    emptyGap.platforms.offset = {150, 120};
    Wave tooWide = wave(5);
    tooWide.platforms.holes[0].size = {2, 9};
    GameWavesManager m(*t, {wave(1), wave(0), emptyGap, tooWide, wave(6)});
    // Waves 1 and 5 of the input remain and become positions 1 and 2, so a single step reaches the
    // goal of 6. The warnings below use the numbers of the input list.
    ASSERT_EQ(m.waves().size(), 2u);
    m.goToNextWave();
    EXPECT_EQ(m.currentWave()->goalPlatforms, 6);
    const auto& console = t->console();
    EXPECT_TRUE(console.contains("WARNING : GameWavesManager : loadWaves - wave 2 left out: it has no platforms"));
    EXPECT_TRUE(console.contains("wave 3 left out: its gap range is empty"));
    EXPECT_TRUE(console.contains("wave 4 left out: a hole does not fit"));
}

TEST_F(WavesManager, TheGameTableLoadsWhole) {
    GameWavesManager m(*t, GameWaves::table());
    EXPECT_EQ(m.waves().size(), GameWaves::table().size());
    // A wave left out would print a warning, so a silent console backs up the equal sizes above.
    EXPECT_TRUE(t->console().lines().empty());
}

// ---- run parameters ----

struct Configuration : ::testing::Test {
    TestApp t;
    // The transparent comparison std::less<> lets find take a string_view without building a
    // string first.
    std::map<std::string, int, std::less<>> levels;
    bool noAds = false;
    void SetUp() override {
        auto economy = std::make_shared<RunEconomy>(*t);
        // The functions capture the fixture and read levels and noAds when called, so a test can
        // change either after SetUp and see it at the next make().
        economy->upgradeLevel = [this](std::string_view p) {
            auto it = levels.find(p);
            // A power-up that is not listed has level 1, the level without upgrades.
            return it == levels.end() ? 1 : it->second;
        };
        economy->hasNoAdsCredits = [this] { return noAds; };
        t->put<RunEconomy>(economy);
    }
};

TEST_F(Configuration, PowerUpValuesFollowTheUpgradeLevels) {
    struct Case {
        std::string_view powerUp;
        int level;
        double value;
    };
    // Magnet and smasher give 5000 for each level above the first, so level 3 gives 2 * 5000 =
    // 10000. Freeze gives 4000 a step and the shield 1. Coins rain is 5 times the level, so it is
    // not 0 at level 1.
    const Case cases[] = {
        {kPowerUpMagnetic, 1, 0},      {kPowerUpMagnetic, 3, 10000}, {kPowerUpMagnetic, 5, 20000},
        {kPowerUpSmasher, 2, 5000},    {kPowerUpSmasher, 4, 15000},  {kPowerUpFreeze, 1, 0},
        {kPowerUpFreeze, 2, 4000},     {kPowerUpFreeze, 5, 16000},   {kPowerUpCoinsRain, 1, 5},
        {kPowerUpCoinsRain, 2, 10},    {kPowerUpCoinsRain, 5, 25},   {kPowerUpShield, 1, 0},
        {kPowerUpShield, 2, 1},        {kPowerUpShield, 4, 3},
    };
    auto& config = t->get<GameConfiguration>();
    for (const Case& c : cases) {
        // Replaces the whole map, so the level of the previous case does not carry over.
        levels = {{std::string(c.powerUp), c.level}};
        EXPECT_EQ(config.make().powerUp(c.powerUp), c.value) << c.powerUp << " level " << c.level;
    }
}

TEST_F(Configuration, TheRecordIsRefreshedInPlace) {
    auto& config = t->get<GameConfiguration>();
    RunParameters& first = config.make();
    EXPECT_EQ(first.highScoreCategory, kHighScoreCategoryDistance);
    EXPECT_EQ(first.pointsPerPlatform, 35.04);
    EXPECT_EQ(first.maxSpeed, (WaveSpeed{0, -5}));
    EXPECT_EQ(first.screenLimits.left, 0);
    EXPECT_EQ(first.screenLimits.right, 320);
    EXPECT_EQ(first.screenLimits.top, -20);
    EXPECT_EQ(first.gameChronometer.tick, 1);
    EXPECT_EQ(first.gameChronometer.initialTime, 0);
    // The addresses are equal, so the parameters point at the game's table and do not hold a copy
    // of it.
    EXPECT_EQ(first.waves.get(), &GameWaves::table());
    EXPECT_EQ(first.hero.type, kHeroTypeNimbo);
    EXPECT_EQ(first.adsOffset, -50);
    noAds = true;
    levels = {{std::string(kPowerUpMagnetic), 3}};
    RunParameters& second = config.make();
    // Both calls return the same object. A reference kept from an earlier run therefore shows the
    // new values after make(), and old values must be copied out before that call.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.adsOffset, 0);
    EXPECT_EQ(second.powerUp(kPowerUpMagnetic), 10000);
}

// The scroll speed is capped by the size of the limit, whatever its sign: -5 allows up to 5
// units a tick each way, and the configured 0 keeps the shaft from drifting sideways.
TEST_F(Configuration, TheMaximumSpeedCapsTheScroll) {
    const RunParameters& p = t->get<GameConfiguration>().make();
    EXPECT_EQ(p.capSpeed({0, 1}), (WaveSpeed{0, 1}));
    EXPECT_EQ(p.capSpeed({0, 5}), (WaveSpeed{0, 5}));
    EXPECT_EQ(p.capSpeed({0, 7.5}), (WaveSpeed{0, 5}));
    EXPECT_EQ(p.capSpeed({0, -9}), (WaveSpeed{0, -5}));
    // The axes are capped separately: the limit of 0 turns x = 3 into 0, while y = 2 is under 5
    // and passes unchanged.
    EXPECT_EQ(p.capSpeed({3, 2}), (WaveSpeed{0, 2}));
}

// The economy the game really has: upgrade products owned through their credits, the no-ads
// credit and the stored hero.
TEST(RunEconomyOfTheGame, ReadsTheLedgerAndTheSettings) {
    TestApp t;
    RunEconomy economy(*t);
    // With no credits in the ledger the level is 1, not 0.
    EXPECT_EQ(economy.upgradeLevel(kPowerUpMagnetic), 1);
    EXPECT_FALSE(economy.hasNoAdsCredits());
    EXPECT_EQ(economy.currentHero(), kHeroTypeNimbo);
    auto& credits = t->get<vl::VLCredits>();
    credits.addCredits(std::string(kCreditUpgradeMagnet1));
    credits.addCredits(std::string(kCreditUpgradeMagnet2));
    credits.addCredits(std::string(kCreditUpgradeShield1));
    credits.addCredits(std::string(kCreditUpgradeShield2));
    credits.addCredits(std::string(kCreditUpgradeShield3));
    credits.addCredits(std::string(kCreditNoAds), 100);
    t->get<vl::VLSettingsFile>().write(kCurrentHero, std::string(kHeroTypeBat));
    // The level is one more than the number of upgrade credits owned: two for the magnet give 3,
    // and three for the shield give 4.
    EXPECT_EQ(economy.upgradeLevel(kPowerUpMagnetic), 3);
    EXPECT_EQ(economy.upgradeLevel(kPowerUpShield), 4);
    EXPECT_EQ(economy.upgradeLevel(kPowerUpSmasher), 1);
    // A coin type has no upgrades, and asking for its level gives the base level instead of an
    // error.
    EXPECT_EQ(economy.upgradeLevel(kCoinType1), 1);
    EXPECT_TRUE(economy.hasNoAdsCredits());
    EXPECT_EQ(economy.currentHero(), kHeroTypeBat);
    // This test installs no economy of its own, so the configuration must reach the same credits
    // and settings by itself: magnet level 3 gives 10000 and shield level 4 gives 3.
    const RunParameters& p = t->get<GameConfiguration>().make();
    EXPECT_EQ(p.powerUp(kPowerUpMagnetic), 10000);
    EXPECT_EQ(p.powerUp(kPowerUpShield), 3);
    EXPECT_EQ(p.adsOffset, 0);
    EXPECT_EQ(p.hero.type, kHeroTypeBat);
}

// ---- the dynamic faces ----

using vl::Value;

// The table as records: the opening wave field by field, shared parameter records written out,
// and a wave read back from its record is the wave it came from.
TEST(GameWavesModule, TheModuleIsTheTableAsRecords) {
    TestApp t;
    const Value waves = vl::require(*t, modules::Screens::GameWaves);
    ASSERT_TRUE(waves.isTable());
    ASSERT_EQ(waves.asTable()->length(), GameWaves::table().size());
    // Records count from 1, so position 2 is table()[1].
    const Value second = waves.get(Value(2));
    // The fallback differs from the expected value, so a missing field fails instead of passing
    // unnoticed.
    EXPECT_EQ(second.get("goalPlatforms").numberOr(0), 5);
    EXPECT_EQ(second.get("speed").get("y").numberOr(0), 1);
    const Value platforms = second.get("platforms");
    EXPECT_EQ(platforms.get("offset").get("min").numberOr(0), 115);
    EXPECT_EQ(platforms.get("offset").get("max").numberOr(0), 155);
    EXPECT_EQ(platforms.get("holes").get(Value(1)).get("size").get("max").numberOr(0), 2);
    const Value coins = platforms.get("coins").get(Value(1));
    EXPECT_EQ(coins.get("number").numberOr(0), 3);
    EXPECT_EQ(coins.get("chances").get(Value(1)).get("params").get("type").stringOr(""), kCoinType1);
    EXPECT_TRUE(coins.get("chances").get(Value(1)).get("chance").isNil()) << "no weight: always wins";
    const Value firstPowerUp = platforms.get("powerUps").get(Value(1)).get("chances").get(Value(1));
    EXPECT_EQ(firstPowerUp.get("chance").numberOr(0), 90);

    for (std::size_t i = 0; i < GameWaves::table().size(); ++i) {
        // Reads the wave back from its record, with i + 1 turning the C++ index into the record's
        // position.
        const Wave back = vl::fromValue<Wave>(waves.get(Value(static_cast<double>(i + 1))));
        const Wave& w = GameWaves::table()[i];
        EXPECT_EQ(back.speed, w.speed) << i;
        EXPECT_EQ(back.goalPlatforms, w.goalPlatforms) << i;
        EXPECT_EQ(back.platforms.offset, w.platforms.offset) << i;
        ASSERT_EQ(back.platforms.specials.size(), w.platforms.specials.size()) << i;
        const auto& special = back.platforms.specials[0].chances;
        ASSERT_EQ(special.size(), w.platforms.specials[0].chances.size()) << i;
        for (std::size_t k = 0; k < special.size(); ++k) {
            EXPECT_EQ(special[k].chance, w.platforms.specials[0].chances[k].chance);
            // The records were written out field by field, so the contents are compared here and
            // not the pointers as in the typed tests.
            EXPECT_EQ(special[k].params->type, w.platforms.specials[0].chances[k].params->type);
            EXPECT_EQ(special[k].params->speed, w.platforms.specials[0].chances[k].params->speed);
        }
    }
    EXPECT_TRUE(t->console().lines().empty());
}

// new{waves} over records: the cursor answers through its fields, bad waves are left out with
// their warning, a wrong-kind field warns once, and an absent params is an empty manager whose
// record is completed.
TEST_F(WavesManager, TheDynamicFaceMovesTheCursor) {
    const Value module = vl::require(*t, modules::Screens::GameWavesManager);
    const Value list = Value::table();
    // The goal of 0 in the middle makes the second wave unusable, so positions 1 and 2 of the
    // manager hold the goals 2 and 4.
    for (int goal : {2, 0, 4}) list.asTable()->push(vl::toValue(wave(goal)));
    const Value manager = module.get("new")(Value::record({{"waves", list}}));
    ASSERT_TRUE(manager.asObjectOf<GameWavesManager>());
    EXPECT_TRUE(t->console().contains("WARNING : GameWavesManager : loadWaves - wave 2 left out: it has no platforms"));
    EXPECT_EQ(manager.get("waves").asTable()->length(), 2u);
    EXPECT_EQ(manager.get("currentIndex").numberOr(-1), 1);
    EXPECT_EQ(manager.get("currentWave").get("goalPlatforms").numberOr(0), 2);
    // A function taken from the record is not bound to it, so the manager is passed as the first
    // argument.
    manager.get("goToNextWave")(manager);
    manager.get("goToNextWave")(manager);
    EXPECT_EQ(manager.get("currentIndex").numberOr(-1), 2) << "the last wave stays";
    EXPECT_EQ(manager.get("currentWave").get("goalPlatforms").numberOr(0), 4);
    // 0 is outside the list, so the cursor stays on 2, as in the typed manager.
    manager.get("goToWave")(manager, 0);
    EXPECT_EQ(manager.get("currentIndex").numberOr(-1), 2);
    manager.get("goToPreviousWave")(manager);
    EXPECT_EQ(manager.get("currentIndex").numberOr(-1), 1);
    // Loading replaces the old list. An empty one puts the index at 0 and leaves currentWave nil.
    manager.get("loadWaves")(manager, Value::table());
    EXPECT_EQ(manager.get("currentIndex").numberOr(-1), 0);
    EXPECT_TRUE(manager.get("currentWave").isNil());

    const Value params = Value::table();
    const Value empty = module.get("new")(params);
    EXPECT_EQ(empty.get("currentIndex").numberOr(-1), 0);
    // The missing field is written into the table the caller passed in, so the caller sees the
    // change.
    EXPECT_TRUE(params.get("waves").isTable()) << "the caller's record is completed";
    const Value none = module.get("new")();
    EXPECT_TRUE(none.get("currentWave").isNil());

    // A string in place of the list gives a warning with the field and both kinds.
    module.get("new")(Value::record({{"waves", "many"}}));
    EXPECT_TRUE(t->console().contains("WARNING : GameWavesManager : new - field 'waves' expected table, got string"));
}

// new() refreshes the parameters at the call and answers them as a record, the table included.
TEST_F(Configuration, TheDynamicFaceAnswersTheRunParameters) {
    const Value module = vl::require(*t, modules::Screens::GameConfiguration);
    levels = {{std::string(kPowerUpShield), 3}};
    const Value p = module.get("new")();
    EXPECT_EQ(p.get("highScoreCategory").stringOr(""), kHighScoreCategoryDistance);
    EXPECT_EQ(p.get("pointsPerPlatform").numberOr(0), 35.04);
    EXPECT_EQ(p.get("maxSpeed").get("y").numberOr(0), -5);
    EXPECT_EQ(p.get("screenLimits").get("right").numberOr(0), 320);
    EXPECT_EQ(p.get("screenLimits").get("top").numberOr(0), -20);
    EXPECT_EQ(p.get("gameChronometer").get("tick").numberOr(0), 1);
    EXPECT_EQ(p.get("waves").asTable()->length(), GameWaves::table().size());
    // Shield level 3 gives 2. The magnet is not listed, so it has level 1 and a real 0, which the
    // fallback of -1 keeps apart from a missing field.
    EXPECT_EQ(p.get("powerUpDuration").get(kPowerUpShield).numberOr(-1), 2);
    EXPECT_EQ(p.get("powerUpDuration").get(kPowerUpMagnetic).numberOr(-1), 0);
    EXPECT_EQ(p.get("hero").get("type").stringOr(""), kHeroTypeNimbo);
    EXPECT_EQ(p.get("adsOffset").numberOr(0), -50);
    noAds = true;
    // Overwrites a field of the shared record to see whether the next new() restores it.
    p.set("hero", "the hero object");
    const Value again = module.get("new")();
    // The earlier handle p and the new result are the same record, so the checks below can read
    // the refreshed values through p.
    EXPECT_EQ(again, p) << "the one record, refreshed";
    EXPECT_EQ(p.get("adsOffset").numberOr(-1), 0);
    EXPECT_EQ(p.get("hero").get("type").stringOr(""), kHeroTypeNimbo);
    EXPECT_EQ(&t->get<GameConfiguration>().parameters(), &t->get<GameConfiguration>().make());
    // The module and the app's own GameConfiguration are one object, so typed and dynamic callers
    // share their state.
    EXPECT_EQ(vl::objectOf<GameConfiguration>(module).get(), &t->get<GameConfiguration>());
}

}  // namespace
