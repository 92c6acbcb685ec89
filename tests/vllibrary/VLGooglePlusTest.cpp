// The +1 button bridge: its variant by store, debug flag and platform; the placeholder's
// rectangle (size, anchors, one at a time); the native variant's converted point and answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNativeInfo.hpp"
#include "vllibrary/VLNatives/VLGooglePlus.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::GooglePlus;
using vl::Value;
namespace lib = vl::modules;

// Sets up the platform, the store, the debug flag and any native module, and only then requires
// the bridge, because loading it is what picks the variant and calls the native init. Changing
// these facts afterwards would come too late for the checks here. Tests use the bridge through
// module for dynamic calls and through plus() for typed ones.
struct PlusApp {
    PlusApp(bool google, bool debug, const char* platform = "linux", bool withNative = false, double dpi = 320) {
        t->get<engine::DeviceInfo>().facts().platformName = platform;
        t->get<engine::DeviceInfo>().facts().dpi = dpi;
        vl::VLStore(*t).google = google;
        vl::configVL(*t).debug = debug;
        vl::configVL(*t).androidBundle = "com.example.game";
        if (withNative) {
            // The fixed answer lets a test see that the native result travels back to the caller.
            native.on("createPlusOneButton", [](const vl::Args&) { return Value("button-1"); })
                .returns("init")
                .returns("removePlusOneButton");
            t->get<engine::NativeModules>().install(GooglePlus::kNative, native.value());
        }
        module = vl::require(*t, lib::VLNatives::VLGooglePlus);
    }
    GooglePlus& plus() { return t->get<GooglePlus>(); }
    // Tests compare this count with one taken before the button was made, so whatever else stands
    // on the stage does not matter.
    std::size_t onStage() { return t->get<engine::Display>().stage()->numChildren(); }
    testing_support::TestApp t;
    engine::ScriptedModule native{GooglePlus::kNative};
    Value module;
};

// Without the Google store or the debug flag the bridge is inert even where the native module
// exists. The debug flag alone brings the placeholder on Android but not on Linux. The Google
// store gives the placeholder on Linux and the native button on Android with the module installed,
// and adding the debug flag there gives both.
TEST(VLGooglePlus, TheVariantByStoreDebugFlagAndPlatform) {
    struct Case {
        bool google, debug;
        const char* platform;
        bool native;
        GooglePlus::Variant variant;
    } cases[] = {
        {false, false, "android", true, GooglePlus::Variant::Inert},
        {false, true, "linux", false, GooglePlus::Variant::Inert},
        {false, true, "android", false, GooglePlus::Variant::Placeholder},
        {true, false, "linux", false, GooglePlus::Variant::Placeholder},
        {true, false, "android", true, GooglePlus::Variant::Native},
        {true, true, "android", true, GooglePlus::Variant::Combined},
    };
    for (const auto& c : cases) {
        PlusApp a(c.google, c.debug, c.platform, c.native);
        EXPECT_EQ(a.plus().variant(), c.variant) << c.google << c.debug << c.platform;
        // Visible means any variant but the inert one, so a placeholder counts as a visible button
        // too.
        EXPECT_EQ(a.module.get("isVisible").call(), Value(c.variant != GooglePlus::Variant::Inert));
        EXPECT_EQ(a.t->console().contains("VLGooglePlus: using DummyModule"), c.variant == GooglePlus::Variant::Placeholder);
        // The first case installs the native module and still expects no init, since an inert
        // bridge must not touch it.
        EXPECT_EQ(a.native.count("init"), c.native && c.variant != GooglePlus::Variant::Inert ? 1u : 0u);
    }
}

TEST(VLGooglePlus, AnInertBuildDrawsNothingAndCallsNoNative) {
    PlusApp a(false, false, "android", true);
    const std::size_t before = a.onStage();
    EXPECT_TRUE(a.module.get("newPlusOneButton").call({Value(100), Value(100)}).isNil());
    EXPECT_EQ(a.onStage(), before);
    // The list covers loading as well as the request for a button, so not even init may have been
    // called.
    EXPECT_TRUE(a.native.calls().empty());
}

TEST(VLGooglePlus, ThePlaceholderIsTheButtonsRectangleAroundItsAnchor) {
    PlusApp a(true, false);
    EXPECT_TRUE(a.t->console().contains("Sollex Enterprise: VLNGooglePlus missing."));
    const std::size_t before = a.onStage();
    // The expected sizes are built from the same scale the bridge works with, so the checks hold
    // whatever the size of the test screen.
    const auto [sx, sy] = a.t->get<vl::VLNativeInfo>().calculateSollexToNativeScale();
    a.module.get("newPlusOneButton").call({Value(160), Value(240), Value(GooglePlus::ButtonSizeStandard),
                                           Value(GooglePlus::AnnotationTypeNone), Value(0.5), Value(0.5)});
    const auto& rect = a.plus().placeholder();
    ASSERT_TRUE(rect);
    EXPECT_DOUBLE_EQ(rect->width(), 38 * sx);
    EXPECT_DOUBLE_EQ(rect->height(), 24 * sy);
    // The rectangle's position is its top left corner. An anchor of 0.5 moves it back by half the
    // scaled size: 38 / 2 = 19 across and 24 / 2 = 12 down.
    EXPECT_DOUBLE_EQ(rect->x(), 160 - 19 * sx);
    EXPECT_DOUBLE_EQ(rect->y(), 240 - 12 * sy);
    EXPECT_EQ(a.onStage(), before + 1);

    // The defaults: standard size, no annotation, the corner at the point. A second button replaces the first.
    a.plus().newPlusOneButton(10, 20);
    // The count has not grown, so the first rectangle left the stage when the second came.
    EXPECT_EQ(a.onStage(), before + 1);
    EXPECT_DOUBLE_EQ(a.plus().placeholder()->x(), 10);
    EXPECT_DOUBLE_EQ(a.plus().placeholder()->width(), 38 * sx);
    // The size and annotation choose the dimensions; the tall button with a bubble is 60 high
    // before scaling.
    a.plus().newPlusOneButton(10, 20, GooglePlus::ButtonSizeTall, GooglePlus::AnnotationTypeBubble);
    EXPECT_DOUBLE_EQ(a.plus().placeholder()->height(), 60 * sy);
    // Removal must both take the rectangle off the stage and drop the bridge's own reference to
    // it.
    a.module.get("removePlusOneButton").call();
    EXPECT_EQ(a.onStage(), before);
    EXPECT_FALSE(a.plus().placeholder());
}

TEST(VLGooglePlus, TheNativeButtonGetsTheConvertedPointLessTheScaledAnchor) {
    PlusApp a(true, false, "android", true, 320);  // a display scale of 2
    EXPECT_TRUE(a.t->console().contains("VLGooglePlus: using NativeModule with bundle 'com.example.game'"));
    EXPECT_EQ(a.native.argument("init"), Value("com.example.game"));
    // The point comes from the same conversion service, so this test pins down only the anchor's
    // offset and not the conversion itself.
    const auto point = a.t->get<vl::VLNativeInfo>().convertSollexPointToNative(100, 50);
    const Value answer = a.module.get("newPlusOneButton").call(
        {Value(100), Value(50), Value(GooglePlus::ButtonSizeMedium), Value(GooglePlus::AnnotationTypeBubble), Value(1), Value(0.5)});
    EXPECT_EQ(answer, Value("button-1"));
    ASSERT_EQ(a.native.count("createPlusOneButton"), 1u);
    const vl::Args args = a.native.callsOf("createPlusOneButton")[0];
    // The medium button with a bubble is 90 by 20. An anchor of 1 across at display scale 2 takes
    // off 1 * 90 * 2 = 180, and 0.5 down takes off 0.5 * 20 * 2 = 20. Leaving out the scale would
    // shift the button by only half of that.
    EXPECT_NEAR(args.at(0).asNumber(), point.first - 1 * 90 * 2, 1e-9);
    EXPECT_NEAR(args.at(1).asNumber(), point.second - 0.5 * 20 * 2, 1e-9);
    EXPECT_EQ(args.at(2), Value(GooglePlus::ButtonSizeMedium));
    EXPECT_EQ(args.at(3), Value(GooglePlus::AnnotationTypeBubble));
    EXPECT_FALSE(a.plus().placeholder());
    a.plus().removePlusOneButton();
    EXPECT_EQ(a.native.count("removePlusOneButton"), 1u);
}

// The combined variant has two things to keep in step: one call creates the native button and the
// rectangle, and one removal must clear both, or one of them would stay on screen.
TEST(VLGooglePlus, WithTheDebugFlagTheNativeButtonAndThePlaceholderBothShow) {
    PlusApp a(true, true, "android", true);
    a.plus().newPlusOneButton(50, 50);
    EXPECT_EQ(a.native.count("createPlusOneButton"), 1u);
    EXPECT_TRUE(a.plus().placeholder());
    a.plus().removePlusOneButton();
    EXPECT_EQ(a.native.count("removePlusOneButton"), 1u);
    EXPECT_FALSE(a.plus().placeholder());
}

}  // namespace
