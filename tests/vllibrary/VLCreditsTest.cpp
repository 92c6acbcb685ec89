// The credit ledger over a configuration of its own: a missing configuration, deleted credits,
// and the module's dynamic face.
#include <gtest/gtest.h>

#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using persistence_testing::Installation;
using vl::Value;
namespace lib = vl::modules;

// Starts runs of the app on one Installation, whose saved files outlast a run, and compares the
// credit ledger in memory with its JSON file. The configuration is installed before VLCredits is
// first fetched, because fetching it reads the configuration and the saved file. A nil
// configuration installs nothing, which gives the case where none is found. Tests that need a
// restart end one run before starting the next on the same Installation.
std::unique_ptr<persistence_testing::Run> startWith(Installation& install, Value config) {
    auto run = install.start();
    run->app().console().capture();
    if (!config.isNil())
        run->app().modules().installFactory(lib::VLConfig::VLCreditsConfig, [config](engine::App&) { return config; });
    return run;
}

// Expects a table: a nil or plain value has no entries to walk.
std::vector<Value> keysOf(const Value& record) {
    std::vector<Value> keys;
    for (const auto& [key, value] : record.asTable()->entries()) keys.push_back(key);
    return keys;
}

// Reads the file rather than the ledger in memory, so it shows what has been saved; nil when there
// is no file.
Value savedLedger(persistence_testing::Run& run) { return run.app().get<vl::VLTableToDisk>().read("VLCreditsFile.json"); }

TEST(VLCredits, WithoutAConfigurationItWarnsAndWritesNothing) {
    Installation install;
    auto run = startWith(install, {});
    auto& credits = run->app().get<vl::VLCredits>();
    EXPECT_TRUE(run->app().console().contains("WARNING : VLCredits : init - VLCreditsConfig not found!"));
    EXPECT_TRUE(savedLedger(*run).isNil());
    EXPECT_EQ(credits.getCredits("coins"), 0);
    // An unknown credit counts as 0, so adding 5 returns 5, and this first change is what creates
    // the file.
    EXPECT_EQ(credits.addCredits("coins", 5), 5);
    EXPECT_EQ(savedLedger(*run)["coins"], Value(5));
}

TEST(VLCredits, ADeletedCreditReadsZeroUntilTheNextStartRestoresIt) {
    Installation install;
    const Value config = Value::record({{"lives", 3}, {"gems", 0}});
    {
        auto run = startWith(install, config);
        auto& credits = run->app().get<vl::VLCredits>();
        credits.addCredits("gems", 2);
        // "ad hoc" is not in the configuration, so once deleted it has no starting value to return
        // to.
        credits.addCredits("ad hoc", 9);
        credits.deleteCredits("lives");
        credits.deleteCredits("ad hoc");
        EXPECT_EQ(credits.getCredits("lives"), 0);
        Value file = savedLedger(*run);
        // A deleted credit is absent from the file, not saved as 0. That absence lets the next
        // start give it the configured 3 again.
        EXPECT_TRUE(file["lives"].isNil());
        EXPECT_TRUE(file["ad hoc"].isNil());
    }
    auto run = startWith(install, config);
    auto& credits = run->app().get<vl::VLCredits>();
    EXPECT_EQ(credits.getCredits("lives"), 3);
    // The saved 2 wins over the configured 0.
    EXPECT_EQ(credits.getCredits("gems"), 2);
    EXPECT_EQ(credits.getCredits("ad hoc"), 0);
}

// Saved members that are no credit: each fault named for what it is, all in one report.
TEST(VLCredits, ABadlySavedLedgerIsReportedOnceForWhatIsWrong) {
    const Value config = Value::record({{"lives", 3}, {"gems", 0}});
    // A list has the numbers 1 to 3 as names, so its members are dropped. A bad balance falls back
    // to the configured value, 3 for lives, or to nothing for a name without one. The last case
    // has five faults, lives and a to d: three are spelled out and the other two become "2 more".
    const struct {
        const char* what;
        Value ledger;
        const char* hit;
    } cases[] = {
        {"a list", Value::array({1, 2, 3}),
         "VLCredits: the saved credit name 1 is not a text (number), dropped; the saved credit name 2 is not a text "
         "(number), dropped; the saved credit name 3 is not a text (number), dropped."},
        {"a bad balance", Value::record({{"lives", "three"}, {"gems", 4}}),
         "VLCredits: the saved balance of 'lives' is not a number (string), reset to 3."},
        {"many faults",
         Value::record({{"lives", true}, {"a", "x"}, {"b", "y"}, {"c", "z"}, {"d", Value::table()}, {"gems", 2}}),
         "VLCredits: the saved balance of 'lives' is not a number (boolean), reset to 3; the saved balance of 'a' is "
         "not a number (string), reset to nothing; the saved balance of 'b' is not a number (string), reset to "
         "nothing; and 2 more like these."},
    };
    for (const auto& c : cases) {
        Installation install;
        // The temporary run ends with this statement, so the bad file is in place before the next
        // run starts. It writes straight to disk and does not fetch VLCredits.
        startWith(install, config)->app().get<vl::VLTableToDisk>().write(c.ledger, "VLCreditsFile.json");
        auto run = startWith(install, config);
        auto& credits = run->app().get<vl::VLCredits>();
        // Comparing the whole list proves that exactly one report was sent, however many faults it
        // names.
        EXPECT_EQ(run->hits, std::vector<std::string>{c.hit}) << c.what;
        EXPECT_EQ(credits.getCredits("lives"), 3) << c.what;
        EXPECT_EQ(keysOf(credits.ledger()).size(), 2u) << c.what << ": only the configured credits are left";
    }
}

TEST(VLCredits, TheModuleIsTheLedgerAndSetsItsGlobal) {
    Installation install;
    auto run = startWith(install, Value::record({{"lives", 3}}));
    Value module = vl::require(run->app(), lib::VLCredits);
    // Compares addresses: the module must be the app's own ledger, not a copy.
    EXPECT_EQ(vl::objectOf<vl::VLCredits>(module).get(), &run->app().get<vl::VLCredits>());
    EXPECT_EQ(vl::global(run->app(), "VLCredits"), module);
    // Without an amount one credit is taken: 3 - 1 = 2, and the file follows.
    EXPECT_EQ(module.get("removeCredits")("lives"), Value(2));
    // The third argument holds back the saving: memory goes to 2 + 5 = 7 while the file keeps 2
    // until saveCredits.
    EXPECT_EQ(module.get("addCredits")("lives", 5, true), Value(7));
    EXPECT_EQ(savedLedger(*run)["lives"], Value(2)) << "notSave passed through";
    module.get("saveCredits")();
    EXPECT_EQ(savedLedger(*run)["lives"], Value(7));
    EXPECT_EQ(module.get("getCredits")("lives"), Value(7));
}

}  // namespace
