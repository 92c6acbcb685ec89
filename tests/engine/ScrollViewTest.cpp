// The UI controls' scroll view and the scroll containers' take-over: a drag moves the content
// within its size, a released drag runs on and stops at the edge, the wheel moves it, a button
// inside gives a drag up once it goes more than ten units (and keeps a tap), and a mask file the
// view cannot read is refused.
#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"
#include "engine/widget/Button.hpp"
#include "engine/widget/ScrollView.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::widget::ScrollView;
using testing_support::errorOf;

struct View {
    testing_support::TestApp t;
    testing_support::Finger finger{*t};
    std::shared_ptr<ScrollView> view;
    // A 200 x 300 region at (60, 90) over a content 200 x 900.
    View() {
        view = ScrollView::create(*t, {.left = 60, .top = 90, .width = 200, .height = 300, .scrollHeight = 900});
        t->get<engine::Display>().stage()->insert(view);
    }
    double y() const { return view->getContentPosition().y; }
};

TEST(ScrollView, ADragMovesTheContentAlongWhatItHoldsAndNeverPastItsEdges) {
    View v;
    v.finger.down(160, 300);
    v.finger.move(165, 295);  // within the take-over distance: nothing yet
    EXPECT_DOUBLE_EQ(v.y(), 0);
    v.finger.move(170, 200);
    EXPECT_DOUBLE_EQ(v.y(), -100);
    EXPECT_DOUBLE_EQ(v.view->getContentPosition().x, 0) << "the content is no wider than the view";
    v.finger.move(170, 400);  // down past the top: held at 0
    EXPECT_DOUBLE_EQ(v.y(), 0);
    v.finger.up(170, 400);
    v.view->scrollToPosition(0, -5000);
    EXPECT_DOUBLE_EQ(v.y(), -600);
}

TEST(ScrollView, AReleasedDragRunsOnSlowsDownAndStopsAtTheEdge) {
    View v;
    v.finger.down(160, 380);
    for (int i = 1; i <= 3; ++i) v.finger.move(160, 380 - 40 * i);
    const double released = v.y();
    v.finger.up(160, 260);  // the run starts in the release's frame
    ASSERT_TRUE(v.view->isMoving());
    EXPECT_NEAR(v.y() - released, -40, 1e-9) << "the last stretch's speed";
    v.t->runtime().advanceFrames(1);
    EXPECT_NEAR(v.y() - released, -40 - 40 * ScrollView::kFriction, 1e-9);
    v.t->runtime().advanceFrames(200);
    EXPECT_FALSE(v.view->isMoving());
    EXPECT_GE(v.y(), -600);
    v.t->get<engine::WheelInput>().wheel(160, 200, 0, -engine::WheelInput::kNotch);
    const double before = v.y();
    v.t->runtime().advanceFrames(1);
    EXPECT_DOUBLE_EQ(v.y(), std::max(-600.0, before - engine::WheelInput::kNotch));
}

TEST(ScrollView, AButtonInsideGivesADragUpAndKeepsATap) {
    View v;
    int pressed = 0, released = 0;
    auto button = engine::widget::Button::create(*v.t, {.x = 100, .y = 150, .width = 120, .height = 60, .shape = "rect",
                                                        .onPress = [&](const engine::widget::ButtonEvent&) { ++pressed; },
                                                        .onRelease = [&](const engine::widget::ButtonEvent&) { ++released; }});
    v.view->insertContent(button);  // on screen at (160, 240)
    v.finger.tap(160, 240);
    EXPECT_EQ(released, 1);
    EXPECT_DOUBLE_EQ(v.y(), 0);
    v.finger.down(160, 240);
    v.finger.move(160, 232);
    EXPECT_TRUE(button->isPressed());
    v.finger.move(160, 220);  // 20 along: the view takes it
    EXPECT_FALSE(button->isPressed());
    EXPECT_DOUBLE_EQ(v.y(), -20) << "from the touch-down";
    v.finger.move(160, 200);
    EXPECT_DOUBLE_EQ(v.y(), -40);
    v.finger.up(160, 200);
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(released, 1);
}

TEST(ScrollView, AMaskTheViewCannotReadIsRefused) {
    testing_support::TestApp t;
    EXPECT_EQ(errorOf([&] { (void)ScrollView::create(*t, {.maskFile = "nowhere.png"}); }),
              "ERROR: widget.newScrollView: mask file nowhere.png not found");
}

}  // namespace
