// The App's wall clock: frozen in a headless App, settable and movable, the system clock in a
// windowed one.
#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::WallClock;

TEST(WallClock, AHeadlessAppsClockStandsUntilSetOrMoved) {
    testing_support::TestApp t;
    auto& clock = t->get<WallClock>();
    EXPECT_TRUE(clock.frozen());
    EXPECT_EQ(clock.now(), WallClock::kHeadlessStart);
    t->runtime().advanceFrames(600);  // the virtual clock moves, the wall clock does not
    EXPECT_EQ(clock.now(), WallClock::kHeadlessStart);
    clock.set(1'234'567'890.5);
    EXPECT_EQ(clock.now(), 1'234'567'890.5);
    clock.advance(86400);
    EXPECT_EQ(clock.now(), 1'234'654'290.5);
}

TEST(WallClock, AWindowedAppsClockIsTheSystemClockUntilFrozen) {
    testing_support::TestApp t({}, testing_support::AppMode::Windowed);
    auto& clock = t->get<WallClock>();
    EXPECT_FALSE(clock.frozen());
    const double before = WallClock::systemNow();
    const double read = clock.now();
    EXPECT_LE(before, read);
    EXPECT_LE(read, WallClock::systemNow());
    clock.set(10);
    EXPECT_EQ(clock.now(), 10);
    clock.followSystemClock();
    EXPECT_GE(clock.now(), before);
}

}  // namespace
