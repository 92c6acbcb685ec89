// The settings store: lookups through the defaults, live records, and the saves.
#include <gtest/gtest.h>

#include "engine/Files.hpp"
#include "engine/Sqlite.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsDB.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using persistence_testing::Installation;
using vl::Value;
namespace lib = vl::modules;

// A start with the application defaults {firstPlay = true, hero = "nimbo"}.
std::unique_ptr<persistence_testing::Run> startWithDefaults(Installation& install, bool simulator = false) {
    // The factory is installed before the run is handed back, so a store fetched from it
    // afterwards finds these defaults when it looks for its configuration.
    auto run = install.start(simulator);
    run->app().modules().installFactory(lib::VLConfig::VLSettingsConfig, [](engine::App&) {
        return Value::record({{"firstPlay", true}, {"hero", "nimbo"}});
    });
    return run;
}

// A read tries the stored record first, then the caller's fallback, then the application defaults,
// and ends in nil. Nil alone means "no fallback": for firstPlay a nil fallback gives the default
// true, while a fallback of false is returned as it is.
TEST(VLSettingsFile, ReadsFallBackToTheCallerThenToTheApplicationDefaults) {
    Installation install;
    auto run = startWithDefaults(install);
    auto& settings = run->app().get<vl::VLSettingsFile>();
    struct Case {
        const char* key;
        Value fallback;
        Value expected;
    };
    const std::vector<Case> fresh = {
        {"firstPlay", {}, true}, {"firstPlay", false, false}, {"hero", "kiwi", "kiwi"},
        {"unknown", {}, {}},     {"unknown", 0, 0},
    };
    for (const auto& c : fresh) EXPECT_EQ(settings.read(c.key, c.fallback), c.expected) << c.key;
    // Reading defaults stores nothing: no file was written.
    EXPECT_TRUE(run->app().get<vl::VLTableToDisk>().read("VLSettingsFile.json").isNil());

    // Without the third argument a write also saves to disk at once. Writing nil, as done for hero
    // below, removes the key.
    settings.write("firstPlay", false);
    settings.write("coins", 0);
    settings.write("hero", "kiwi");
    settings.write("hero", Value());
    const std::vector<Case> stored = {
        {"firstPlay", true, false},  // false is a value, over both defaults
        {"coins", 7, 0},             // so is 0
        {"hero", "pip", "pip"},      // a removed key falls back again
        {"hero", {}, "nimbo"},
    };
    for (const auto& c : stored) EXPECT_EQ(settings.read(c.key, c.fallback), c.expected) << c.key;
    // get() hands out the bare record without any fallback, so hero is nil here although read()
    // has just answered "nimbo" for it.
    EXPECT_TRUE(settings.get()["hero"].isNil()) << "defaults are never copied into the record";
}

// Covers when the record reaches the disk: a plain write saves at once, while a write with true as
// third argument waits for a later save, a suspend or an exit.
TEST(VLSettingsFile, SavesOnWriteSuspendAndExitAndLoadsOnce) {
    // The two modes keep the record in different files, tables.db or a JSON file, yet both must
    // show the same saving behaviour.
    for (bool simulator : {false, true}) {
        // The installation outlives both runs, so the second start finds what the first one left
        // on disk.
        Installation install;
        {
            auto run = startWithDefaults(install, simulator);
            auto& settings = run->app().get<vl::VLSettingsFile>();
            settings.write("a", 1);
            settings.write("b", 2, true);  // not saved yet
            Value nested = Value::record({{"level", 1}});
            // The record is stored by reference, so the level set through read() below changes the
            // stored progress from 1 to 5.
            settings.write("progress", nested, true);
            // The record handed out is live: a change to it is saved by the next save.
            settings.read("progress").set("level", 5);
            // This change goes past write() and triggers no save itself; it reaches the disk
            // because a save writes the whole record.
            settings.get().set("direct", true);
            // A resume must not save. The queued event is delivered by advancing a frame, and b
            // must still be absent from the disk afterwards.
            run->app().runtime().queueSystemEvent("applicationResume");
            run->app().runtime().advanceFrames(1);
            EXPECT_TRUE(run->app().get<vl::VLTableToDisk>().read("VLSettingsFile.json")["b"].isNil()) << simulator;
            run->app().runtime().queueSystemEvent("applicationSuspend");
            run->app().runtime().advanceFrames(1);
            EXPECT_EQ(run->app().get<vl::VLTableToDisk>().read("VLSettingsFile.json")["b"], Value(2)) << simulator;
            // Written after the suspend, so that earlier save cannot account for c on the next
            // start; the exit has to store it.
            settings.write("c", 3, true);
            run->app().runtime().queueSystemEvent("applicationExit");
            run->app().runtime().advanceFrames(1);
            // An ordinary session reports no error hits, in contrast to the damaged files further
            // down.
            EXPECT_TRUE(run->hits.empty()) << simulator;
        }
        // The first run was destroyed at the end of the block above, so these values come from the
        // disk and not from a shared record.
        auto run = startWithDefaults(install, simulator);
        auto& settings = run->app().get<vl::VLSettingsFile>();
        for (auto [key, expected] :
             std::vector<std::pair<const char*, Value>>{{"a", 1}, {"b", 2}, {"c", 3}, {"direct", true}})
            EXPECT_EQ(settings.read(key), expected) << key;
        EXPECT_EQ(settings.read("progress")["level"], Value(5));
        // Loaded once: what another writer puts on the disk later does not count.
        run->app().get<vl::VLTableToDisk>().write(Value::record({{"a", 100}}), "VLSettingsFile.json");
        // The disk now says 100, but the store keeps answering from the record it loaded at its
        // first use.
        EXPECT_EQ(settings.read("a"), Value(1));
    }
}

// Comparing addresses shows that require() wraps the very object the application holds; a second
// store would have its own record, and the two would overwrite each other's saves.
TEST(VLSettingsFile, TheModuleIsTheStoreAndSetsItsGlobal) {
    Installation install;
    auto run = install.start();
    Value module = vl::require(run->app(), lib::VLSettingsFile);
    EXPECT_EQ(vl::objectOf<vl::VLSettingsFile>(module).get(), &run->app().get<vl::VLSettingsFile>());
    EXPECT_EQ(vl::global(run->app(), "VLSettingsFile"), module);
}

// A damaged settings file: the store starts with the defaults, the damaged copy is kept, and
// the next save starts a new file beside it.
TEST(VLSettingsFile, DamagedSettingsStartWithTheDefaults) {
    // The file to damage must match the mode: tables.db is used outside the simulator, the JSON
    // file inside it.
    struct Case {
        const char* what;
        bool simulator;
        std::string file;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"a corrupted tables.db", false, "tables.db", std::string(4096, '\x01')},
        {"a truncated JSON file", true, "VLSettingsFile.json", "{\"firstPlay\": false, \"coins\": [1,"},
        {"a file that is no JSON", true, "VLSettingsFile.json", "GIF89a\x01\x02"},
    };
    for (const auto& c : cases) {
        Installation install;
        // The run is a temporary that ends with this statement, so the file is no longer in use
        // when it is overwritten. The stored false differs from the default true, which lets the
        // later read tell the two apart.
        startWithDefaults(install, c.simulator)->app().get<vl::VLSettingsFile>().write("firstPlay", false);
        // If the damage could not be written, the remaining checks would look at a healthy file,
        // so the test stops here.
        ASSERT_TRUE(engine::Files::writeAtomic(install.data() + "/" + c.file, c.bytes));
        auto run = startWithDefaults(install, c.simulator);
        auto& settings = run->app().get<vl::VLSettingsFile>();
        EXPECT_EQ(settings.read("firstPlay"), Value(true)) << c.what;
        // A missing copy reads as an empty string, which matches none of the cases because their
        // bytes are not empty.
        EXPECT_EQ(engine::Files::read(install.data() + "/" + c.file + ".damaged").value_or(""), c.bytes) << c.what;
        EXPECT_FALSE(run->hits.empty()) << c.what;
        settings.write("coins", 3);
        // The earlier run is still alive and has had no suspend or exit, so coins can be on disk
        // through the immediate save alone.
        auto next = startWithDefaults(install, c.simulator);
        EXPECT_EQ(next->app().get<vl::VLSettingsFile>().read("coins"), Value(3)) << c.what;
        // The replacement file loads without a new report, so the damage is reported by one start
        // and not by the next.
        EXPECT_TRUE(next->hits.empty()) << c.what << ::testing::PrintToString(next->hits);
    }
}

}  // namespace

// ---- the older settings module, over a database the application opens ----

namespace {

// An App whose global `db` is the settings database `path` and whose configVLSettings is
// `defaults`; the module is loaded by name, as an application would.
struct SettingsDB {
    // The options are filled in by a lambda called on the spot, because the debug flag has to be
    // set before the application is constructed.
    SettingsDB(const std::string& path, Value defaults, bool debug = false) : t([debug] {
        engine::AppOptions o;
        o.debug = debug;
        return o;
    }()) {
        // The globals must be in place before the module is required below: loading it runs its
        // init, which needs the open database and the defaults.
        vl::setGlobal(*t, "db", Value(std::make_shared<vl::DatabaseHandle>(engine::sql::Database::open(path))));
        vl::setGlobal(*t, "configVLSettings", defaults);
        // Hits are collected as the text of their first argument. The callback captures this, so
        // the fixture must stay where it was built.
        vl::setGlobal(*t, "__vlSendErrorHit", vl::Function([this](const vl::Args& a) {
                          hits.push_back(a.empty() ? "" : a[0].toString());
                          return Value();
                      }));
        module = vl::require(*t, lib::VLSettingsDB);
    }
    Value call(const char* fn, vl::Args args = {}) { return module.get(fn).call(args); }
    // The rows of the table, "name=value", by name.
    static std::vector<std::string> rows(const std::string& path) {
        // Opens a second connection to the same file, so the result shows what the module really
        // stored and not what it holds in memory.
        auto db = engine::sql::Database::open(path);
        auto select = db->prepare("SELECT name, value FROM settings ORDER BY name");
        std::vector<std::string> out;
        while (select.step()) out.push_back(select.columnText(0) + "=" + select.columnText(1));
        return out;
    }
    testing_support::TestApp t;
    // Declared after the application, so it is released before the application is destroyed.
    Value module;
    std::vector<std::string> hits;
};

// Builds the list shape the module reads: one record per setting with key and defaultValue, in the
// order given.
Value defaultsOf(std::initializer_list<std::pair<const char*, Value>> entries) {
    Value list = Value::table();
    for (const auto& [key, value] : entries) list.asTable()->push(Value::record({{"key", key}, {"defaultValue", value}}));
    return list;
}

}  // namespace

// Init adds rows for keys that have none, and save updates existing rows. Volume starts at 0.5, is
// saved as 1, and must still be 1 after a second init with the default 0.5.
TEST(VLSettingsDB, InitKeepsStoredRowsAndSaveUpdatesOnlyKnownKeys) {
    testing_support::TempDir dir;
    const std::string path = dir.file("settings.db");
    const Value defaults = defaultsOf({{"music", true}, {"volume", 0.5}, {"name", "pip"}});
    {
        SettingsDB s(path, defaults);
        EXPECT_EQ(SettingsDB::rows(path), (std::vector<std::string>{"music=true", "name=pip", "volume=0.5"}));
        s.call("save", {Value("volume"), Value(1)});
        s.call("save", {Value("unknown"), Value("x")});  // no row: nothing stored, and silent outside debug
        // Values come back as text: the number 1 was saved and the string "1" is loaded.
        EXPECT_EQ(s.call("load", {Value("volume")}), Value("1"));
        EXPECT_TRUE(s.t->console().lines().empty());
    }
    // A second start runs init again: the saved value survives its default.
    SettingsDB again(path, defaults);
    EXPECT_EQ(SettingsDB::rows(path), (std::vector<std::string>{"music=true", "name=pip", "volume=1"}));
    EXPECT_TRUE(again.call("load", {Value("missing")}).isNil());
    // Unlike a save, a load of an unknown key prints this line outside debug builds too, and then
    // answers nil.
    EXPECT_EQ(again.t->console().take(),
              std::vector<std::string>{"ERROR: [VLSettings DB] Key: missing not found. Verify config file."});
    EXPECT_TRUE(again.hits.empty());
}

TEST(VLSettingsDB, DebugBuildsSayWhenASavedKeyHasNoRow) {
    testing_support::TempDir dir;
    SettingsDB s(dir.file("settings.db"), defaultsOf({{"music", true}}), /*debug=*/true);
    // Drops whatever the start printed, so the checks below see the output of the saves alone.
    s.t->console().take();
    s.call("save", {Value("music"), Value(false)});
    EXPECT_TRUE(s.t->console().take().empty());
    s.call("save", {Value("sfx"), Value(false)});
    EXPECT_EQ(s.t->console().take(),
              std::vector<std::string>{"ERROR: [VLSettings DB] Key: sfx not found. Verify config file."});
}

TEST(VLSettingsDB, KeysAndValuesAreBoundNeverPartOfTheStatement) {
    testing_support::TempDir dir;
    const std::string path = dir.file("settings.db");
    // Pasted into a statement, this text would close the string literal and begin a second
    // statement. Here it serves as a key, so it passes through both init and load.
    const std::string hostile = "x'); DROP TABLE settings; --";
    SettingsDB s(path, defaultsOf({{hostile.c_str(), "a'b"}, {"plain", 1}}));
    // The value takes the other route, through save, and must come back character for character.
    s.call("save", {Value("plain"), Value("' OR 1=1; --")});
    EXPECT_EQ(s.call("load", {Value(hostile)}), Value("a'b"));
    EXPECT_EQ(s.call("load", {Value("plain")}), Value("' OR 1=1; --"));
    EXPECT_EQ(SettingsDB::rows(path).size(), 2u) << "the table is whole";
}

// No global db is set here. load() reports the failure in its result instead of raising it, so
// both the status and the message can be checked.
TEST(VLSettingsDB, WithoutADatabaseTheModuleDoesNotLoad) {
    testing_support::TestApp t;
    auto r = t->modules().load(lib::VLSettingsDB);
    EXPECT_EQ(r.status, engine::ModuleStatus::Failed);
    EXPECT_EQ(r.error, "ERROR : VLSettingsDB : init - the global db holds no open database");
}
