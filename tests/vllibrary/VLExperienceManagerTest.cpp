// The experience manager over its three kinds of persistence (the settings store, the
// application's database class, a script's record): the climb of a large gain with its
// notifications, setLevel's one notification per level and its hits, reset, negative
// experience, the maximum level, the bounded climbs (needs that are no positive number, a
// thousand levels per update), the records across a restart, and the modules' faces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/EventHits.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLDB.hpp"
#include "vllibrary/VLExperienceManager/VLExperienceManager.hpp"
#include "vllibrary/VLExperienceManager/VLExperienceManagerDBPersistentFactory.hpp"
#include "vllibrary/VLExperienceManager/VLExperienceManagerFilePersistent.hpp"
#include "vllibrary/VLExperienceManager/VLExperienceSaveModel.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLProgressionsModule.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using testing_support::errorOf;
using vl::Value;
using Lines = std::vector<std::string>;
namespace em = vl::modules::VLExperienceManager;

// The notifications of one owner, as "level 3" or "experience 50 at 3 of 300".
struct Heard {
    // Both callbacks capture this object, so it must stay where it is while connected. The signals
    // carry the owner's id, which keeps several owners in one app apart.
    Heard(engine::App& app, const std::string& id) {
        auto centre = vl::defaultNotificationCentre(app);
        // The payload is the second argument, after the one at index 0; the same holds for the
        // experience signal.
        level = centre->registerCallback(vl::Signal{id, "VLExperienceLevelChanged"}, vl::Function([this](const vl::Args& a) {
            events.push_back("level " + a.at(1)["level"].toString());
            return Value();
        }));
        experience = centre->registerCallback(vl::Signal{id, "VLExperienceExperienceChanged"}, vl::Function([this](const vl::Args& a) {
            const Value r = a.at(1);
            events.push_back("experience " + r["experience"].toString() + " at " + r["level"].toString() + " of " +
                             r["experienceForNextLevel"].toString());
            return Value();
        }));
    }
    // Hands over the lines and leaves the list empty, so each check sees only what happened since
    // the one before.
    Lines take() { return std::exchange(events, {}); }
    Lines events;
    // The scoped connections end the listening with this object. They are declared after the list,
    // so they are destroyed first and no callback can reach a list that is gone.
    engine::ScopedConnection level, experience;
};

Value settingsModel(engine::App& app) { return vl::require(app, vl::libModule(app, em::VLExperienceManagerFilePersistent)); }

// By default level n needs n times 100: 100 at level 1, 200 at level 2, 300 at level 3. The worked
// numbers in the tests rest on this. No analytics action is set here, so a test that wants hits
// must add one.
vl::ExperienceParams params(engine::App& app, std::string id, vl::Progression f = vl::progressions::linear(100, 0)) {
    vl::ExperienceParams p;
    p.id = std::move(id);
    p.persistentModel = settingsModel(app);
    p.experienceFunction = std::move(f);
    return p;
}

TEST(VLExperienceManager, AGainClimbsLevelByLevelAndSetLevelNotifiesEachLevel) {
    testing_support::TestApp t;
    testing_support::EventHits hits(*t);
    Heard heard(*t, "hero");
    auto p = params(*t, "hero");
    // Managers made without this action send no hits, as the database test shows; with it, each
    // level gained sends one.
    p.analyticsEventAction = "Level";
    auto m = vl::ExperienceManager::create(*t, p);
    EXPECT_EQ(m->getLevel(), 1) << "a new owner stands at the initial level";
    EXPECT_TRUE(t->get<vl::VLSettingsFile>().read("hero").isNil()) << "nothing stored before the first save";

    // From level 1, 350 pays 100 for level 2 and 200 for level 3, which leaves 50 of the 300
    // needed next. The level notifications come first and a single experience notification closes
    // the climb.
    m->increaseExperience(350);
    EXPECT_EQ(heard.take(), (Lines{"level 2", "level 3", "experience 50 at 3 of 300"}));
    EXPECT_EQ(hits.take(), (Lines{"VL-Experience Level 2 2", "VL-Experience Level 3 3"}));
    // The accumulated total adds the needs already paid to the present remainder, so it gives back
    // the whole 350 although the level only holds 50.
    EXPECT_EQ(m->getAccumulatedExperience(), 100 + 200 + 50);
    const Value stored = t->get<vl::VLSettingsFile>().read("hero");
    EXPECT_EQ(stored["level"], Value(3));
    EXPECT_EQ(stored["experience"], Value(50));

    // Going from 3 to 6 gains three levels, so there are three notifications, but each already
    // names the final level. A climb through experience names each level in turn instead. The
    // experience held is cleared.
    m->setLevel(6);
    EXPECT_EQ(heard.take(), (Lines{"level 6", "level 6", "level 6"})) << "one per level gained, each the new level";
    EXPECT_EQ(hits.take().size(), 3u);
    EXPECT_EQ(m->getExperience(), 0);
    // Gives the reset some experience to clear as well as a level to lower.
    m->increaseExperience(20);
    heard.take();
    m->reset();
    EXPECT_TRUE(heard.take().empty()) << "going down notifies nothing";
    EXPECT_EQ(m->getLevel(), 1);
    EXPECT_EQ(m->getExperience(), 0);

    // The value is raised to 0 before it is announced, so listeners hear of 0 and never see the
    // -3.
    m->setExperience(-3);
    EXPECT_EQ(heard.take(), (Lines{"experience 0 at 1 of 100"})) << "negative experience is stored as 0";
    // Reaching the need exactly is enough: 100 of 100 gains the level and leaves 0, and the
    // experience notification is still sent.
    m->increaseExperience(100);
    EXPECT_EQ(heard.take(), (Lines{"level 2", "experience 0 at 2 of 200"})) << "a gain ending on the need";
}

TEST(VLExperienceManager, TheMaximumAndTheBoundedClimbs) {
    testing_support::TestApp t;
    // Collects the console output so that the warnings below can be read and counted.
    t->console().capture();
    Heard heard(*t, "capped");
    auto p = params(*t, "capped");
    p.maxLevel = 3;
    auto m = vl::ExperienceManager::create(*t, p);
    // The climb pays 100 and 200, then stops at level 3 with 700 left. That is more than the 300
    // which level 3 would need, but the maximum holds it there.
    m->increaseExperience(1000);
    EXPECT_EQ(heard.take(), (Lines{"level 2", "level 3"})) << "up to the maximum, then no experience notification";
    EXPECT_EQ(m->getExperience(), 700);
    EXPECT_TRUE(m->isMaxed());
    m->increaseExperience(5000);
    EXPECT_EQ(m->getExperience(), 5700) << "at the maximum experience only accumulates";
    EXPECT_TRUE(heard.take().empty());

    // A need that is no positive number is never reached, with one warning per level.
    Heard zeroHeard(*t, "zero");
    // With a need of 0 any amount would be enough at every level and the climb would have no
    // natural end, so such a need is taken as never reached.
    auto zero = vl::ExperienceManager::create(*t, params(*t, "zero", vl::progressions::constant(0)));
    zero->increaseExperience(10);
    // The second gain meets the same level again: its notification is sent, but the warning for
    // level 1 is not repeated.
    zero->increaseExperience(10);
    EXPECT_EQ(zero->getLevel(), 1);
    EXPECT_EQ(zeroHeard.take(), (Lines{"experience 10 at 1 of 0", "experience 20 at 1 of 0"}));
    EXPECT_EQ(t->console().take(), (Lines{"WARNING : ExperienceManager : update - the experience function gives level 1 0, "
                                          "no positive need: the level is not gained on it"}));
    // An empty table has no need to give for level 1, which is handled like the need of 0: no
    // level gained and one warning.
    auto empty = vl::ExperienceManager::create(*t, params(*t, "empty", vl::progressions::tableProgression(Value::table())));
    empty->increaseExperience(5);
    EXPECT_EQ(empty->getLevel(), 1);
    EXPECT_EQ(t->console().take().size(), 1u);

    // One update climbs at most a thousand levels; the rest stays and the next update climbs on.
    Value record = Value::record({{"level", 1}, {"experience", 0}});
    // A model written as a script would write it: "new" returns an object whose methods all work
    // on the one captured record, so the test can look straight at what was stored.
    Value model = Value::record({{"new", vl::Function([record](const vl::Args&) {
                                      auto field = [record](const char* name) {
                                          return vl::Function([record, name](const vl::Args& a) {
                                              // One function serves as getter and setter. The
                                              // first argument is the object itself, so a second
                                              // one means a value to store.
                                              if (a.size() > 1) record.set(name, a[1]);
                                              return record.get(name);
                                          });
                                      };
                                      return Value::record({{"getLevel", field("level")},
                                                            {"setLevel", field("level")},
                                                            {"getExperience", field("experience")},
                                                            {"setExperience", field("experience")},
                                                            {"save", vl::Function([](const vl::Args&) { return Value(); })}});
                                  })}});
    // Each level costs 1, so the number of levels gained equals the experience spent, and the
    // limit on one update shows directly.
    vl::ExperienceParams inMemory = params(*t, "memory", vl::progressions::constant(1));
    inMemory.persistentModel = model;
    auto climb = vl::ExperienceManager::create(*t, inMemory);
    // The first update stops after 1000 levels: level 1001 with 2500 - 1000 = 1500 left. Nothing
    // is lost, and the next update spends another 1000, reaching level 2001 with 500 left.
    climb->increaseExperience(2500);
    EXPECT_EQ(climb->getLevel(), 1 + vl::ExperienceManager::kMaxLevelUpsPerUpdate);
    EXPECT_EQ(climb->getExperience(), 1500);
    climb->update(false);
    EXPECT_EQ(climb->getLevel(), 2001);
    EXPECT_EQ(record["experience"], Value(500)) << "a script's record is the persistence";

    // A level above the limit is refused with an error at once, before any climb towards it is
    // tried.
    EXPECT_EQ(errorOf([&] { climb->setLevel(2e6); }), "ERROR : ExperienceManager : setLevel - level 2000000 is above the highest (1000000)");
}

TEST(VLExperienceManager, TheDatabaseModelKeepsARowPerOwnerAcrossARestart) {
    persistence_testing::Installation install;
    // The application's model declaration: a class with a text primary key in "data.db".
    auto declare = [](engine::App& app) {
        auto cls = vl::ModelClass::declare(
            app, {"VLExperienceSave", "data.db",
                  "CREATE TABLE IF NOT EXISTS vlexperiencesave (id TEXT PRIMARY KEY, level REAL, experience REAL)", {}});
        // The save model looks for the class under this global name and raises an error when it is
        // absent, so the class must be declared and set before the model is used. The global
        // belongs to one app, so each start has to declare it again.
        vl::setGlobal(app, "VLExperienceSave", Value(cls));
        Value saveModel = vl::require(app, vl::libModule(app, em::VLExperienceSaveModel));
        Value factory = vl::require(app, vl::libModule(app, em::VLExperienceManagerDBPersistentFactory));
        return factory.get("createDBPersistent").call({Value::record({{"persistent", saveModel}})});
    };
    {
        auto run = install.start();
        Value model = declare(run->app());
        auto p = params(run->app(), "player one");
        p.persistentModel = model;
        // The initial level only matters for an owner with no row yet. The second start leaves it
        // out and still finds level 5.
        p.initialLevel = 4;
        auto m = vl::ExperienceManager::create(run->app(), p);
        EXPECT_EQ(m->getLevel(), 4) << "the row is made at once at the initial level";
        // Level 4 needs 400, so 450 reaches level 5 with 50 left; these are the two numbers
        // expected after the restart.
        m->increaseExperience(450);
        EXPECT_EQ(m->getLevel(), 5);
        auto second = params(run->app(), "player two");
        second.persistentModel = model;
        // A second owner in the same table shows that the rows are kept apart by id. The manager
        // is a temporary, so its 30 must be stored by the gain itself.
        vl::ExperienceManager::create(run->app(), second)->increaseExperience(30);
        EXPECT_TRUE(run->takeHits().empty());
    }
    // The first run ended with its block, so what is read from here on can only come from the
    // stored data.
    auto run = install.start();
    Value model = declare(run->app());
    auto p = params(run->app(), "player one");
    p.persistentModel = model;
    auto m = vl::ExperienceManager::create(run->app(), p);
    EXPECT_EQ(m->getLevel(), 5);
    EXPECT_EQ(m->getExperience(), 50);
    auto second = params(run->app(), "player two");
    second.persistentModel = model;
    EXPECT_EQ(vl::ExperienceManager::create(run->app(), second)->getExperience(), 30);
}

TEST(VLExperienceManager, TheSettingsRecordSurvivesARestartAndTheModulesAssert) {
    persistence_testing::Installation install;
    {
        auto run = install.start();
        // Level 1 takes 100 of the 150, which leaves level 2 with 50. No save is asked for; the
        // gain stores the record.
        vl::ExperienceManager::create(run->app(), params(run->app(), "saved"))->increaseExperience(150);
    }
    auto run = install.start();
    engine::App& app = run->app();
    Value module = vl::require(app, vl::libModule(app, em::VLExperienceManager));
    Value record = Value::record({{"id", "saved"},
                                  {"persistentModel", settingsModel(app)},
                                  {"experienceFunction", vl::Function([](const vl::Args& a) { return Value(100 * a.at(0).asNumber()); })}});
    Value m = module.get("new").call({record});
    EXPECT_EQ(m.get("getLevel").call({m}), Value(2));
    EXPECT_EQ(m.get("getExperience").call({m}), Value(50));
    EXPECT_EQ(m["params"], record) << "the parameters' record is handed on as it is";
    EXPECT_EQ(m["id"], Value("saved"));
    // The 50 held and the 150 gained make exactly the 200 that level 2 needs, so the owner stands
    // at level 3.
    m.get("increaseExperience").call({m, 150});
    EXPECT_EQ(m.get("getLevel").call({m}), Value(3));
    EXPECT_EQ(app.get<vl::VLSettingsFile>().read("saved")["level"], Value(3)) << "the store's own record, saved";

    // Each of these two calls leaves out one required parameter and gives the other, so each error
    // names the one missing.
    EXPECT_EQ(errorOf([&] { module.get("new").call({Value::record({{"id", "x"}})}); }),
              "ERROR : ExperienceManager : Missing persistentModel");
    EXPECT_EQ(errorOf([&] { module.get("new").call({Value::record({{"persistentModel", settingsModel(app)}})}); }),
              "ERROR : ExperienceManager : Missing ExperienceManager id");
    EXPECT_EQ(errorOf([&] { vl::experienceSaveModel(app); }),
              "ERROR : VLExperienceSaveModel : Missing VLExperienceSave database declaration in ModelDeclarations")
        << "no class declared in this start";
}

}  // namespace
