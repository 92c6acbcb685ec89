// The build settings of the resources and the per-store selection of configuration values.
#include <gtest/gtest.h>

#include "engine/Files.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLConfigSelectorByStore.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Value;

// Every case starts the app on an Installation of its own, with the file put in place before
// start(). It then compares what the module offers, what was logged and what is left on disk.
TEST(VLBuildSettingsInfo, TheRecordOfTheResourcesOrFalse) {
    struct Case {
        const char* what;
        std::optional<std::string> file;  // nothing: no file
        bool record;
        std::optional<double> versionCode;
        std::vector<std::string> hits;
    };
    // A missing file is silent, while a broken one gives the same false record plus one hit. The
    // text "57" is read as the number 57, but "57b" gives no code at all, and the record around it
    // still counts.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, false, std::nullopt, {}},
        {"not JSON",
         "{\"version\": ",
         false,
         std::nullopt,
         {"VLTableToFile: File 'VLBuildSettings.json' is not a JSON file."}},
        {"a code as text", R"({"version": "2.1", "versionCode": "57", "appName": "Skyhopper"})", true, 57, {}},
        {"a code as a number", R"({"versionCode": 58})", true, 58, {}},
        {"a code that is no number", R"({"versionCode": "57b"})", true, std::nullopt, {}},
        {"no code", R"({"version": "2.1"})", true, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        persistence_testing::Installation install;
        // The directory is made in every case, so "missing" means a resources directory without
        // this one file.
        engine::Files::makeDirectories(install.resources());
        const std::string path = install.resources() + "/VLBuildSettings.json";
        if (c.file) {
            ASSERT_TRUE(engine::Files::writeAtomic(path, *c.file));
        }
        auto run = install.start();
        auto& info = run->app().get<vl::VLBuildSettingsInfo>();
        EXPECT_EQ(info.record().isTable(), c.record) << c.what;
        // isTable() is false for nil as well, so this second check pins the value to false itself.
        if (!c.record) {
            EXPECT_EQ(info.record(), Value(false)) << c.what;
        }
        EXPECT_EQ(info.versionCode(), c.versionCode) << c.what;
        EXPECT_EQ(run->takeHits(), c.hits) << c.what;
        // The module's value is the record itself; the resources are never changed.
        EXPECT_EQ(vl::require(run->app(), vl::modules::VLBuildSettingsInfo), info.record()) << c.what;
        // Where the case has no file, both sides are empty, which also shows that starting the app
        // did not create one.
        EXPECT_EQ(engine::Files::read(path), c.file) << c.what;
    }
}

TEST(VLConfigSelectorByStore, TheLastFlaggedStoreIsTheCurrentOne) {
    struct Case {
        vl::StoreFlags flags;
        std::optional<std::string> store;
        bool multiple;
        // The keys read by indexTable: no mapping, ads, analytics, gtm.
        std::vector<Value> keys;
    };
    // With apple and google both flagged, google wins and the multiple flag goes up. No flag at
    // all gives no store, and then every read is nil, with or without a mapping.
    const std::vector<Case> cases = {
        {{.google = true}, "google", false, {"google", "urlAndroid", "android", "googleId"}},
        {{.apple = true, .google = true}, "google", true, {"google", "urlAndroid", "android", "googleId"}},
        {{.apple = true}, "apple", false, {"apple", "urliOS", "iOS", "appleId"}},
        {{.microsoft = true}, "microsoft", false, {"microsoft", "urlMicrosoft", "microsoft", "microsoft"}},
        {{}, std::nullopt, false, {{}, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        testing_support::TestApp t;
        // The flags are set before this test first asks for the selector, and each case has its
        // own app, so no flags carry over.
        vl::VLStore(*t) = c.flags;
        auto& selector = t->get<vl::VLConfigSelectorByStore>();
        EXPECT_EQ(selector.getCurrentStore(), c.store);
        EXPECT_EQ(selector.getMultipleStoresDetected(), c.multiple);
        // A record whose value under each key is the key itself.
        Value record = Value::table();
        // Because each value equals its key, the result of indexTable names the key it looked up:
        // for google with the "ads" mapping that is "urlAndroid".
        for (const char* key : {"google", "urlAndroid", "android", "googleId", "apple", "urliOS", "iOS", "appleId",
                                "microsoft", "urlMicrosoft"})
            record.set(key, key);
        Value mappings = vl::VLConfigSelectorByStore::defaultMappings();
        const std::vector<Value> read = {selector.indexTable(record), selector.indexTable(record, mappings["ads"]),
                                         selector.indexTable(record, mappings["analytics"]),
                                         selector.indexTable(record, mappings["gtm"])};
        EXPECT_EQ(read, c.keys) << c.store.value_or("none");
    }
}

}  // namespace
