// The player level manager: thresholds of the four progressions, gains across one and several
// levels with their events, a gain ending on a threshold, level 0, the bounds of setLevel,
// reset, shared and separate keys, the bounded chains (the maximum level, non-positive spans,
// huge gains, far levels), the record across a restart and the module's face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLPlayerLevelManager.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using testing_support::errorOf;
using vl::PlayerLevelEvent;
using vl::PlayerLevelPhase;
using vl::Value;
using Lines = std::vector<std::string>;

// Every "playerLevel" event, as "level 2" or "gain 100 -> 1600".
struct Heard {
    // The listener holds the address of this object, so a Heard must stay where it was made and
    // not be copied or moved.
    explicit Heard(engine::App& app)
        : connection(app.runtime().on<PlayerLevelEvent>([this](const PlayerLevelEvent& e) {
              // A level-up is noted with the level reached, a gain with its reported amount and
              // the new total. A gain event without an amount would show as "-".
              if (e.phase == PlayerLevelPhase::LevelIncrease)
                  events.push_back("level " + vl::formatNumber(e.currentLevel));
              else
                  events.push_back("gain " + (e.increasedExperience ? vl::formatNumber(*e.increasedExperience) : "-") +
                                   " -> " + vl::formatNumber(e.currentExperience));
              return false;
          })) {}
    // Hands over the lines and leaves the list empty, so each check sees only what was sent since
    // the one before.
    Lines take() { return std::exchange(events, {}); }
    Lines events;
    // Declared after events and therefore destroyed before it, so the listener is disconnected
    // while the list it writes to still exists.
    engine::ScopedConnection connection;
};

// Sets only the progression. The key and the first threshold keep their defaults, so T(2) is 1500
// unless a test changes it.
vl::PlayerLevelParams progression(std::string_view type, double base, Value table = {}) {
    vl::PlayerLevelParams p;
    p.experienceProgression.type = std::string(type);
    p.experienceProgression.params.base = base;
    p.experienceProgression.params.progressionTable = table;
    return p;
}

TEST(VLPlayerLevelManager, ThresholdsOfTheFourProgressions) {
    struct Case {
        const char* what;
        vl::PlayerLevelParams params;
        std::vector<double> thresholds;  // T(1) .. T(5)
    };
    vl::PlayerLevelParams capped = progression(vl::kGeometricProgression, 2);
    // Doubling would make the second span 3000. The ceiling holds it at 2000, so the thresholds go
    // 1500, 3500, 5500.
    capped.experienceProgression.params.ceiling = 2000;
    // A threshold is the one below plus a span, and the first span is 1500 for all. Geometric
    // multiplies it: 1500 * 1.32 = 1980 gives 3480. Linear adds 100 each time: 1600, 1700, 1800.
    // Constant uses 10 itself. The table gives 50 for level 3, nothing for level 4, which repeats
    // the 50, and 7 for level 5.
    const std::vector<Case> cases = {
        {"the defaults: geometric 1.32", {}, {0, 1500, 3480, 6093.6, 9543.552}},
        {"geometric 2 with a ceiling", capped, {0, 1500, 3500, 5500, 7500}},
        {"linear 100", progression(vl::kLinearProgression, 100), {0, 1500, 3100, 4800, 6600}},
        {"constant 10", progression(vl::kConstantProgression, 10), {0, 1500, 1510, 1520, 1530}},
        {"tabled, the previous span where the table has none",
         progression(vl::kTabledProgression, 0, Value::record({{3, 50}, {5, 7}})), {0, 1500, 1550, 1600, 1607}},
    };
    // A new app for each case, because the managers share the default key and a second one would
    // find the thresholds stored by the first.
    for (const auto& c : cases) {
        testing_support::TestApp t;
        auto m = vl::PlayerLevelManager::create(*t, c.params);
        for (std::size_t i = 0; i < c.thresholds.size(); ++i) {
            auto got = m->getExperienceForLevel(static_cast<double>(i + 1));
            // The result is optional, so it is checked before it is read.
            ASSERT_TRUE(got) << c.what;
            EXPECT_NEAR(*got, c.thresholds[i], 1e-9) << c.what << ", T(" << i + 1 << ")";
        }
    }
}

TEST(VLPlayerLevelManager, GainsRaiseLevelsAndCarryTheExcess) {
    testing_support::TestApp t;
    Heard heard(*t);
    auto m = vl::PlayerLevelManager::create(*t);
    EXPECT_EQ(m->getLevel(), 1);
    EXPECT_EQ(m->getExperienceToLevelUp(), 1500);
    // Only the thresholds of the current and the next level are stored at first; the later ones
    // are added as levels are reached.
    EXPECT_EQ(m->savedInfo()["experienceForLevel"].asTable()->hashSize(), 2u) << "only \"1\" and \"2\"";

    m->increaseExperience(1000);
    EXPECT_EQ(heard.take(), (Lines{"gain 1000 -> 1000"}));
    // 1000 + 600 = 1600 passes the threshold of 1500 by 100. The gain event reports this excess
    // and not the 600 that were passed in, and it comes after the level event.
    m->increaseExperience(600);
    EXPECT_EQ(heard.take(), (Lines{"level 2", "gain 100 -> 1600"}));
    EXPECT_EQ(m->getLevel(), 2);
    EXPECT_EQ(m->getCurrentExperience(), 1600);
    EXPECT_EQ(m->getExperienceDelta(), 100);
    // This is the whole span of level 2, 3480 - 1500 = 1980, and not the 1880 still missing from
    // 1600.
    EXPECT_NEAR(m->getExperienceDeltaToLevelUp(), 1980, 1e-9);

    // Past two thresholds at once: two level-ups, then the last excess.
    m->increaseExperience(6000);
    EXPECT_EQ(heard.take(), (Lines{"level 3", "level 4", "gain 1506.4 -> 7600"}));
    // Exactly on a threshold: the level rises and the gain reported is 0.
    auto exact = vl::PlayerLevelManager::create(*t, {.key = "exact"});
    // The key of its own keeps this manager apart from m, whose level has already risen. Both are
    // heard by the same listener.
    exact->increaseExperience(1500);
    EXPECT_EQ(exact->getLevel(), 2);
    EXPECT_EQ(heard.take(), (Lines{"level 2", "gain 0 -> 1500"}));
    // A missing or negative gain is ignored.
    m->increaseExperience(std::nullopt);
    m->increaseExperience(-5);
    // Without a value the total stays as it is, and no event is sent.
    m->setCurrentExperience(std::nullopt);
    EXPECT_TRUE(heard.take().empty());
}

TEST(VLPlayerLevelManager, LevelZeroTheBoundsOfSetLevelAndReset) {
    testing_support::TestApp t;
    Heard heard(*t);
    auto m = vl::PlayerLevelManager::create(*t, {.maxLevel = 10});
    m->setLevel(0);
    EXPECT_EQ(m->getExperienceToLevelUp(), 0) << "T(1) is the initial experience";
    // At level 0 the next threshold is T(1) = 0, which a total of 0 already reaches, so even a
    // gain of 0 raises the level.
    m->increaseExperience(0);
    EXPECT_EQ(m->getLevel(), 1) << "any gain raises level 0 to 1 at once";
    EXPECT_EQ(heard.take(), (Lines{"level 1", "gain 0 -> 0"}));

    // With a maximum of 10, 11 lies just above the range and -1 just below it. A missing level is
    // treated the same way.
    m->setLevel(11);
    m->setLevel(-1);
    m->setLevel(std::nullopt);
    EXPECT_EQ(m->getLevel(), 1);
    EXPECT_TRUE(heard.take().empty()) << "out of bounds: nothing, and setLevel never sends";

    // 4000 lies between T(3) = 3480 and T(4) = 6093.6. That makes two level events and one gain of
    // 520, the three events counted below.
    m->increaseExperience(4000);
    ASSERT_EQ(m->getLevel(), 3);
    // reset hands back the record as it was before, so a caller can still read the level that was
    // lost.
    const Value old = m->reset();
    EXPECT_EQ(old["currentLevel"], Value(3));
    EXPECT_EQ(m->getLevel(), 1);
    EXPECT_EQ(m->getCurrentExperience(), 0);
    EXPECT_EQ(m->savedInfo()["experienceForLevel"].asTable()->hashSize(), 2u);
    EXPECT_TRUE(heard.take().size() == 3u) << "the gain's events only: reset sends none";
    // The record in the settings file, under the default key, must match the one in memory right
    // after the reset.
    EXPECT_EQ(t->get<vl::VLSettingsFile>().read("VLPlayerLevelManager"), m->savedInfo());
}

TEST(VLPlayerLevelManager, KeysAreSharedOrSeparateAndTheRecordOutlivesARestart) {
    persistence_testing::Installation install;
    {
        // The run lives only inside this block. It has to end before the next start, so that the
        // second run reads what the first one left in storage.
        auto run = install.start();
        auto a = vl::PlayerLevelManager::create(run->app());
        auto b = vl::PlayerLevelManager::create(run->app(), {.key = "other"});
        // 2000 passes 1500, so the level becomes 2, and the threshold of level 3, 3480, is stored
        // with the record.
        a->increaseExperience(2000);
        EXPECT_EQ(b->getLevel(), 1) << "another key, another record";
        auto same = vl::PlayerLevelManager::create(run->app());
        EXPECT_EQ(same->getLevel(), 2) << "the same key, the same record";
    }
    auto run = install.start();
    // A new progression changes only the thresholds not stored yet.
    auto m = vl::PlayerLevelManager::create(run->app(), progression(vl::kConstantProgression, 1));
    EXPECT_EQ(m->getLevel(), 2);
    EXPECT_EQ(m->getCurrentExperience(), 2000);
    // The constant progression would give 1501 here, but a threshold once stored is not computed
    // again.
    EXPECT_EQ(m->getExperienceToLevelUp(), 3480) << "stored at the level-up, kept";
    // Level 4 was not stored, so the new progression applies on top of the old threshold: 3480 +
    // 1.
    EXPECT_EQ(m->getExperienceForLevel(4), 3481);
    EXPECT_EQ(m->savedInfo()["experienceProgression"]["type"], Value("kConstantProgression"))
        << "the parameters are copied in at every construction";
}

TEST(VLPlayerLevelManager, EveryChainEnds) {
    testing_support::TestApp t;
    // Captured from the start, so that the warning expected further down can be taken and
    // compared.
    t->console().capture();
    Heard heard(*t);
    // At the maximum level a gain that would reach the next threshold is not taken.
    auto maxed = vl::PlayerLevelManager::create(*t, {.key = "maxed", .maxLevel = 2});
    // The gain lifts the level to 2 and the total to exactly 1500. As level 3 is closed, the rest
    // is dropped and not kept for later.
    maxed->increaseExperience(1e9);
    EXPECT_EQ(maxed->getLevel(), 2);
    EXPECT_TRUE(maxed->isMaxed());
    EXPECT_EQ(maxed->getCurrentExperience(), 1500) << "below the threshold of level 3";
    EXPECT_EQ(heard.take(), (Lines{"level 2", "gain 0 -> 1500"}));
    maxed->increaseExperience(100);
    EXPECT_EQ(maxed->getCurrentExperience(), 1600) << "what stays below the threshold is taken";
    // Drops the event of the last gain, which would otherwise be counted among those of the long
    // climb.
    heard.take();

    // A span of 0 keeps the span below it, with one warning.
    vl::PlayerLevelParams zero = progression(vl::kConstantProgression, 0);
    zero.key = "zero";
    auto flat = vl::PlayerLevelManager::create(*t, zero);
    // The first span is 1500, so a span of 0 for level 3 becomes 1500 again: 1500 + 1500 = 3000.
    // Thresholds thus keep rising, which the climb through the levels needs to come to an end.
    EXPECT_EQ(flat->getExperienceForLevel(3), 3000);
    EXPECT_EQ(t->console().take(),
              (Lines{"WARNING : VLPlayerLevelManager : getExperienceForLevel - the progression gives level 3 a span of "
                     "0; it keeps the span of the level below (1500)"}));

    // A huge gain raises at most a thousand levels; the rest is not taken.
    vl::PlayerLevelParams linear = progression(vl::kConstantProgression, 1);
    linear.key = "linear";
    auto climb = vl::PlayerLevelManager::create(*t, linear);
    // With spans of 1 this gain would run through nearly 1e12 levels in one call. The limit stops
    // it after kMaxLevelUpsPerGain.
    climb->increaseExperience(1e12);
    EXPECT_EQ(climb->getLevel(), 1 + vl::PlayerLevelManager::kMaxLevelUpsPerGain);
    Lines events = heard.take();
    // One event for each level reached and one closing event for the gain.
    EXPECT_EQ(events.size(), static_cast<std::size_t>(vl::PlayerLevelManager::kMaxLevelUpsPerGain) + 1);
    // When the limit cuts the climb short, the total rests on the threshold of the last level
    // reached, so the excess reported is 0.
    EXPECT_EQ(events.back(), "gain 0 -> " + vl::formatNumber(climb->getCurrentExperience()));
    // The total must stay below the next threshold even after the cut, or the level and the
    // experience would contradict each other.
    EXPECT_LT(climb->getCurrentExperience(), *climb->getExperienceToLevelUp());

    // Far above every stored threshold, and between levels, there is no threshold.
    EXPECT_FALSE(climb->getExperienceForLevel(1e9));
    EXPECT_FALSE(climb->getExperienceForLevel(2.5));
    // T(2) is 1500 and each of the 1998 levels above it adds 1, which gives 3498.
    EXPECT_EQ(climb->calculateExperienceForLevel(2000), 1500 + 998 + 1000) << "computed from the levels below";

    // The first span must be positive, as later spans are built from it; equal values are refused
    // too.
    EXPECT_EQ(errorOf([&] { (void)vl::PlayerLevelManager::create(*t, {.initialExperienceToLevelUp = 0}); }),
              "ERROR : VLPlayerLevelManager : new - initialExperienceToLevelUp (0) must be above initialExperience (0)");
    EXPECT_EQ(errorOf([&] { (void)vl::PlayerLevelManager::create(*t, progression("kSquareProgression", 2)); }),
              "ERROR : VLPlayerLevelManager : new - unknown progression type 'kSquareProgression'");
}

TEST(VLPlayerLevelManager, TheModulesGlobalsAndDynamicFace) {
    testing_support::TestApp t;
    // Loading the module also publishes the names of the progressions as globals, each holding its
    // own name as a string.
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLPlayerLevelManager));
    for (const char* type : {"kGeometricProgression", "kLinearProgression", "kConstantProgression", "kTabledProgression"})
        EXPECT_EQ(vl::global(*t, type), Value(type));
    std::vector<Value> records;
    // A listener added by name gets the event as a record, where the typed listener of the other
    // tests gets a PlayerLevelEvent.
    engine::ScopedConnection c = t->runtime().addEventListener("playerLevel", [&](const Value& e) {
        records.push_back(e);
        return false;
    });
    // Only the type is given, so the base comes from the default 1.32, which a linear progression
    // adds to the span instead of multiplying by it.
    Value params = Value::record({{"experienceProgression", Value::record({{"type", "kLinearProgression"}})}});
    Value m = module.get("new").call({params});
    EXPECT_EQ(params["experienceProgression"]["params"]["base"], Value(1.32)) << "nested records completed key by key";
    EXPECT_EQ(params["initialExperienceToLevelUp"], Value(1500));
    m.get("increaseExperience").call({m, 1600});
    // 1600 passes 1500 once, so one level event and one gain event are expected. The size is
    // asserted because both entries are read below.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["phase"], Value("levelIncrease"));
    EXPECT_TRUE(records[0]["increasedExperience"].isNil());
    EXPECT_EQ(records[1]["phase"], Value("experienceIncrease"));
    EXPECT_EQ(records[1]["increasedExperience"], Value(100));
    // The span of level 3 is 1500 + 1.32 = 1501.32, added to T(2) = 1500.
    EXPECT_EQ(records[1]["experienceToLevelUp"], Value(1500 + 1501.32));
    // The target is the same dynamic object the caller holds, so a listener can call the manager's
    // methods on it.
    EXPECT_EQ(records[1]["target"], m);

    Value info = Value::record({{"reason", "quest"}});
    // The caller's record is filled in and sent without a copy: its reason field remains, and the
    // current level is added beside it.
    m.get("dispatchLevelManagerEvent").call({m, "levelIncrease", info});
    EXPECT_EQ(records.back(), info) << "the eventInfo record itself, its fields set";
    EXPECT_EQ(info["currentLevel"], Value(2));
    EXPECT_EQ(errorOf([&] { m.get("dispatchLevelManagerEvent").call({m, "sideways"}); }),
              "ERROR : VLPlayerLevelManager : dispatchLevelManagerEvent - unknown phase 'sideways'");

    // Taking the record away leaves the manager without data. A getter then has to raise an error
    // instead of answering with a made-up number.
    m.set("savedInfo", Value());
    // The message names getCurrentExperienceDelta although the call is getExperienceDelta, and the
    // text is compared as a whole.
    EXPECT_EQ(errorOf([&] { m.get("getExperienceDelta").call({m}); }),
              "ERROR : VLPlayerLevelManager : getCurrentExperienceDelta - Player level manager has no info on player");
}

}  // namespace
