#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLibrary.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::BootOutcome;
using vl::Value;

// Stand-ins for modules other subsystems build: each records when it loaded.
struct FakeLibrary {
    explicit FakeLibrary(engine::App& app) : app(app) {}
    engine::App& app;
    std::vector<std::string> events;

    Value& module(const std::string& name, Value value = Value::table()) {
        values[name] = value;
        app.modules().installFactory("vllibrary." + name, [this, name](engine::App&) {
            events.push_back("load " + name);
            return values[name];
        });
        return values[name];
    }
    void operation(const std::string& name, const std::string& op, Value result = {}) {
        values[name].set(op, vl::Function([this, name, op, result](const vl::Args&) {
                             events.push_back(name + "." + op);
                             return result;
                         }));
    }
    std::map<std::string, Value> values;
};

int stepOf(const std::string& label) { return std::stoi(label.substr(label.find(' ') + 1)); }

TEST(LibraryBoot, RunsPresentStepsInOrderAndSkipsAbsentOnes) {
    testing_support::TestApp t;
    FakeLibrary fake(*t);
    fake.module("VLScreenDimensions");
    fake.module("VLStyle");
    fake.module("VLAnalytics");
    fake.operation("VLAnalytics", "initCollectingHits");
    fake.module("VLOmniata");
    fake.module("VLSettingsFile");
    fake.module("VLAudio");
    fake.module("VLProducts");
    fake.module("VLNotification");
    fake.module("VLVersionChecker");
    fake.operation("VLVersionChecker", "validateAppVersion", Value(false));
    fake.operation("VLVersionChecker", "showBlockedVersionPopup");

    ASSERT_TRUE(t->modules().load("vllibrary.VLLibrary").ok());

    EXPECT_EQ(fake.events,
              (std::vector<std::string>{"load VLScreenDimensions", "load VLStyle", "load VLAnalytics", "load VLOmniata",
                                        "VLAnalytics.initCollectingHits", "load VLSettingsFile", "load VLAudio",
                                        "load VLProducts", "load VLNotification", "load VLVersionChecker",
                                        "VLVersionChecker.validateAppVersion",
                                        "VLVersionChecker.showBlockedVersionPopup"}));

    const auto& records = t->get<vl::BootTrace>().records;
    int last = 0;
    for (const auto& r : records) {
        ASSERT_EQ(r.step.rfind("VLLibrary ", 0), 0u) << r.step;
        EXPECT_GE(stepOf(r.step), last) << r.step;
        last = stepOf(r.step);
        // A module of the build loads; one that nobody has built is absent and does nothing.
        if (r.outcome == BootOutcome::Loaded || r.outcome == BootOutcome::Absent) {
            EXPECT_EQ(r.outcome == BootOutcome::Loaded, t->modules().exists(r.what)) << r.what;
        }
        EXPECT_NE(r.outcome, BootOutcome::Failed) << r.what;
    }
    EXPECT_EQ(last, 30);
    // The library's own first modules.
    auto loaded = t->get<vl::BootTrace>().with(BootOutcome::Loaded);
    ASSERT_GE(loaded.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(loaded.begin(), loaded.begin() + 4),
              (std::vector<std::string>{"vllibrary.VLRequire", "vllibrary.VLUtil", "vllibrary.VLString",
                                        "vllibrary.VLTable"}));
    // VLOmniata is requested twice (steps 11 and 14) and made once.
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "vllibrary.VLOmniata"), 2);
    // Globals bound by the boot; the boot holds VLAnalytics alone.
    EXPECT_EQ(vl::global(*t, "VLAudio"), fake.values["VLAudio"]);
    EXPECT_EQ(vl::global(*t, "VLSettings"), fake.values["VLSettingsFile"]);
    EXPECT_EQ(vl::global(*t, "VLProductManager"), fake.values["VLProducts"]);
    EXPECT_TRUE(vl::global(*t, "VLAnalytics").isNil());
    EXPECT_TRUE(vl::global(*t, "VLShop").isNil());
    // The utility globals exist from step 2 on.
    EXPECT_TRUE(vl::global(*t, "safeCall").isFunction());
    EXPECT_TRUE(vl::global(*t, "stringSplit").isFunction());
}

TEST(LibraryBoot, WindowsPhoneStepsRunOnlyThere) {
    for (bool winphone : {false, true}) {
        testing_support::TestApp t;
        FakeLibrary fake(*t);
        t->modules().installFactory("vllibrary.VLDevices", [&](engine::App& app) {
            vl::setGlobal(app, "platform", Value::record({{"winphone", winphone}}));
            return Value(true);
        });
        fake.module("VLWPWrappers.WPDisplayWrapper");
        fake.module("VLBitmapText");
        fake.operation("VLBitmapText", "overwriteDisplayNewText");
        ASSERT_TRUE(t->modules().load("vllibrary.VLLibrary").ok());
        if (winphone) {
            EXPECT_EQ(fake.events, (std::vector<std::string>{"load VLWPWrappers.WPDisplayWrapper", "load VLBitmapText",
                                                             "VLBitmapText.overwriteDisplayNewText"}));
        } else {
            EXPECT_TRUE(fake.events.empty());
        }
        EXPECT_EQ(t->get<vl::BootTrace>().with(BootOutcome::Skipped).size(), winphone ? 0u : 2u);
    }
}

TEST(LibraryBoot, AFailingModuleIsReportedAndItsGlobalStaysEmpty) {
    testing_support::TestApp t;
    t->modules().installFactory("vllibrary.VLAudio", [](engine::App&) -> Value {
        throw vl::Error("ERROR : VLAudio : loadSound - sound.file not found!");
    });
    ASSERT_TRUE(t->modules().load("vllibrary.VLLibrary").ok());
    EXPECT_TRUE(vl::global(*t, "VLAudio").isNil());
    EXPECT_EQ(t->get<vl::BootTrace>().with(BootOutcome::Failed), std::vector<std::string>{"vllibrary.VLAudio"});
    EXPECT_TRUE(t->console().contains(
        "VLRequire: require for 'vllibrary.VLAudio' failed with message: ERROR : VLAudio : loadSound"));
}

TEST(LibraryBoot, AnOperationThatRaisesStopsTheBoot) {
    testing_support::TestApp t;
    FakeLibrary fake(*t);
    fake.module("VLVersion").set("init", vl::Function([](const vl::Args&) -> Value {
                                      throw vl::Error("ERROR : VLVersion - VLVersionConfig not found!");
                                  }));
    auto r = t->modules().load("vllibrary.VLLibrary");
    EXPECT_EQ(r.status, engine::ModuleStatus::Failed);
    EXPECT_EQ(r.error, "ERROR : VLVersion - VLVersionConfig not found!");
    EXPECT_EQ(t->get<vl::BootTrace>().records.back().step, "VLLibrary 16");
}

TEST(LibraryBoot, TheCoreCapabilitiesLoadAtTheirSteps) {
    testing_support::TestApp t;
    ASSERT_TRUE(t->modules().load("vllibrary.VLLibrary").ok());
    std::map<std::string, std::string> stepOfModule;
    for (const auto& r : t->get<vl::BootTrace>().records)
        if (r.outcome == BootOutcome::Loaded) stepOfModule.emplace(r.what, r.step);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"vllibrary.VLTimer", "VLLibrary 9"},          {"vllibrary.VLTransition", "VLLibrary 9"},
        {"vllibrary.VLTransitionImproved", "VLLibrary 9"}, {"vllibrary.VLStateMachine", "VLLibrary 26"},
        {"vllibrary.VLNotification", "VLLibrary 26"},
    };
    for (const auto& [module, step] : expected) {
        EXPECT_EQ(stepOfModule[module], step) << module;
        EXPECT_FALSE(vl::global(*t, module.substr(std::string("vllibrary.").size())).isNil()) << module;
    }
    // VLTimer stands on the pausable timers, loaded first.
    const auto& order = t->modules().trace();
    auto at = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    EXPECT_LT(at("vllibrary.VLPausableTimer"), at("vllibrary.VLTimer"));
    // The global centre is the default centre, its signal constant is set.
    EXPECT_TRUE(vl::global(*t, "VLNotification").get("notify").isFunction());
    EXPECT_EQ(vl::global(*t, "kVLWillBlockUI"), Value("kVLWillBlockUI"));
    EXPECT_TRUE(vl::global(*t, "VLTransitionImproved").get("to").isFunction());
}

TEST(LibraryBoot, StepsAreNumberedOneToThirty) {
    const auto& steps = vl::libraryBootSteps();
    ASSERT_EQ(steps.size(), 30u);
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].number, static_cast<int>(i + 1));
}

}  // namespace
