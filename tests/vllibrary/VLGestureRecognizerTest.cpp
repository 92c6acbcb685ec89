// The gesture recogniser with touches through the real touch path (multitouch on, as start()
// turns it): the eight swipe directions and the travels that make none, a swipe reported during
// the move, a tap and a lift too far for one, two fingers that must agree, a touch that begins
// outside the area, stop releasing the focus and multitouch, and the dynamic face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGestureRecognizer.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Value;
using vl::VLGestureRecognizer;

constexpr double kX = 160, kY = 240;  // the area's centre

// The app is declared first and so is destroyed last, after the recogniser made with it. The
// callback captures this, so a rig must stay where it was built.
struct Rig {
    testing_support::TestApp t;
    std::shared_ptr<engine::Rect> area = engine::Rect::create(100, 100);
    std::shared_ptr<engine::Rect> surface = engine::Rect::create(320, 480);
    std::shared_ptr<VLGestureRecognizer> recognizer;
    std::vector<std::string> heard;  // "gesture xN"

    Rig() {
        t->get<engine::Console>().capture();
        // The area spans x 110 to 210 and y 190 to 290, inside a surface that spans 320 by 480
        // from the origin. Touches on the surface but off the area are therefore possible, and the
        // rig puts only the surface on the stage.
        area->setPosition(kX, kY);
        surface->setPosition(160, 240);
        t->get<engine::Display>().stage()->insert(surface);
        recognizer = VLGestureRecognizer::create(
            *t, {.group = area, .parentGroup = surface, .callback = [this](const std::string& g, int fingers, const vl::GestureTouches& touches) {
                     // Each report must carry as many finger records as the count it names.
                     EXPECT_EQ(touches.fingers.size(), static_cast<std::size_t>(fingers));
                     heard.push_back(g + " x" + std::to_string(fingers));
                 }});
        recognizer->start();
    }
};

TEST(GestureRecognizer, EachMoveIsTheFirstOfEightSwipesThatHolds) {
    Rig r;
    struct Case {
        double dx, dy;
        std::string_view gesture;
    };
    // The y axis points down, so a positive dy is a downward swipe. A travel of 30 is enough and
    // 29 is not. A straight swipe tolerates 20 on the other axis but not 25, and a diagonal needs
    // 30 on both, so (25, 40) falls between the two and gives an empty name.
    for (const Case& c : {Case{30, 5, vl::kGestureSwipeRight}, Case{25, 40, ""}, Case{30, 25, ""}, Case{35, 35, vl::kGestureSwipeBottomRight},
                          Case{40, -30, vl::kGestureSwipeUpperRight}, Case{-30, 30, vl::kGestureSwipeBottomLeft},
                          Case{-45, -31, vl::kGestureSwipeUpperLeft}, Case{-30, -20, vl::kGestureSwipeLeft},
                          Case{20, 30, vl::kGestureSwipeDown}, Case{-5, -60, vl::kGestureSwipeUp}, Case{-29, 0, ""}})
        EXPECT_EQ(r.recognizer->classify(c.dx, c.dy), c.gesture) << c.dx << ", " << c.dy;
}

TEST(GestureRecognizer, ASwipeIsReportedDuringTheMoveAndATapAtTheLift) {
    Rig r;
    testing_support::Finger finger(*r.t);
    finger.down(kX, kY);
    finger.move(kX + 15, kY + 2);
    EXPECT_TRUE(r.heard.empty());
    // Travel is counted from where the finger went down: this step adds only 15, but the total is
    // 30 across and 5 down, which makes the swipe.
    finger.move(kX + 30, kY + 5);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"kSwipeRight x1"})) << "before the lift";
    // The lift ends a gesture that was already reported, so it must add neither a second swipe nor
    // a tap.
    finger.up(kX + 30, kY + 5);
    EXPECT_EQ(r.heard.size(), 1u);
    r.heard.clear();

    finger.down(kX, kY);
    finger.move(kX + 6, kY - 4);
    // Small moves on the way do not spoil a tap; the lift is 8 across and 10 up from the start.
    finger.up(kX + 8, kY - 10);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"kTap x1"}));
    r.heard.clear();
    finger.down(kX, kY);
    finger.up(kX + 15, kY);
    EXPECT_TRUE(r.heard.empty()) << "15 units: neither tap nor swipe";
    EXPECT_FALSE(r.recognizer->startRecognizing()) << "reset once the finger lifted";
}

TEST(GestureRecognizer, TwoFingersReportTogetherOrNotAtAll) {
    Rig r;
    testing_support::Finger a(*r.t, 1), b(*r.t, 2);
    // Both fingers start inside the area, at y 280, so both count towards the gesture.
    a.down(kX - 20, kY + 40);
    b.down(kX + 20, kY + 40);
    a.move(kX - 20, kY);  // 40 up: this finger is there
    EXPECT_TRUE(r.heard.empty());
    b.move(kX + 20, kY + 20);
    EXPECT_TRUE(r.heard.empty()) << "20 up: not yet";
    // From 280 to 250 is 30 up, the least that counts. Only now do both fingers agree, and one
    // report goes out for the two of them.
    b.move(kX + 20, kY + 10);  // 30 up
    EXPECT_EQ(r.heard, (std::vector<std::string>{"kSwipeUp x2"}));
    a.up(kX - 20, kY);
    b.up(kX + 20, kY + 10);
    r.heard.clear();

    a.down(kX - 20, kY + 40);
    b.down(kX + 20, kY + 40);
    a.move(kX - 20, kY);
    // This finger has travelled far enough for a swipe, but the other ends only 1 unit from its
    // start. They never agree, so nothing is reported, and the state is cleared only when the
    // second finger lifts.
    a.up(kX - 20, kY);
    EXPECT_TRUE(r.recognizer->startRecognizing()) << "one finger is still down";
    b.up(kX + 20, kY + 41);
    EXPECT_TRUE(r.heard.empty());
    EXPECT_FALSE(r.recognizer->startRecognizing());
    EXPECT_TRUE(r.recognizer->touches().fingers.empty());
}

TEST(GestureRecognizer, ATouchOutsideTheAreaStartsNothingButHoldsTheFocusUntilItEnds) {
    Rig r;
    testing_support::Finger finger(*r.t);
    const auto& stage = *r.t->get<engine::Display>().stage();
    // x is 290, beyond the area's right edge at 210 but still on the surface, so the touch is
    // received and held without starting a gesture.
    finger.down(kX + 130, kY);
    EXPECT_FALSE(r.recognizer->startRecognizing());
    EXPECT_TRUE(stage.focus(1)) << "the touch is held";
    EXPECT_EQ(r.recognizer->touchIDs(), (std::vector<engine::TouchId>{1}));
    // This is 40 to the right, a swipe had it begun in the area, and it ends at 330, past the
    // surface's edge. The held focus must still be given up at the lift.
    finger.move(kX + 170, kY);
    finger.up(kX + 170, kY);
    EXPECT_TRUE(r.heard.empty());
    EXPECT_EQ(stage.focus(1), nullptr);
    EXPECT_TRUE(r.recognizer->touchIDs().empty());
    // stop releases what is held and turns multitouch off unless asked not to.
    finger.down(kX, kY);
    r.recognizer->stop(true);
    EXPECT_EQ(stage.focus(1), nullptr);
    EXPECT_TRUE(stage.multitouch());
    // A second stop, with nothing left to release, still turns multitouch off.
    r.recognizer->stop();
    EXPECT_FALSE(stage.multitouch());
}

TEST(GestureRecognizer, TheModuleSetsTheGesturesAndMakesRecognizersFromRecords) {
    Rig r;
    const Value module = vl::require(*r.t, vl::modules::VLGestureRecognizer);
    EXPECT_EQ(vl::global(*r.t, "kGestureTap"), Value("kTap"));
    EXPECT_EQ(vl::global(*r.t, "kGestureSwipeBottomLeft"), Value("kSwipeBottomLeft"));
    EXPECT_EQ(vl::global(*r.t, "kGestureEvent"), Value("gesture"));
    Value heard;
    const Value made = module.get("new").call({Value::record({{"group", Value(r.area)},
                                                              {"parentGroup", Value(r.surface)},
                                                              {"deltaLimitForTap", 20},
                                                              {"callback", vl::Function([&](const vl::Args& args) {
                                                                   // The callback gets the gesture, the finger count
                                                                   // and the touches, so index 2 is the record of
                                                                   // touches.
                                                                   heard = args.at(2);
                                                                   return Value(args.at(0));
                                                               })}})});
    // A key left out of the record falls back to its default.
    EXPECT_EQ(made.get("minHorizontalDeltaForSwipe"), Value(30));
    // The rig's recogniser shares the same surface, so it is stopped before the new one starts and
    // cannot take the touch.
    r.recognizer->stop(true);
    made.get("start").call({made});
    testing_support::Finger finger(*r.t);
    finger.down(kX, kY);
    // The same 15 units gave no tap under the default limit; the record's limit of 20 lets it
    // through.
    finger.up(kX + 15, kY);  // within 20
    ASSERT_TRUE(heard.isTable());
    EXPECT_EQ(heard.get(1.0).get("gesture"), Value("kTap")) << "the fingers by touch id";
}

}  // namespace
