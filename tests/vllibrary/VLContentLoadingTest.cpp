// The loading content on its stack: its time, the launch image and the loading sprite, the
// builders, the touch lock, and leaving while covered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLContents/VLContentLoading/VLContentLoading.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace {

using content_testing::Clock;
using testing_support::TestApp;
using vl::ContentLoading;
using vl::ContentStack;
using vl::Value;

// Fixture whose stack is started before a test pushes anything, since the pushed content is
// expected to start at once. The helper push records a callback into calls when the test gives
// none, and sets the clock's mark, so the times passed to clock.at count from the last push.
struct Loading : ::testing::Test {
    TestApp t;
    Clock clock{*t};
    std::shared_ptr<ContentStack> stack = ContentStack::create(*t);
    std::vector<std::string> calls;
    void SetUp() override { stack->gameObject_start(); }
    std::shared_ptr<ContentLoading> push(vl::LoadingContentParams params = {}) {
        // The default callback captures the fixture, so it writes into the calls list of the
        // running test; a callback set by the test is kept as it is.
        if (!params.callback) params.callback = [this] { calls.push_back("callback"); };
        clock.mark();
        // The cast yields null if the stack pushed something other than a loading content, which
        // the first test checks before using the result.
        return std::dynamic_pointer_cast<ContentLoading>(stack->pushContentAndStart(
            Value(vl::libModule(*t, vl::modules::VLContents::VLContentLoading::VLContentLoading)), {params.record()}));
    }
};

TEST_F(Loading, StaysFiveSecondsWithTheLaunchImageAndTheSpriteThenLeaves) {
    auto loading = push();
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->isVisible());
    ASSERT_NE(loading->launchImage(), nullptr);
    EXPECT_EQ(loading->launchImage()->x(), 160);
    EXPECT_EQ(loading->launchImage()->y(), 240);
    auto sprite = std::dynamic_pointer_cast<vl::LoadingSprite>(loading->loading());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->x(), 160);
    EXPECT_EQ(sprite->y(), 340);
    EXPECT_TRUE(sprite->sprite()->isPlaying());  // a life-cycle child, started with the content
    // 4999 and 5000 bracket the default time: one millisecond earlier the content is still on top
    // and nothing has been called; at 5000 it is gone and the callback has run exactly once.
    clock.at(4999);
    EXPECT_EQ(stack->peekContent(), loading);
    EXPECT_TRUE(calls.empty());
    clock.at(5000);
    EXPECT_TRUE(loading->isRemoved());
    EXPECT_FALSE(sprite->isAlive());
    EXPECT_EQ(calls, std::vector<std::string>{"callback"});
}

TEST_F(Loading, TheSpriteHoldsItsLastFrameTwiceAndLoops) {
    auto loading = push();
    auto sprite = std::dynamic_pointer_cast<vl::LoadingSprite>(loading->loading())->sprite();
    // The sprite exposes only a frame index, so the names are looked up in the same sheet and
    // compared by index.
    const auto info = vl::scaledImageSheet(*t, vl::libModule(*t, vl::modules::VLAssets::VLContentLoading::VLContentLoadingSheet));
    auto frameName = [&] {
        for (const char* name : {"loading1", "loading2", "loading3", "loading4"})
            if (info->getFrameIndex(name) == sprite->sheetFrame()) return std::string(name);
        return std::string("?");
    };
    // Sampled in the middle of each 140 ms step, over two cycles.
    std::vector<std::string> seen;
    // Five steps of 140 ms make a cycle of 700 ms. Step 4 samples at 630 ms and still sees
    // loading4; step 5 samples at 770 ms and sees loading1 again. The last sample, at 1330 ms, is
    // well inside the default five seconds, so the sprite is still there.
    for (int step = 0; step < 10; ++step) {
        clock.at(step * 140 + 70);
        seen.push_back(frameName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"loading1", "loading2", "loading3", "loading4", "loading4", "loading1",
                                              "loading2", "loading3", "loading4", "loading4"}));
}

TEST_F(Loading, WithoutBackgroundOnlyTheLoadingObjectShowsOverALockThatSwallowsTouches) {
    int under = 0;
    auto scene = engine::Rect::create(320, 480);
    scene->setPosition(160, 240);
    (void)scene->addEventListener("touch", [&](const Value&) { return ++under, true; });
    // Index 0 puts the scene beneath the content stack, where a touch arrives only if nothing
    // above it takes it.
    t->get<engine::Display>().stage()->insert(0, scene);
    auto loading = push({.disableBackground = true});
    EXPECT_EQ(loading->launchImage(), nullptr);
    EXPECT_NE(loading->loading(), nullptr);
    // The scene covers the whole 320 by 480 area, so the point (40, 40) lies on it and a count of
    // zero means the touch was stopped above it.
    content_testing::tap(*t, 40, 40);
    EXPECT_EQ(under, 0);
}

TEST_F(Loading, BuildersReplaceTheSpriteAndAddAboveTheImage) {
    auto plain = engine::Rect::create(20, 20);  // no life cycle: simply shown
    auto extra = vl::GameObjectGroup::create(*t);
    auto loading = push({.loadingTime = 300,
                         .extraContentBuilder = [&] { return extra; },
                         .loadingBuilder = [&] { return plain; },
                         .loadingX = 30,
                         .loadingY = 40});
    EXPECT_EQ(loading->loading(), plain);
    EXPECT_EQ(plain->x(), 30);
    EXPECT_EQ(plain->y(), 40);
    EXPECT_EQ(loading->child(2), extra);  // the lock, the image, the extra content, the loading object
    EXPECT_EQ(loading->child(3), plain);
    // Unlike the plain rectangle, the group has a life cycle: it lives from the content's start
    // and ends with it at 300 ms.
    EXPECT_TRUE(extra->isAlive());
    clock.at(300);
    EXPECT_FALSE(extra->isAlive());
    EXPECT_TRUE(loading->isRemoved());
}

TEST_F(Loading, CoveredWhenItsTimeEndsItLeavesOnceExposedAndCallsBackAtOnce) {
    auto loading = push({.loadingTime = 500});
    stack->pushContentAndStart(Value(0));  // the placeholder covers it
    clock.at(500);
    // The callback does not wait for the content to be exposed: it runs at 500 ms, while the
    // content itself stays on the stack, marked for removal.
    EXPECT_EQ(calls, std::vector<std::string>{"callback"});
    EXPECT_FALSE(loading->isRemoved());
    EXPECT_TRUE(stack->willAutoPop(loading.get()));
    // This pops the placeholder on top; the marked loading content, now exposed, leaves in the
    // same call, so one pop empties a stack of two.
    stack->popContent();
    EXPECT_TRUE(loading->isRemoved());
    EXPECT_TRUE(stack->isEmpty());
}

}  // namespace
