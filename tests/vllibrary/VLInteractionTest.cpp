// The interaction rules: the manager without rules, a rule fed by the bus through the named
// criterion functions and kept across runs only by a suspend, the common conditions on counts,
// times and versions, performing on a given content stack or through the content's module,
// resets, and the parser of remote rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/WallClock.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "tests/vllibrary/TagSourceDouble.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLInteraction/VLInteractionCommonActions.hpp"
#include "vllibrary/VLInteraction/VLInteractionGTMParser.hpp"
#include "vllibrary/VLInteraction/VLInteractionManager.hpp"
#include "vllibrary/VLInteraction/VLInteractionUsageData.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Args;
using vl::Value;
namespace lib = vl::modules;

// The rules' action config and installContent use this same name, which is how performing a rule
// reaches the recording module.
constexpr const char* kContent = "Test.RateContent";

// The named functions of a section.
Value named(engine::App& app, const char* section, const char* name) {
    // Looks up the function value itself, by section and then by name, for example "update" and
    // "incremental". Rules built in code hold such functions, while the remote rules further down
    // hold the names.
    return app.get<vl::InteractionCommonActions>().sections()[section][name];
}

// A content module that records what it was made with.
void installContent(engine::App& app, std::vector<Value>* made) {
    // The factory keeps the pointer, so the vector has to outlive the app. The last argument of
    // new is recorded because the params come last, whatever stands before them, and each call
    // returns a new group.
    app.modules().installFactory(kContent, [made](engine::App& a) {
        return Value::record({{"new", vl::Function([made, &a](const Args& args) {
                                   made->push_back(args.empty() ? Value() : args.back());
                                   return Value(vl::GameObjectGroup::create(a, {}));
                               })}});
    });
}

// "rate": after three displays of the rate dialogue it opens the content.
Value rateRule(engine::App& app) {
    // Each displayedRateDialogue event adds one to the count of that name. With target 3 the rule
    // is unmet at 2 and met at 3, so "greater" includes the target itself.
    return Value::record({
        {"criteria", Value::record({{"displayedRateDialogue", Value::record({{"update", named(app, "update", "incremental")},
                                                                             {"condition", named(app, "condition", "greater")},
                                                                             {"target", 3},
                                                                             {"reset", named(app, "reset", "incremental")}})}})},
        {"action", Value::record({{"config", kContent}, {"params", Value::record({{"title", "Rate us"}, {"from", "rule"}})}})},
        {"afterAction", named(app, "afterAction", "updateVersion")},
    });
}

// A start over the installation, whose resources carry the build settings (version code 140).
std::unique_ptr<persistence_testing::Run> start(persistence_testing::Installation& install) {
    // The settings are written again on each start and before the caller gets the run, so every
    // run of the test sees the same version code.
    auto run = install.start();
    EXPECT_TRUE(engine::Files::writeAtomic(install.resources() + "/VLBuildSettings.json",
                                           R"({"appName": "Skyhopper", "version": "0.1.40", "versionCode": "140"})"));
    return run;
}

// Events go through the manager's own notification center, where its rules listen. The call also
// fetches the manager, so a test that needs rules installs their config before its first post.
void post(engine::App& app, const char* name, const Args& payload = {}) {
    app.get<vl::InteractionManager>().notificationCenter()->notify(vl::Signal(name), payload);
}

TEST(VLInteractionManager, WithoutRulesPerformWarnsAndTheBusCarriesTheRatingFlowsEvents) {
    testing_support::TestApp t;
    auto& manager = t->get<vl::InteractionManager>();
    EXPECT_TRUE(manager.interactions().empty());
    EXPECT_FALSE(manager.perform("rate"));
    EXPECT_TRUE(t->console().contains("VLInteractionManager :: WARNING :: no such interaction \"rate\"."));
    // Resetting a name without a rule has to pass quietly.
    manager.reset("rate");
    std::vector<Value> heard;
    (void)manager.notificationCenter()->registerCallback(vl::Signal("acceptedRating"), Value(vl::Function([&](const Args& a) {
                                                             heard.push_back(a.at(1));
                                                             return Value();
                                                         })));
    post(*t, "acceptedRating", {Value(true)});
    // Nothing is registered for this name, so heard must still hold one entry. Without a rule the
    // event leaves no usage data behind either.
    post(*t, "displayedRateDialogue", {Value(1.5)});
    EXPECT_EQ(heard, std::vector<Value>{Value(true)});
    EXPECT_TRUE(t->get<vl::InteractionUsageData>().all().asTable()->empty());
}

// Follows one count through three runs. It stands at 2 when the suspend saves it, and the third
// post comes after that. The second run therefore starts at 2, reaches 3 with one more post and
// performs, and the third run finds 3 again.
TEST(VLInteractionManager, ACountedRuleIsMetAtItsTargetAndStaysMetAcrossASuspend) {
    persistence_testing::Installation install;
    // Has to be called in each run before the manager is first fetched, so that the rules are
    // there when it looks for them.
    auto configure = [](engine::App& app) {
        app.modules().installFactory(lib::VLConfig::VLInteractionConfig, [](engine::App& a) {
            return Value::record({{"interactions", Value::record({{"rate", rateRule(a)}})}});
        });
    };
    std::vector<Value> made;
    {
        // The block destroys this run before the next one starts over the same installation.
        auto run = start(install);
        configure(run->app());
        installContent(run->app(), &made);
        auto& manager = run->app().get<vl::InteractionManager>();
        post(run->app(), "displayedRateDialogue");
        post(run->app(), "displayedRateDialogue");
        EXPECT_FALSE(manager.perform("rate"));
        run->app().runtime().queueSystemEvent("applicationSuspend");
        // The suspend is handled on this frame; without it nothing would have been saved when the
        // run ends.
        run->app().runtime().advanceFrames(1);
        post(run->app(), "displayedRateDialogue");  // after the last save: lost with the run
    }
    {
        auto run = start(install);
        configure(run->app());
        installContent(run->app(), &made);
        auto& manager = run->app().get<vl::InteractionManager>();
        EXPECT_FALSE(manager.perform("rate")) << "two counts were saved";
        post(run->app(), "displayedRateDialogue");
        EXPECT_TRUE(manager.perform("rate"));
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]["title"], Value("Rate us"));
        run->app().runtime().queueSystemEvent("applicationExit");
        run->app().runtime().advanceFrames(1);
    }
    auto run = start(install);
    configure(run->app());
    installContent(run->app(), &made);
    auto& manager = run->app().get<vl::InteractionManager>();
    EXPECT_TRUE(manager.perform("rate")) << "still met in the next run";
    // This is a handle on the live table and not a copy, which is why the reset below shows
    // through it.
    const Value data = manager.interactions().at("rate")->usageData()["data"];
    // Still 3 after two performs: the count moves with the event, not with performing the rule.
    EXPECT_EQ(data["displayedRateDialogue"], Value(3));
    const auto code = run->app().get<vl::VLBuildSettingsInfo>().versionCode();
    ASSERT_TRUE(code);
    EXPECT_EQ(data["version"], Value(vl::formatNumber(*code))) << "the after-action marks the version";
    manager.reset("rate");
    // The reset removes the entry instead of storing 0. An absent count is taken as 0, so the rule
    // is unmet again.
    EXPECT_TRUE(data["displayedRateDialogue"].isNil());
    EXPECT_FALSE(manager.perform("rate"));
}

TEST(VLInteractionManager, PerformingPushesOnAGivenStackOrMakesTheContentItself) {
    testing_support::TestApp t;
    std::vector<Value> made;
    installContent(*t, &made);
    auto& manager = t->get<vl::InteractionManager>();
    std::vector<std::string> order;
    // A rule needs no criteria to be performed. The hooks write to order, which shows that one
    // runs before the action and the other after it.
    Value rule = Value::record({{"action", Value::record({{"config", kContent}, {"params", Value::record({{"title", "Default"}})}})},
                                {"beforeAction", vl::Function([&order](const Args&) {
                                     order.push_back("before");
                                     return Value();
                                 })},
                                {"afterAction", vl::Function([&order](const Args& a) {
                                     // The first argument is the interaction itself, whose id is
                                     // the name given to addInteraction.
                                     order.push_back("after " + a.at(0).get("id").toString());
                                     return Value();
                                 })}});
    manager.addInteraction("prompt", rule);
    auto stack = vl::ContentStack::create(*t);
    stack->gameObject_start();
    // The contentStack key chooses the path: with it the content is pushed on that stack, without
    // it the content's module makes the content directly.
    Value params = Value::record({{"title", "Mine"}, {"contentStack", stack->value()}});
    EXPECT_TRUE(manager.perform("prompt", params));
    EXPECT_EQ(stack->getAmountContents(), 1) << "pushed on the given stack";
    EXPECT_EQ(made.back()["title"], Value("Mine")) << "the caller's keys win";
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after prompt"}));
    Value none = Value::table();
    EXPECT_TRUE(manager.perform("prompt", none));
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(stack->getAmountContents(), 1) << "made by its module, not pushed";
    // Defaults are filled into the caller's own table, so a table used for a second perform would
    // bring along the values from the first.
    EXPECT_EQ(none["title"], Value("Default")) << "the caller's record gets the defaults";
    // A rule without an action performs nothing and still answers true.
    manager.addInteraction("silent", Value::table());
    EXPECT_TRUE(manager.perform("silent"));
    EXPECT_EQ(made.size(), 2u);
}

TEST(VLInteractionCommonActions, ConditionsOnTimesFlagsAndVersions) {
    testing_support::TestApp t;
    auto& clock = t->get<engine::WallClock>();
    const auto code = t->get<vl::VLBuildSettingsInfo>().versionCode();
    ASSERT_TRUE(code);
    // The older version is the current code less one, so the version checks hold for whatever code
    // the build settings give.
    const std::string current = vl::formatNumber(*code), older = vl::formatNumber(*code - 1);
    auto usage = [](Value data) { return Value::record({{"data", data}}); };
    // Calls a condition as a rule would, with the usage data, the criterion's name and the target.
    // The name is "c" throughout, so the stored value under test sits at data["c"].
    auto test = [&](const char* condition, Value data, Value target) {
        return named(*t, "condition", condition).call({usage(data), Value("c"), target}).truthy();
    };
    // Read once and compared exactly with a later timestamp update, which works because the test's
    // clock does not move on by itself.
    const double now = clock.now();
    EXPECT_TRUE(test("timeDiffInDays", Value::table(), 3)) << "no time stored";
    // Two days of 86400 seconds fall short of the target of 3, while exactly three days meet it
    // below, so the limit is inclusive. The same holds for 10 seconds against 10.
    EXPECT_FALSE(test("timeDiffInDays", Value::record({{"c", now - 2 * 86400}}), 3));
    EXPECT_TRUE(test("timeDiffInDays", Value::record({{"c", now - 3 * 86400}}), 3));
    EXPECT_TRUE(test("timeDiffInSeconds", Value::record({{"c", now - 10}}), 10));
    EXPECT_FALSE(test("versionUpdate", Value::table(), Value(current))) << "no version stored: the target";
    EXPECT_TRUE(test("versionUpdate", Value::table(), Value(older)));
    // A stored version takes precedence over the target. The stored one is older than the running
    // version, so there is an update although the target equals the current version; in the next
    // check the stored one is current and the older target no longer counts.
    EXPECT_TRUE(test("versionUpdate", Value::record({{"version", older}}), Value(current)));
    EXPECT_FALSE(test("versionUpdate", Value::record({{"version", current}}), Value(older)));
    // A criterion without a stored value counts as 0, so it equals 0 here.
    EXPECT_TRUE(test("equals", Value::table(), 0));
    EXPECT_TRUE(test("greater", Value::record({{"c", 4}}), 3));
    // 0 leaves no remainder when divided by 3, so a plain remainder test would answer true. Zero
    // is excluded so that the rule is not met before the first event.
    EXPECT_FALSE(test("multiple", Value::table(), 3)) << "0 is no multiple";
    EXPECT_TRUE(test("multiple", Value::record({{"c", 6}}), 3));
    EXPECT_TRUE(test("flag", Value::record({{"c", false}}), false));
    // Version flags: the highest version's flag, and this version's against the target.
    const Value flags = Value::record({{older, true}, {current, true}});
    EXPECT_TRUE(test("flagVersion", Value::record({{"c", flags}}), true));
    // The current version's flag is false and so is the target, yet the answer is false, so this
    // condition is not a plain comparison of the two. flagOnCurrentVersion below does match a flag
    // that was never stored with a false target.
    EXPECT_FALSE(test("flagVersion", Value::record({{"c", Value::record({{older, true}, {current, false}})}}), false));
    EXPECT_TRUE(test("flagOnCurrentVersion", Value::table(), false));

    // The updates, fed by an event's payload.
    const Value data = Value::table();
    // Puts the event's payload behind the usage data and the criterion's name. The usage wrapper
    // is new on each call but holds the same data table, so what an update stores can be read from
    // data afterwards.
    auto update = [&](const char* name, const Args& payload) {
        Args call{usage(data), Value("c")};
        call.insert(call.end(), payload.begin(), payload.end());
        named(*t, "update", name).call(call);
    };
    update("flagVersion", {Value(false)});
    // The flag is stored in a table keyed by the version text, so flags of several versions can
    // stand side by side.
    EXPECT_EQ(data["c"][current], Value(false));
    // The payload is ignored and the clock's time is stored, replacing the table that the previous
    // update left under the same name.
    update("timestamp", {Value("ignored")});
    EXPECT_EQ(data["c"], Value(now));
    update("value", {Value("x")});
    EXPECT_EQ(data["c"], Value("x"));
}

TEST(VLInteractionGTMParser, NamesBecomeFunctionsAndUnknownNamesGo) {
    persistence_testing::Installation install;
    auto run = install.start();
    std::vector<std::string> log;
    auto gtm = persistence_testing::TagSourceDouble::install(run->app(), lib::VLNatives::VLGTM, "gtm", &log);
    auto omniata = persistence_testing::TagSourceDouble::install(run->app(), lib::VLOmniata, "omniata", &log);
    omniata->loaded = false;
    // The file has a remoteRule as well, but with empty criteria. The "opened" criterion checked
    // below can therefore come only from the gtm data.
    ASSERT_TRUE(engine::Files::writeAtomic(install.resources() + "/tags.json", R"({"remoteRule": {"criteria": {}}})"));
    run->app().modules().installFactory(lib::VLConfig::VLTagsManagerConfig, [](engine::App&) {
        return Value::record({{"fileList", Value::array({"tags.json"})}});
    });
    gtm->data = Value::record({{"remoteRule", Value::record({{"criteria", Value::record({{"opened", Value::record({{"update", "incremental"},
                                                                                                                    {"condition", "greater"},
                                                                                                                    {"target", 2}})}})}})}});
    // Two separate function values, so the comparisons below can tell which one ended up in a
    // rule.
    const Value inline_ = vl::Function([](const Args&) { return Value(true); });
    const Value own = vl::Function([](const Args&) { return Value(false); });
    auto& parser = run->app().get<vl::InteractionGTMParser>();
    // The entries take three forms: a table is used as the rule itself, true means that the rule
    // is fetched from the tag sources under the entry's own name, and an empty table is completed.
    // Names inside the criteria are then replaced by functions.
    const Value rules = parser.newInteractionsConfig(Value::record({
        {"gtmMacros",
         Value::record({{"local", Value::record({{"criteria", Value::record({{"a", Value::record({{"condition", inline_}})},
                                                                             {"b", Value::record({{"condition", "noSuchName"}})},
                                                                             {"c", Value::record({{"condition", "greater"}})}})}})},
                        {"remoteRule", true},
                        {"bare", Value::table()}})},
        {"actions", Value::record({{"condition", Value::record({{"greater", own}})}})},
    }));
    EXPECT_EQ(rules["local"]["criteria"]["a"]["condition"], inline_) << "a function stays";
    EXPECT_TRUE(rules["local"]["criteria"]["b"]["condition"].isNil()) << "an unknown name goes";
    // "greater" is also a common condition, so this shows that the dictionary passed in actions is
    // searched before the common ones.
    EXPECT_EQ(rules["local"]["criteria"]["c"]["condition"], own) << "the caller's dictionary first";
    // Compared with the common function itself: a name from remote data ends up as the same value
    // that a rule written in code would hold.
    EXPECT_EQ(rules["remoteRule"]["criteria"]["opened"]["update"], named(run->app(), "update", "incremental"));
    // The target is a number and not a function name, so it passes through unchanged.
    EXPECT_EQ(rules["remoteRule"]["criteria"]["opened"]["target"], Value(2));
    EXPECT_TRUE(rules["bare"]["criteria"].isTable()) << "criteria made when absent";
    // A wrong type for actions raises an error instead of being ignored, unlike an unknown name
    // inside a rule, which is just dropped.
    EXPECT_EQ(testing_support::errorOf([&] { parser.newInteractionsConfig(Value::record({{"actions", 3}})); }),
              "VLInteractionGTMParser :: newConfig :: ERROR : params.actions is not a table nor nil.");
}

}  // namespace
