// The d-pad on the virtual clock, with touches through the real touch path and keys through
// KeyInput: the triangle hit test (the centre and the up/right diagonal belong to up, the
// right/down diagonal to right), a finger sliding between buttons and off the pad, the hold
// repeat's times (400 ms delay, 75 ms refresh) with one and two fingers, the arrow keys, the
// missing-art error and the module's vocabulary. The buttons are the General sheet's options
// frames, 63 x 62, placed so that the pad is a square of 163 units.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/KeyInput.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLDPad.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using testing_support::errorOf;
using vl::Value;
using vl::VLDPad;

// With the pad 163 units square, its box runs 81.5 units each way from this point, so on the
// vertical axis from 218.5 to 381.5. Every touch in the pad tests is an offset from here, and a
// touch at kY - 200 = 100 is well above the box.
constexpr double kX = 160, kY = 300;  // the pad's centre

// The JSON is read from under SKYHOPPER_BINARY_DIR, so the assets must be in place there before
// these tests run.
std::shared_ptr<vl::SheetInfo> generalSheet() {
    std::ifstream in(std::string(SKYHOPPER_BINARY_DIR) + "/assets/assets/General/General-sheet.json");
    std::stringstream text;
    text << in.rdbuf();
    return vl::SheetInfo::fromJson(text.str(), "General-sheet");
}

vl::DPadButtonParams button(double x, double y) {
    vl::DPadButtonParams b;
    b.imageSheet = "assets/General/General-sheet.png";
    b.sheetInfo = Value(std::static_pointer_cast<vl::Object>(std::const_pointer_cast<vl::SheetInfo>(generalSheet())));
    b.defaultImageName = "bt_options_notpressed";
    b.overImageName = "bt_options_pressed";
    b.xButtonOffset = x;
    b.yButtonOffset = y;
    return b;
}

// The order of the members matters. finger is built from *t, so t has to come first, and
// destruction runs backwards, so listening goes before heard, the vector its handler writes to.
struct Pad {
    testing_support::TestApp t;
    testing_support::Finger finger{*t};
    std::shared_ptr<VLDPad> pad;
    std::vector<std::string> heard;  // "phase button @ms"
    engine::ScopedConnection listening;

    // A test passes only the options it is about, such as holdDelayTime. The position and the art
    // of the four buttons are overwritten here, whatever the caller gave.
    explicit Pad(VLDPad::Options o = {}) {
        t->get<engine::Console>().capture();
        o.x = kX;
        o.y = kY;
        o.buttons.left.params = button(-50, 0);
        o.buttons.up.params = button(0, -50.5);
        o.buttons.right.params = button(50, 0);
        o.buttons.down.params = button(0, 50.5);
        pad = VLDPad::create(*t, std::move(o));
        // The pad has to be on the stage: touches find it there, and once it is taken off, the
        // arrow keys no longer press its buttons.
        t->get<engine::Display>().stage()->insert(pad);
        listening = t->runtime().on<vl::DPadEvent>([this](const vl::DPadEvent& e) {
            // The tests take these strings apart again: phases() cuts at " @" and the repeat test
            // reads the number after '@', so a change of format must be made in all three places.
            // The time is rounded because the clock need not stand on a whole millisecond.
            heard.push_back(std::string(vl::DPadEvent::kPhases.name(e.phase)) + " " + e.button + " @" +
                            std::to_string(static_cast<long>(std::lround(t->runtime().now()))));
        });
    }
    // Takes an offset from the pad's centre, and turns the null that buttonAt gives outside the
    // box into "none", so that hits and misses fit in one table.
    std::string at(double dx, double dy) {
        auto b = pad->buttonAt(kX + dx, kY + dy);
        return b ? b->id() : "none";
    }
    // The events heard, without their times.
    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (const auto& h : heard) out.push_back(h.substr(0, h.find(" @")));
        return out;
    }
};

// Where two triangles meet, the one tested first wins. Up therefore takes the centre and both
// upper diagonals, right takes the lower right diagonal, and down takes the lower left one,
// because left is tested last.
TEST(DPad, TheBoxIsCutIntoFourTrianglesTestedUpRightDownLeft) {
    Pad p;
    EXPECT_DOUBLE_EQ(p.pad->width(), 163);
    EXPECT_DOUBLE_EQ(p.pad->height(), 163);
    struct Case {
        double dx, dy;
        const char* button;
    };
    // The box reaches 81.5 units from the centre and its edge still counts: (0, -81.5) is up,
    // while (0, 82) and (90, 0) miss. Off the diagonals the larger offset decides, so (-60, 5) is
    // left and (70, -2) is right.
    for (const Case& c : {Case{0, 0, "kDPadUp"}, Case{30, -30, "kDPadUp"}, Case{30, 30, "kDPadRight"}, Case{-30, 30, "kDPadDown"},
                          Case{-30, -30, "kDPadUp"}, Case{-60, 5, "kDPadLeft"}, Case{70, -2, "kDPadRight"}, Case{0, 75, "kDPadDown"},
                          Case{0, -81.5, "kDPadUp"}, Case{90, 0, "none"}, Case{0, 82, "none"}})
        EXPECT_EQ(p.at(c.dx, c.dy), c.button) << c.dx << ", " << c.dy;
}

TEST(DPad, AFingerSlidingBetweenButtonsReleasesAndPressesAndOffThePadKeepsItsButton) {
    Pad p;
    p.finger.down(kX - 60, kY);
    // Still inside the left triangle, so this is reported as "moved" and not as a new press.
    p.finger.move(kX - 55, kY + 2);
    // Crossing into another triangle gives two events in a fixed order: the old button's release,
    // then the new one's press.
    p.finger.move(kX, kY - 60);
    EXPECT_TRUE(p.pad->button(vl::DPadDirection::Up)->pressed());
    EXPECT_FALSE(p.pad->button(vl::DPadDirection::Left)->pressed());
    p.finger.move(kX, kY - 200);  // off the pad
    EXPECT_TRUE(p.pad->button(vl::DPadDirection::Up)->pressed());
    // The finger is lifted outside the box, yet up must still get its release. Otherwise the
    // button would stay pressed with no finger on it.
    p.finger.up(kX, kY - 200);
    EXPECT_EQ(p.phases(), (std::vector<std::string>{"pressed kDPadLeft", "moved kDPadLeft", "released kDPadLeft",
                                                    "pressed kDPadUp", "released kDPadUp"}));
    EXPECT_FALSE(p.pad->button(vl::DPadDirection::Up)->pressed());
    EXPECT_TRUE(p.pad->pressedButtons().empty());
}

TEST(DPad, HoldingRepeatsAfterTheDelayEverySeventyFiveMilliseconds) {
    Pad p({.holdDelayTime = 400});
    p.finger.down(kX + 60, kY);
    // The clock is read after down() returns, and the first event must carry this same time, so
    // the press has to be delivered before down() comes back.
    const long pressedAt = std::lround(p.t->runtime().now());
    // The repeats are due 475, 550 and 625 ms after the press and the next one at 700, so letting
    // go after 690 leaves exactly three.
    p.finger.wait(690);
    p.finger.up(kX + 60, kY);
    std::vector<long> repeats;
    // The first entry is the press and the last is the release. The ones between are the repeats,
    // turned into times since the press.
    for (std::size_t i = 1; i + 1 < p.heard.size(); ++i) repeats.push_back(std::stol(p.heard[i].substr(p.heard[i].find('@') + 1)) - pressedAt);
    ASSERT_EQ(p.heard.front(), "pressed kDPadRight @" + std::to_string(pressedAt));
    // The first 17 characters stop short of the release's time, which is not checked here.
    EXPECT_EQ(p.heard.back().substr(0, 17), "released kDPadRig");
    ASSERT_EQ(repeats.size(), 3u) << "475, 550, 625 ms";
    // The tolerance of 17 ms is about one frame at 60 frames per second, since a repeat can only
    // be reported on a frame.
    for (std::size_t i = 0; i < repeats.size(); ++i) EXPECT_NEAR(repeats[i], 475 + 75 * static_cast<long>(i), 17);

    Pad plain;
    plain.finger.down(kX + 60, kY);
    plain.finger.wait(2000);
    EXPECT_EQ(plain.heard.size(), 1u) << "without holdDelayTime no repeat";
}

// Each pass lifts a different finger. With liftUp the later finger, on up, goes and left remains;
// otherwise the first finger goes and up remains.
TEST(DPad, WithTwoFingersTheRepeatReportsTheLastPressedAndARemainingOneAfterANewDelay) {
    for (const bool liftUp : {true, false}) {
        Pad p({.holdDelayTime = 400});
        // Set before either finger goes down, because the case needs two touches held at the same
        // time.
        p.t->get<engine::Display>().stage()->setMultitouch(true);
        testing_support::Finger second(*p.t, 2);
        p.finger.down(kX - 60, kY);
        second.down(kX, kY - 60);
        p.finger.wait(500);
        ASSERT_EQ(p.phases().back(), "pressed kDPadUp") << "the repeat reports up";
        // Clearing here means that the next count covers only what follows the lift.
        p.heard.clear();
        if (liftUp) second.up(kX, kY - 60);
        else p.finger.up(kX - 60, kY);
        // The one event in these 300 ms is the lifted button's release. Had the repeat kept its 75
        // ms pace, several presses would have been heard as well.
        p.finger.wait(300);
        EXPECT_EQ(p.phases().size(), 1u) << "the delay restarts: nothing for 400 ms";
        // This brings the time since the lift to about 500 ms, past the 400 ms delay and the first
        // 75 ms step, so the button still held has repeated once more.
        p.finger.wait(200);
        EXPECT_EQ(p.phases().back(), liftUp ? "pressed kDPadLeft" : "pressed kDPadUp");
    }
}

TEST(DPad, TheArrowKeysPressAndReleaseTheirButtons) {
    Pad p({.holdDelayTime = 400});
    auto& keys = p.t->get<engine::KeyInput>();
    // A queued key is handled when the next frame runs, which is why a frame is advanced before
    // each check.
    keys.queue("right", engine::KeyPhase::Down);
    p.t->runtime().advanceFrames(1);
    EXPECT_TRUE(p.pad->button(vl::DPadDirection::Right)->pressed());
    // Keys repeat like touches: 500 ms covers the repeat at 475 but not the one at 550, which
    // accounts for the second "pressed kDPadRight" below.
    p.finger.wait(500);
    keys.queue("right", engine::KeyPhase::Up);
    // Both phases of this key fall in the same frame as the release of "right". All three must
    // come out in the order they were queued, with neither half of the short press lost.
    keys.queue("up", engine::KeyPhase::Down);
    keys.queue("up", engine::KeyPhase::Up);
    p.t->runtime().advanceFrames(1);
    EXPECT_EQ(p.phases(), (std::vector<std::string>{"pressed kDPadRight", "pressed kDPadRight", "released kDPadRight",
                                                    "pressed kDPadUp", "released kDPadUp"}));
    // Off the stage the pad leaves the keys alone.
    p.pad->removeSelf();
    p.heard.clear();
    keys.queue("left", engine::KeyPhase::Down);
    p.t->runtime().advanceFrames(1);
    EXPECT_TRUE(p.heard.empty());
}

TEST(DPad, ButtonsNeedTheirArtAndTheModuleSetsItsVocabulary) {
    testing_support::TestApp t;
    // Default options give no button any art. The error names left because that is the first one
    // found wanting.
    EXPECT_EQ(errorOf([&] { VLDPad::create(*t); }),
              "ERROR : VLDPad : new - the left button needs its sheet and both frame names");
    // Loading the module is what sets the globals checked next.
    const Value module = vl::require(*t, vl::modules::VLDPad);
    EXPECT_EQ(vl::global(*t, "kDPadEvent"), Value("dPad"));
    EXPECT_EQ(vl::global(*t, "kDPadDown"), Value("kDPadDown"));
    // A pad of one button, the others given as false; the default position.
    auto only = button(0, 0);
    only.id = "fire";
    // A button given as false is left out, so the pad needs no art for it and its entry under
    // buttons reads as nil. The remaining one goes through toValue, which must carry the typed
    // parameters across, the id included.
    const Value pad = module.get("new").call({Value::record(
        {{"buttons", Value::record({{"left", false}, {"up", false}, {"down", false}, {"right", vl::toValue(only)}})}})});
    EXPECT_EQ(pad.get("buttons").get("right").get("id"), Value("fire"));
    EXPECT_TRUE(pad.get("buttons").get("left").isNil());
    // The screen is 320 x 480, so its centre is (160, 240) and the default position comes to 160 -
    // 160 = 0 and 240 + 75 = 315.
    EXPECT_EQ(pad.get("x"), Value(0)) << "centerX - 160";
    EXPECT_EQ(pad.get("y"), Value(315)) << "centerY + 75";
}

}  // namespace
