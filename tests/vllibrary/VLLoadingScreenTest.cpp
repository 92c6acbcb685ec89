// The loading screen on the virtual clock: the launch image chosen for the device, the bar's
// parts and timing, the scene change when the bar is full on the phones and at once on the
// desktop, and one loading screen at a time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Text.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/scene/SceneManager.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLoadingScreen.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::LaunchImage;
using vl::LaunchScreen;
using vl::VLLoadingScreen;

// Checks which launch images are looked for on a device, and how the cover built from them behaves
// up to the scene change. The image table is tested as a plain function of a LaunchScreen. The
// other tests mostly use a Rig, which holds an app and two scenes, starts a loading screen and
// runs frames until a scene reports that it is shown. Fade, fill and scene change share one
// virtual clock, so times are checked to within a frame of kFrame milliseconds.
constexpr double kFrame = 1000.0 / 60;

// ---- the launch image ----

TEST(LaunchImages, TheTableOfDevices) {
    // The dense iPhone picture has the same 320 by 480 size as the normal one: sizes are in
    // content units, and just the file differs.
    const LaunchImage tall{"Default-568h@2x.png", 320, 568}, plain{"Default.png", 320, 480},
        iphone{"Default~iphone.png", 320, 480}, iphone2x{"Default@2x~iphone.png", 320, 480};
    // A phone in landscape gets the portrait picture turned by -90 degrees. Width and height stay
    // those of the upright picture.
    auto turned = [](LaunchImage i) {
        i.rotation = -90;
        return i;
    };
    struct Case {
        LaunchScreen screen;
        // Whole vectors are compared, so the order of the candidates and the absence of further
        // names count as well.
        std::vector<LaunchImage> tried;
    };
    auto screen = [](const char* platform, bool iPad, double width, double height, bool dense) {
        LaunchScreen s;
        s.platformName = std::string(platform);
        s.iPad = iPad;
        s.screenWidth = width;
        s.screenHeight = height;
        s.dense = dense;
        return s;
    };
    // The tall picture is tried on screens 568 units long, ahead of the shorter ones. On the
    // iPhone the dense flag picks the @2x file, while a dense Android screen gets the plain names.
    // A desktop platform gets the iPad's pictures although its iPad flag is false, at 360 by 480
    // even on a 320 by 480 screen. In landscape the phones turn their portrait pictures, while the
    // iPad has a picture of its own that is not turned.
    const Case cases[] = {
        // portrait
        {screen("android", false, 320, 568, true), {tall, plain, iphone}},
        {screen("winphone", false, 320, 480, false), {plain, iphone}},
        {screen("iphone os", false, 320, 568, true), {tall, iphone2x}},
        {screen("iphone os", false, 320, 480, true), {iphone2x}},
        {screen("iphone os", false, 320, 480, false), {iphone}},
        {screen("iphone os", true, 360, 480, true),
         {{"Default-Portrait@2x~ipad.png", 360, 480}, {"Default@2x~ipad.png", 360, 480}, {"Default@2x~iphone.png", 360, 480}}},
        {screen("linux", false, 320, 480, false),
         {{"Default-Portrait~ipad.png", 360, 480}, {"Default~ipad.png", 360, 480}, {"Default~iphone.png", 360, 480}}},
        // landscape
        {screen("android", false, 568, 320, false), {turned(tall), turned(plain)}},
        {screen("android", false, 480, 320, false), {turned(plain)}},
        {screen("iphone os", false, 568, 320, false), {turned(tall)}},
        {screen("iphone os", false, 480, 320, true), {turned(iphone2x)}},
        {screen("iphone os", false, 480, 320, false), {turned(iphone)}},
        {screen("iphone os", true, 480, 360, true), {{"Default-Landscape@2x~ipad.png", 480, 360}}},
        {screen("mac os x", false, 480, 360, false), {{"Default-Landscape~ipad.png", 480, 360}}},
    };
    for (const auto& c : cases) {
        // The rows have no label, so a failure is named by the screen it was computed for.
        SCOPED_TRACE(c.screen.platformName + " " + std::to_string(c.screen.screenWidth) + "x" +
                     std::to_string(c.screen.screenHeight) + (c.screen.iPad ? " iPad" : "") +
                     (c.screen.dense ? " dense" : ""));
        EXPECT_EQ(vl::launchImages(c.screen), c.tried);
    }
}

TEST(LaunchImages, TheScreenIsReadFromTheDeviceAndTheScreenGlobals) {
    testing_support::TestApp t;
    auto& facts = t->get<engine::DeviceInfo>().facts();
    facts.platformName = "iphone os";
    // The model is longer than the bare word iPad and still has to count as one.
    facts.model = "iPad Simulator";
    // Half a content unit to a pixel means two pixels to a unit, which has to come out as a dense
    // screen.
    facts.contentScaleX = facts.contentScaleY = 0.5;
    t->get<engine::Display>().setLetterbox(engine::Letterbox::fit(360, 480));
    LaunchScreen s = t->get<VLLoadingScreen>().launchScreen();
    EXPECT_EQ(s.platformName, "iphone os");
    EXPECT_TRUE(s.iPad);
    EXPECT_TRUE(s.dense);
    EXPECT_EQ(s.screenWidth, 360);
    EXPECT_EQ(s.screenHeight, 480);
}

// ---- the loading screen ----

// A scene that records its entry.
class Target : public engine::Scene {
public:
    // A scene is shown in more than one phase. Counting just "did" makes shown mean a finished
    // entry and adds one for each.
    void show(const engine::SceneEvent& e) override {
        if (e.phase == "did") ++shown;
    }
    int shown = 0;
};

// Both scenes are made up front and the module factories hand out these same objects, so a test
// can look at the very scene the manager enters. The factories capture this, so a Rig has to stay
// where it was built and must not be copied or moved.
struct Rig {
    testing_support::TestApp t;
    std::shared_ptr<Target> a = std::make_shared<Target>(), b = std::make_shared<Target>();

    explicit Rig(const std::string& platform = "android") {
        // Set before the loading screen is first used, because the platform decides between a
        // cover and an immediate change.
        t->get<engine::DeviceInfo>().facts().platformName = platform;
        t->modules().installFactory("Screens.A", [this](engine::App&) { return vl::Value(a); });
        t->modules().installFactory("Screens.B", [this](engine::App&) { return vl::Value(b); });
    }
    VLLoadingScreen& screen() { return t->get<VLLoadingScreen>(); }
    engine::SceneManager& scenes() { return t->get<engine::SceneManager>(); }
    // Runs frames until the clock reaches `ms`.
    void runTo(double ms) {
        while (t->runtime().now() < ms - 1e-6) t->runtime().advanceFrames(1);
    }
    // Runs frames until the scene is shown (at most to `limit`); the clock of that frame.
    double enteredAt(const Target& scene, double limit = 20000) {
        while (!scene.shown && t->runtime().now() < limit) t->runtime().advanceFrames(1);
        // The -1 for a scene that did not come fails the lower bound in the tests, so running into
        // the limit cannot pass as an early entry.
        return scene.shown ? t->runtime().now() : -1;
    }
    // The bar group and its four parts.
    engine::GroupPtr bar() {
        // The bar is taken as the last child and not as the second, because without a launch image
        // it is the first.
        const auto& g = screen().loadingGroup();
        return g ? std::dynamic_pointer_cast<engine::Group>(g->children().back()) : nullptr;
    }
    // Goes through bar() without a check, so a cover must be up. The fill comes after the outer
    // and inner rectangles and before the text.
    std::shared_ptr<engine::RoundedRect> fill() { return std::dynamic_pointer_cast<engine::RoundedRect>(bar()->child(2)); }
};

TEST(VLLoadingScreen, OnAPhoneTheLaunchImageAndABarCoverTheScreenUntilTheSceneIsEntered) {
    for (const char* platform : {"android", "iphone os", "winphone"}) {
        SCOPED_TRACE(platform);
        Rig rig(platform);
        rig.screen().gotoSceneWithLoading("Screens.A", {.textFont = "cartwheel"});
        // Held by a pointer of its own: the screen lets go of the group when the scene is entered,
        // and the test still has to ask whether it was removed.
        const engine::GroupPtr group = rig.screen().loadingGroup();
        ASSERT_TRUE(group);
        EXPECT_EQ(rig.t->get<engine::Display>().stage()->children().back(), group) << "on top of the stage";
        // The launch image at the content centre, then the bar.
        ASSERT_EQ(group->numChildren(), 2u);
        auto image = std::dynamic_pointer_cast<engine::Image>(group->child(0));
        ASSERT_TRUE(image);
        const std::string expected = std::string(platform) == "iphone os" ? "Default~iphone.png" : "Default.png";
        // Compares the file name without its folder. A path without a slash works too, since npos
        // + 1 wraps to 0.
        EXPECT_EQ(image->texture()->path().substr(image->texture()->path().rfind('/') + 1), expected);
        EXPECT_EQ(image->x(), 160);
        EXPECT_EQ(image->y(), 240);
        EXPECT_EQ(image->width(), 320);
        EXPECT_EQ(image->height(), 480);

        auto bar = rig.bar();
        ASSERT_EQ(bar->numChildren(), 4u);
        auto outer = std::dynamic_pointer_cast<engine::RoundedRect>(bar->child(0));
        auto inner = std::dynamic_pointer_cast<engine::RoundedRect>(bar->child(1));
        auto text = std::dynamic_pointer_cast<engine::Text>(bar->child(3));
        ASSERT_TRUE(outer && inner && rig.fill() && text);
        // The outer box leaves a rim of (204 - 200) / 2 = 2 units at each end of the inner one.
        EXPECT_EQ(outer->width(), 204);
        EXPECT_EQ(outer->height(), 20);
        EXPECT_EQ(outer->cornerRadius(), 8);
        EXPECT_EQ(inner->width(), 200);
        EXPECT_EQ(inner->height(), 15);
        EXPECT_EQ(std::get<engine::Color>(outer->fill()).r, 0.86);
        EXPECT_EQ(std::get<engine::Color>(inner->fill()).r, 1);
        EXPECT_EQ(text->text(), "Loading...");
        EXPECT_EQ(text->font(), "cartwheel");
        EXPECT_EQ(std::get<engine::Color>(text->fill()).r, 0.29);
        EXPECT_EQ(outer->x(), 160);
        EXPECT_EQ(outer->y(), 340);
        // The fill starts 10 wide at 62 and ends 200 wide at 160. Width and x have to move
        // together, by 190 and 98 units over the load time.
        EXPECT_EQ(rig.fill()->width(), 10);
        EXPECT_EQ(rig.fill()->x(), 62);
        EXPECT_EQ(bar->alpha(), 0);

        // The scene's module is loaded while the bar fills; its view is not made yet.
        EXPECT_TRUE(rig.t->modules().isLoaded("Screens.A"));
        EXPECT_EQ(rig.a->view(), nullptr);

        // The fade takes 250 ms; the extra frame makes sure that its last step is done.
        rig.runTo(250 + kFrame);
        EXPECT_EQ(bar->alpha(), 1);
        rig.runTo(2500);
        // Half of the 5000 ms gives 10 + 190 / 2 = 105 wide at 62 + 98 / 2 = 111. One frame adds
        // about 0.63 to the width and 0.33 to x, which the tolerances allow for.
        EXPECT_NEAR(rig.fill()->width(), 105, 1);
        EXPECT_NEAR(rig.fill()->x(), 62 + 49, 0.5);
        // Full at 5000 ms: the scene is entered in the frame that reaches it and the cover goes.
        auto fill = rig.fill();
        // The fill was fetched before this call, because after the entry there is no group and
        // rig.fill() would go through a null bar.
        const double entered = rig.enteredAt(*rig.a);
        EXPECT_GE(entered, 5000 - 1e-6);
        EXPECT_LT(entered, 5000 + kFrame);
        EXPECT_EQ(fill->width(), 200);
        EXPECT_EQ(fill->x(), 160);
        EXPECT_EQ(rig.scenes().currentSceneName(), "Screens.A");
        EXPECT_FALSE(rig.screen().loadingGroup());
        EXPECT_TRUE(group->isRemoved());
        EXPECT_FALSE(rig.screen().pendingTarget());
        // The fade and fill must not leave a tween behind that reaches for an object of the
        // removed cover.
        EXPECT_FALSE(rig.t->console().contains("Object Missing"));
    }
}

TEST(VLLoadingScreen, OnTheDesktopTheSceneIsEnteredAtOnce) {
    Rig rig("linux");
    // A load time is given to show that it does not count here: one frame is enough, not 1000 ms.
    rig.screen().gotoSceneWithLoading("Screens.A", {.loadTime = 1000});
    EXPECT_FALSE(rig.screen().loadingGroup());
    rig.t->runtime().advanceFrames(1);
    EXPECT_EQ(rig.a->shown, 1);
}

TEST(VLLoadingScreen, TheBarsPlaceAndTimeComeFromTheParameters) {
    Rig rig;
    rig.screen().gotoSceneWithLoading("Screens.A", {.barX = 100, .barY = 50, .loadTime = 1000});
    auto bar = rig.bar();
    EXPECT_EQ(bar->child(0)->x(), 100);
    EXPECT_EQ(bar->child(0)->y(), 50);
    // The fill starts 98 units left of the bar's centre: 100 - 98 = 2 here, as 160 - 98 = 62 in
    // the default place.
    EXPECT_EQ(rig.fill()->x(), 2);
    const double entered = rig.enteredAt(*rig.a);
    EXPECT_GE(entered, 1000 - 1e-6);
    EXPECT_LT(entered, 1000 + kFrame);
}

TEST(VLLoadingScreen, ShowingTheCoverNeverChangesTheSceneAndHidingRemovesItAtOnce) {
    Rig rig;
    rig.screen().gotoSceneWithLoading("Screens.A");
    rig.runTo(1000);
    // Replaces the cover of a scene change that had 4000 ms to go, and drops its target. Running
    // to 8000 passes both the 5000 of the first cover and the 1500 of this one, so a scene change
    // that survived would show.
    rig.screen().showLoadingScreen({.loadTime = 500});
    EXPECT_FALSE(rig.screen().pendingTarget());
    rig.runTo(8000);
    EXPECT_EQ(rig.a->shown, 0);
    ASSERT_TRUE(rig.screen().loadingGroup());
    // The bar is full and the cover is still up: without a target it stays until it is hidden.
    EXPECT_EQ(rig.fill()->width(), 200);
    auto group = rig.screen().loadingGroup();
    rig.screen().hideLoadingScreen();
    EXPECT_TRUE(group->isRemoved());
    EXPECT_FALSE(rig.screen().loadingGroup());
    // Hidden in the middle of its fade and fill: its tweens go quietly.
    rig.screen().showLoadingScreen();
    // This is 100 ms into the new cover, with the 250 ms fade and the fill both unfinished. The
    // frames up to 9000 give a leftover tween time to act.
    rig.runTo(8100);
    rig.screen().hideLoadingScreen();
    rig.runTo(9000);
    EXPECT_FALSE(rig.t->console().contains("Object Missing"));
}

TEST(VLLoadingScreen, ASecondLoadingScreenReplacesTheFirst) {
    Rig rig;
    rig.screen().gotoSceneWithLoading("Screens.A");
    // A copy of the pointer, so that the first cover can still be compared and asked after the
    // second has replaced it.
    auto first = rig.screen().loadingGroup();
    rig.runTo(1000);
    rig.screen().gotoSceneWithLoading("Screens.B");
    EXPECT_TRUE(first->isRemoved());
    // Looks for both groups on the stage, so a first cover that was forgotten but not taken off
    // would be counted too.
    std::size_t covers = 0;
    for (const auto& child : rig.t->get<engine::Display>().stage()->children())
        if (child == rig.screen().loadingGroup() || child == first) ++covers;
    EXPECT_EQ(covers, 1u);
    EXPECT_EQ(rig.screen().pendingTarget(), "Screens.B");
    // B's bar fills from 1000 ms on; A's fill went with the first screen.
    const double entered = rig.enteredAt(*rig.b);
    // 1000 + 5000: the second load time starts at its own call and inherits nothing from the
    // first.
    EXPECT_GE(entered, 6000 - 1e-6);
    EXPECT_LT(entered, 6000 + kFrame);
    // Runs on well past both end times, 5000 and 6000, so that a late change to A would be seen.
    rig.runTo(12000);
    EXPECT_EQ(rig.a->shown, 0);
    EXPECT_EQ(rig.scenes().currentSceneName(), "Screens.B");
    EXPECT_FALSE(rig.t->console().contains("Object Missing"));
}

TEST(VLLoadingScreen, WithoutALaunchImageTheBarStandsAlone) {
    engine::AppOptions options;
    // The folder has to be in the options before the app is built. Declared ahead of the app, it
    // also outlives it.
    testing_support::TempDir empty;
    options.resourceDir = empty.path();
    testing_support::TestApp t(options);
    t->get<engine::DeviceInfo>().facts().platformName = "android";
    t->get<VLLoadingScreen>().showLoadingScreen();
    const auto& group = t->get<VLLoadingScreen>().loadingGroup();
    // No place is kept for the missing picture: the one child is the bar's group with its usual
    // four parts.
    ASSERT_EQ(group->numChildren(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Group>(group->child(0))->numChildren(), 4u);
}

TEST(VLLoadingScreen, AnUnknownSceneIsRefusedAtTheCall) {
    for (const char* platform : {"android", "linux"}) {
        Rig rig(platform);
        // The covered and the immediate change both have to throw from the call itself and leave
        // no cover up, so the caller can carry on with the current scene.
        EXPECT_THROW(rig.screen().gotoSceneWithLoading("Screens.None"), vl::Error) << platform;
        EXPECT_FALSE(rig.screen().loadingGroup());
    }
}

TEST(VLLoadingScreen, TheModuleIsTheLoadingScreen) {
    testing_support::TestApp t;
    vl::Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLLoadingScreen));
    // Both ways to the module have to reach one object, or callers of require and of get would
    // each see a different cover.
    EXPECT_EQ(vl::objectOf<VLLoadingScreen>(module).get(), &t->get<VLLoadingScreen>());
}

}  // namespace
