// The library's typed events: each record view has the fields dynamic listeners have always
// read, in their order, and a record sent by name reads back into the same struct.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Group.hpp"
#include "engine/input/Accelerometer.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAccelerometerControl.hpp"
#include "vllibrary/VLChronometer.hpp"
#include "vllibrary/VLParticleLoader.hpp"
#include "vllibrary/VLPowerBar.hpp"
#include "vllibrary/VLReactionTimer.hpp"
#include "vllibrary/VLStage.hpp"
#include "vllibrary/VLTouchControl.hpp"

namespace {

using vl::Value;

// "key=value" of every field in order; objects show as "object".
std::string fields(const Value& record) {
    std::string out;
    // The entries are walked in the table's own order, so the text fails to match when a field
    // moves as well as when one is missing or added.
    for (const auto& [k, v] : record.asTable()->entries()) {
        if (!out.empty()) out += ' ';
        out += k.toString() + '=' + (v.isObject() ? std::string("object") : v.toString());
    }
    return out;
}

// Returns a function that builds the event once and gives two records: the direct view, and the
// view after reading that record back into the struct. A field which fromValue loses or changes
// shows up only in the second. The type is named at each use because a lambda does not let E be
// deduced through std::function.
template <engine::TypedEvent E>
std::function<std::pair<Value, Value>()> viewAndReread(std::function<E()> make) {
    return [make] {
        const E e = make();
        return std::pair{e.toValue(), E::fromValue(e.toValue()).toValue()};
    };
}

TEST(LibraryEvents, RecordViewsKeepTheirFieldsAndOrderAndReadBack) {
    testing_support::TestApp t;
    auto chronometer = vl::Chronometer::create(*t);
    auto group = engine::Group::create();
    auto bar = std::make_shared<vl::VLPowerBar>(*t);
    auto timer = vl::ReactionTimer::create(*t);
    // By the expected text below: id 7, now at 130, 320, started at 100, 300, at time 50, with the
    // group as its target.
    engine::TouchEvent touch{engine::TouchPhase::Moved, 7, 130, 320, 100, 300, 50, group};
    // These values differ on purpose from the control event's own ones below: the view must show
    // xGravity 0.2 from the event, not 0.1 from this reading, while zGravity -0.9 does come from
    // the reading.
    engine::AccelerometerEvent reading{{0.1, 0, -0.9, 0.05, 0.02, 0}, false, 0.05};

    // The event is made only when the case runs, inside its trace. The makers capture the test's
    // locals by reference, so they must run before the test ends.
    struct Case {
        const char* what;
        std::function<std::pair<Value, Value>()> make;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"chronometer, time changed", viewAndReread<vl::ChronometerEvent>([&] {
             return vl::ChronometerEvent{vl::ChronometerPhase::TimeChanged, chronometer, 1000, 3, 2.5, 1.5};
         }),
         "name=chronometer phase=timeChanged target=object tick=1000 tickCount=3 time=2.5 elapsedTime=1.5"},
        {"chronometer, time up: no elapsed time", viewAndReread<vl::ChronometerEvent>([&] {
             // The 9 passed as elapsed time must not appear: at time up the view leaves that field
             // out, though the struct still holds it.
             return vl::ChronometerEvent{vl::ChronometerPhase::TimeUp, chronometer, 1, 60, 0, 9};
         }),
         "name=chronometer phase=timeUp target=object tick=1 tickCount=60 time=0"},
        {"stage, add", viewAndReread<vl::StageEvent>([&] {
             return vl::StageEvent{group, vl::StagePhase::Add, Value("item")};
         }),
         "name=stage target=object phase=add item=item"},
        {"stage, low buffer: no item", viewAndReread<vl::StageEvent>([&] {
             // An empty item leaves the field out of the record altogether; it is not written as a
             // nil entry.
             return vl::StageEvent{group, vl::StagePhase::LowBuffer, {}};
         }),
         "name=stage target=object phase=lowBuffer"},
        {"power bar", viewAndReread<vl::PowerBarEvent>([&] {
             return vl::PowerBarEvent{bar, vl::PowerBarPhase::Resume, 42};
         }),
         "name=powerBar target=object phase=resume value=42"},
        {"reaction timer", viewAndReread<vl::ReactionTimerEvent>([&] {
             return vl::ReactionTimerEvent{timer, vl::ReactionTimerPhase::Goal, 100, 350, 250};
         }),
         "name=reactionTimer target=object phase=goal startTime=100 stopTime=350 reactionTime=250"},
        {"emitter", viewAndReread<vl::EmitterEvent>([&] {
             return vl::EmitterEvent{vl::EmitterPhase::Ended, group};
         }),
         "name=emitter phase=ended target=object"},
        {"touch control, a touch", viewAndReread<vl::TouchControlEvent>([&] {
             // With the touch attached, the view takes on its id, start point, time and target as
             // well, placed between the phase and the end of the record.
             return vl::TouchControlEvent{touch.phase, touch.x, touch.y, touch};
         }),
         "name=touchControl phase=moved id=7 x=130 y=320 xStart=100 yStart=300 time=50 target=object"},
        {"touch control, closing", viewAndReread<vl::TouchControlEvent>([&] {
             // Without a touch only the name, the phase and the position remain, and reading back
             // must not invent an id or a target.
             return vl::TouchControlEvent{engine::TouchPhase::Ended, 12, 34, std::nullopt};
         }),
         "name=touchControl phase=ended x=12 y=34"},
        {"touch control, closing without a position", viewAndReread<vl::TouchControlEvent>([&] {
             // A missing position drops x and y; writing them as 0 would look like a real point to
             // a listener.
             return vl::TouchControlEvent{engine::TouchPhase::Ended, std::nullopt, std::nullopt, std::nullopt};
         }),
         "name=touchControl phase=ended"},
        {"accelerometer control", viewAndReread<vl::AccelerometerControlEvent>([&] {
             return vl::AccelerometerControlEvent{reading, 200, 240, 0.2, 0, 0.1, -0.02, 0.3, -0.04};
         }),
         "name=accelerometerControl xGravity=0.2 yGravity=0 zGravity=-0.9 xInstant=0.1 yInstant=-0.02 zInstant=0 "
         "isShake=false deltaTime=0.05 x=200 y=240 xGravityTotal=0.3 yGravityTotal=-0.04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [view, reread] = c.make();
        EXPECT_EQ(fields(view), c.expected);
        // Comparing the reread view with the same text, not with the first view, catches an error
        // made in both directions.
        EXPECT_EQ(fields(reread), c.expected);
    }
}

TEST(LibraryEvents, TypedListenersOfTheFramePathsMakeNoRecords) {
    // The frame, a chronometer ticking every frame and the tilt control's readings, each heard
    // only by typed listeners, for two seconds: no record is made; one dynamic listener of the
    // chronometer then makes one record per tick.
    testing_support::TestApp t;
    auto& rt = t->runtime();
    // A tick of 1 is shorter than a frame, yet the chronometer notifies once a frame at most, as
    // the ten records for ten frames at the end show.
    auto chronometer = vl::Chronometer::create(*t, {.tick = 1});
    auto tilt = vl::VLAccelerometerControl::create(*t);
    auto& accelerometer = t->get<engine::Accelerometer>();
    // Twenty readings a second over the two seconds give about 40; the check asks for 39, which
    // leaves room for one falling outside the frames counted.
    accelerometer.setFrequency(20);
    // A tilt other than zero gives the readings something to carry, so the gravity check at the
    // end proves that they reached the control.
    accelerometer.setTiltTarget(0.4);
    int frames = 0, ticks = 0, readings = 0;
    auto owner = std::make_shared<int>(0);
    (void)rt.on<engine::EnterFrameEvent>(owner, [&](const engine::EnterFrameEvent&) { ++frames; });
    (void)rt.on<vl::ChronometerEvent>(owner, [&](const vl::ChronometerEvent&) { ++ticks; });
    (void)rt.on<vl::AccelerometerControlEvent>(owner, [&](const vl::AccelerometerControlEvent&) { ++readings; });
    chronometer->start();
    tilt->activate();
    accelerometer.start();
    // Records made while things start up are kept out of the count. These two frames do count for
    // the frame listener, hence 2 + 120 = 122 below.
    rt.advanceFrames(2);  // past the start
    // The counter covers the tables created so far and is not reset, so only the difference
    // between two readings means something.
    const auto tables = vl::Table::createdCount();
    rt.advanceFrames(120);
    EXPECT_EQ(vl::Table::createdCount() - tables, 0u);
    EXPECT_EQ(frames, 122);
    EXPECT_GE(ticks, 120);
    EXPECT_GE(readings, 39);
    EXPECT_GT(tilt->xGravity(), 0);

    // The typed listeners stay connected. The ten new tables therefore come from the one dynamic
    // listener, one record for each tick and none for the typed side.
    int heard = 0;
    (void)rt.addEventListener(vl::kChronometerEvent, owner, [&](const Value&) { return ++heard, false; });
    const auto before = vl::Table::createdCount();
    rt.advanceFrames(10);
    EXPECT_EQ(heard, 10);
    EXPECT_EQ(vl::Table::createdCount() - before, 10u);
}

}  // namespace
