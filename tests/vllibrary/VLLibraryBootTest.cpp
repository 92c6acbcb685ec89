#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/TrackerDouble.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLibrary.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::BootOutcome;
using vl::Value;
namespace lib = vl::modules;

// The configuration modules the boot requires (the data version, step 16; the rating
// scheduler's, step 18): the library is booted here without the game's.
void supplyVersionConfig(engine::App& app) {
    app.modules().installFactory(lib::VLConfig::VLVersionConfig,
                                 [](engine::App&) { return Value::record({{"version", 1}}); });
    app.modules().installFactory(lib::VLConfig::VLRatingConfig,
                                 [](engine::App&) { return Value::record({{"message", "Rate us"}}); });
}

// Stand-ins for modules other subsystems build: each records when it loaded.
struct FakeLibrary {
    // The configurations the boot cannot do without are supplied here, so a test with a
    // FakeLibrary need not add them. Tests without one call supplyVersionConfig themselves.
    explicit FakeLibrary(engine::App& app) : app(app) { supplyVersionConfig(app); }
    engine::App& app;
    std::vector<std::string> events;

    Value& module(engine::ModuleId id, Value value = Value::table()) {
        std::string name(id.local());
        // The returned reference stays valid while further modules are added, because a std::map
        // does not move its elements. A test can thus go on filling the module's table until the
        // boot loads it.
        values[name] = value;
        // The factory holds a pointer to this object and reads the value only when the module is
        // loaded, so the FakeLibrary has to outlive the load.
        app.modules().installFactory(id, [this, name](engine::App&) {
            events.push_back("load " + name);
            return values[name];
        });
        return values[name];
    }
    // Sets a function in the table that module() made, so module() has to be called for the same
    // id first. Each call is recorded as, for example, "VLAnalytics.initCollectingHits", in the
    // same list as the loads.
    void operation(engine::ModuleId id, const std::string& op, Value result = {}) {
        std::string name(id.local());
        values[name].set(op, vl::Function([this, name, op, result](const vl::Args&) {
                             events.push_back(name + "." + op);
                             return result;
                         }));
    }
    // The value of a module, by its name under the library.
    std::map<std::string, Value> values;
};

// Takes the number after the first space: for "VLLibrary 16" the space is at index 9 and the text
// from index 10 gives 16. A label without a number there makes std::stoi throw.
int stepOf(const std::string& label) { return std::stoi(label.substr(label.find(' ') + 1)); }

// What the shop's step needs of the application's configuration: a store and a catalogue.
void shopConfiguration(engine::App& app) {
    vl::VLStore(app).google = true;
    app.modules().installFactory(lib::VLConfig::VLProductsConfig, [](engine::App&) { return Value::table(); });
}

TEST(LibraryBoot, RunsPresentStepsInOrderAndSkipsAbsentOnes) {
    testing_support::TestApp t;
    shopConfiguration(*t);
    FakeLibrary fake(*t);
    fake.module(lib::VLScreenDimensions);
    fake.module(lib::VLStyle);
    fake.module(lib::VLAnalytics);
    fake.operation(lib::VLAnalytics, "initCollectingHits");
    fake.module(lib::VLOmniata);
    fake.module(lib::VLSettingsFile);
    fake.module(lib::VLAudio);
    fake.module(lib::VLProducts);
    fake.module(lib::VLNotification);
    fake.module(lib::VLVersionChecker);
    // The false result is what leads the boot to call showBlockedVersionPopup next.
    fake.operation(lib::VLVersionChecker, "validateAppVersion", Value(false));
    fake.operation(lib::VLVersionChecker, "showBlockedVersionPopup");

    ASSERT_TRUE(t->modules().load(lib::VLLibrary).ok());

    // The list mixes loads and calls to pin their order: VLOmniata loads after VLAnalytics but
    // before hits start to be collected. It appears once although two steps ask for it, because
    // the factory runs only the first time.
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
        // Not strictly greater, since one step can leave several records. The prefix is checked
        // first because stepOf reads whatever follows the first space.
        EXPECT_GE(stepOf(r.step), last) << r.step;
        last = stepOf(r.step);
        // A module of the build loads; one that nobody has built is absent and does nothing.
        if (r.outcome == BootOutcome::Loaded || r.outcome == BootOutcome::Absent) {
            // Checked both ways round: a loaded module must be known to the app, and one reported
            // as absent must not be.
            EXPECT_EQ(r.outcome == BootOutcome::Loaded, t->modules().exists(r.what)) << r.what;
        }
        EXPECT_NE(r.outcome, BootOutcome::Failed) << r.what;
    }
    EXPECT_EQ(last, 30);
    // The library's own first modules.
    auto loaded = t->get<vl::BootTrace>().with(BootOutcome::Loaded);
    // Stops the test here if there are fewer than four, as the range taken next would otherwise
    // run past the end.
    ASSERT_GE(loaded.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(loaded.begin(), loaded.begin() + 4),
              (std::vector<std::string>{lib::VLRequire, lib::VLUtil, lib::VLString, lib::VLTable}));
    // VLOmniata is requested twice (steps 11 and 14) and made once.
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), std::string(lib::VLOmniata)), 2);
    // Globals bound by the boot; the boot holds VLAnalytics alone.
    EXPECT_EQ(vl::global(*t, "VLAudio"), fake.values["VLAudio"]);
    // Two globals differ from their modules' names: VLSettingsFile is bound as VLSettings and
    // VLProducts as VLProductManager.
    EXPECT_EQ(vl::global(*t, "VLSettings"), fake.values["VLSettingsFile"]);
    EXPECT_EQ(vl::global(*t, "VLProductManager"), fake.values["VLProducts"]);
    EXPECT_TRUE(vl::global(*t, "VLAnalytics").isNil());
    EXPECT_TRUE(vl::global(*t, "VLShop").isObject()) << "the shop, built";
    // The utility globals exist from step 2 on.
    EXPECT_TRUE(vl::global(*t, "safeCall").isFunction());
    EXPECT_TRUE(vl::global(*t, "stringSplit").isFunction());
}

TEST(LibraryBoot, WindowsPhoneStepsRunOnlyThere) {
    for (bool winphone : {false, true}) {
        testing_support::TestApp t;
        FakeLibrary fake(*t);
        t->modules().installFactory(lib::VLDevices, [&](engine::App& app) {
            vl::setGlobal(app, "platform", Value::record({{"winphone", winphone}}));
            return Value(true);
        });
        fake.module(lib::VLWPWrappers::WPDisplayWrapper);
        fake.module(lib::VLBitmapText);
        fake.operation(lib::VLBitmapText, "overwriteDisplayNewText");
        ASSERT_TRUE(t->modules().load(lib::VLLibrary).ok());
        if (winphone) {
            EXPECT_EQ(fake.events, (std::vector<std::string>{"load VLWPWrappers.WPDisplayWrapper", "load VLBitmapText",
                                                             "VLBitmapText.overwriteDisplayNewText"}));
        } else {
            EXPECT_TRUE(fake.events.empty());
        }
        // Both wrapper modules are installed in either round, so off Windows Phone their two steps
        // count as skipped and not as absent.
        EXPECT_EQ(t->get<vl::BootTrace>().with(BootOutcome::Skipped).size(), winphone ? 0u : 2u);
    }
}

TEST(LibraryBoot, AFailingModuleIsReportedAndItsGlobalStaysEmpty) {
    testing_support::TestApp t;
    shopConfiguration(*t);
    supplyVersionConfig(*t);
    // A factory that throws does not stop the boot: the require reports the message, the record
    // says Failed and the global stays nil, while loading VLLibrary still succeeds.
    t->modules().installFactory(lib::VLAudio, [](engine::App&) -> Value {
        throw vl::Error("ERROR : VLAudio : loadSound - sound.file not found!");
    });
    ASSERT_TRUE(t->modules().load(lib::VLLibrary).ok());
    EXPECT_TRUE(vl::global(*t, "VLAudio").isNil());
    EXPECT_EQ(t->get<vl::BootTrace>().with(BootOutcome::Failed), std::vector<std::string>{lib::VLAudio});
    EXPECT_TRUE(t->console().contains(
        "VLRequire: require for 'vllibrary.VLAudio' failed with message: ERROR : VLAudio : loadSound"));
}

TEST(LibraryBoot, AnOperationThatRaisesStopsTheBoot) {
    testing_support::TestApp t;
    FakeLibrary fake(*t);
    // This error comes from a function the boot calls, not from loading a module, and it is not
    // caught on the way: the load of VLLibrary itself fails with the same message.
    fake.module(lib::VLVersion).set("init", vl::Function([](const vl::Args&) -> Value {
                                      throw vl::Error("ERROR : VLVersion - VLVersionConfig not found!");
                                  }));
    auto r = t->modules().load(lib::VLLibrary);
    EXPECT_EQ(r.status, engine::ModuleStatus::Failed);
    EXPECT_EQ(r.error, "ERROR : VLVersion - VLVersionConfig not found!");
    // The last record belongs to step 16, so no later step left a trace.
    EXPECT_EQ(t->get<vl::BootTrace>().records.back().step, "VLLibrary 16");
}

TEST(LibraryBoot, TheCoreCapabilitiesLoadAtTheirSteps) {
    testing_support::TestApp t;
    supplyVersionConfig(*t);
    ASSERT_TRUE(t->modules().load(lib::VLLibrary).ok());
    std::map<std::string, std::string> stepOfModule;
    // emplace keeps the first entry for a name, so a module that several steps ask for is listed
    // under the earliest.
    for (const auto& r : t->get<vl::BootTrace>().records)
        if (r.outcome == BootOutcome::Loaded) stepOfModule.emplace(r.what, r.step);
    const std::vector<std::pair<engine::ModuleId, std::string>> expected = {
        {lib::VLTimer, "VLLibrary 9"},          {lib::VLTransition, "VLLibrary 9"},
        {lib::VLTransitionImproved, "VLLibrary 9"}, {lib::VLStateMachine, "VLLibrary 26"},
        {lib::VLNotification, "VLLibrary 26"},
    };
    for (const auto& [module, step] : expected) {
        // A module that never loaded gives an empty string here, which differs from the expected
        // label and so fails the check.
        EXPECT_EQ(stepOfModule[module], step) << module.full();
        EXPECT_FALSE(vl::global(*t, module.local()).isNil()) << module.full();
    }
    // VLTimer stands on the pausable timers, loaded first.
    const auto& order = t->modules().trace();
    // Gives the position of a module's first appearance in the load order. A missing one gives the
    // list's length, so the comparison below also fails if the pausable timers were never loaded.
    auto at = [&](engine::ModuleId id) { return std::find(order.begin(), order.end(), id.full()) - order.begin(); };
    EXPECT_LT(at(lib::VLPausableTimer), at(lib::VLTimer));
    // The global centre is the default centre, its signal constant is set.
    EXPECT_TRUE(vl::global(*t, "VLNotification").get("notify").isFunction());
    EXPECT_EQ(vl::global(*t, "kVLWillBlockUI"), Value("kVLWillBlockUI"));
    EXPECT_TRUE(vl::global(*t, "VLTransitionImproved").get("to").isFunction());
}

TEST(LibraryBoot, TheAnalyticsStepsRunWithTheRealFacade) {
    testing_support::TestApp t;
    supplyVersionConfig(*t);
    // The recording tracker has to be in place before the boot, because hits are sent while it
    // runs.
    auto tracker = analytics_testing::RecordingTracker::install(*t);
    // A hit sent by a module loaded between steps 10 and 13 waits for the decision of step 13.
    t->modules().installFactory(lib::VLOmniata, [](engine::App& app) {
        app.get<vl::VLAnalytics>().sendEventHit("VL-General", "Omniata");
        return Value(true);
    });
    ASSERT_TRUE(t->modules().load(lib::VLLibrary).ok());
    std::vector<std::pair<std::string, BootOutcome>> analytics;
    for (const auto& r : t->get<vl::BootTrace>().records)
        if (r.what.find("VLAnalytics") != std::string::npos) analytics.emplace_back(r.step + " " + r.what, r.outcome);
    EXPECT_EQ(analytics, (std::vector<std::pair<std::string, BootOutcome>>{
                             {"VLLibrary 10 vllibrary.VLAnalytics", BootOutcome::Loaded},
                             {"VLLibrary 13 VLAnalytics.initCollectingHits", BootOutcome::Called}}));
    auto& facade = t->get<vl::VLAnalytics>();
    EXPECT_EQ(facade.collection(), vl::VLAnalytics::Collection::Collecting);
    // Nothing is left waiting: the hit held back since VLOmniata loaded was passed on once
    // collection began.
    EXPECT_EQ(facade.pendingHits(), 0u);
    // The loaded module and the app's own object are one and the same, so state set through either
    // is seen by both.
    EXPECT_EQ(vl::objectOf<vl::VLAnalytics>(t->modules().loaded(lib::VLAnalytics)).get(), &facade);
    EXPECT_TRUE(vl::global(*t, "__vlSendErrorHit").isFunction());
    // The first start's install hit of step 16 reaches the tracker, after the hit held before
    // the decision.
    const std::string version = t->get<vl::VLBuildSettingsInfo>().text("version").value_or("Unknown");
    // The dashes stand where the hit gave nothing: the first has only a category and an action,
    // the install hit also carries the version.
    const std::vector<std::string> hits = {"event VL-General Omniata - -", "event VL-General Install " + version + " -"};
    std::vector<std::string> events;
    for (const auto& call : tracker->calls)
        if (call.rfind("event VL-General ", 0) == 0) events.push_back(call);
    EXPECT_EQ(events, hits);
}

TEST(ModuleNames, LibraryAndConfigurationNamesFollowTheConfiguredPaths) {
    testing_support::TestApp t;
    EXPECT_EQ(vl::libModule(*t, lib::VLWPWrappers::WPDisplayWrapper), "vllibrary.VLWPWrappers.WPDisplayWrapper");
    EXPECT_EQ(vl::configModule(*t, lib::VLConfig::VLAudioConfig), "VLConfig.VLAudioConfig");
    // The paths end in a dot because they are put straight before the local name: "moved." and
    // "VLStyle" make "moved.VLStyle". The configuration path replaces the VLConfig prefix and is
    // not added to it.
    vl::configVL(*t).libPath = "moved.";
    vl::configVL(*t).libConfigPath = "settings.";
    EXPECT_EQ(vl::libModule(*t, lib::VLStyle), "moved.VLStyle");
    EXPECT_EQ(vl::configModule(*t, lib::VLConfig::VLAudioConfig), "settings.VLAudioConfig");
    // The bare scene-manager name follows the library's path too.
    EXPECT_EQ(vl::vlRequire(*t).remapping(std::string(vl::kSceneManagerModule)),
              "moved.ExternalLibraries.sceneManager");
    // A handle under the other prefix is a programming error, not a silently wrong name.
    EXPECT_THROW(vl::libModule(*t, lib::VLConfig::VLAudioConfig), vl::Error);
    EXPECT_THROW(vl::configModule(*t, lib::VLStyle), vl::Error);
}

TEST(LibraryBoot, StepsAreNumberedOneToThirty) {
    const auto& steps = vl::libraryBootSteps();
    ASSERT_EQ(steps.size(), 30u);
    // Indexes start at 0 and steps at 1, so index 15 must hold step 16.
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].number, static_cast<int>(i + 1));
}

}  // namespace
