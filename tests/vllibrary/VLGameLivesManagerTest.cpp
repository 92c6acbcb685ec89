// The lives counter: its bounds, the "changed" and "ended" events in order, creation outside the
// bounds, and the module's globals and face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGameLivesManager.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Value;
using vl::LivesEvent;
using vl::LivesPhase;

// Every "lives" event, as "changed 0 down" or "ended 0".
struct Heard {
    // The listener captures this, so a Heard must stay where it was built. It also has to exist
    // before the manager does, because creation itself can send events.
    explicit Heard(engine::App& app)
        : connection(app.runtime().on<LivesEvent>([this](const LivesEvent& e) {
              events.push_back(std::string(LivesEvent::kPhases.name(e.phase)) + " " + vl::formatNumber(e.lives) +
                               (e.phase == LivesPhase::Changed ? (e.increased ? " up" : " down") : "") + " of " +
                               vl::formatNumber(e.initialLives));
              return false;
          })) {}
    // Empties the list as it returns it, so each expectation sees just the events since the
    // previous take().
    std::vector<std::string> take() { return std::exchange(events, {}); }
    // Declared before connection: the list exists before the listener can fire, and the listener
    // is disconnected before the list is destroyed.
    std::vector<std::string> events;
    engine::ScopedConnection connection;
};

using Lines = std::vector<std::string>;

TEST(VLGameLivesManager, ChangesAndEndsInOrder) {
    testing_support::TestApp t;
    Heard heard(*t);
    auto lives = vl::GameLivesManager::create(*t);
    EXPECT_TRUE(heard.take().empty()) << "one life, above the minimum: nothing to say";
    lives->decreaseLives();
    // The default count is 1 and the default minimum 0, so 1 - 1 = 0 both changes the count and
    // ends it, in that order.
    EXPECT_EQ(heard.take(), (Lines{"changed 0 down of 1", "ended 0 of 1"}));
    lives->decreaseLives();
    EXPECT_EQ(heard.take(), (Lines{"ended 0 of 1"})) << "at the minimum every change ends again";
    lives->resetLives();
    EXPECT_EQ(heard.take(), (Lines{"changed 1 up of 1"}));
    lives->increaseLives(2.5);
    // 1 + 2.5 = 3.5: counts need not be whole, and with no maximum given nothing clamps them.
    EXPECT_EQ(lives->lives(), 3.5);
}

TEST(VLGameLivesManager, CreationOutsideTheBounds) {
    testing_support::TestApp t;
    Heard heard(*t);
    (void)vl::GameLivesManager::create(*t, {.lives = 0});
    // 0 is already within the bounds, so no clamping takes place and no "changed" precedes the
    // "ended".
    EXPECT_EQ(heard.take(), (Lines{"ended 0 of 0"})) << "a count at the minimum ends during new";

    auto capped = vl::GameLivesManager::create(*t, {.lives = 5, .maxLives = 3});
    // 5 is clamped to 3, which is reported as a decrease, while the initial count keeps the 5 that
    // was asked for.
    EXPECT_EQ(heard.take(), (Lines{"changed 3 down of 5"}));
    EXPECT_EQ(capped->initialLives(), 5);
    capped->increaseLives(10);
    EXPECT_TRUE(heard.take().empty()) << "at the maximum nothing changes";
    capped->decreaseLives(2);
    // Drops the event for 3 - 2 = 1, so that the next take() holds the reset alone.
    heard.take();
    capped->resetLives();
    EXPECT_EQ(heard.take(), (Lines{"changed 3 up of 5"})) << "the initial count clamps again";

    auto floor = vl::GameLivesManager::create(*t, {.lives = -4, .minLives = -2});
    // -4 is raised to the minimum -2, an increase, and standing at the minimum then ends the count
    // as well.
    EXPECT_EQ(heard.take(), (Lines{"changed -2 up of -4", "ended -2 of -4"}));
    EXPECT_EQ(floor->lives(), -2);
}

TEST(VLGameLivesManager, TheModulesGlobalsAndItsDynamicFace) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLGameLivesManager));
    EXPECT_EQ(vl::global(*t, "kLivesEvent"), Value("lives"));
    EXPECT_EQ(vl::global(*t, "kLivesEventPhaseChanged"), Value("changed"));
    EXPECT_EQ(vl::global(*t, "kLivesEventPhaseEnded"), Value("ended"));
    std::vector<Value> records;
    // The dynamic listener receives the same events as records, under the name held in
    // kLivesEvent.
    engine::ScopedConnection c = t->runtime().addEventListener("lives", [&](const Value& e) {
        records.push_back(e);
        return false;
    });
    // Kept in a variable because new writes the missing defaults into this very record.
    Value params = Value::record({{"lives", 2}});
    Value manager = module.get("new").call({params});
    EXPECT_EQ(params["minLives"], Value(0)) << "the caller's record is completed";
    EXPECT_TRUE(params["maxLives"].isNil()) << "no upper bound by default";
    manager.get("decreaseLives").call({manager, 2});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["phase"], Value("changed"));
    EXPECT_EQ(records[0]["increased"], Value(false));
    EXPECT_EQ(records[0]["lives"], Value(0));
    EXPECT_EQ(records[0]["initialLives"], Value(2));
    EXPECT_EQ(records[0]["target"], manager);
    EXPECT_EQ(records[1]["phase"], Value("ended"));
    // The direction belongs to a change; the "ended" record has no such field.
    EXPECT_TRUE(records[1]["increased"].isNil());
    EXPECT_EQ(manager["lives"], Value(0));
}

}  // namespace
