// The data version with its fixtures and the install or update hit, and the minimum-version gate.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "tests/vllibrary/TagSourceDouble.hpp"
#include "tests/vllibrary/TrackerDouble.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLibrary.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLVersion.hpp"
#include "vllibrary/VLVersionChecker.hpp"

namespace {

using persistence_testing::Installation;
using persistence_testing::TagSourceDouble;
using vl::Value;
namespace lib = vl::modules;

// One start of an installation whose build settings say `version` and `code` (nothing: no
// file), with a data-version configuration. The install and update hits go through the App's
// real analytics facade to its tracker bridge, the phone's native module, here a recorder.
struct Start {
    // `version` and `code` are written as JSON text, so the code may also be something that is no
    // number. The configuration is captured by value in its factory and outlives the caller's
    // copy.
    Start(Installation& install, std::optional<std::string> version, Value config = Value::record({{"version", 1}}),
          std::string code = "57") {
        // The settings file is settled before the app starts, so no reader can see the state of an
        // earlier start. Removing it matters because several starts may share one installation,
        // whose file would otherwise remain.
        const std::string settings = install.resources() + "/VLBuildSettings.json";
        engine::Files::makeDirectories(install.resources());
        if (version)
            engine::Files::writeAtomic(settings,
                                       "{\"version\": \"" + *version + "\", \"versionCode\": \"" + code + "\"}");
        else
            engine::Files::remove(settings);
        run = install.start();
        engine::App& app = run->app();
        app.modules().installFactory(lib::VLConfig::VLVersionConfig, [config](engine::App&) { return config; });
        // The recorder goes in before the analytics facade is first fetched, so the facade finds
        // it in place of a real bridge from its first use.
        tracker = analytics_testing::RecordingTracker::install(app);
        app.get<vl::VLAnalytics>();  // loaded before the data version, as the boot does
        run->captureHits();
    }
    engine::App& app() { return run->app(); }
    vl::VLSettingsFile& settings() { return app().get<vl::VLSettingsFile>(); }
    // The data-version step, then the sampling decision that lets the held hits through.
    bool init() {
        // The result says whether usable saved data was found: false for a fresh install, true
        // otherwise. It is kept aside because the hits still have to be released before events()
        // can show them.
        const bool had = app().get<vl::VLVersion>().init();
        app().get<vl::VLAnalytics>().initCollectingHits();
        return had;
    }
    // The "VL-General" event hits the tracker received, as "VL-General <action> <label>".
    std::vector<std::string> events() const {
        std::vector<std::string> hits;
        // Cuts the six characters of "event " from the front and the last two from the end, which
        // leaves for example "VL-General Install 2.1". Calls of other categories are passed over.
        for (const auto& call : tracker->calls)
            if (call.rfind("event VL-General ", 0) == 0) hits.push_back(call.substr(6, call.size() - 6 - 2));
        return hits;
    }
    std::unique_ptr<persistence_testing::Run> run;
    std::shared_ptr<analytics_testing::RecordingTracker> tracker;
};

TEST(VLVersion, InstallAndUpdateAreEachReportedOnce) {
    Installation install;
    std::vector<std::string> setup;
    // The second setup step names a module that does not exist. The install must still finish,
    // save its version and send its hit, so one step that cannot be found does not block the
    // start.
    Value config = Value::record(
        {{"version", 1},
         {"initialSetup", Value::array({vl::Function([&](const vl::Args&) {
                                            setup.push_back("first install");
                                            return Value();
                                        }),
                                        Value::record({{"module", "no.such.Module"}, {"init", "prepare"}})})}});
    {
        // The block ends this run before the next one starts on the same installation. What later
        // starts know about it comes from the saved settings.
        Start first(install, "2.1", config);
        EXPECT_FALSE(first.init());
        EXPECT_EQ(first.events(), std::vector<std::string>{"VL-General Install 2.1"});
        EXPECT_EQ(setup, std::vector<std::string>{"first install"});
        EXPECT_EQ(first.settings().read("VLVersionNumber"), Value(1));
        EXPECT_EQ(first.settings().read("kLoggedVersion"), Value("2.1"));
        // The global holds the name of the settings key, not the version number stored under it.
        EXPECT_EQ(vl::global(first.app(), "kVLVersionNumber"), Value("VLVersionNumber"));
    }
    struct Later {
        std::optional<std::string> version;
        std::vector<std::string> events;
    };
    // The order counts, as each start compares its version with the one logged before it. 2.1
    // again is silent, 2.2 is an update, 2.2 again is silent, and a build without settings counts
    // as the version "Unknown", which differs from 2.2 and so is an update.
    const std::vector<Later> later = {
        {"2.1", {}}, {"2.2", {"VL-General Update 2.2"}}, {"2.2", {}}, {std::nullopt, {"VL-General Update Unknown"}}};
    for (const auto& l : later) {
        Start s(install, l.version, config);
        EXPECT_TRUE(s.init());
        EXPECT_EQ(s.events(), l.events) << l.version.value_or("none");
    }
    EXPECT_EQ(setup.size(), 1u) << "the setup runs on a fresh install only";
}

TEST(VLVersion, ADataVersionWithoutALoggedVersionIsAnUpdate) {
    Installation install;
    Start s(install, "3.0");
    // Saved data alone proves an earlier install, even with no logged version beside it. Reporting
    // an install here would count an existing user as new.
    s.settings().write("VLVersionNumber", 1);
    EXPECT_TRUE(s.init());
    EXPECT_EQ(s.events(), std::vector<std::string>{"VL-General Update 3.0"});
}

// Starting from version 1 with 3 as the goal, each fixture is keyed by the version it leads to.
// The saved number moves on only after a fixture returns true, so a failure of fixture 2 leaves 1
// and fixture 3 is not tried on data it does not fit.
TEST(VLVersion, FixturesMigrateOneVersionAtATime) {
    struct Case {
        const char* what;
        bool secondSucceeds;
        double versionAfter;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"all succeed", true, 3, {}},
        {"fixture 2 fails",
         false,
         1,
         {"WARNING : VLVersion : forwardToVersion - failed when running fixture #2! (current version: 1)"}},
    };
    for (const auto& c : cases) {
        Installation install;
        std::vector<std::string> ran;
        const bool ok = c.secondSucceeds;
        Value fixtures = Value::table();
        fixtures.set(2, vl::Function([&ran, ok](const vl::Args&) {
                         ran.push_back("2");
                         return Value(ok);
                     }));
        // Version 3 by a module's function.
        Value migration = Value::record({{"toThree", vl::Function([&ran](const vl::Args&) {
                                              ran.push_back("3");
                                              return Value(true);
                                          })}});
        // A fixture can also name a module and one of its functions. The module is looked up when
        // the fixture runs, which is why its factory can be installed after the configuration is
        // built, as long as that happens before init().
        fixtures.set(3, Value::record({{"module", "Migrations"}, {"load", "toThree"}}));
        Start s(install, "1.0", Value::record({{"version", 3}, {"fixtures", fixtures}}));
        s.app().modules().installFactory("Migrations", [migration](engine::App&) { return migration; });
        s.settings().write("VLVersionNumber", 1);
        // take() empties the console, so the comparison below sees only the lines that init()
        // writes.
        s.app().console().take();
        // A failed migration does not change this result: it tells that data was there, not that
        // it reached the wanted version.
        EXPECT_TRUE(s.init());
        EXPECT_EQ(s.settings().read("VLVersionNumber"), Value(c.versionAfter)) << c.what;
        EXPECT_EQ(ran, (c.secondSucceeds ? std::vector<std::string>{"2", "3"} : std::vector<std::string>{"2"}));
        EXPECT_EQ(s.app().console().take(), c.lines) << c.what;
    }
}

// Versions without a fixture are passed in one step: far-apart versions cost no more than the
// fixtures between them, and a failure still leaves the version before the failing fixture.
TEST(VLVersion, AFarVersionIsReachedInAStepPerFixture) {
    for (const bool lastSucceeds : {true, false}) {
        Installation install;
        std::vector<std::string> ran;
        Value fixtures = Value::table();
        // The fixtures must run in ascending order however they were added.
        for (const int version : {500, 2}) {  // listed out of order
            fixtures.set(version, vl::Function([&ran, version, lastSucceeds](const vl::Args&) {
                             ran.push_back(std::to_string(version));
                             return Value(version != 500 || lastSucceeds);
                         }));
        }
        Start s(install, "1.0", Value::record({{"version", 1e9}, {"fixtures", fixtures}}));
        s.settings().write("VLVersionNumber", 1);
        s.app().console().take();
        EXPECT_TRUE(s.init());
        EXPECT_EQ(ran, (std::vector<std::string>{"2", "500"}));
        // From 1, fixture 2 leads to 2, and the versions up to 499 have no fixture and are passed
        // at once. If fixture 500 fails, 499 is saved, so the next start can try it again; if it
        // succeeds, the rest of the way to 1e9 is free.
        EXPECT_EQ(s.settings().read("VLVersionNumber"), Value(lastSucceeds ? 1e9 : 499));
        EXPECT_EQ(s.app().console().take(),
                  lastSucceeds ? std::vector<std::string>{}
                               : std::vector<std::string>{"WARNING : VLVersion : forwardToVersion - failed when running "
                                                          "fixture #500! (current version: 499)"});
    }
}

// A saved version that no build can have written is set up as a fresh install, with one warning.
TEST(VLVersion, AnImpossibleSavedVersionIsAFreshInstall) {
    // Only whole numbers from 0 to 3 are acceptable. NaN makes every ordered comparison false, so
    // it slips past a check that asks only for too low or too high. At -1e16 a loop adding 1 would
    // never advance. The text "2" is refused although it reads like a valid number, so no
    // conversion takes place.
    const struct {
        const char* what;
        Value stored;
        const char* shown;
    } cases[] = {
        {"negative", -20000, "-20000"},
        {"far below zero, where adding 1 changes nothing", -1e16, "-1e+16"},
        {"fractional", 1.5, "1.5"},
        {"not a number", std::nan(""), "nan"},
        {"beyond this build's", 4, "4"},
        {"a text", "2", "2"},
    };
    for (const auto& c : cases) {
        Installation install;
        int setups = 0;
        Value fixtures = Value::record({{2, vl::Function([](const vl::Args&) { return Value(true); })}});
        Value config = Value::record({{"version", 3},
                                      {"fixtures", fixtures},
                                      {"initialSetup", Value::array({vl::Function([&setups](const vl::Args&) {
                                           ++setups;
                                           return Value();
                                       })})}});
        Start s(install, "1.0", config);
        s.settings().write("VLVersionNumber", c.stored);
        s.app().console().take();
        // The result is false although a value was stored, and the rest follows a fresh install:
        // the setup runs once, the version goes straight to 3, and the hit is an install, not an
        // update.
        EXPECT_FALSE(s.init()) << c.what;
        EXPECT_EQ(setups, 1) << c.what;
        EXPECT_EQ(s.settings().read("VLVersionNumber"), Value(3)) << c.what;
        EXPECT_EQ(s.app().console().take(),
                  std::vector<std::string>{std::string("WARNING : VLVersion : init - the saved data version ") +
                                           c.shown +
                                           " is not one this build knows (0 to 3); it is set up as a fresh install"})
            << c.what;
        EXPECT_EQ(s.events(), std::vector<std::string>{"VL-General Install 1.0"}) << c.what;
    }
}

TEST(VLVersion, MisconfigurationRaises) {
    Installation install;
    auto message = [](const std::function<void()>& f) { return vl::protectedCall(f).value_or("<none>"); };
    {
        Start s(install, "1.0");
        // Replaces the factory that the constructor installed. This works because the
        // configuration is not read until init().
        s.app().modules().installFactory(lib::VLConfig::VLVersionConfig, [](engine::App&) { return Value(); });
        EXPECT_EQ(message([&] { s.init(); }), "ERROR : VLVersion : init - VLVersionConfig not found!");
    }
    {
        Start s(install, "1.0", Value::record({{"version", "one"}}));
        EXPECT_EQ(message([&] { s.init(); }),
                  "ERROR : VLVersion : setVersion - expected number on version (got stringinstead)!");
    }
    Start s(install, "1.0");
    EXPECT_EQ(message([&] {
                  // The module itself is missing here, yet the error names the load method: a
                  // module that cannot be found and one without the function end in the same
                  // message.
                  s.app().get<vl::VLVersion>().loadFixture(Value::record({{"module", "none"}, {"load", "go"}}));
              }),
              "ERROR : VLVersion : loadFixture - load method go not found!");
    // Data can only move forwards. Going from 5 to 2 gives a warning, raises nothing and leaves 5
    // saved, since fixtures lead upwards only. forwardToVersion() reads the saved number itself,
    // so init() is not needed first.
    s.settings().write("VLVersionNumber", 5);
    s.app().console().take();
    s.app().get<vl::VLVersion>().forwardToVersion(2);
    EXPECT_EQ(s.app().console().take(),
              std::vector<std::string>{
                  "WARNING : VLVersion : forwardToVersion - update version is older that current version!"});
    EXPECT_EQ(s.settings().read("VLVersionNumber"), Value(5));
}

TEST(VLVersionChecker, TheGateBlocksOnlyAMinimumAboveTheBuildsCode) {
    struct Case {
        const char* what;
        std::optional<std::string> buildCode;  // nothing: no build settings
        Value minimum;                         // nil: no source holds it
        bool valid;
    };
    // A build passes when its code is at least the minimum: 57 against 57 is valid, 57 against 58
    // is not. A missing or unreadable code counts as 0, so a minimum of 58 blocks it. Without a
    // minimum there is nothing to compare and the app is let through.
    const std::vector<Case> cases = {
        {"a minimum above", "57", 58, false},
        {"a minimum equal", "57", 57, true},
        {"a minimum below", "57", 12, true},
        {"no remote minimum", "57", {}, true},
        {"no build settings: version code 0, reported", std::nullopt, 58, false},
        {"no build settings and no minimum", std::nullopt, {}, true},
        {"a version code that is no number: version code 0, reported", "fifty", 58, false},
    };
    for (const auto& c : cases) {
        Installation install;
        // Without a build code the version is left out as well, so the constructor writes no
        // settings file and the empty code passed here is not used.
        Start s(install, c.buildCode ? std::optional<std::string>("1.0") : std::nullopt,
                Value::record({{"version", 1}}), c.buildCode.value_or(""));
        std::vector<std::string> log;
        auto gtm = TagSourceDouble::install(s.app(), lib::VLNatives::VLGTM, "gtm", &log);
        // Setting nil leaves the key absent, which is how a row without a minimum is made. The
        // source is filled before the gate is asked.
        gtm->data.set("MinimumVersionCode", c.minimum);
        auto& gate = s.app().get<vl::VLVersionChecker>();
        EXPECT_EQ(gate.validateAppVersion(), c.valid) << c.what;
        // An unknown code is reported with exactly one hit, even in the row where no minimum
        // exists and the app passes. The report therefore depends on the build's code, not on the
        // verdict.
        const bool unknown = !c.buildCode || *c.buildCode == "fifty";
        EXPECT_EQ(s.run->takeHits().size(), unknown ? 1u : 0u) << c.what;
    }
}

}  // namespace
