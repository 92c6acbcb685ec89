// The map scroll on the virtual clock with touches through the real touch path (multitouch on
// for the pinches): a 2000 x 1000 map in a 320 x 400 view. Covered: the pan applied once a frame
// and clamped at the view's edges, the flick's numbers (100 units in 200 ms: 7 moves, about 43.5
// units) and the slow flick, the pinch's thresholds both ways (and with zoom off), the fit factor
// with and without limitByLargerSide, max winning over min and the fit, the sliders' visibility
// across zooms, two focus moves in a row, the overlay letting a tap through and panning a drag,
// the wheel's zoom, and the end of the map with its scroll group.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLMapScroll.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::MapScroll;
using vl::Value;

// Left, top, right and bottom in content coordinates, so the view's centre is (160, 240).
constexpr vl::MapBorders kView{0, 40, 320, 440};

// A complete scene for one test: app, finger, map group with its ground and a button, and the
// scroll under test. The app is declared first because members are initialised in that order and
// the finger is built from it.
struct Map {
    testing_support::TestApp t;
    testing_support::Finger finger{*t};
    std::shared_ptr<engine::Group> scene = engine::Group::create();
    std::shared_ptr<engine::Group> map = engine::Group::create();
    std::shared_ptr<engine::Rect> button = engine::Rect::create(40, 40);
    std::shared_ptr<MapScroll> scroll;
    int buttonTouches = 0;

    explicit Map(vl::MapZoomParams zoom = {.max = 4.0}, bool overlay = false, std::optional<vl::MapBarParams> bars = {}) {
        t->get<engine::Console>().capture();
        t->get<engine::Display>().stage()->setMultitouch(true);
        auto ground = engine::Rect::create(2000, 1000);
        // Rectangles are placed by their centre: 1000 - 2000 / 2 = 0 and 540 - 1000 / 2 = 40. The
        // button lies inside the ground, so the map's bounds are the ground's alone.
        ground->setPosition(1000, 540);  // the map's top-left corner on the view's
        map->insert(ground);
        button->setPosition(100, 100);
        (void)button->on<engine::TouchEvent>([this](const engine::TouchEvent&) { return ++buttonTouches, true; });
        map->insert(button);
        scene->insert(map);
        t->get<engine::Display>().stage()->insert(scene);
        scroll = MapScroll::addMapScrolling(*t, map, kView, bars, {}, zoom, overlay);
    }
    // The map's edges as seen on screen, after pan and zoom; xMin 0 and yMin 40 mean it sits flush
    // with the view's top-left corner.
    engine::Bounds bounds() const { return map->contentBounds(); }
    void frames(int n) { t->runtime().advanceFrames(n); }
};

TEST(MapScroll, APanIsAppliedOnceAFrameAndNeverUncoversTheView) {
    Map m;
    EXPECT_DOUBLE_EQ(m.bounds().xMin, 0);
    EXPECT_DOUBLE_EQ(m.bounds().yMin, 40);
    // The final false leaves the finger down, so the pan is checked before any release. The finger
    // goes 100 left and 50 up, which takes yMin from 40 to -10.
    m.finger.drag(250, 300, 150, 250, 4, 0, false);
    m.frames(1);
    EXPECT_DOUBLE_EQ(m.bounds().xMin, -100);
    EXPECT_DOUBLE_EQ(m.bounds().yMin, -10);
    EXPECT_DOUBLE_EQ(m.scroll->xOffset(), -100);
    m.finger.up(150, 250);
    m.frames(120);
    // Dragging right with the left edge on the view's: nothing past it.
    Map edge;
    edge.finger.drag(50, 300, 250, 300, 4, 400);
    edge.frames(60);
    EXPECT_DOUBLE_EQ(edge.bounds().xMin, 0);
    // 200 units in 400 ms is the same 0.5 a millisecond as the flick that flings in the next test,
    // yet the map stops at exactly -200. The length of the gesture decides, not its speed alone.
    edge.finger.drag(250, 300, 50, 100, 4, 400);  // up and left is free
    edge.frames(60);
    EXPECT_DOUBLE_EQ(edge.bounds().xMin, -200);
    EXPECT_DOUBLE_EQ(edge.bounds().yMin, -160);
}

TEST(MapScroll, AQuickFlickFlingsSevenMovesAndASlowOneDoesNot) {
    Map m;
    m.finger.drag(300, 240, 200, 240, 2, 200);  // 100 units in 200 ms: 0.5 a millisecond
    const double released = m.bounds().xMin;
    EXPECT_DOUBLE_EQ(released, -100);
    std::vector<double> moves;
    double last = released;
    for (int i = 0; i < 30; ++i) {
        m.frames(1);
        // Frames in which the map stood still are left out, so the vector's size is the number of
        // fling moves; 30 frames are more than enough for seven.
        if (m.bounds().xMin != last) moves.push_back(m.bounds().xMin - last);
        last = m.bounds().xMin;
    }
    ASSERT_EQ(moves.size(), 7u);
    // The first move is the finger's speed times one frame. With a 16.67 ms frame that is 8.33
    // units, and seven moves, each nine tenths of the one before, add up to the 43.47 expected
    // next.
    EXPECT_NEAR(moves.front(), -0.5 * engine::Runtime::kFrameMs, 1e-9);
    EXPECT_NEAR(last - released, -43.47, 0.01);
    EXPECT_FALSE(m.scroll->flinging());

    Map slow;
    slow.finger.drag(300, 240, 200, 240, 2, 250);
    slow.frames(30);
    EXPECT_DOUBLE_EQ(slow.bounds().xMin, -100) << "250 ms: no fling";
}

TEST(MapScroll, APinchZoomsPastATenthOfTheSquaredDistanceEitherWay) {
    struct Case {
        double to;
        double scale;
    };
    // The squared distance starts at 10000. At 105 it is 11025, a ratio of 1.1025, and at 104 it
    // is 10816, a ratio of 1.08, too little. Inwards the ratio is turned round: 10000 / 9025 is
    // about 1.108 and zooms, 10000 / 9216 is about 1.085 and does not.
    for (const Case& c : {Case{105, 1.05}, Case{104, 1}, Case{95, 0.95}, Case{96, 1}}) {
        Map m;
        testing_support::Finger a(*m.t, 1), b(*m.t, 2);
        a.down(100, 240);
        b.down(200, 240);
        b.move(200, 240);  // 100 apart: the distance a pinch starts from
        b.move(100 + c.to, 240);
        EXPECT_NEAR(m.map->xScale(), c.scale, 1e-12) << c.to;
        EXPECT_NEAR(m.map->yScale(), c.scale, 1e-12) << c.to;
    }
    Map off;
    off.scroll->canZoom(false);
    testing_support::Finger a(*off.t, 1), b(*off.t, 2);
    a.down(100, 240);
    b.down(200, 240);
    b.move(200, 240);
    // From 100 to 150 apart is far past the threshold, so only the switched-off zoom can keep the
    // scale at 1. The two frames that follow would apply a pending pan.
    b.move(250, 240);
    off.frames(2);
    EXPECT_DOUBLE_EQ(off.map->xScale(), 1);
    EXPECT_DOUBLE_EQ(off.bounds().xMin, 0) << "two fingers do not pan either";
}

TEST(MapScroll, TheFitFactorAndTheLimitsOfAZoom) {
    Map m;
    // The view needs 320 / 2000 = 0.16 of the map's width and 400 / 1000 = 0.4 of its height. The
    // larger factor is the one that still covers the view both ways; limitByLargerSide gives the
    // 0.16 instead.
    EXPECT_DOUBLE_EQ(m.scroll->getMaxZoomOut(), 0.4);
    m.scroll->zoom(0.1);
    EXPECT_DOUBLE_EQ(m.map->xScale(), 0.4) << "the map still covers the view";
    EXPECT_DOUBLE_EQ(m.bounds().yMin, 40);
    EXPECT_DOUBLE_EQ(m.bounds().yMax, 440);
    EXPECT_LE(m.bounds().xMin, 0);
    EXPECT_GE(m.bounds().xMax, 320);

    Map larger({.max = 4.0, .limitByLargerSide = true});
    EXPECT_DOUBLE_EQ(larger.scroll->getMaxZoomOut(), 0.16);

    // A min above the max cannot be met together with it, so the result shows which limit is
    // applied last.
    Map capped({.max = 1.2, .min = 2.0});
    capped.scroll->zoom(10);
    EXPECT_DOUBLE_EQ(capped.map->xScale(), 1.2) << "max wins over min";
    capped.scroll->zoom(0.01);
    EXPECT_DOUBLE_EQ(capped.map->xScale(), 1.2) << "and over the fit factor";
}

TEST(MapScroll, TheSlidersKeepTheirVisibilityAcrossZoomsAndFollowThePan) {
    Map m;
    EXPECT_TRUE(m.scroll->bottomSlider()->isVisible());
    EXPECT_FALSE(m.scroll->bottomBar()->isVisible()) << "the default tracks are hidden";
    // The slider's share of the view's width is the visible share of the map: 320 / 2000 = 0.16,
    // or 51.2 units.
    EXPECT_NEAR(m.scroll->bottomSlider()->contentWidth(), 320 * 0.16, 1e-9);
    const double before = m.scroll->bottomSlider()->x();
    m.finger.drag(300, 240, 100, 240, 4, 400);
    m.frames(2);
    // The slider runs against the map: 200 units of map to the left move it 200 / 2000 * 320 = 32
    // units to the right.
    EXPECT_NEAR(m.scroll->bottomSlider()->x() - before, 200.0 / 2000 * 320, 1e-9);
    m.scroll->zoom(2);
    EXPECT_TRUE(m.scroll->bottomSlider()->isVisible());
    m.scroll->hideBars();
    // A zoom changes the sliders' size, but it must not bring hidden ones back.
    m.scroll->zoom(0.5);
    EXPECT_FALSE(m.scroll->bottomSlider()->isVisible());
    EXPECT_FALSE(m.scroll->sideSlider()->isVisible());
    m.scroll->showBars();
    EXPECT_TRUE(m.scroll->sideSlider()->isVisible());
}

TEST(MapScroll, ASecondFocusMoveCancelsTheFirst) {
    Map m;
    std::vector<bool> heard;
    m.scroll->focusOnPoint(500, 300, [&](bool cancelled) { heard.push_back(cancelled); });
    m.frames(5);
    EXPECT_FALSE(m.scroll->mapControl()) << "off while focusing";
    m.scroll->focusOnPoint(800, 500, [&](bool cancelled) { heard.push_back(cancelled); });
    // No frame has passed since the second call, so the first callback hears its cancellation from
    // within that call. The second one hears false once its move is complete, and map control
    // returns with it.
    EXPECT_EQ(heard, (std::vector<bool>{true}));
    m.frames(30);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_TRUE(m.scroll->mapControl());
    // The point is at the view's centre (the map's own coordinates, centre-anchored).
    const engine::Point at = m.map->localToContent(800, 500);
    // Reaching the centre takes a shift of 160 - 800 = -640 and 240 - 500 = -260. The map still
    // covers the view there, so clamping does not get in the way.
    EXPECT_NEAR(at.x, 160, 1e-6);
    EXPECT_NEAR(at.y, 240, 1e-6);
}

TEST(MapScroll, TheOverlayLetsATapThroughAndPansADrag) {
    Map m({.max = 4.0}, true);
    // The local origin of a rectangle is its centre, so the tap lands in the middle of the button.
    const engine::Point b = m.button->localToContent(0, 0);
    m.finger.tap(b.x, b.y);
    EXPECT_EQ(m.buttonTouches, 2) << "its began and its ended";
    EXPECT_DOUBLE_EQ(m.bounds().xMin, 0);
    m.finger.drag(250, 300, 150, 300, 4, 400);
    m.frames(2);
    EXPECT_DOUBLE_EQ(m.bounds().xMin, -100);
    // Both counts are back at zero once the fingers are up; a touch left behind would still be
    // counted.
    EXPECT_EQ(m.scroll->overlayTouches(), 0);
    EXPECT_EQ(m.scroll->hitAreaTouches(), 0);
}

TEST(MapScroll, TheWheelZoomsAboutTheViewsCentre) {
    Map m;
    m.scroll->zoom(1);  // settle
    // Remembers which map point lies under the centre before the zoom, to find it again
    // afterwards. At 1.05 the left edge goes to 160 - 160 * 1.05 = -8, so the view stays covered
    // without a correction.
    const engine::Point centre = m.map->contentToLocal(160, 240).value();
    m.t->get<engine::WheelInput>().wheel(160, 240, 0, engine::WheelInput::kNotch);
    m.frames(1);
    EXPECT_NEAR(m.map->xScale(), 1.05, 1e-12);
    const engine::Point after = m.map->localToContent(centre.x, centre.y);
    EXPECT_NEAR(after.x, 160, 1e-6);
    EXPECT_NEAR(after.y, 240, 1e-6);
    m.t->get<engine::WheelInput>().wheel(160, 240, 0, -engine::WheelInput::kNotch);
    m.frames(1);
    // The steps multiply, so one notch in and one out give 0.9975 and not 1.
    EXPECT_NEAR(m.map->xScale(), 1.05 * 0.95, 1e-12);
}

TEST(MapScroll, RemovingTheScrollGroupEndsTheMap) {
    Map m;
    std::weak_ptr<MapScroll> weak = m.scroll;
    auto group = m.scroll->scrollGroup();
    // Drops the fixture's own reference; the weak pointer then shows whether anything else keeps
    // the scroll alive.
    m.scroll.reset();
    m.frames(1);
    EXPECT_FALSE(weak.expired()) << "its frame listener holds it";
    group->removeSelf();
    m.frames(2);
    EXPECT_TRUE(weak.expired());
}

TEST(MapScroll, TheModuleGivesTheMapGroupItsOperations) {
    testing_support::TestApp t;
    auto scene = engine::Group::create();
    auto map = engine::Group::create();
    auto ground = engine::Rect::create(2000, 1000);
    ground->setPosition(1000, 540);
    map->insert(ground);
    scene->insert(map);
    t->get<engine::Display>().stage()->insert(scene);
    const Value module = vl::require(*t, vl::modules::VLMapScroll);
    const Value group(map);
    // The arguments follow the order of MapScroll::addMapScrolling after the app: 3 is in the
    // zoom's place and false in the overlay's. The operations are then found on the group itself,
    // which is passed again as their first argument.
    module.get("addMapScrolling").call({group,
                                        Value::record({{"xMin", 0}, {"yMin", 40}, {"xMax", 320}, {"yMax", 440}}),
                                        Value(), Value(), Value(3), Value(false)});
    EXPECT_EQ(group.get("getMaxZoomOut").call({group}), Value(0.4));
    group.get("zoom").call({group, Value(2)});
    EXPECT_EQ(group.get("xScale"), Value(2));
    EXPECT_EQ(group.get("mapScroll").get("barsVisible"), Value(true));
}

}  // namespace
