// The activity indicator's choice: the progress-dialog plug-in on Android 5 and later when the
// app carries it, the engine's own otherwise; and, once replaceNative ran, every caller of the
// engine's indicator gets that choice.
#include <gtest/gtest.h>

#include <string>

#include "engine/App.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLActivityIndicator.hpp"

namespace {

using vl::Value;

TEST(VLActivityIndicator, ThePluginOnAndroidFiveAndLaterAndTheEnginesOwnElsewhere) {
    struct Case {
        const char* platform;
        const char* osVersion;
        bool plugin;
        bool usesPlugin;
    };
    for (const Case c : {Case{"android", "10", true, true}, Case{"android", "5.0", true, true},
                         Case{"android", "4.4.2", true, false}, Case{"android", "10", false, false},
                         Case{"iphone os", "14.2", true, false}, Case{"linux", "", true, false}}) {
        SCOPED_TRACE(std::string(c.platform) + " " + c.osVersion + (c.plugin ? " with" : " without") + " the plug-in");
        testing_support::TestApp t;
        auto& facts = t->get<engine::DeviceInfo>().facts();
        facts.platformName = c.platform;
        facts.osVersion = c.osVersion;
        engine::ScriptedModule dialog(vl::ActivityIndicator::kPlugin);
        dialog.returns("setActivityIndicator", Value("shown"));
        if (c.plugin) t->get<engine::NativeModules>().install(vl::ActivityIndicator::kPlugin, dialog.value());
        auto& indicator = t->get<vl::ActivityIndicator>();
        auto& ui = t->get<engine::NativeUi>();
        EXPECT_EQ(indicator.usesPlugin(), c.usesPlugin);
        const Value result = indicator.setActivityIndicator(true);
        EXPECT_EQ(result, c.usesPlugin ? Value("shown") : Value());
        EXPECT_EQ(dialog.count("setActivityIndicator"), c.usesPlugin ? 1u : 0u);
        EXPECT_EQ(ui.activityIndicatorVisible(), !c.usesPlugin);
    }
}

TEST(VLActivityIndicator, ReplacingTheNativeIndicatorRoutesEveryCallerThroughTheChoice) {
    testing_support::TestApp t;
    auto& facts = t->get<engine::DeviceInfo>().facts();
    facts.platformName = std::string("android");
    facts.osVersion = std::string("9");
    engine::ScriptedModule dialog(vl::ActivityIndicator::kPlugin);
    dialog.returns("setActivityIndicator");
    t->get<engine::NativeModules>().install(vl::ActivityIndicator::kPlugin, dialog.value());
    auto& ui = t->get<engine::NativeUi>();

    ui.setActivityIndicator(true);  // before the replacement: the engine's own
    EXPECT_TRUE(ui.activityIndicatorVisible());
    ui.setActivityIndicator(false);

    t->get<vl::ActivityIndicator>().replaceNative();
    EXPECT_TRUE(ui.activityIndicatorReplaced());
    ui.setActivityIndicator(true);  // what the shop or a store transaction calls
    EXPECT_FALSE(ui.activityIndicatorVisible());
    ASSERT_EQ(dialog.count("setActivityIndicator"), 1u);
    EXPECT_EQ(dialog.callsOf("setActivityIndicator")[0].at(0), Value(true));

    // A plug-in whose call fails leaves the engine's own to show the indicator.
    dialog.raises("setActivityIndicator", "no dialog");
    ui.setActivityIndicator(true);
    EXPECT_TRUE(ui.activityIndicatorVisible());
}

}  // namespace
