// The high-score manager: list sizes, orders, initial scores, leaderboard posts and where the
// record is stored.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/BackendDoubles.hpp"
#include "tests/vllibrary/GameCenter.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLHighScoresManager.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using vl::Value;
using Scores = std::vector<Value>;
namespace lib = vl::modules;

Value list(std::initializer_list<Value> items) { return Value::array(items); }

// Each case adds its scores one at a time, then compares two lists: scores holds the newest first,
// highScores follows the category's order. Adding 3, 1, 2 with size 2 ascending leaves {2, 1} and
// {1, 2}, so the 3 has fallen off both ends.
TEST(VLHighScoresManager, OrdersSizesAndInitialScores) {
    struct Case {
        const char* what;
        Value category;
        Scores added;
        // before is what the high scores hold ahead of the first add. It is empty unless the
        // category has initial scores, and those already come back sorted: 1, 9, 5 reads as 9, 5,
        // 1.
        Scores before, scores, highScores;
    };
    const std::vector<Case> cases = {
        {"the defaults: ten, greater first", Value::table(), {3, 1, 2}, {}, {2, 1, 3}, {3, 2, 1}},
        {"ascending, size 2", Value::record({{"sort", "kSortAscending"}, {"size", 2}}), {3, 1, 2}, {}, {2, 1}, {1, 2}},
        {"a function as the order",
         Value::record({{"sort", vl::Function([](const vl::Args& a) {
                            // The function answers whether its first argument ranks ahead of the
                            // second. It compares last digits, so 21 (1) precedes 5 (5) and 19
                            // (9), a result neither built-in order would give.
                            return Value(static_cast<int>(a[0].asNumber()) % 10 < static_cast<int>(a[1].asNumber()) % 10);
                        })}}),
         {19, 21, 5}, {}, {5, 21, 19}, {21, 5, 19}},
        {"equal scores stay apart", Value::table(), {7, 7}, {}, {7, 7}, {7, 7}},
        {"initial scores longer than the size stay whole until a score is added",
         Value::record({{"size", 2}, {"initialScores", list({1, 9, 5})}}), {4}, {9, 5, 1}, {4, 1}, {9, 5}},
    };
    for (const auto& c : cases) {
        // The cases share the category name "c", and the manager stores what it is given, so a
        // fresh App keeps one case's scores out of the next one's before list.
        testing_support::TestApp t;
        Value config = Value::record({{"categories", Value::record({{"c", c.category}})}});
        auto manager = vl::HighScoresManager::create(*t, config);
        EXPECT_EQ(manager->getHighScoresForCategory("c"), c.before) << c.what;
        // In the last case the 4 goes in front of 1, 9, 5 and the cut to size 2 leaves {4, 1}. The
        // high scores are ranked before their cut, so 9, 5, 4, 1 becomes {9, 5}.
        for (const auto& s : c.added) manager->addScoreToCategory("c", s);
        EXPECT_EQ(manager->getScoresForCategory("c"), c.scores) << c.what;
        EXPECT_EQ(manager->getHighScoresForCategory("c"), c.highScores) << c.what;
    }
}

TEST(VLHighScoresManager, PostsFirstAndStoresUnderItsKeyOrFile) {
    testing_support::TempDir data;
    engine::AppOptions options;
    // Both Apps below are built from these options. The shared data directory is what lets the
    // second one read the scores the first one stored.
    options.dataDir = data.path();
    // The scores reach Game Center's boards through the engine's game network.
    std::shared_ptr<engine::GameNetworkDouble> double_;
    // The double can be made once an App exists, so the lambda fills double_ later and posted
    // reads it through the same reference.
    auto network = [&double_](engine::App& app) {
        double_ = testing_support::gameCenter(
            app, Value::record({{"leaderboards", Value::record({{"board", Value::record({{"gamecenterID", "gc.board"}})},
                                                                {"rb", Value::record({{"gamecenterID", "gc.rb"}})}})}}));
    };
    // Reduces the recorded setHighScore calls to pairs of board ID and value, in call order, so
    // one comparison checks the target, the number and the absence of further posts.
    auto posted = [&double_] {
        std::vector<std::pair<Value, Value>> out;
        for (const auto& c : double_->callsOf("setHighScore")) out.emplace_back(c.args["category"], c.args["value"]);
        return out;
    };
    // A leaderboard is given in two forms. A plain name posts the score itself; a record with id
    // and key posts that member of the score, so {points: 8} reaches gc.rb as 8.
    Value config = Value::record({{"categories",
                                   Value::record({{"plain", Value::record({{"leaderboard", "board"}})},
                                                  {"records", Value::record({{"leaderboard", Value::record({{"id", "rb"}, {"key", "points"}})},
                                                                             {"sort", vl::Function([](const vl::Args& a) {
                                                                                  // These scores are records, not numbers, so the
                                                                                  // category brings its own order, greatest points
                                                                                  // first.
                                                                                  return Value(a[0]["points"].asNumber() > a[1]["points"].asNumber());
                                                                              })}})}})}});
    {
        testing_support::TestApp t(options);
        network(*t);
        auto manager = vl::HighScoresManager::create(*t, config);
        // The 40 must still reach gc.board below, which it could not if the manager read its
        // categories from this record at the time of the add.
        config.get("categories").set("plain", Value());  // a later change of the caller's record does not count
        manager->addScoreToCategory("plain", 40);
        manager->addScoreToCategory("records", Value::record({{"points", 8}}));
        manager->addScoreToCategory("unconfigured", 1);  // no leaderboard
        EXPECT_EQ(posted(), (std::vector<std::pair<Value, Value>>{{"gc.board", 40}, {"gc.rb", 8}}));
        EXPECT_EQ(manager->getHighScoresForCategory("plain"), Scores{40}) << "the other categories stay as stored";
        double_.reset();  // the double's timers die with this App
    }
    testing_support::TestApp t(options);
    Value stored = t->get<vl::VLSettingsFile>().read("kHighScoresSettingsKey");
    // Lists inside a Value count from 1, unlike the Scores vectors above, so [1] is the first and
    // here the sole entry.
    EXPECT_EQ(stored["plain"]["highScores"][1], Value(40));
    // A category absent from the configuration is still kept and stored; it merely posts nothing.
    EXPECT_EQ(stored["unconfigured"]["scores"][1], Value(1));
    EXPECT_EQ(stored["records"]["scores"][1]["points"], Value(8));

    // With a file name the record is that whole file; a settings key of one's own elsewhere.
    vl::HighScoresManager::create(*t, Value::record({{"filename", "scores.json"}}))->addScoreToCategory("a", 5);
    // Both managers are temporaries that are gone by the end of their statement, so the reads
    // below can find 5 and 6 only in storage. The differing values show that the two places do not
    // mix.
    vl::HighScoresManager::create(*t, Value::record({{"settingsKey", "mine"}}))->addScoreToCategory("a", 6);
    EXPECT_EQ(t->get<vl::VLTableToDisk>().read("scores.json")["a"]["scores"][1], Value(5));
    EXPECT_EQ(t->get<vl::VLSettingsFile>().read("mine")["a"]["scores"][1], Value(6));
    // Reset: back to the initial scores, stored.
    auto manager = vl::HighScoresManager::create(*t, Value());
    // The first App left 40 in this category under the default key. With a nil configuration there
    // are no initial scores, so the reset must leave an empty list.
    manager->resetCategory("plain");
    EXPECT_TRUE(manager->getScoresForCategory("plain").empty());
}

// Saved scores of the wrong kind are dropped once, with one warning, and never sorted in.
TEST(VLHighScoresManager, SavedScoresOfTheWrongKindAreDroppedWithOneWarning) {
    testing_support::TestApp t;
    t->console().capture();
    auto& settings = t->get<vl::VLSettingsFile>();
    // The lists are written past the manager, as a damaged save would hold them. The wrong values
    // stand in a different order in each list, and "other" is a sound neighbour that must stay
    // untouched.
    settings.write("kHighScoresSettingsKey",
                   Value::record({{"c", Value::record({{"scores", list({"x", 40, true})},
                                                       {"highScores", list({40, "x", true})}})},
                                  {"other", Value::record({{"scores", list({1})}, {"highScores", list({1})}})}}));
    // Empties the captured output, so that the later comparison sees just what the manager prints.
    t->console().take();
    auto manager = vl::HighScoresManager::create(*t, Value::table());
    EXPECT_EQ(manager->getHighScoresForCategory("c"), (Scores{40}));
    EXPECT_EQ(manager->getScoresForCategory("c"), (Scores{40}));
    manager->addScoreToCategory("c", 50);
    EXPECT_EQ(manager->getHighScoresForCategory("c"), (Scores{50, 40}));
    // Both lists held 'x' and true and the category was used several times, yet one line is
    // expected, naming each dropped value once. Taking the output also clears it for the last
    // check of the test.
    EXPECT_EQ(t->console().take(), std::vector<std::string>{"WARNING : VLHighScoresManager : getInfoForCategory - "
                                                            "the saved scores of 'c' held what is no score ('x', true); "
                                                            "dropped"});
    EXPECT_EQ(manager->getHighScoresForCategory("other"), (Scores{1}));
    // An order of the game's own may keep records as scores.
    settings.write("kHighScoresSettingsKey",
                   Value::record({{"r", Value::record({{"scores", list({Value::record({{"m", 3}})})},
                                                       {"highScores", list({Value::record({{"m", 3}})})}})}}));
    // The new manager reads the record just written. Because its category has a function as the
    // order, the table {m: 3} counts as a score and is kept without a warning.
    auto byRecord = vl::HighScoresManager::create(
        *t, Value::record({{"categories",
                            Value::record({{"r", Value::record({{"sort", vl::Function([](const vl::Args& a) {
                                                                     return Value(a[0]["m"].asNumber() >
                                                                                  a[1]["m"].asNumber());
                                                                 })}})}})}}));
    EXPECT_EQ(byRecord->getHighScoresForCategory("r").size(), 1u);
    EXPECT_TRUE(t->console().take().empty());
}

TEST(VLHighScoresManager, AnOrderThatIsNoneStopsWithItsMessage) {
    testing_support::TestApp t;
    struct Case {
        Value sort;
        const char* kind;
    };
    // A string is looked up as the name of an order, so an unknown name is reported as nil and not
    // as a string. Values of another type are reported by their own type.
    for (const auto& c : std::vector<Case>{{"kSortSideways", "nil"}, {3, "number"}, {true, "boolean"}}) {
        // Creation stands outside errorOf on purpose: a bad order is accepted here and raises its
        // error when a score is added.
        auto manager = vl::HighScoresManager::create(
            *t, Value::record({{"categories", Value::record({{"c", Value::record({{"sort", c.sort}})}})}}));
        EXPECT_EQ(testing_support::errorOf([&] { manager->addScoreToCategory("c", 1); }),
                  std::string("ERROR : VLHighScoresManager : sortScore - function expected got ") + c.kind + " instead");
    }
}

TEST(VLHighScoresManager, TheModuleMakesManagers) {
    testing_support::TestApp t;
    Value module = vl::require(*t, lib::VLHighScoresManager);
    Value manager = module.get("new")(Value::table());
    // Methods reached through the module's Value take the manager as their explicit first
    // argument, the way a script's method call passes it.
    manager.get("addScoreToCategory")(manager, "c", 3);
    Value best = manager.get("getHighScoresForCategory")(manager, "c");
    ASSERT_TRUE(best.isTable());
    EXPECT_EQ(best.asTable()->array(), Scores{3});
}

}  // namespace
