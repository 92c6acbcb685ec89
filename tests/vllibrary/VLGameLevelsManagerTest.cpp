// The game levels manager: the state written during new, the moves with locks and unlocking,
// setLevel's range and its assertion, saved locks winning, the position fields, the state in
// the settings store or a file of its own across a restart, and the module's face.
#include <gtest/gtest.h>

#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLGameLevelsManager.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using testing_support::errorOf;
using vl::Value;

// Builds one configured level. Its lock is only the starting value, because a lock already saved
// for the same position takes precedence over it.
Value level(const char* name, bool locked) { return Value::record({{"name", name}, {"locked", locked}}); }
Value threeLevels() { return Value::array({level("easy", false), level("hard", true), level("expert", true)}); }

// Positions count from 1, as in the lists themselves, so lockOf(state, 2) reads the lock of
// "hard".
Value lockOf(const Value& state, int position) { return state["levels"][position]["locked"]; }

TEST(VLGameLevelsManager, NewWritesTheStateAndTheMovesKeepToTheLocks) {
    testing_support::TestApp t;
    auto levels = vl::GameLevelsManager::create(*t, {.levels = threeLevels()});
    // No key was passed to create, so the state lies under the default key, the module's name.
    // Nothing has been moved or committed yet, so creation alone must have written it.
    Value stored = t->get<vl::VLSettingsFile>().read("VLGameLevelsManager");
    EXPECT_EQ(stored["currentLevel"], Value(1));
    EXPECT_EQ(lockOf(stored, 1), Value(false));
    EXPECT_EQ(lockOf(stored, 2), Value(true));
    EXPECT_EQ(lockOf(stored, 3), Value(true));
    EXPECT_EQ(stored, levels->savedInfos()) << "the manager holds the settings' own record";

    EXPECT_FALSE(levels->goToPreviousLevel()) << "nothing before the first";
    EXPECT_FALSE(levels->goToNextLevel()) << "level 2 is locked";
    EXPECT_EQ(levels->currentLevel(), 1);
    // Passing true unlocks the target before moving: level 2 goes from locked to unlocked and
    // becomes current. The next checks find the new lock both in the settings and in the level
    // record, without an explicit commit.
    EXPECT_TRUE(levels->goToNextLevel(true));
    EXPECT_EQ(levels->currentLevel(), 2);
    EXPECT_EQ(lockOf(t->get<vl::VLSettingsFile>().read("VLGameLevelsManager"), 2), Value(false));
    EXPECT_EQ(levels->getLevel()["locked"], Value(false));

    // setLevel checks neither the range nor the lock.
    EXPECT_TRUE(levels->setLevel(3));
    EXPECT_EQ(levels->getLevel()["name"], Value("expert"));
    EXPECT_FALSE(levels->goToNextLevel(true)) << "nothing after the last";
    EXPECT_TRUE(levels->setLevel("easy"));
    EXPECT_EQ(levels->currentLevel(), 1);
    // With three levels, 7 is still accepted as the position. Code that calls getLevel after
    // setLevel must therefore be ready for nil.
    EXPECT_TRUE(levels->setLevel(7));
    EXPECT_TRUE(levels->getLevel().isNil());
    // A name is first looked up as an index. An unknown one gives nil, and the number assertion
    // then fails on that nil, which is why the message speaks of a number and not of the name.
    EXPECT_EQ(errorOf([&] { levels->setLevel("missing"); }),
              "ERROR : VLGameLevelsManager : setLevel - number expected got nil instead.");
    EXPECT_EQ(errorOf([&] { levels->setLevel(true); }),
              "ERROR : VLGameLevelsManager : setLevel - number expected got nil instead.")
        << "what is no name turns into nothing";
}

TEST(VLGameLevelsManager, PositionFieldsNamesAndLocking) {
    testing_support::TestApp t;
    Value list = threeLevels();
    // The list now has four entries, with "hard" at 2 and 4. The lookup below gives 4, and level 4
    // becomes the one without a nextIndex.
    list.asTable()->push(level("hard", false));  // a second "hard": the later one is found
    auto levels = vl::GameLevelsManager::create(*t, {.levels = list});
    Value first = levels->getLevelForIndex(1);
    EXPECT_EQ(first["index"], Value(1));
    EXPECT_TRUE(first["previousIndex"].isNil());
    EXPECT_EQ(first["nextIndex"], Value(2));
    Value last = levels->getLevelForIndex(4);
    EXPECT_EQ(last["previousIndex"], Value(3));
    EXPECT_TRUE(last["nextIndex"].isNil());
    EXPECT_EQ(last["savedInfos"], levels->savedInfos()["levels"][4]);
    EXPECT_TRUE(levels->getLevelForIndex(5).isNil());
    EXPECT_EQ(levels->levelIndexByName("hard"), 4);
    EXPECT_TRUE(levels->getLevelForName("nothing").isNil());

    // The name resolves to index 3, and the lock is then written in two places: the level record
    // shared with the caller's list and the saved record at the same position.
    levels->setLevelLockedByName("expert", false);
    EXPECT_EQ(list[3]["locked"], Value(false)) << "the caller's level record is written";
    EXPECT_EQ(lockOf(levels->savedInfos(), 3), Value(false));
    levels->setLevelLockedByName("nothing", true);  // no such level: nothing
    levels->setLevelLockedByIndex(9, true);         // neither record exists: a commit only
    EXPECT_TRUE(levels->savedInfos()["levels"][9].isNil());
}

TEST(VLGameLevelsManager, TheStateSurvivesARestartAndSavedLocksWin) {
    // The installation is declared outside the inner block because its stored data must outlast
    // the first run and be found by the second.
    persistence_testing::Installation install;
    // Each call builds a fresh list. Managers write locks into the caller's records, so a shared
    // list would carry the first run's unlocking into the second and hide whether the saved state
    // was really read.
    auto configured = [] {
        // A level saved unlocked but configured locked stays unlocked; one with its own
        // savedInfos takes that record as its saved one.
        Value list = threeLevels();
        list[1].set("savedInfos", Value::record({{"stars", 3}}));
        return list;
    };
    Value savedInfos;
    {
        // The block ends the first run: both managers are destroyed, then the run itself, before
        // the installation is started again.
        auto run = install.start();
        auto inSettings = vl::GameLevelsManager::create(run->app(), {.levels = configured()});
        ASSERT_TRUE(inSettings->goToNextLevel(true));
        // Both managers get equal lists and use the same default key. Only saveFilename differs,
        // so later differences between them come from where the state is kept.
        auto inFile = vl::GameLevelsManager::create(run->app(), {.saveFilename = "levels.json", .levels = configured()});
        inFile->setLevelLockedByIndex(3, false);
        EXPECT_EQ(inFile->savedInfos()["levels"][1]["stars"], Value(3));
        // Saved records beyond the list stay.
        inFile->savedInfos()["levels"].asTable()->push(Value::record({{"locked", true}, {"note", "kept"}}));
        // The push above changed the saved record directly, past the manager's own methods, so it
        // has to be committed by hand to reach the file.
        inFile->commit();
    }
    auto run = install.start();
    auto inSettings = vl::GameLevelsManager::create(run->app(), {.levels = configured()});
    EXPECT_EQ(inSettings->currentLevel(), 2);
    EXPECT_EQ(inSettings->getLevelForIndex(2)["locked"], Value(false)) << "the saved lock wins";
    // Level 3 was unlocked only through the file's manager, so here it keeps its configured lock.
    EXPECT_EQ(inSettings->getLevelForIndex(3)["locked"], Value(true));

    auto inFile = vl::GameLevelsManager::create(run->app(), {.saveFilename = "levels.json", .levels = configured()});
    // This manager unlocked a level but never moved, so it restarts at 1 while the other one
    // resumes at 2.
    EXPECT_EQ(inFile->currentLevel(), 1);
    EXPECT_EQ(inFile->getLevelForIndex(3)["locked"], Value(false));
    EXPECT_EQ(inFile->savedInfos()["levels"][4]["note"], Value("kept"));
    // Reads the file past the manager, showing that the record supplied with the configured level
    // was itself written to disk.
    EXPECT_EQ(run->app().get<vl::VLTableToDisk>().read("levels.json")["levels"][1]["stars"], Value(3));
    EXPECT_TRUE(run->app().get<vl::VLSettingsFile>().read("VLGameLevelsManager")["levels"][4].isNil())
        << "the two managers keep apart";
}

TEST(VLGameLevelsManager, TheModulesDynamicFace) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLGameLevelsManager));
    // The start at level 2 is accepted although "hard" is locked: the lock holds back moves, not
    // the initial position.
    Value params = Value::record({{"levels", threeLevels()}, {"initialLevel", 2}});
    Value manager = module.get("new").call({params});
    EXPECT_EQ(params["key"], Value("VLGameLevelsManager")) << "the caller's record is completed";
    // Through the dynamic face the manager is passed explicitly as the first argument, so a
    // method's own arguments start at the second place.
    EXPECT_EQ(manager.get("getLevel").call({manager})["name"], Value("hard"));
    EXPECT_EQ(manager.get("goToNextLevel").call({manager}), Value(false));
    EXPECT_EQ(manager.get("goToNextLevel").call({manager, true}), Value(true));
    EXPECT_EQ(manager.get("levelIndexByName").call({manager, "easy"}), Value(1));
    EXPECT_TRUE(manager.get("levelIndexByName").call({manager, "none"}).isNil());
    // The names table maps each name to its index, here "expert" to 3.
    EXPECT_EQ(manager["names"]["expert"], Value(3));
    // Starting at 2, the refused move changed nothing and the unlocking one added 1, so the saved
    // position is 3.
    EXPECT_EQ(manager["savedInfos"]["currentLevel"], Value(3));
}

}  // namespace
