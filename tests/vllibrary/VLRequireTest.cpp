/*
 * Checks how a module request becomes an ordered list of names to try, and what the caller gets
 * when a name loads, is missing or fails. The tests that load modules each own a fresh TestApp,
 * install factories for the names they need and ask through vl::require or the app's loader.
 * Parsing, splitting and ordering are checked without loading a module. The loader keeps its memo,
 * remembered errors and resolution count between requests, so remappings, factories and the error
 * hook go in before the request they are to affect.
 */
#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::RequireAttempt;
using vl::Value;

struct AttemptCase {
    const char* request;
    std::map<std::string, std::string> remaps;
    // Compared as a whole, so the order counts as well as the names. The flag is true just for the
    // copy looked for directly under "vllibrary.old.".
    std::vector<RequireAttempt> attempts;
};

// A versioned request gives up to three names: the legacy copy, the name as asked, then the name
// without its version. For "a.B-v1-beta" the name is B and the version v1-beta, so the legacy try
// is "vllibrary.old.B-v1-beta" with the folder "a." dropped, and the last try is "a.B" with the
// folder kept.
TEST(VLRequire, AttemptOrders) {
    const std::vector<AttemptCase> cases = {
        {"vllibrary.VLStyle", {}, {{"vllibrary.VLStyle", false}}},
        {"vllibrary.VLStyle-v1",
         {},
         {{"vllibrary.old.VLStyle-v1", true}, {"vllibrary.VLStyle-v1", false}, {"vllibrary.VLStyle", false}}},
        {"vllibrary.old.ExternalLibraries.Twitter-v1",
         {},
         {{"vllibrary.old.Twitter-v1", true},
          {"vllibrary.old.ExternalLibraries.Twitter-v1", false},
          {"vllibrary.old.ExternalLibraries.Twitter", false}}},
        // The version is everything after the first "-".
        {"a.B-v1-beta", {}, {{"vllibrary.old.B-v1-beta", true}, {"a.B-v1-beta", false}, {"a.B", false}}},
        // A trailing "-" is no version, but the request is not in its plain form.
        {"VLStyle-", {}, {{"VLStyle-", false}, {"VLStyle", false}}},
        {"widget", {{"widget", "vllibrary.widgetLibrary.widget"}}, {{"vllibrary.widgetLibrary.widget", false}}},
        // A remapping applies to the name under any folder.
        {"some.folder.widget",
         {{"widget", "vllibrary.widgetLibrary.widget"}},
         {{"vllibrary.widgetLibrary.widget", false}}},
        // A versioned request is never remapped.
        {"widget-v2",
         {{"widget", "vllibrary.widgetLibrary.widget"}},
         {{"vllibrary.old.widget-v2", true}, {"widget-v2", false}, {"widget", false}}},
        // A configured full name without a folder keeps the requested folder.
        {"x.foo", {{"foo", "bar"}}, {{"x.bar", false}}},
        {"x.foo", {{"foo", "q.r.bar-v2"}}, {{"vllibrary.old.bar-v2", true}, {"q.r.bar-v2", false}, {"q.r.bar", false}}},
        {"x.foo", {{"foo", "bar-v2"}}, {{"vllibrary.old.bar-v2", true}, {"x.bar-v2", false}, {"x.bar", false}}},
        // The built-in entry: the scene manager goes to the library's copy ...
        {"sceneManager", {}, {{"vllibrary.ExternalLibraries.sceneManager", false}}},
        // ... unless VLRequireConfig says otherwise.
        {"sceneManager", {{"sceneManager", "my.scenes"}}, {{"my.scenes", false}}},
    };
    for (const auto& c : cases) {
        testing_support::TestApp t;
        // The assignment replaces the whole map, often with an empty one. The sceneManager row
        // without remaps still expects the library's copy, so that built-in entry cannot depend on
        // what this map holds.
        vl::VLRequireConfig(*t) = c.remaps;
        EXPECT_EQ(vl::vlRequire(*t).attempts(c.request), c.attempts) << c.request;
    }
}

// The folder keeps its trailing dot, so folder and name can be joined again as they are. The
// version comes without its "-", and a request without one leaves it unset.
TEST(VLRequire, ParsesFolderNameAndVersion) {
    auto m = vl::parseModuleName("vllibrary.old.VLStyle-v1");
    EXPECT_EQ(m.folder, "vllibrary.old.");
    EXPECT_EQ(m.name, "VLStyle");
    EXPECT_EQ(m.version, "v1");
    m = vl::parseModuleName("widget");
    EXPECT_EQ(m.folder, "");
    EXPECT_EQ(m.name, "widget");
    EXPECT_FALSE(m.version);
}

TEST(VLRequire, LegacyCopyLoadsFirstAndMissingLegacyFallsBackToCurrent) {
    testing_support::TestApp t;
    auto& m = t->modules();
    m.installFactory("vllibrary.old.VLStyle-v1", [](engine::App&) { return Value("legacy"); });
    m.installFactory("vllibrary.VLStyle", [](engine::App&) { return Value("current"); });
    m.installFactory("vllibrary.VLTimer", [](engine::App&) { return Value("timer"); });
    // Both the legacy and the current module are installed, so the value shows which name was
    // tried first.
    EXPECT_EQ(vl::require(*t, "vllibrary.VLStyle-v1"), Value("legacy"));
    // No legacy copy and no module of the versioned name: the current module.
    EXPECT_EQ(vl::require(*t, "vllibrary.VLTimer-v3"), Value("timer"));
    // The names that missed on the way to VLTimer were "vllibrary.old.VLTimer-v3" and
    // "vllibrary.VLTimer-v3". Misses before a hit must not reach the console.
    EXPECT_TRUE(t->console().lines().empty());
}

TEST(VLRequire, RemappedNameLoadsTheLibraryCopy) {
    testing_support::TestApp t;
    vl::VLRequireConfig(*t)["widget"] = "vllibrary.widgetLibrary.widget";
    t->modules().installFactory("vllibrary.widgetLibrary.widget", [](engine::App&) { return Value("library widget"); });
    EXPECT_EQ(vl::require(*t, "widget"), Value("library widget"));
    EXPECT_EQ(vl::require(*t, "any.folder.widget"), Value("library widget"));
}

// The count of resolutions rises when a request has to be looked up, and the factory's own counter
// when the module is made. Both must stay at 1 through four requests.
TEST(VLRequire, MemoAnswersRepeatedRequestsWithoutResolving) {
    testing_support::TestApp t;
    int made = 0;
    t->modules().installFactory("vllibrary.VLThing", [&](engine::App&) {
        ++made;
        return Value::table();
    });
    auto& loader = vl::vlRequire(*t);
    Value first = loader.require("vllibrary.VLThing");
    EXPECT_EQ(loader.resolutions(), 1u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loader.require("vllibrary.VLThing"), first);
    EXPECT_EQ(loader.resolutions(), 1u);
    EXPECT_EQ(made, 1);
}

TEST(VLRequire, MissingModuleYieldsNothingSilentlyAndIsTriedAgain) {
    testing_support::TestApp t;
    auto& loader = vl::vlRequire(*t);
    EXPECT_TRUE(loader.require("VLConfig.VLNoSuchConfig").isNil());
    EXPECT_TRUE(loader.require("VLConfig.VLNoSuchConfig").isNil());
    // A miss is not memoised, unlike a loaded value: two requests cost two resolutions.
    EXPECT_EQ(loader.resolutions(), 2u);
    EXPECT_TRUE(t->console().lines().empty());
    // The nil from require does not tell a missing module from a failing one; the status of
    // requireResult does.
    EXPECT_EQ(loader.requireResult("VLConfig.VLNoSuchConfig").status, vl::RequireStatus::NotFound);
}

// A failure is remembered, so the second request reports the old error with a prefix and does not
// run the factory again. A module with side effects before its throw therefore has them once.
TEST(VLRequire, FailingModuleIsReportedOnceThenAsLoopOrPreviousError) {
    testing_support::TestApp t;
    int attempts = 0;
    t->modules().installFactory("vllibrary.VLBroken", [&](engine::App&) -> Value {
        ++attempts;
        throw vl::Error("ERROR : VLBroken - cannot load");
    });
    EXPECT_TRUE(vl::require(*t, "vllibrary.VLBroken").isNil());
    EXPECT_TRUE(vl::require(*t, "vllibrary.VLBroken").isNil());
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(t->console().lines(),
              (std::vector<std::string>{
                  "VLRequire: require for 'vllibrary.VLBroken' failed with message: ERROR : VLBroken - cannot load",
                  "VLRequire: require for 'vllibrary.VLBroken' failed with message: (loop or previous error) ERROR : "
                  "VLBroken - cannot load"}));
}

TEST(VLRequire, ReportsGoThroughTheErrorHitOnceItExists) {
    testing_support::TestApp t;
    t->modules().installFactory("Broken", [](engine::App&) -> Value { throw vl::Error("boom"); });
    std::vector<std::string> hits;
    // The hook has to be a global before the failing request. It then receives the full report
    // text as its first argument and the console gets nothing.
    vl::setGlobal(*t, "__vlSendErrorHit", vl::Function([&](const vl::Args& a) {
                      hits.push_back(a.at(0).asString());
                      return Value();
                  }));
    vl::require(*t, "Broken");
    EXPECT_EQ(hits, (std::vector<std::string>{"VLRequire: require for 'Broken' failed with message: boom"}));
    EXPECT_TRUE(t->console().lines().empty());
}

// The status follows from the factory having thrown, not from the wording of the error. Were the
// text searched for "not found", this broken module would pass silently as a missing one.
TEST(VLRequire, AFailureWhoseMessageSaysNotFoundIsStillReported) {
    testing_support::TestApp t;
    t->modules().installFactory("vllibrary.VLRating",
                                [](engine::App&) -> Value { throw vl::Error("ERROR : VLRating - VLRatingConfig not found!"); });
    EXPECT_EQ(vl::vlRequire(*t).requireResult("vllibrary.VLRating").status, vl::RequireStatus::Failed);
    EXPECT_TRUE(t->console().contains("VLRatingConfig not found!"));
}

TEST(VLRequire, FalseAndNilValues) {
    testing_support::TestApp t;
    int made = 0;
    t->modules().installFactory("VLBuildSettingsReader", [&](engine::App&) {
        ++made;
        return Value(false);
    });
    t->modules().installFactory("NoValue", [](engine::App&) { return Value(); });
    auto& loader = vl::vlRequire(*t);
    // False is a real module value. A memo that tested for truth instead of presence would run the
    // factory again on the second request.
    EXPECT_EQ(loader.require("VLBuildSettingsReader"), Value(false));
    EXPECT_EQ(loader.require("VLBuildSettingsReader"), Value(false));
    EXPECT_EQ(loader.resolutions(), 1u);  // false is memoised
    EXPECT_EQ(made, 1);
    // A module that produced no value yields the marker true.
    EXPECT_EQ(loader.require("NoValue"), Value(true));
}

TEST(VLRequire, ModuleInstallsTheGlobalLoaderAndSplitter) {
    testing_support::TestApp t;
    ASSERT_FALSE(vl::require(*t, "vllibrary.VLRequire").isNil());
    Value split = vl::global(*t, "stringSplit");
    ASSERT_TRUE(split.isFunction());
    // The separator is a Lua pattern: "%." is a literal dot, while a bare "." would match any
    // character.
    Value parts = split("vllibrary.old.VLStyle-v1", "%.");
    ASSERT_EQ(parts.asTable()->length(), 3u);
    // Tables count from 1, so the third part is the last of three.
    EXPECT_EQ(parts[3], Value("VLStyle-v1"));
    t->modules().installFactory("Other", [](engine::App&) { return Value(7); });
    // "Other" is installed after the global loader, which shows that the loader looks factories up
    // at the time of the request.
    EXPECT_EQ(vl::global(*t, "require")("Other"), Value(7));
}

TEST(StringSplit, Cases) {
    using V = std::vector<std::string>;
    EXPECT_EQ(vl::stringSplit("vllibrary.old.VLStyle-v1", "%."), (V{"vllibrary", "old", "VLStyle-v1"}));
    // Empty pieces at either end are dropped and those in the middle are kept: the two dots
    // between a and b leave one empty string.
    EXPECT_EQ(vl::stringSplit(".a..b.", "%."), (V{"a", "", "b"}));
    EXPECT_EQ(vl::stringSplit("", "%."), V{});
    EXPECT_EQ(vl::stringSplit("plain", "%."), V{"plain"});
}

}  // namespace
