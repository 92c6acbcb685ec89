// The achievements manager: the buffer and its refill, cumulative and plain conditions, steps,
// one event completing several achievements (hits, one event), progress across a restart
// (persisting and restarting conditions, ids that JSON turns into text), the percentages, forced
// completion, level-ups, reset, the warnings of conditions that cannot be judged, and the face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/EventHits.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLAchievementsManager.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using vl::AchievementsEvent;
using vl::AchievementsManager;
using vl::AchievementsPhase;
using vl::Value;
using Lines = std::vector<std::string>;

// Without `evalFunc` the field is left out and the manager's own comparison applies, which is met
// by a value that reaches or passes the goal: 12 meets 10, 5 does not. A cumulative condition
// compares the running sum of the values, and a persisting one keeps its progress across a
// restart.
Value condition(Value goal, const char* evalFunc = nullptr, bool cumulative = false, bool persists = false) {
    Value c = Value::record({{"value", goal}, {"cumulative", cumulative}, {"persists", persists}});
    if (evalFunc) c.set("evalFunc", evalFunc);
    return c;
}
// An achievement testing one event against a goal.
Value achievement(Value id, const char* event, Value goal, double level = 0) {
    return Value::record({{"id", id}, {"level", level}, {"conditions", Value::record({{event, condition(goal)}})}});
}
// The buffer size is a Value and not a number so that a test can pass nil for a configuration
// without one. The default of 3 leaves part of a longer list outside the buffer.
Value config(Value achievements, Value bufferSize = 3) {
    return Value::record({{"achievements", achievements}, {"achievementsBufferSize", bufferSize}});
}
// Goes through `toString`, so the number 5 and the text "5" look the same here. Tests that care
// about the kind of an id index the saved progress instead.
std::vector<std::string> ids(const std::vector<Value>& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(a["id"].toString());
    return out;
}

// Every "achievements" event, as "completed a b (banner)" or "levelup".
struct Heard {
    // The handler captures `this`, so an object of this type must stay where it was made. Only a
    // completion can carry the "(banner)" mark; a level-up gives the bare phase name.
    explicit Heard(engine::App& app)
        : connection(app.runtime().on<AchievementsEvent>([this](const AchievementsEvent& e) {
              std::string line(AchievementsEvent::kPhases.name(e.phase));
              for (const auto& a : e.achievements) line += " " + a["id"].toString();
              if (e.phase == AchievementsPhase::Completed && e.showBanner) line += " (banner)";
              events.push_back(line);
              return false;
          })) {}
    // Hands out the lines and leaves the list empty, so each check sees just what was heard since
    // the last one. A call whose result is dropped serves to skip events a test doesn't look at.
    Lines take() { return std::exchange(events, {}); }
    Lines events;
    // Declared after `events` on purpose: it is made last and destroyed first, so the handler has
    // no chance to write into a list that is not yet or no longer there.
    engine::ScopedConnection connection;
};

TEST(VLAchievementsManager, TheBufferTakesTheFirstOpenAchievementsOfTheLevel) {
    testing_support::TestApp t;
    Value five = Value::array({achievement("a", "jump", 1), achievement("b", "jump", 2), achievement("c", "run", 1),
                               achievement("d", "run", 2), achievement("e", "run", 3), achievement("high", "jump", 1, 1)});
    // Five achievements belong to level 0 and "high" to level 1, with room for three. The buffer
    // takes a, b and c in list order. The index beside it groups them by event, so "jump" leads to
    // a and b, while "run" leads to c alone.
    auto m = AchievementsManager::create(*t, config(five));
    auto [buffer, index] = m->getCurrentAchievements();
    EXPECT_EQ(ids(buffer), (Lines{"a", "b", "c"}));
    EXPECT_EQ(index["jump"].asTable()->length(), 2u);
    EXPECT_EQ(m->savedAchievementsInfo()["a"]["open"], Value(true));
    EXPECT_TRUE(m->savedAchievementsInfo()["d"]["open"].isNil());
    EXPECT_EQ(buffer[0]["open"], Value(true)) << "the flags are copied onto the record";

    // One value of 5 meets both goals, 1 and 2. The completed achievements keep their places until
    // the buffer is updated, so d and e can't be completed by events before that.
    m->postEvent("jump", 5);
    EXPECT_EQ(ids(m->getCurrentCompletedAchievements()), (Lines{"a", "b"}));
    EXPECT_EQ(ids(m->getCurrentAchievements().first), (Lines{"a", "b", "c"})) << "completions do not refill";
    m->updateCurrentAchievements();
    // The update drops the completed a and b, keeps the still open c in front and fills up from
    // the list. "high" stays out although it is next in the list, because its level is not the
    // current one.
    EXPECT_EQ(ids(m->getCurrentAchievements().first), (Lines{"c", "d", "e"}));
    EXPECT_EQ(m->savedAchievementsInfo()["e"]["open"], Value(true));
    EXPECT_TRUE(m->savedAchievementsInfo()["high"]["open"].isNil()) << "another level";

    // A missing size gives no buffer at all, whereas a size of 0 or below is raised to 1. Nothing
    // outside the buffer completes, so the completions after the event equal the buffered count.
    struct Size {
        Value bufferSize;
        std::size_t buffered;
    } sizes[] = {{Value(), 0}, {0, 1}, {-2, 1}, {2, 2}};
    for (const auto& s : sizes) {
        // Each size gets its own App, since saved progress from the size before would mark the
        // achievements as completed.
        testing_support::TestApp other;
        auto sized = AchievementsManager::create(*other, config(Value::array({achievement("a", "jump", 1),
                                                                              achievement("b", "jump", 1)}),
                                                                s.bufferSize));
        EXPECT_EQ(sized->getCurrentAchievements().first.size(), s.buffered) << s.bufferSize.toString();
        sized->postEvent("jump", 1);
        EXPECT_EQ(sized->getCurrentCompletedAchievements().size(), s.buffered);
    }
}

TEST(VLAchievementsManager, ConditionsAndSteps) {
    testing_support::TestApp t;
    testing_support::EventHits hits(*t);
    Heard heard(*t);
    // The four cover a running sum, two conditions that must both hold, two steps on different
    // events, and three steps of which the first two test the same event. "pair" stays open
    // throughout because "combo" is not posted.
    Value list = Value::array({
        Value::record({{"id", "sum"}, {"conditions", Value::record({{"coins", condition(10, nullptr, true)}})}}),
        Value::record({{"id", "pair"},
                       {"conditions", Value::record({{"score", condition(10)}, {"combo", condition(3)}})}}),
        Value::record({{"id", "steps"},
                       {"sequentialConditions",
                        Value::array({Value::record({{"A", condition(1)}}), Value::record({{"B", condition(1)}})})}}),
        Value::record({{"id", "chain"},
                       {"sequentialConditions", Value::array({Value::record({{"A", condition(1)}}),
                                                              Value::record({{"A", condition(2)}}),
                                                              Value::record({{"C", condition(1)}})})}}),
    });
    // All four must be in the buffer together, as an event passes by an achievement outside it.
    // The default size of 3 would leave "chain" out.
    auto m = AchievementsManager::create(*t, config(list, 4));
    // The sum goes 4, 8, 12, and the goal of 10 is reached with the third value. By itself a 4
    // would never meet it, which is what separates the cumulative condition from the plain one.
    m->postEvent("coins", 4);
    m->postEvent("coins", 4);
    EXPECT_TRUE(heard.take().empty());
    m->postEvent("coins", 4);
    EXPECT_EQ(heard.take(), (Lines{"completed sum (banner)"})) << "the running sum reaches the goal";
    EXPECT_EQ(hits.take(), (Lines{"VL-Achievement Complete Achievement sum -"}));

    // A plain condition compares each value by itself, and can become incomplete again.
    m->postEvent("score", 12);
    // `saved` is read once and still shows the later change, because it refers to the manager's
    // own table and is not a copy of it.
    const Value saved = m->savedAchievementsInfo()["pair"]["conditions"];
    EXPECT_EQ(saved["score"]["completed"], Value(true));
    m->postEvent("score", 5);
    EXPECT_EQ(saved["score"]["completed"], Value(false));
    EXPECT_EQ(saved["score"]["lastValue"], Value(5));

    // B before any A: the second step is not active, and is cleaned.
    m->postEvent("B", 1);
    const Value steps = m->savedAchievementsInfo()["steps"]["sequentialConditions"];
    EXPECT_EQ(steps[2]["B"]["completed"], Value(false));
    EXPECT_TRUE(steps[1]["B"].isTable()) << "an empty record under an event the step does not test";
    // One A advances both steps of "chain" that test it, in one walk; then B completes "steps".
    m->postEvent("A", 2);
    m->postEvent("B", 1);
    EXPECT_EQ(heard.take(), (Lines{"completed steps (banner)"}));
    EXPECT_EQ(m->savedAchievementsInfo()["chain"]["sequentialConditions"][2]["A"]["completed"], Value(true));
    // The banner flag travels in the event and doesn't hold back the completion: the same event
    // comes, without the mark.
    m->setShowBanner(false);
    m->postEvent("C", 1);
    EXPECT_EQ(heard.take(), (Lines{"completed chain"}));
}

TEST(VLAchievementsManager, OneEventCompletingTwoSendsTwoHitsAndOneEvent) {
    testing_support::TestApp t;
    testing_support::EventHits hits(*t);
    Heard heard(*t);
    // The ids run against the list order on purpose, so that "7 3" can come from the order of the
    // buffer and not from sorting.
    auto m = AchievementsManager::create(*t, config(Value::array({achievement(7, "win", 1), achievement(3, "win", 1)})));
    m->postEvent("win", 1);
    EXPECT_EQ(heard.take(), (Lines{"completed 7 3 (banner)"})) << "in buffer order";
    // The analytics get one hit for each achievement, while listeners get a single event that
    // carries both.
    EXPECT_EQ(hits.take(), (Lines{"VL-Achievement Complete Achievement 7 -", "VL-Achievement Complete Achievement 3 -"}));
    m->postEvent("win", 1);
    EXPECT_TRUE(heard.take().empty()) << "completed achievements are skipped";
    // Forced again: the hit and the event again.
    m->forceCompleteAchievement(m->loadedAchievements()[1]);
    EXPECT_EQ(heard.take(), (Lines{"completed 7 (banner)"}));
    EXPECT_EQ(hits.take().size(), 1u);
}

TEST(VLAchievementsManager, ProgressOutlivesARestartAsItsConditionsSay) {
    persistence_testing::Installation install;
    // The list is built anew for each run because the manager copies its flags onto the records.
    // Records reused from the first run would bring progress along without any file.
    auto list = [] {
        return Value::array({
            Value::record({{"id", 5},
                           {"conditions", Value::record({{"kills", condition(100, nullptr, true, false)},
                                                         {"gold", condition(100, nullptr, true, true)}})}}),
            achievement(9, "win", 1),
            achievement("named", "win", 1),
        });
    };
    {
        // The inner block ends the first run before the second starts, so what the second knows
        // can come only from what the installation kept.
        auto run = install.start();
        auto m = AchievementsManager::create(run->app(), config(list()));
        m->postEvent("kills", 40);
        m->postEvent("gold", 40);
        m->postEvent("win", 1);
        m->postEvent("win", 1);
        // Both conditions stand at 40 of 100, and the achievement's percentage is their mean: (40
        // + 40) / 2 = 40. This is the figure to compare with the 20 after the restart.
        EXPECT_EQ(m->getAchievementCompletePercent(m->loadedAchievements()[1]), 40);
        // The suspend is queued like an event of the system and is delivered when the next frame
        // runs, so the frame has to be advanced before the run is closed.
        run->app().runtime().queueSystemEvent("applicationSuspend");
        run->app().runtime().advanceFrames(1);
    }
    auto run = install.start();
    // The ids 5 and 9 came back from JSON as the texts "5" and "9".
    EXPECT_TRUE(run->app().get<vl::VLTableToDisk>().read("VLAchievementsManagerFile.json")["5"].isTable());
    auto m = AchievementsManager::create(run->app(), config(list()));
    const Value saved = m->savedAchievementsInfo();
    EXPECT_EQ(saved[5]["conditions"]["kills"]["accumulatedValue"], Value(0)) << "restarted by the clean of new";
    EXPECT_EQ(saved[5]["conditions"]["gold"]["accumulatedValue"], Value(40)) << "persists";
    EXPECT_EQ(saved[9]["completed"], Value(true)) << "found again under its number";
    EXPECT_EQ(saved["named"]["completed"], Value(true));
    EXPECT_TRUE(saved["5"].isNil());
    // "kills" began again at 0 and "gold" kept its 40, so the mean is (0 + 40) / 2 = 20. The
    // persisting percentage leaves "kills" out of the count altogether and stays at 40.
    EXPECT_EQ(m->getAchievementCompletePercent(m->loadedAchievements()[1]), 20);
    EXPECT_EQ(m->getPersistAchievementCompletePercent(m->loadedAchievements()[1]), 40);
    // The other two were completed in the first run and don't take a place again, so one
    // achievement is left for a buffer of three.
    EXPECT_EQ(ids(m->getCurrentAchievements().first), (Lines{"5"}));
}

TEST(VLAchievementsManager, Percentages) {
    testing_support::TestApp t;
    // The manager needs no achievements here, as the percentages are worked out from the records
    // passed in.
    auto m = AchievementsManager::create(*t, Value::table());
    struct Case {
        const char* what;
        Value condition, saved;
        double percent;
    };
    auto savedRecord = [](std::initializer_list<std::pair<Value, Value>> fields) { return Value::record(fields); };
    // Usually the percentage is the value over the goal and is not capped: 15 of 10 gives 150. For
    // the "lower" comparisons it is turned round, 5 / 10 for evalLowerOrEqual, and 50 for
    // evalLower at 9 fits 5 / (9 + 1). A value or goal of 0 gives 0 where the division would fail.
    // A saved sum of 0 still counts as a sum, so the last value 8 doesn't make it 80.
    const std::vector<Case> cases = {
        {"completed", condition(10), savedRecord({{"completed", true}}), 100},
        {"a persisting evalEqual past its goal, not completed", condition(10, "evalEqual", false, true),
         savedRecord({{"lastValue", 15}, {"completed", false}}), 150},
        {"a cumulative evalLower", condition(5, "evalLower", true), savedRecord({{"accumulatedValue", 9}}), 50},
        {"evalLowerOrEqual", condition(5, "evalLowerOrEqual"), savedRecord({{"lastValue", 10}}), 50},
        {"evalLowerOrEqual at 0", condition(5, "evalLowerOrEqual"), savedRecord({{"lastValue", 0}}), 0},
        {"a goal of 0", condition(0), savedRecord({{"lastValue", 3}}), 0},
        {"a goal that is no number", condition("gold"), savedRecord({{"lastValue", 3}}), 0},
        {"the sum wins over the last value", condition(10), savedRecord({{"accumulatedValue", 0}, {"lastValue", 8}}), 0},
        {"nothing saved", condition(10), Value::table(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(m->getConditionCompletePercent(c.condition, c.saved), c.percent) << c.what;

    Value conditions = Value::record({{"a", condition(10)}, {"b", condition(10)}});
    // A condition without a saved record counts as 0 and still takes part in the mean: (50 + 0) /
    // 2 = 25. An empty set of conditions gives 0, not a division by zero.
    EXPECT_EQ(m->getConditionsCompletePercent(conditions, Value::record({{"a", savedRecord({{"lastValue", 5}})}})), 25);
    EXPECT_EQ(m->getConditionsCompletePercent(Value::table(), Value::table()), 0);
    Value steps = Value::array({Value::record({{"a", condition(10)}}), Value::record({{"b", condition(10)}})});
    // Steps are averaged in the same way. The first is completed and gives 100, the second has no
    // saved entry and gives 0.
    EXPECT_EQ(m->getSequentialConditionsCompletePercent(
                  steps, Value::array({Value::record({{"a", savedRecord({{"completed", true}})}})})),
              50);
    EXPECT_EQ(m->getAchievementCompletePercent(Value::record({{"id", "bare"}})), 100) << "neither conditions nor steps";

    // A completed achievement whose only condition restarts reports 0 after a clean.
    testing_support::TestApp other;
    auto done = AchievementsManager::create(*other, config(Value::array({achievement("x", "jump", 1)})));
    done->postEvent("jump", 1);
    // The clean restarts the condition and leaves the achievement's own completed flag alone. The
    // percentage is taken from the conditions, so it must not be used to ask whether an
    // achievement is completed.
    done->clean();
    EXPECT_EQ(done->savedAchievementsInfo()["x"]["completed"], Value(true));
    EXPECT_EQ(done->getAchievementCompletePercent(done->loadedAchievements()[1]), 0);
}

TEST(VLAchievementsManager, LevelsForcingAndReset) {
    testing_support::TestApp t;
    Heard heard(*t);
    // "bare" has neither level nor conditions and counts as level 0. No achievement has level 2,
    // which makes the gap the last part of the level checks needs.
    Value list = Value::array({achievement("a", "jump", 1), Value::record({{"id", "bare"}}),
                               achievement("next", "jump", 1, 1), achievement("later", "jump", 1, 3)});
    auto m = AchievementsManager::create(*t, config(list));
    EXPECT_EQ(t->get<vl::VLSettingsFile>().read("VLAchievementsManagerCurrentLevel"), Value(0)) << "written when first read";
    EXPECT_EQ(m->totalLevels(), 3);
    m->postEvent("jump", 1);
    m->updateLevel();
    EXPECT_EQ(m->getCurrentLevel(), 0) << "the bare achievement never completes by events";
    // Forcing is the way to complete an achievement without conditions. Its completion event is
    // then dropped by `take`, so that the next check sees the level-up by itself.
    m->forceCompleteAchievement(m->loadedAchievements()[2]);
    heard.take();
    m->updateLevel();
    EXPECT_EQ(heard.take(), (Lines{"levelup"}));
    EXPECT_EQ(m->getCurrentLevel(), 1);
    // The buffer is updated after the level-up so that "next" is in it when the event comes.
    // Events complete buffered achievements only.
    m->updateCurrentAchievements();
    m->postEvent("jump", 1);
    m->updateLevel();
    EXPECT_EQ(m->getCurrentLevel(), 2);
    heard.take();
    // Level 2 is empty. It could pass as complete because nothing in it is open, but the level
    // stays, so a gap in the levels stops the climb and "later" is not reached.
    m->updateLevel();
    EXPECT_EQ(m->getCurrentLevel(), 2) << "a level without achievements is never complete";
    EXPECT_TRUE(heard.take().empty());

    m->reset();
    EXPECT_EQ(m->getCurrentLevel(), 0);
    // The file holds an empty table although "a" is already open again in memory. The reset writes
    // the empty progress, and the flags of the refilled buffer are not in the file at this point.
    const Value file = t->get<vl::VLTableToDisk>().read("VLAchievementsManagerFile.json");
    EXPECT_TRUE(file.isTable() && file.asTable()->empty()) << "empty progress in the file";
    EXPECT_TRUE(m->savedAchievementsInfo()["a"]["completed"].isNil());
    EXPECT_EQ(ids(m->getCurrentAchievements().first), (Lines{"a", "bare"}));
    EXPECT_EQ(m->savedAchievementsInfo()["a"]["open"], Value(true)) << "opened again";
}

TEST(VLAchievementsManager, WhatCannotBeJudgedWarnsAndStaysIncomplete) {
    testing_support::TestApp t;
    // Created ahead of the test so that its own warning is out and taken. Otherwise it would turn
    // up among the lines compared below.
    t->get<vl::VLAnalytics>();
    t->console().take();  // the analytics facade's own warning
    // The value "red" meets four conditions: one with an unknown comparison, one that should add
    // it up, one that should order it against a number, and one that tests equality. The first
    // three each give a warning and the walk goes on, so the fourth still completes. The warnings
    // come in buffer order.
    Value list = Value::array({
        Value::record({{"id", 1}, {"conditions", Value::record({{"e", condition(1, "evalBigger")}})}}),
        Value::record({{"id", 2}, {"conditions", Value::record({{"e", condition(1, nullptr, true)}})}}),
        Value::record({{"id", 3}, {"conditions", Value::record({{"e", condition(1, "evalGreater")}})}}),
        Value::record({{"id", 4}, {"conditions", Value::record({{"e", condition("red", "evalEqual")}})}}),
    });
    Heard heard(*t);
    auto m = AchievementsManager::create(*t, config(list, 4));
    m->postEvent("e", "red");
    EXPECT_EQ(heard.take(), (Lines{"completed 4 (banner)"})) << "equality takes any value";
    EXPECT_EQ(t->console().take(),
              (Lines{"WARNING : VLAchievementsManager : postEvent - achievement 1, event 'e': 'evalBigger' is no comparison; "
                     "the condition stays incomplete",
                     "WARNING : VLAchievementsManager : postEvent - achievement 2, event 'e': the value red cannot be added "
                     "up; the condition stays as it was",
                     "WARNING : VLAchievementsManager : postEvent - achievement 3, event 'e': evalGreater cannot order red "
                     "and 1; the condition stays incomplete"}));
    // The sum keeps its starting value of 0. A value that can't be added is dropped without
    // spoiling the progress so far.
    EXPECT_TRUE(m->savedAchievementsInfo()[2]["conditions"]["e"]["accumulatedValue"] == Value(0));
}

TEST(VLAchievementsManager, TheModulesDynamicFace) {
    testing_support::TestApp t;
    // From here the manager is used through Values, as a script would: `new` is called without an
    // object, and the methods get the object as their first argument.
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLAchievementsManager));
    Value config = Value::array({achievement(Value(), "jump", 2)});  // the record is the list; the id its position
    config.set("achievementsBufferSize", 1);
    std::vector<Value> records;
    engine::ScopedConnection c = t->runtime().addEventListener("achievements", [&](const Value& e) {
        records.push_back(e);
        return false;
    });
    Value m = module.get("new").call({config});
    EXPECT_TRUE(config[1]["id"].isNil()) << "the caller's record is never changed";
    EXPECT_EQ(m["config"]["json"], Value("VLAchievementsManagerFile.json"));
    EXPECT_EQ(m["showBanner"], Value(true));
    // The two results of `getCurrentAchievements` come as one table, the buffer under 1 and the
    // index by event under 2. The same record is found through both, and it carries the id 1 that
    // the caller's record lacks.
    const Value current = m.get("getCurrentAchievements").call({m});
    EXPECT_EQ(current[1][1]["id"], Value(1));
    EXPECT_EQ(current[2]["jump"][1], current[1][1]);
    // The value is wrapped in a record with a `value` field here, where the other tests pass it
    // bare. Both forms are taken, and the 2 meets the goal of 2.
    m.get("postEvent").call({m, "jump", Value::record({{"value", 2}})});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["phase"], Value("completed"));
    EXPECT_EQ(records[0]["achievements"][1], current[1][1]);
    EXPECT_EQ(records[0]["showBanner"], Value(true));
    m.get("setShowBanner").call({m, false});
    EXPECT_EQ(m["showBanner"], Value(false));
    EXPECT_EQ(m.get("getAchievementCompletePercent").call({m, current[1][1]}), Value(100));
}

}  // namespace
