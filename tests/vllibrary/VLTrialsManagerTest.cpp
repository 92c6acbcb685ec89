// The regenerating credit on the App's wall clock, frozen, advanced and set back: the catching up
// of whole periods within the bounds, time spent full, a negative step, update above the
// maximum, the times to a count, the last update time across a restart in the settings store
// and in the application's database class, and the faces' messages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/WallClock.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLDB.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTrialsManager/VLTrialsManager.hpp"
#include "vllibrary/VLTrialsManager/VLTrialsManagerDBPersistenceModel.hpp"

namespace {

using testing_support::errorOf;
using vl::TrialsManager;
using vl::Value;
namespace tm = vl::modules::VLTrialsManager;

// Expected times are written as offsets from this reading, the one the headless App's clock starts
// at, so the tests never depend on the real time.
constexpr double kStart = engine::WallClock::kHeadlessStart;

// Each test builds its own App, so neither time nor credits carry over between tests. The clock
// and the credits are fetched from that App, which is also the one the manager is created on, so a
// change made here is what the manager sees.
struct Trials {
    testing_support::TestApp t;
    engine::WallClock& clock() { return t->get<engine::WallClock>(); }
    vl::VLCredits& credits() { return t->get<vl::VLCredits>(); }
    // This is the credit a manager counts in when its parameters name none, so the tests can set
    // and read the count without going through the manager.
    void setCount(double n) { credits().setCredits("kCreditTrial", n); }
    double count() { return credits().getCredits("kCreditTrial"); }
};

// Relies on the default parameters: one credit every 10 s, held between 0 and 50.
TEST(VLTrialsManager, WholePeriodsAreCaughtUpWithinTheBounds) {
    Trials s;
    auto m = TrialsManager::create(*s.t);
    s.setCount(10);
    // 95 s hold nine whole periods, so 10 + 9 = 19. The 5 s left over are dropped: the stored time
    // becomes the moment of the check, not the end of the ninth period.
    s.clock().advance(95);
    m->check();
    EXPECT_EQ(s.count(), 19) << "nine whole periods";
    EXPECT_EQ(m->timeToUpdate(), 10) << "the next credit is a full period after the check";
    EXPECT_EQ(m->getLastUpdateTime(), kStart + 95);
    // Had the 5 s been carried over, 5 + 9 = 14 s would already give a credit here. A check that
    // finds no whole period must also leave the stored time alone, or the single second that
    // follows could not complete the ten.
    s.clock().advance(9);
    m->check();
    EXPECT_EQ(s.count(), 19);
    s.clock().advance(1);
    m->check();
    EXPECT_EQ(s.count(), 20);

    // 7200 s are 720 periods, far more than the 30 credits still missing from 20.
    s.clock().advance(2 * 3600);
    m->check();
    EXPECT_EQ(s.count(), 50) << "two hours fill up to the maximum, not beyond";
    EXPECT_TRUE(m->isMaxed());
}

TEST(VLTrialsManager, TimeSpentFullEarnsNothing) {
    Trials s;
    auto m = TrialsManager::create(*s.t);
    s.setCount(50);
    // Sixty periods pass at the maximum. If they were banked, the credit spent below would come
    // back at the next check.
    s.clock().advance(600);
    m->check();
    EXPECT_EQ(m->getLastUpdateTime(), kStart + 600) << "full: the clock only restarts";
    EXPECT_EQ(m->addCurrentTrials(-1), 49);
    s.clock().advance(9);
    m->check();
    EXPECT_EQ(s.count(), 49);
    s.clock().advance(1);
    m->check();
    EXPECT_EQ(s.count(), 50) << "a full period after the last check that found the count full";

    // update itself ignores the time: a count above the maximum comes down to it; check never
    // does, because it finds the count full first.
    m->addCurrentTrials(5);
    // addCurrentTrials went past the maximum, 50 + 5 = 55, without clamping. The 100 s make ten
    // periods due, so the unchanged count shows that check stops at a full count before applying
    // them.
    s.clock().advance(100);
    m->check();
    EXPECT_EQ(s.count(), 55);
    m->update();
    EXPECT_EQ(s.count(), 50);
}

// With a step of -1 the minimum takes the role of the bound: three periods take 5 to 2, then ten
// more would reach -8 but stop at 0.
TEST(VLTrialsManager, ANegativeStepTakesCreditsDownToTheMinimum) {
    Trials s;
    auto m = TrialsManager::create(*s.t, {.trialsForUpdate = -1});
    s.setCount(5);
    s.clock().advance(30);
    m->check();
    EXPECT_EQ(s.count(), 2);
    s.clock().advance(100);
    m->check();
    EXPECT_EQ(s.count(), 0);
    EXPECT_TRUE(m->isMin());
    s.clock().advance(50);
    m->check();
    // 30 + 100 + 50 = 180 s in total. The last check changed no credit yet still moved the stored
    // time.
    EXPECT_EQ(m->getLastUpdateTime(), kStart + 180) << "empty: the clock is held at each check";
    EXPECT_EQ(m->timeToMinTrials(), 0);
    EXPECT_EQ(m->timeToTrials(1), HUGE_VAL) << "a negative step never rises";
}

TEST(VLTrialsManager, TheTimesToACount) {
    Trials s;
    auto m = TrialsManager::create(*s.t);
    // Each case reads count, target, expected seconds. From 47 to 50 is three credits of 10 s, so
    // 30. A positive step never comes down from 55 to 50, hence infinity, while a target of 60
    // asked for at the maximum of 50 gives 0 instead of an endless wait.
    struct Case {
        double count, trials, seconds;
    } cases[] = {{47, 50, 30}, {50, 50, 0}, {55, 50, HUGE_VAL}, {50, 60, 0}, {10, 10, 0}, {10, 12, 20}};
    // The clock stands still since the manager was created, so a whole period is always left and
    // the results are exact multiples of 10.
    for (const auto& c : cases) {
        s.setCount(c.count);
        EXPECT_EQ(m->timeToTrials(c.trials), c.seconds) << c.count << " -> " << c.trials;
    }
    s.setCount(47);
    EXPECT_EQ(m->timeToMaxTrials(), 30);
    EXPECT_EQ(m->timeToFullTrials(), 30);
    m->setTrialsForUpdate(0);
    EXPECT_EQ(m->timeToMaxTrials(), HUGE_VAL);
    // A hundred periods pass, each worth 0 credits.
    s.clock().advance(1000);
    m->check();
    EXPECT_EQ(s.count(), 47) << "a step of 0 gives nothing";
}

TEST(VLTrialsManager, AClockSetBackGrantsNothingUntilItPassesTheStoredTimeOrIsFixed) {
    Trials s;
    auto m = TrialsManager::create(*s.t);
    s.setCount(0);
    // Frozen: however often the owner checks, nothing comes.
    for (int i = 0; i < 5; ++i) m->check();
    EXPECT_EQ(s.count(), 0);

    s.clock().set(kStart - 3600);
    m->check();
    EXPECT_EQ(s.count(), 0);
    // The next credit is due at the stored time plus one period, and the clock is 3600 s before
    // the stored time: 3600 + 10.
    EXPECT_EQ(m->timeToUpdate(), 3610) << "above a period while the clock is behind";
    const vl::NegativeTime behind = m->checkForNegativeTime();
    EXPECT_TRUE(behind.negative);
    // The size is the distance without its sign; the difference is the clock minus the stored
    // time, so it is negative here.
    EXPECT_EQ(behind.size, 3600);
    EXPECT_EQ(behind.difference, -3600);
    EXPECT_EQ(m->getLastUpdateTime(), kStart) << "asked without fixing: the stored time stays";

    // Passing the stored time again, regeneration resumes from it.
    s.clock().set(kStart + 20);
    // Periods count from the untouched stored time, so 20 s past it give two credits; the hour
    // spent behind neither adds nor costs anything.
    m->check();
    EXPECT_EQ(s.count(), 2);

    // Or the period restarts now.
    s.clock().set(kStart - 100);
    // The result describes what was found before the fix, so it is still negative, while the
    // stored time has already moved to the present. Without that move the 10 s below would leave
    // the clock behind and earn nothing.
    EXPECT_TRUE(m->checkForNegativeTime(true).negative);
    EXPECT_EQ(m->getLastUpdateTime(), kStart - 100);
    EXPECT_FALSE(m->checkForNegativeTime().negative);
    s.clock().advance(10);
    m->check();
    EXPECT_EQ(s.count(), 3);

    // Set forward by a year: what the whole periods give, held at the maximum.
    s.clock().advance(365 * 24 * 3600.0);
    m->check();
    EXPECT_EQ(s.count(), 50);
    // Fractions of a second do not count.
    s.clock().advance(0.999);
    // The remaining time stays 10 rather than 9.001.
    EXPECT_EQ(m->timeToUpdate(), 10);
}

// The installation outlives both runs and carries the stored data between them; the inner scope
// ends the first run before the second starts.
TEST(VLTrialsManager, TheLastUpdateTimeOutlivesARestart) {
    persistence_testing::Installation install;
    {
        auto run = install.start();
        auto m = TrialsManager::create(run->app(), {.key = "lives"});
        run->app().get<vl::VLCredits>().setCredits("kCreditTrial", 1);
        run->app().get<engine::WallClock>().advance(25);
        // The argument is dontSave. 25 s give two credits, 1 + 2 = 3, and the stored time is that
        // of the check, 25 s in rather than 20.
        m->check(true);
        EXPECT_EQ(run->app().get<vl::VLCredits>().getCredits("kCreditTrial"), 3);
        EXPECT_EQ(run->app().get<vl::VLSettingsFile>().read("lives")["lastUpdateTime"], Value(kStart + 25))
            << "the time is saved whatever dontSave says";
        // A manager whose record is never saved.
        (void)TrialsManager::create(run->app(), {.key = "unsaved"});
    }
    auto run = install.start();
    // The clock is set before the managers are created, because one without a saved record takes
    // the current time as its last update.
    run->app().get<engine::WallClock>().set(kStart + 25 + 3600);
    auto m = TrialsManager::create(run->app(), {.key = "lives"});
    m->check();
    EXPECT_EQ(run->app().get<vl::VLCredits>().getCredits("kCreditTrial"), 50) << "the hour away is caught up";
    auto fresh = TrialsManager::create(run->app(), {.key = "unsaved"});
    EXPECT_EQ(fresh->getLastUpdateTime(), kStart + 25 + 3600) << "its clock starts again";
}

TEST(VLTrialsManager, TheDatabaseModelKeepsItsRowAcrossARestart) {
    persistence_testing::Installation install;
    // Run once per App, since the class and the global are set up on the App itself. The table is
    // created only if absent, so the second run finds the first run's row.
    auto declare = [](engine::App& app) {
        auto cls = vl::ModelClass::declare(
            app, {"VLTrialsManagerPersistence", "data.db",
                  "CREATE TABLE IF NOT EXISTS vltrialsmanagerpersistence (id TEXT PRIMARY KEY, lastUpdateTime REAL)", {}});
        // The global has to exist before the persistence module is used: without it the model
        // raises the error checked at the end of this test.
        vl::setGlobal(app, "VLTrialsManagerPersistence", Value(cls));
        Value persistence = vl::require(app, vl::libModule(app, tm::VLTrialsManagerDBPersistenceModel));
        Value factory = vl::require(app, vl::libModule(app, tm::VLTrialsManagerDBPersistenceFactory));
        return factory.get("createDBPersistence").call({Value::record({{"persistence", persistence}})});
    };
    {
        auto run = install.start();
        Value model = declare(run->app());
        auto m = TrialsManager::create(run->app(), {.persistenceModel = model});
        EXPECT_EQ(m->getLastUpdateTime(), kStart) << "the row is made at once";
        run->app().get<engine::WallClock>().advance(42);
        m->check();
        EXPECT_EQ(m->getLastUpdateTime(), kStart + 42);
        EXPECT_TRUE(run->takeHits().empty());
    }
    auto run = install.start();
    Value model = declare(run->app());
    EXPECT_EQ(TrialsManager::create(run->app(), {.persistenceModel = model})->getLastUpdateTime(), kStart + 42);
    // No check is made in this run, so the four credits, from 42 s at 10 s each, were saved by the
    // first one.
    EXPECT_EQ(run->app().get<vl::VLCredits>().getCredits("kCreditTrial"), 4);

    testing_support::TestApp bare;
    EXPECT_EQ(errorOf([&] { vl::trialsManagerPersistenceModel(*bare); }),
              "ERROR :: VLTrialsManagerDBPersistenceModel :: VLTrialsManager :: Missing VLTrialsManagerPersistence "
              "database declaration in ModelDeclarations. Check usage details in VLTrialsManager header");
}

TEST(VLTrialsManager, TheDynamicFaceAndItsMessages) {
    Trials s;
    Value module = vl::require(*s.t, vl::libModule(*s.t, tm::VLTrialsManager));
    Value params = Value::record({{"maxTrials", 5}});
    Value m = module.get("new").call({params});
    EXPECT_EQ(params["updateTime"], Value(10)) << "the caller's record is completed";
    EXPECT_EQ(params["trialsCredit"], Value("kCreditTrial"));
    EXPECT_TRUE(params["persistenceModel"].isObject()) << "the settings model by default";
    EXPECT_EQ(m["params"], params);
    // The instance is passed explicitly as the first argument, which is why the messages below
    // call the value argument #2.
    m.get("setMaxTrials").call({m, 7});
    EXPECT_EQ(params["maxTrials"], Value(7)) << "the setters change the parameters in place";
    EXPECT_EQ(m.get("getMaxTrials").call({m}), Value(7));
    // Ten periods are due, but the maximum just changed to 7 holds the count there.
    s.clock().advance(100);
    m.get("check").call({m});
    EXPECT_EQ(s.count(), 7);
    EXPECT_EQ(m.get("isMaxed").call({m}), Value(true));
    const Value negative = m.get("checkForNegativeTime").call({m});
    // Through this face the result is indexed from 1, the flag first and then a number, where the
    // C++ call returns a struct.
    EXPECT_EQ(negative[1], Value(false));
    EXPECT_EQ(negative[2], Value(0));

    auto error = [&](const char* setter, const Value& v) { return errorOf([&] { m.get(setter).call({m, v}); }); };
    EXPECT_EQ(error("setUpdateTime", "x"),
              "ERROR : VLTrialsManager : setUpdateTime - expected type number on argument #2 got string instead");
    EXPECT_EQ(error("setTrialsForUpdate", true),
              "ERROR : VLTrialsManager : setTrialsForUpdate - expected type number on argument #2 got boolean instead");
    // The setters of the bounds also add the offending value to the message; the two above give
    // only its type.
    EXPECT_EQ(error("setMaxTrials", "lots"),
              "ERROR : VLTrialsManager : setMaxTrials - expected type number on argument #2 got string instead, with value lots");
    EXPECT_EQ(error("setMinTrials", Value()),
              "ERROR : VLTrialsManager : setMinTrials - expected type number on argument #2 got nil instead, with value nil");
    EXPECT_EQ(errorOf([&] { m.get("isMaxed").call({}); }),
              "ERROR : VLTrialsManager : isMaxed : trialsManager instance expected got nil instead.");
    // A period of zero or less would make every check apply endless periods.
    EXPECT_EQ(error("setUpdateTime", 0),
              "ERROR : VLTrialsManager : setUpdateTime - the period must be a positive number of seconds, got 0");
    EXPECT_EQ(errorOf([&] { module.get("new").call({Value::record({{"updateTime", -1}})}); }),
              "ERROR : VLTrialsManager : new - the period must be a positive number of seconds, got -1");
    // The refused values, including the 0, left the period as it was.
    EXPECT_EQ(m.get("getUpdateTime").call({m}), Value(10));
}

}  // namespace
