// Screen capture through the scripted Windows Phone host: the per-frame request, its completion
// order, a request replacing another, save's region and path, waiting for the file, the bounded
// attempts, and the bounds capture placed where it was taken.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/platform/HostDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLWPWrappers/WPDisplayWrapper.hpp"

namespace {

using vl::Value;
using vl::WPDisplayWrapper;

// The double finds calls by exact name, so both strings must match what the wrapper sends, letter
// for letter.
constexpr const char* kTry = "WP8-Display.TryCaptureScreen";
constexpr const char* kBackground = "WP8-Display.SetBackgroundRendering";

// The host double is attached before the module is required, so a call made while the module loads
// would already reach it. The app is the first member and is therefore destroyed last, after the
// host handle and the module value.
struct DisplayApp {
    DisplayApp() {
        host = engine::HostDouble::attach(*t);
        module = vl::require(*t, vl::modules::VLWPWrappers::WPDisplayWrapper);
    }
    // Tests mix this accessor with the required module. Both reach the same state: a stop through
    // the module holds back a capture requested here.
    WPDisplayWrapper& wrapper() { return t->get<WPDisplayWrapper>(); }
    // The host answers the capture calls in turn with `answers` (then nothing).
    void answerCaptures(std::vector<Value> answers) {
        // The answers are copied into the handler, but the position is kept in the fixture through
        // this. The fixture must therefore stay in place while the host can call, and a second
        // script would carry on from the old count.
        host->on(kTry, [this, answers](const vl::Args&) {
            const std::size_t n = tries++;
            return n < answers.size() ? answers[n] : Value();
        });
    }
    void frames(int n) { t->runtime().advanceFrames(n); }
    testing_support::TestApp t;
    std::shared_ptr<engine::HostDouble> host;
    Value module;
    std::size_t tries = 0;
};

TEST(WPDisplayWrapper, ACaptureIsAskedEveryFrameUntilTheHostHasDoneIt) {
    DisplayApp a;
    // Only true ends the capture. False in the first frame and nil in the second both mean ask
    // again, so the callback runs in the third.
    a.answerCaptures({false, Value(), true});
    std::vector<std::string> order;
    // The callback takes a copy of the call names as it runs, which shows what the host had been
    // told before completion was reported.
    a.module.get("captureScreenToFile").call({Value("/tmp/shot.jpg"), Value(vl::Function([&](const vl::Args&) {
                                                  order = a.host->callNames();
                                                  return Value();
                                              }))});
    // The request itself only switches background rendering off; the first capture call waits for
    // the next frame.
    ASSERT_EQ(a.host->callNames(), (std::vector<std::string>{kBackground}));
    EXPECT_EQ(a.host->last(kBackground).get("enable"), Value(false));
    a.frames(1);
    const Value first = a.host->last(kTry);
    EXPECT_EQ(first.get("filename"), Value("/tmp/shot.jpg"));
    // Four zero bounds are how a capture without a region is sent.
    for (const char* bound : {"xMin", "xMax", "yMin", "yMax"}) EXPECT_EQ(first.get(bound), Value(0)) << bound;
    EXPECT_TRUE(order.empty());
    a.frames(2);
    // The second background call is already in the copy, so rendering is switched back on before
    // the callback runs.
    EXPECT_EQ(order, (std::vector<std::string>{kBackground, kTry, kTry, kTry, kBackground}));
    EXPECT_EQ(a.host->last(kBackground).get("enable"), Value(true));
    EXPECT_FALSE(a.wrapper().capturing());
    a.frames(3);
    EXPECT_EQ(a.host->callsOf(kTry).size(), 3u) << "nothing pending: nothing asked";
}

TEST(WPDisplayWrapper, ANewRequestDropsThePendingOne) {
    DisplayApp a;
    int firsts = 0, seconds = 0;
    a.wrapper().captureScreenToFile("/tmp/a.jpg", [&] { ++firsts; });
    // Nothing is scripted for the capture call yet, so the first request is asked once and stays
    // pending.
    a.frames(1);
    // The region is given as xMin, xMax, yMin, yMax: the checks below find 2 in xMax and 3 in
    // yMin.
    a.wrapper().captureScreenRegionToFile("/tmp/b.jpg", {1, 2, 3, 4}, [&] { ++seconds; });
    a.host->returns(kTry, true);
    a.frames(1);
    EXPECT_EQ(firsts, 0);
    EXPECT_EQ(seconds, 1);
    const Value last = a.host->last(kTry);
    EXPECT_EQ(last.get("filename"), Value("/tmp/b.jpg"));
    EXPECT_EQ(last.get("xMax"), Value(2));
    EXPECT_EQ(last.get("yMin"), Value(3));
}

TEST(WPDisplayWrapper, AHostThatNeverCapturesIsGivenUpAfterTheLastAttempt) {
    DisplayApp a;
    a.host->returns(kTry, false);
    int called = 0;
    a.wrapper().captureScreenToFile("/tmp/never.jpg", [&] { ++called; });
    // Each frame makes one attempt, so one frame fewer than the limit leaves the request pending
    // with a single attempt left.
    a.frames(WPDisplayWrapper::kMaxAttempts - 1);
    EXPECT_TRUE(a.wrapper().capturing());
    EXPECT_EQ(a.wrapper().attempts(), WPDisplayWrapper::kMaxAttempts - 1);
    a.frames(1);
    EXPECT_FALSE(a.wrapper().capturing());
    EXPECT_EQ(called, 0) << "a capture that never happened is not reported done";
    // Giving up has to restore background rendering just as success does, or the app would stay
    // with it switched off.
    EXPECT_EQ(a.host->last(kBackground).get("enable"), Value(true));
    EXPECT_TRUE(a.t->console().contains("WARNING : WPDisplayWrapper : capture - the host did not capture"));
    a.frames(5);
    EXPECT_EQ(a.host->callsOf(kTry).size(), static_cast<std::size_t>(WPDisplayWrapper::kMaxAttempts));
}

TEST(WPDisplayWrapper, SaveCapturesTheObjectsRegionAndMakesTheFileAvailable) {
    DisplayApp a;
    a.host->returns(kTry, true);
    auto box = engine::Rect::create(40, 20);
    box->setPosition(100, 50);
    a.t->get<engine::Display>().stage()->insert(box);
    const engine::Bounds bounds = box->contentBounds();

    a.module.get("save").call({Value(box), Value("card.jpg"), Value("temporary")});
    // Saving only files the request. The file counts as available once the host has answered true,
    // one frame later here.
    EXPECT_FALSE(a.wrapper().isFileAvailable());
    int ready = 0;
    a.wrapper().waitForFile([&] { ++ready; });
    a.frames(1);
    const Value asked = a.host->last(kTry);
    EXPECT_EQ(asked.get("filename"), Value(a.t->files().pathFor("card.jpg", engine::Directory::Temporary)));
    EXPECT_EQ(asked.get("xMin"), Value(bounds.xMin));
    EXPECT_EQ(asked.get("xMax"), Value(bounds.xMax));
    EXPECT_EQ(asked.get("yMin"), Value(bounds.yMin));
    EXPECT_EQ(asked.get("yMax"), Value(bounds.yMax));
    EXPECT_TRUE(a.wrapper().isFileAvailable());
    EXPECT_EQ(ready, 1);
    // The file stays available: each later wait is answered at once, once.
    a.wrapper().waitForFile([&] { ++ready; });
    // No frame has passed since the wait, so the callback ran inside the call. The two frames that
    // follow show that it is not kept and run again.
    EXPECT_EQ(ready, 2);
    a.frames(2);
    EXPECT_EQ(ready, 2);

    // Options as a record; without a file name nothing is asked and the file is no longer available.
    a.module.get("save").call({Value(box), Value::record({{"filename", "b.jpg"}, {"baseDir", "documents"}})});
    a.frames(1);
    EXPECT_EQ(a.host->last(kTry).get("filename"), Value(a.t->files().pathFor("b.jpg", engine::Directory::Documents)));
    // The count is taken after b.jpg was captured, so an equal count later means the save without
    // a name sent nothing, though it did withdraw the availability b.jpg had given.
    const std::size_t asks = a.host->callsOf(kTry).size();
    a.module.get("save").call({Value(), Value::table()});
    a.frames(2);
    EXPECT_FALSE(a.wrapper().isFileAvailable());
    EXPECT_EQ(a.host->callsOf(kTry).size(), asks);
}

TEST(WPDisplayWrapper, StoppedTheStepAsksNothing) {
    DisplayApp a;
    a.module.get("stop").call();
    // A request made while stopped is kept, not dropped: after start, one frame brings exactly one
    // ask. The callback may be null while the request is pending.
    a.wrapper().captureScreenToFile("/tmp/x.jpg", nullptr);
    a.frames(3);
    EXPECT_TRUE(a.host->callsOf(kTry).empty());
    a.module.get("start").call();
    a.frames(1);
    EXPECT_EQ(a.host->callsOf(kTry).size(), 1u);
}

TEST(WPDisplayWrapper, TheBoundsCaptureIsPlacedWhereItWasTaken) {
    DisplayApp a;
    auto box = engine::Rect::create(60, 40);
    box->setFill(engine::Color{0, 0.5, 1, 1});
    box->setPosition(100, 100);
    a.t->get<engine::Display>().stage()->insert(box);
    const Value image = a.module.get("captureBounds").call(
        {Value::record({{"xMin", 70}, {"yMin", 80}, {"xMax", 130}, {"yMax", 120}})});
    auto object = vl::objectOf<engine::DisplayObject>(image);
    // The checks below dereference the object, so the test must stop here if the value holds none.
    ASSERT_TRUE(object);
    // With both anchors at 0, x and y are the top left corner, hence xMin 70 and yMin 80. The size
    // follows from the bounds: 130 - 70 = 60 and 120 - 80 = 40.
    EXPECT_DOUBLE_EQ(object->x(), 70);
    EXPECT_DOUBLE_EQ(object->y(), 80);
    EXPECT_DOUBLE_EQ(object->anchorX(), 0);
    EXPECT_DOUBLE_EQ(object->anchorY(), 0);
    EXPECT_DOUBLE_EQ(object->contentWidth(), 60);
    EXPECT_DOUBLE_EQ(object->contentHeight(), 40);
}

}  // namespace
