// Remote tag values: the sources in order, the typed defaults, typed tables and the data layer.
#include <gtest/gtest.h>

#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "tests/vllibrary/TagSourceDouble.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTableToDisk.hpp"
#include "vllibrary/VLTagsManager.hpp"

namespace {

using persistence_testing::Installation;
using persistence_testing::TagSourceDouble;
using vl::Value;
namespace lib = vl::modules;

// Starts a run on the given installation and puts two doubles in place of the remote sources, both
// writing to one log so that the order of calls across them can be checked. The sources must be in
// place before manager() is first called, because that call initialises them. The doubles are
// handed the address of log, so a Tags has to stay where it was built.
struct Tags {
    explicit Tags(Installation& install, bool debug = false) {
        run = install.start();
        // Set before the manager exists, so that it starts with the flag already on.
        if (debug) vl::configVL(run->app()).debug = true;
        omniata = TagSourceDouble::install(run->app(), lib::VLOmniata, "omniata", &log);
        gtm = TagSourceDouble::install(run->app(), lib::VLNatives::VLGTM, "gtm", &log);
    }
    // The first call creates the manager: the log is empty before it and holds the init entries
    // after it.
    vl::VLTagsManager& manager() { return run->app().get<vl::VLTagsManager>(); }
    std::unique_ptr<persistence_testing::Run> run;
    std::vector<std::string> log;
    std::shared_ptr<TagSourceDouble> omniata, gtm;
};

std::string raised(const std::function<void()>& f) { return vl::protectedCall(f).value_or("<none>"); }

TEST(VLTagsManager, TypedLookupsAskTheSourcesInOrder) {
    Installation install;
    Tags t(install);
    // Each key is a case of its own: "asText" is a string here and a number in the second source,
    // so getNumber passes over "12" and answers 15.
    t.omniata->data = Value::record({{"MinimumVersionCode", 12}, {"text", "o"}, {"flag", false}, {"asText", "12"}});
    t.gtm->data = Value::record({{"MinimumVersionCode", 15}, {"flag", true}, {"asText", 15}, {"onlyGtm", "g"}});
    auto& tags = t.manager();
    EXPECT_EQ(tags.getNumber("MinimumVersionCode"), 12);
    EXPECT_EQ(tags.getNumber("asText"), 15) << "a value of another type is no answer";
    EXPECT_FALSE(tags.getBoolean("flag")) << "a remote false is a value";
    EXPECT_EQ(tags.getString("onlyGtm"), "g");
    // The sources are switched off between lookups, so an answer must not be kept from an earlier
    // one: the same key gives 12, then 15, then an error.
    t.omniata->loaded = false;
    EXPECT_EQ(tags.getNumber("MinimumVersionCode"), 15) << "a source without data is skipped";
    t.gtm->loaded = false;
    EXPECT_EQ(raised([&] { tags.getNumber("MinimumVersionCode"); }),
              "Default value for 'MinimumVersionCode' with wrong type. Expected 'number', got 'nil'");
    EXPECT_EQ(raised([&] { tags.getBoolean("VersionBlockerPopupDoesntClose"); }),
              "Default value for 'VersionBlockerPopupDoesntClose' with wrong type. Expected 'boolean', got 'nil'");
}

TEST(VLTagsManager, DefaultsAreTheConfiguredFilesMergedInOrder) {
    Installation install;
    Tags t(install);
    // The lambda must return void, because ASSERT_TRUE leaves it with a plain return. A failed
    // write ends only the lambda, not the test.
    auto res = [&](const std::string& name, const std::string& text) {
        ASSERT_TRUE(engine::Files::writeAtomic(install.resources() + "/" + name, text));
    };
    res("first.json", R"({"count": 1, "name": "first", "rule": {"a": 1, "b": 1}})");
    res("second.json", R"({"name": "second", "rule": {"b": 2, "c": 2}})");
    // Not valid JSON. Like the missing file, it is passed over, and second.json after it in the
    // list is still merged.
    res("broken.json", "{");
    t.run->app().modules().installFactory(lib::VLConfig::VLTagsManagerConfig, [](engine::App&) {
        return Value::record(
            {{"fileList", Value::array({"first.json", "missing.json", "broken.json", "second.json"})}});
    });
    // With both sources off, the lookups below can be answered only from the merged defaults.
    t.omniata->loaded = t.gtm->loaded = false;
    auto& tags = t.manager();
    EXPECT_EQ(tags.getNumber("count"), 1);
    EXPECT_EQ(tags.getString("name"), "second");
    EXPECT_EQ(raised([&] { tags.getString("count"); }),
              "Default value for 'count' with wrong type. Expected 'string', got 'number'");
    // Nested records merge key by key: "a" stays 1, "b" goes from 1 to 2 and "c" is added.
    // Replacing the whole record would have lost "a".
    Value rule = tags.defaults()["rule"];
    EXPECT_EQ(vl::encodeJson(rule), R"({"a":1,"b":2,"c":2})");
}

TEST(VLTagsManager, TypedTablesReadRemoteValuesOfTheDefaultsTypes) {
    Installation install;
    Tags t(install);
    ASSERT_TRUE(engine::Files::writeAtomic(install.resources() + "/tags.json",
                                           R"({"VLFeedbackConfig": {"enabled": true, "days": 3, "title": "Hi"}})"));
    t.run->app().modules().installFactory(lib::VLConfig::VLTagsManagerConfig, [](engine::App&) {
        return Value::record({{"fileList", Value::array({"tags.json"})}});
    });
    t.omniata->loaded = false;
    // Against the defaults, "enabled" has the right type and wins, "days" has the wrong type and
    // falls back to 3, "title" is absent and falls back to "Hi", and "extra" has no default.
    t.gtm->data = Value::record(
        {{"VLFeedbackConfig", Value::record({{"enabled", false}, {"days", "many"}, {"extra", Value::table()}})}});
    auto& tags = t.manager();
    auto table = tags.getTable("VLFeedbackConfig");
    EXPECT_EQ(table->get("enabled"), Value(false));
    EXPECT_EQ(table->get("days"), Value(3));
    EXPECT_EQ(table->get("title"), Value("Hi"));
    // Each fallback leaves one hit, and an absent key is reported as a wrong type, 'nil'. The
    // accepted "enabled" leaves none.
    EXPECT_EQ(t.run->takeHits(),
              (std::vector<std::string>{
                  "VLTagsManager: GTM table 'VLFeedbackConfig' has value with wrong type in key 'days'. Expected "
                  "'number' got 'string'",
                  "VLTagsManager: GTM table 'VLFeedbackConfig' has value with wrong type in key 'title'. Expected "
                  "'string' got 'nil'"}));
    // The write is dropped without raising an error, which would fail the test here.
    table->set("enabled", true);
    EXPECT_EQ(table->get("enabled"), Value(false)) << "the typed table is read-only";
    // Iterating it walks the default's keys; remotePairs walks the remote's.
    std::size_t keys = 0;
    for (auto it = table->pairs(); it();) ++keys;
    EXPECT_EQ(keys, 3u);
    std::vector<std::string> remoteKeys;
    for (auto it = tags.remotePairs("VLFeedbackConfig"); auto kv = it();) remoteKeys.push_back(kv->first.asString());
    // These are "enabled", "days" and "extra". The count equals that of the defaults, but there
    // the third key is "title".
    EXPECT_EQ(remoteKeys.size(), 3u);
    EXPECT_TRUE(tags.getTableWithoutDefault("VLFeedbackConfig").isTable());
    // No default record: raised, at the first step of the iteration.
    EXPECT_EQ(raised([&] { tags.getTable("VLContentRatingConfig"); }),
              "Default value for 'VLContentRatingConfig' with wrong type. Expected 'table', got 'nil'");
    // Called outside raised(), so an error from remotePairs itself would fail the test; only the
    // step may raise.
    auto it = tags.remotePairs("VLContentRatingConfig");
    EXPECT_NE(raised([&] { it(); }), "<none>");
    t.gtm->loaded = false;
    EXPECT_TRUE(tags.getTableWithoutDefault("VLFeedbackConfig").isNil());
    // With a default record but no remote data, the iteration ends at its first step instead of
    // raising.
    EXPECT_FALSE(tags.remotePairs("VLFeedbackConfig")());
}

TEST(VLTagsManager, TheDataLayerIsHandedToTheBridgeAtEveryStart) {
    Installation install;
    {
        Tags t(install, true);
        EXPECT_EQ(t.log, (std::vector<std::string>{}));
        auto& tags = t.manager();
        EXPECT_EQ(t.log, (std::vector<std::string>{"gtm.init", "omniata.init"}));
        tags.pushPersistentValue("level", 7);
        tags.pushPersistentValue("skin", "kiwi");
        // Refused when stored, so that no later start meets it.
        tags.pushPersistentValue("record", Value::record({{"x", 1}}));
        tags.pushPersistentValue(Value(), "v");
        EXPECT_EQ(t.run->app().console().take(),
                  (std::vector<std::string>{"VLTagsManager :: WARNING :: Trying to push with invalid key or value to "
                                            "data layer (key type = string, value type = table)",
                                            "VLTagsManager :: WARNING :: Trying to push with invalid key or value to "
                                            "data layer (key type = nil, value type = string)"}));
        // Accepted values go to gtm alone, and the two refused pushes leave no entry.
        EXPECT_EQ(t.log,
                  (std::vector<std::string>{"gtm.init", "omniata.init", "gtm.push level 7", "gtm.push skin kiwi"}));
    }
    // A layer that an older build saved with a record in it does not stop the start.
    {
        // This run never creates the manager; it writes the stored layer directly, past the check
        // that refuses records.
        auto run = install.start();
        Value layer = run->app().get<vl::VLTableToDisk>().read("VLPersistentDataLayer.json");
        layer.set("old", Value::record({{"x", 1}}));
        run->app().get<vl::VLTableToDisk>().write(layer, "VLPersistentDataLayer.json");
    }
    Tags next(install);
    next.manager();
    // The stored values are pushed right after gtm.init and before omniata.init, and the record
    // under "old" is left out.
    EXPECT_EQ(next.log,
              (std::vector<std::string>{"gtm.init", "gtm.push level 7", "gtm.push skin kiwi", "omniata.init"}));
}

TEST(VLTagsManager, WithoutSourcesEveryValueIsItsDefault) {
    Installation install;
    auto run = install.start();
    auto& tags = run->app().get<vl::VLTagsManager>();
    EXPECT_NE(raised([&] { tags.getNumber("MinimumVersionCode"); }), "<none>");
    EXPECT_TRUE(tags.getTableWithoutDefault("VLFeedbackConfig").isNil());
    tags.pushValue("k", "v");  // goes nowhere
    tags.pushPersistentValue("k", "v");
    // The value reaches the disk even though no source is there to receive it.
    EXPECT_EQ(run->app().get<vl::VLTableToDisk>().read("VLPersistentDataLayer.json")["k"], Value("v"));
}

}  // namespace
