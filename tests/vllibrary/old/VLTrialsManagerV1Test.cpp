// The first form of the regenerating credit, reached by its versioned name on the frozen wall
// clock: what it adds for whole periods, the clock restarting only after a whole period, its own
// time to a full count, the record under "kTrialsManagerKey", and the plain name keeping the
// current manager.
#include <gtest/gtest.h>

#include "engine/WallClock.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/old/VLTrialsManager-v1.hpp"

namespace {

using vl::Value;
// The time at which a fresh headless app's clock starts. Expected times are written as this plus
// the seconds advanced.
constexpr double kStart = engine::WallClock::kHeadlessStart;

// Time moves only through advance(), and the count is the balance of "kCreditTrial", the credit
// used when init names no other.
struct Legacy {
    testing_support::TestApp t;
    Value m = vl::require(*t, "VLTrialsManager-v1");
    Value call(const char* op, vl::Args args = {}) { return m.get(op).call(args); }
    void advance(double s) { t->get<engine::WallClock>().advance(s); }
    void setCount(double n) { t->get<vl::VLCredits>().setCredits("kCreditTrial", n); }
    double count() { return t->get<vl::VLCredits>().getCredits("kCreditTrial"); }
    // Reads the record through the settings file, not from the manager, so the tests see what was
    // really stored.
    Value stored() { return t->get<vl::VLSettingsFile>().read(vl::TrialsManagerV1::kKey)["lastUpdateTime"]; }
};

TEST(VLTrialsManagerV1, OnlyTheVersionedNameLoadsIt) {
    testing_support::TestApp t;
    const Value legacy = vl::require(*t, "VLTrialsManager-v1");
    ASSERT_TRUE(vl::objectOf<vl::TrialsManagerV1>(legacy));
    // Both spellings of the versioned name must lead to one and the same object, not merely to two
    // of the same type.
    EXPECT_EQ(vl::objectOf<vl::TrialsManagerV1>(vl::require(*t, vl::modules::old::VLTrialsManager_v1)),
              vl::objectOf<vl::TrialsManagerV1>(legacy));
    EXPECT_FALSE(vl::objectOf<vl::TrialsManagerV1>(vl::require(*t, vl::modules::VLTrialsManager::VLTrialsManager)));
    EXPECT_FALSE(vl::objectOf<vl::TrialsManagerV1>(vl::require(*t, "VLTrialsManager")));
}

TEST(VLTrialsManagerV1, WholePeriodsAddUnitsUpToTheMaximumAndDropTheRest) {
    struct Case {
        double balance, elapsed, after;
    };
    // A period is 10 s, adds one unit, and the maximum is 50. From 45, 35 s hold three whole
    // periods, giving 48, and the remaining 5 s are lost as the clock restarts at 35. From 49, ten
    // units are cut to the one missing, and 9 s add nothing.
    for (const Case c : {Case{45, 35, 48}, Case{49, 100, 50}, Case{50, 30, 50}, Case{10, 9, 10}}) {
        Legacy s;
        s.call("init");
        EXPECT_EQ(s.stored(), Value(kStart)) << "init stores the clock";
        s.setCount(c.balance);
        s.advance(c.elapsed);
        s.call("check");
        EXPECT_EQ(s.count(), c.after) << c.balance << " after " << c.elapsed << " s";
        EXPECT_EQ(s.stored(), Value(c.elapsed >= 10 ? kStart + c.elapsed : kStart))
            << "the clock restarts once a whole period passed, also when full";
    }
}

TEST(VLTrialsManagerV1, TimesToTheNextUnitAndToAFullCount) {
    Legacy s;
    // Only the units per period change; the period of 10 s and the maximum of 50 stay at their
    // defaults.
    s.call("init", {Value::record({{"trialsForUpdate", 2}})});
    s.setCount(40);
    s.advance(9);
    EXPECT_EQ(s.call("timeToUpdate"), Value(1));
    s.advance(3);
    // 10 - 12 = -2: the time goes below zero, because asking for it adds no units and doesn't
    // restart the clock.
    EXPECT_EQ(s.call("timeToUpdate"), Value(-2));
    EXPECT_EQ(s.call("timeToFullTrials"), Value(100)) << "ten missing units, a period each, whatever the step";
    EXPECT_EQ(s.call("isMaxed"), Value(false));
    // The argument counts periods: ten of them at two units each make twenty, of which 40 can take
    // only ten.
    s.call("update", {Value(10)});
    EXPECT_EQ(s.count(), 50) << "twenty units cut to the ten missing";
    EXPECT_EQ(s.call("isMaxed"), Value(true));
    EXPECT_EQ(s.call("timeToFullTrials"), Value(0));
}

TEST(VLTrialsManagerV1, ASecondInitReplacesTheParametersAndKeepsTheStoredTime) {
    Legacy s;
    s.call("init");
    s.advance(15);
    // The stored time is still that of the first init, so the 15 s already passed count for the
    // new settings: 15 / 5 = 3 units. A restart here would leave nothing for check to add.
    s.call("init", {Value::record({{"updateTime", 5}, {"trialsCredit", "lives"}})});
    EXPECT_EQ(s.stored(), Value(kStart));
    s.call("check");
    EXPECT_EQ(s.t->get<vl::VLCredits>().getCredits("lives"), 3) << "three periods of 5 s on the new credit";
    EXPECT_EQ(s.count(), 0);
}

}  // namespace
