// The screen geometry globals from the letterbox fit, their recomputation on "resize", and the
// `platform` record from the device facts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Events.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace {

using vl::Value;

double globalNumber(engine::App& app, const char* name) { return vl::global(app, name).asNumber(); }

// One screen and the geometry it must give, in content units. The right and bottom edges are not
// stored, because the test derives them from left, top, width and height.
struct GeometryCase {
    const char* what;
    engine::Letterbox fit;
    const char* model;
    double centerX, centerY, left, top, width, height, fixedX, fixedY;
};

// The scale is the smaller of the two ratios of screen to content. For 640 x 1136 that is min(2,
// 2.37) = 2, so 568 units are visible in height; the 88 beyond 480 are split evenly and the top is
// -44. The fixed zero is the centre less half the design frame: on the 800 x 600 screen 160 - 240
// = -80 and 240 - 160 = 80. The Kindle Fire loses 10 units of height, which moves its centre up by
// 5 and leaves the top alone.
TEST(VLScreenDimensions, TheGlobalsFollowTheLetterboxOfTheScreen) {
    const std::vector<GeometryCase> cases = {
        {"content filling the screen", engine::Letterbox::fit(320, 480), "Desktop", 160, 240, 0, 0, 320, 480, 0, 0},
        {"a 3:4 screen", engine::Letterbox::fit(360, 480), "Desktop", 160, 240, -20, 0, 360, 480, 0, 0},
        {"a 640 x 1136 screen", engine::Letterbox::fit(640, 1136), "Desktop", 160, 240, 0, -44, 320, 568, 0, 0},
        {"the same on a Kindle Fire", engine::Letterbox::fit(640, 1136), "Kindle Fire", 160, 235, 0, -44, 320, 558,
         0, -5},
        {"a KF model keeps its height", engine::Letterbox::fit(640, 1136), "KFTT", 160, 240, 0, -44, 320, 568, 0, 0},
        {"landscape content", engine::Letterbox::fit(480, 320, 480, 320), "Desktop", 240, 160, 0, 0, 480, 320, 0, 0},
        {"landscape content on a wider screen", engine::Letterbox::fit(960, 480, 480, 320), "Desktop", 240, 160, -80,
         0, 640, 320, 0, 0},
        // A window that shows at most 384 x 512 units (the game's full-screen art): more would
        // be bars, which are no part of the screen.
        {"a wide window bounded to 384 x 512", engine::Letterbox::fit(800, 500, 320, 480, 384, 512), "Desktop", 160,
         240, -32, 0, 384, 480, 0, 0},
        {"a tall window bounded to 384 x 512", engine::Letterbox::fit(480, 1080, 320, 480, 384, 512), "Desktop", 160,
         240, 0, -16, 320, 512, 0, 0},
        // Wider than tall: the design frame turns to 480 x 320 around the centre.
        {"portrait content on a 4:3 landscape screen", engine::Letterbox::fit(800, 600), "Desktop", 160, 240, -160, 0,
         640, 480, -80, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestApp t;
        // The letterbox and the model must be in place before the module is required, since
        // loading it fills the globals and no resize follows here to correct them.
        t->get<engine::Display>().setLetterbox(c.fit);
        t->get<engine::DeviceInfo>().facts().model = c.model;
        ASSERT_FALSE(vl::require(*t, vl::libModule(*t, vl::modules::VLScreenDimensions)).isNil());
        EXPECT_EQ(globalNumber(*t, "centerX"), c.centerX);
        EXPECT_EQ(globalNumber(*t, "centerY"), c.centerY);
        EXPECT_EQ(globalNumber(*t, "screenX"), c.left);
        EXPECT_EQ(globalNumber(*t, "screenY"), c.top);
        EXPECT_EQ(globalNumber(*t, "screenLeft"), c.left);
        EXPECT_EQ(globalNumber(*t, "screenTop"), c.top);
        EXPECT_EQ(globalNumber(*t, "screenWidth"), c.width);
        EXPECT_EQ(globalNumber(*t, "screenHeight"), c.height);
        // The edges must agree with the size: the 3:4 screen starts at -20 and is 360 wide, so its
        // right edge is 340.
        EXPECT_EQ(globalNumber(*t, "screenRight"), c.left + c.width);
        EXPECT_EQ(globalNumber(*t, "screenBottom"), c.top + c.height);
        EXPECT_EQ(globalNumber(*t, "screenFixedXZero"), c.fixedX);
        EXPECT_EQ(globalNumber(*t, "screenFixedYZero"), c.fixedY);
        // The C++ readers see the same.
        const vl::ScreenGeometry g = vl::screenGeometry(*t);
        EXPECT_EQ(g.screenWidth, c.width);
        EXPECT_EQ(g.screenBottom, c.top + c.height);
    }
}

// Three readers have to agree after a resize: the globals, the loaded module's record and the C++
// ScreenDimensions object. The module value is fetched once, before the first resize, so it must
// be updated in place.
TEST(VLScreenDimensions, AResizeRecomputesTheGlobalsAndTellsTheDefaultCentre) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLScreenDimensions));
    EXPECT_TRUE(vl::global(*t, "VL").get("old").isTable());
    int told = 0;
    auto observed = vl::defaultNotificationCentre(*t)->registerCallback(
        vl::Signal{"VLScreenDimensionsChanged"}, vl::Function([&](const vl::Args& a) {
            EXPECT_EQ(a.size(), 1u);  // the centre only: no payload
            ++told;
            return Value();
        }));
    // A wide window, then a tall one: the globals and the content size every layout reads
    // follow each resize.
    struct Step {
        engine::Letterbox fit;
        double left, top, width, height;
    };
    // At 800 x 600 the scale is 1.25, which shows 640 x 480 units from -160. At 600 x 1200 it is
    // 1.875, which shows 320 x 640 units from -80.
    for (const Step& s : {Step{engine::Letterbox::fit(800, 600), -160, 0, 640, 480},
                          Step{engine::Letterbox::fit(600, 1200), 0, -80, 320, 640}}) {
        t->get<engine::Display>().setLetterbox(s.fit);
        // Queueing does not deliver the event; the frame that follows does. The letterbox is set
        // first because the handler reads it.
        t->runtime().queueEvent(engine::makeEvent("resize"));
        t->runtime().advanceFrames(1);
        EXPECT_EQ(globalNumber(*t, "screenLeft"), s.left);
        EXPECT_EQ(globalNumber(*t, "screenTop"), s.top);
        EXPECT_EQ(globalNumber(*t, "screenWidth"), s.width);
        EXPECT_EQ(globalNumber(*t, "screenHeight"), s.height);
        EXPECT_EQ(module.get("contentWidth").asNumber(), s.width);
        EXPECT_EQ(module.get("contentHeight").asNumber(), s.height);
        EXPECT_EQ(t->get<vl::ScreenDimensions>().contentWidth(), s.width);
    }
    // One signal for each of the two resizes. Loading the module came before the registration and
    // is not counted.
    EXPECT_EQ(told, 2);
}

// Items built at an edge keep to it through every change of the screen, and one that is gone
// is no trouble.
TEST(VLScreenDimensions, ItemsAtAnEdgeFollowItWhenTheScreenChanges) {
    testing_support::TestApp t;
    // The geometry before any resize is just the starting point. The expected places are worked
    // out afresh from each new screen.
    const vl::ScreenGeometry g0 = vl::screenGeometry(*t);
    struct Item {
        vl::ScreenEdge horizontal, vertical;
        double dx, dy;  // from that point of the screen
        engine::DisplayObjectPtr object;
    };
    // Gives the coordinate an edge stands for on one axis. The centre is the midpoint of the
    // visible range: from -160 to 480 it is 160.
    auto edge = [](vl::ScreenEdge e, double start, double end) {
        return e == vl::ScreenEdge::Start ? start : e == vl::ScreenEdge::End ? end : (start + end) / 2;
    };
    std::vector<Item> items = {{vl::ScreenEdge::End, vl::ScreenEdge::Start, -32, 18, nullptr},
                               {vl::ScreenEdge::Start, vl::ScreenEdge::End, 66, -42, nullptr},
                               {vl::ScreenEdge::Centre, vl::ScreenEdge::Centre, 0, 20, nullptr}};
    for (Item& i : items) {
        i.object = engine::Rect::create(10, 10);
        i.object->setPosition(edge(i.horizontal, g0.screenLeft, g0.screenRight) + i.dx,
                              edge(i.vertical, g0.screenTop, g0.screenBottom) + i.dy);
        // No offset is passed, so the object must already stand in its place relative to the edge
        // when it is registered.
        vl::followScreenEdges(*t, i.object, i.horizontal, i.vertical);
    }
    auto gone = engine::Rect::create(10, 10);
    vl::followScreenEdges(*t, gone, vl::ScreenEdge::End, vl::ScreenEdge::End);
    // The test lets go of its pointer before the first resize, so each later resize meets the
    // registration of an item that is gone.
    gone.reset();
    // The sizes swing from wide to tall, to a bounded window and to the design proportion, so an
    // error that added up from one change to the next would show. On the first, the right edge is
    // 480 and the item with dx -32 must stand at 448.
    for (const engine::Letterbox& fit : {engine::Letterbox::fit(800, 600), engine::Letterbox::fit(600, 1200),
                                         engine::Letterbox::fit(800, 500, 320, 480, 384, 512),
                                         engine::Letterbox::fit(480, 720)}) {
        t->get<engine::Display>().setLetterbox(fit);
        t->runtime().queueEvent(engine::makeEvent("resize"));
        t->runtime().advanceFrames(1);
        const vl::ScreenGeometry g = vl::screenGeometry(*t);
        SCOPED_TRACE(testing::Message() << g.screenWidth << " x " << g.screenHeight);
        for (const Item& i : items) {
            EXPECT_DOUBLE_EQ(i.object->x(), edge(i.horizontal, g.screenLeft, g.screenRight) + i.dx);
            EXPECT_DOUBLE_EQ(i.object->y(), edge(i.vertical, g.screenTop, g.screenBottom) + i.dy);
        }
    }
}

// Both switches are needed; the google store alone is not enough. The screen object is fetched
// before either changes, so it has to read them when asked.
TEST(VLScreenDimensions, ImmersiveModeIsWantedOnlyOnGoogleBuildsThatForceIt) {
    testing_support::TestApp t;
    auto& screen = t->get<vl::ScreenDimensions>();
    EXPECT_FALSE(screen.immersiveWanted());
    vl::VLStore(*t).google = true;
    EXPECT_FALSE(screen.immersiveWanted());
    vl::configVL(*t).forceImmersive = true;
    EXPECT_TRUE(screen.immersiveWanted());
}

// ---- the platform record ----

struct PlatformCase {
    // One device and the record expected from it. The flags in this struct must be present as true
    // or false, unlike the platform flags, which are either true or unset.
    const char* what;
    engine::DeviceFacts facts;
    const char* flag;  // the one platform flag set, or nullptr
    bool iPad, kindle, tablet, simulator, highP;
    int majorVersion;
};

// Fills the four text facts and leaves the others, such as the display size and the environment,
// at their defaults; cases that need those set them afterwards.
engine::DeviceFacts facts(std::string name, std::string model, std::string architecture, std::string os) {
    engine::DeviceFacts f;
    f.platformName = std::move(name);
    f.model = std::move(model);
    f.architecture = std::move(architecture);
    f.osVersion = std::move(os);
    return f;
}

TEST(VLDevices, ThePlatformRecordFollowsTheDeviceFacts) {
    engine::DeviceFacts androidTablet = facts("Android", "Nexus 10", "armv7", "10");
    // The tablet verdict for Android rests on the display size: this one, about 10.2 inches across
    // the diagonal, is a tablet, and the phone row without a size is not.
    androidTablet.displayWidthInches = 8.7;
    androidTablet.displayHeightInches = 5.4;
    engine::DeviceFacts simulator = facts("iPhone OS", "iPad Simulator", "x86_64", "13.4.1");
    simulator.environment = "simulator";
    // Neighbouring rows differ in the fact that matters: iPhone7,2 gets highP and iPhone4,1 does
    // not. KFTT counts as a kindle here although the geometry test leaves its height uncut.
    const std::vector<PlatformCase> cases = {
        {"an iPhone 6", facts("iPhone OS", "iPhone", "iPhone7,2", "8.1"), "ios", false, false, false, false, true, 8},
        {"an iPhone 4S", facts("iPhone OS", "iPhone", "iPhone4,1", "6.1.0"), "ios", false, false, false, false, false,
         6},
        {"an old iPod", facts("iPhone OS", "iPod touch", "iPod4,1", "6"), "ios", false, false, false, false, false, 6},
        {"the iPad simulator", simulator, "ios", true, false, true, true, true, 13},
        {"an Android phone without a display size", facts("android", "KFTT", "armv7", "4.4.2"), "android", false,
         true, false, false, false, 4},
        {"an Android tablet", androidTablet, "android", false, false, true, false, false, 10},
        {"a Kindle Fire", facts("android", "Kindle Fire", "", "2.3"), "android", false, true, false, false, false, 2},
        {"a Windows Phone", facts("WinPhone", "Lumia", "", "8.0"), "winphone", false, false, false, false, true, 8},
        {"the desktop", facts("Mac OS X", "Desktop", "x86_64", "no digits"), "mac", false, false, false, false, true,
         0},
        {"an unknown system", facts("linux", "Desktop", "x86_64", "v6.1"), nullptr, false, false, false, false, true,
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestApp t;
        // The facts are replaced before the module is required, because the platform record is
        // read right after loading it.
        t->get<engine::DeviceInfo>().facts() = c.facts;
        ASSERT_FALSE(vl::require(*t, vl::libModule(*t, vl::modules::VLDevices)).isNil());
        Value platform = vl::global(*t, "platform");
        // All six flags are looked at for every device, so a second flag set by mistake fails too.
        for (const char* flag : {"android", "ios", "tvOS", "win", "mac", "winphone"}) {
            // The null check comes first, since comparing a std::string with a null pointer is
            // undefined. A null flag, as for linux, means that none of the six may be set.
            if (c.flag && std::string(flag) == c.flag)
                EXPECT_EQ(platform.get(flag), Value(true)) << flag;
            else
                EXPECT_TRUE(platform.get(flag).isNil()) << flag;  // unset, never false
        }
        std::string lower = c.facts.platformName;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(platform.get("name"), Value(lower));
        EXPECT_EQ(platform.get("iPad"), Value(c.iPad));
        EXPECT_EQ(platform.get("kindle"), Value(c.kindle));
        EXPECT_EQ(platform.get("tablet"), Value(c.tablet));
        EXPECT_EQ(platform.get("simulator"), Value(c.simulator));
        EXPECT_EQ(platform.get("shouldEnableHighP"), Value(c.highP));
        EXPECT_EQ(platform.get("majorVersion"), Value(c.majorVersion));
    }
}

// Leading text is skipped and the run ends at the first character that is no digit, so "NT 6.1"
// gives 6. Text without digits gives 0. Twenty nines would overflow an int, so the result stops at
// 999999999, which fits in 32 bits.
TEST(VLDevices, TheMajorVersionIsTheFirstRunOfDigits) {
    for (auto [text, major] : std::vector<std::pair<std::string, int>>{
             {"4.4.2", 4}, {"10", 10}, {"13.4.1", 13}, {"", 0}, {"beta", 0}, {"NT 6.1", 6},
             {"99999999999999999999", 999999999}}) {
        EXPECT_EQ(vl::majorVersionOf(text), major) << text;
    }
}

}  // namespace
