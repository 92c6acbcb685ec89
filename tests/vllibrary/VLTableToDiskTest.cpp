// Table persistence: the facade over the database and file back ends, the writer record, the
// reports, damaged content and interrupted writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/SqlObjects.hpp"
#include "engine/Sqlite.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLDB.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTableToDB.hpp"
#include "vllibrary/VLTableToDisk.hpp"
#include "vllibrary/VLTableToFile.hpp"

namespace {

using engine::Directory;
using engine::Files;
using persistence_testing::Installation;
using vl::Value;
namespace lib = vl::modules;

// These are the texts stored in the writer record and used in the configuration, so the tests
// compare them literally.
const std::string kDB = "vllibrary.VLTableToDB";
const std::string kFile = "vllibrary.VLTableToFile";

// A record with every kind of saved value.
Value nestedRecord() {
    // The values are chosen for what a text format can lose: quotes and non-ASCII letters, a
    // fraction, a number beyond 32 bits, false as against absent, an empty table, and arrays
    // inside arrays with mixed types.
    return Value::record({
        {"coins", 1250},
        {"ratio", 35.04},
        {"negative", -7},
        {"big", 9007199254740.0},
        {"name", "Nimbo \"the\" hero — ✓"},
        {"on", true},
        {"off", false},
        {"empty", Value::table()},
        {"list", Value::array({1, "two", false, Value::array({3, 4})})},
        {"nested", Value::record({{"level", 3}, {"inner", Value::record({{"deep", "yes"}, {"flag", false}})}})},
    });
}

// A missing file gives a text of its own, so it cannot be mistaken for an empty file and shows up
// in a failure message.
std::string content(const std::string& path) { return Files::read(path).value_or("<none>"); }

// The writer record's back end for `name` in the directory of `dir`, read with SQLite alone.
std::string writerOf(const std::string& dir, const std::string& name) {
    // Opening the database on its own connection shows what has really reached the disk, whatever
    // the running facade may hold in memory.
    auto db = engine::sql::Database::open(dir + "/VLTableToDiskMetadata.db");
    auto s = db->prepare("SELECT usedModulePath FROM vltabletodiskmetadata WHERE filename = ?");
    s.bind(1, name);
    return s.step() ? s.columnText(0) : "<none>";
}
// The JSON text of the row of `name` in the "tables.db" of `dir`.
std::string rowOf(const std::string& dir, const std::string& name) {
    auto db = engine::sql::Database::open(dir + "/tables.db");
    auto s = db->prepare("SELECT content FROM tabletodb WHERE file = ?");
    s.bind(1, name);
    return s.step() ? s.columnText(0) : "<none>";
}
// Puts a writer record in place without any write having happened, so a test can make the record
// disagree with what is stored. The ASSERT in it leaves this helper alone, not the calling test.
void setWriter(const std::string& dir, const std::string& name, const std::string& path) {
    auto db = engine::sql::Database::open(dir + "/VLTableToDiskMetadata.db");
    // A test may call this before the facade has made the table, hence IF NOT EXISTS.
    db->exec(
        "CREATE TABLE IF NOT EXISTS vltabletodiskmetadata (id INTEGER PRIMARY KEY AUTOINCREMENT, filename TEXT NOT "
        "NULL UNIQUE, usedModulePath TEXT NOT NULL)");
    // Relies on the UNIQUE filename: a second record for the same name replaces the first instead
    // of standing beside it.
    auto s = db->prepare("INSERT OR REPLACE INTO vltabletodiskmetadata (filename, usedModulePath) VALUES (?, ?)");
    ASSERT_TRUE(s.bind(1, name).bind(2, path).run());
}

TEST(VLTableToDisk, BothBackEndsRoundTripNestedRecords) {
    for (bool simulator : {false, true}) {
        Installation install;
        {
            // The first run lives in a block of its own, so it has ended before the next start and
            // the values read later must come from storage.
            auto run = install.start(simulator);
            auto& disk = run->app().get<vl::VLTableToDisk>();
            // The simulator flag decides the primary back end: files on the simulator, the
            // database on the device. The fallback is the file back end in both.
            EXPECT_EQ(disk.primaryPath(), simulator ? kFile : kDB);
            EXPECT_EQ(disk.fallbackPaths(), std::vector<std::string>{kFile});
            ASSERT_TRUE(disk.write(nestedRecord(), "save.json"));
            EXPECT_TRUE(run->hits.empty()) << run->hits.front();
        }
        auto run = install.start(simulator);
        Value back = run->app().get<vl::VLTableToDisk>().read("save.json");
        ASSERT_TRUE(back.isTable()) << simulator;
        // Comparing the JSON texts covers the whole nested record at once. == would ask for the
        // same table, and T::equals calls records unequal when a key holds false, as "off" does
        // here.
        EXPECT_EQ(vl::encodeJson(back), vl::encodeJson(nestedRecord()));
        // false is a value, absent is nothing.
        EXPECT_EQ(back["off"], Value(false));
        EXPECT_EQ(back["nested"]["inner"]["flag"], Value(false));
        EXPECT_TRUE(back["missing"].isNil());
        EXPECT_EQ(back["ratio"], Value(35.04));
        // Positions count from 1: the fourth element of the list is the array {3, 4}, and its
        // second element is 4.
        EXPECT_EQ(back["list"][4][2], Value(4));
        EXPECT_TRUE(back["empty"].isTable());
        // Where it went.
        EXPECT_EQ(writerOf(install.data(), "save.json"), simulator ? kFile : kDB);
        // The named file must exist on the simulator and must not exist on the device, where the
        // record is a row.
        EXPECT_EQ(Files::exists(install.data() + "/save.json"), simulator);
        if (!simulator) {
            EXPECT_EQ(vl::decodeJson(rowOf(install.data(), "save.json"))["coins"], Value(1250));
        }
        EXPECT_TRUE(run->hits.empty());
    }
}

TEST(VLTableToDisk, TheWriterRecordFollowsABackEndChange) {
    Installation install;
    // The run is not kept in a variable, so this start is over before the next one opens the same
    // directory.
    install.start(false)->app().get<vl::VLTableToDisk>().write(Value::record({{"v", 1}}), "s.json");
    EXPECT_EQ(writerOf(install.data(), "s.json"), kDB);
    {
        // The simulator finds the device's row through the writer record, then writes a file.
        auto run = install.start(true);
        auto& disk = run->app().get<vl::VLTableToDisk>();
        EXPECT_EQ(disk.read("s.json")["v"], Value(1));
        // A write goes to the primary of the current start and moves the writer record along. It
        // does not touch the row with v = 1 that the device left.
        disk.write(Value::record({{"v", 2}}), "s.json");
        EXPECT_EQ(writerOf(install.data(), "s.json"), kFile);
        EXPECT_TRUE(run->hits.empty());
    }
    // The device now follows the record to the file, not to its own older row.
    auto run = install.start(false);
    EXPECT_EQ(run->app().get<vl::VLTableToDisk>().read("s.json")["v"], Value(2));
    // The old row is still there with 1, which shows that the 2 read above came from the file and
    // that the writer record, not the primary, decides where a read begins.
    EXPECT_EQ(vl::decodeJson(rowOf(install.data(), "s.json"))["v"], Value(1));
    EXPECT_TRUE(run->hits.empty());
}

// A writer record that names a back end holding nothing (its file removed) does not hide the
// other back end's copy, and the next save does not replace that copy unseen.
TEST(VLTableToDisk, AWriterRecordNamingAMissingCopyFallsThroughToTheOtherBackEnd) {
    Installation install;
    install.start(false)->app().get<vl::VLTableToDisk>().write(Value::record({{"coins", 900}}), "s.json");
    setWriter(install.data(), "s.json", kFile);  // as a simulator start would leave it, its file then lost
    auto run = install.start(false);
    auto& disk = run->app().get<vl::VLTableToDisk>();
    // The file back end is tried first because the record names it, and the miss is reported. The
    // read then goes on to the database and finds 900.
    EXPECT_EQ(disk.read("s.json")["coins"], Value(900));
    EXPECT_EQ(run->takeHits(), std::vector<std::string>{"VLTableToDisk: read for 's.json' failed with saved module '" +
                                                        kFile + "'"});
    ASSERT_TRUE(disk.write(Value::record({{"coins", 901}}), "s.json"));
    // The write has put the record back to the database, so the read that follows goes straight to
    // the row and reports nothing.
    EXPECT_EQ(writerOf(install.data(), "s.json"), kDB);
    EXPECT_EQ(disk.read("s.json")["coins"], Value(901));
    EXPECT_TRUE(run->hits.empty());
}

TEST(VLTableToDisk, APlainJsonFileIsFoundThroughTheFallbackAndMovesToTheDatabaseOnTheNextWrite) {
    Installation install;
    auto run = install.start(false);
    // The file is laid down past the facade, so no writer record exists and the read has to find
    // it by trying the back ends.
    ASSERT_TRUE(Files::writeAtomic(run->path("plain.json"), "{\"coins\": 5}"));
    auto& disk = run->app().get<vl::VLTableToDisk>();
    EXPECT_EQ(disk.read("plain.json")["coins"], Value(5));
    // Reading does not create a writer record; that is left to a write.
    EXPECT_EQ(writerOf(install.data(), "plain.json"), "<none>");
    disk.write(Value::record({{"coins", 6}}), "plain.json");
    EXPECT_EQ(writerOf(install.data(), "plain.json"), kDB);
    // Later reads take the row, whatever the old file says.
    ASSERT_TRUE(Files::writeAtomic(run->path("plain.json"), "{\"coins\": 99}"));
    // The 99 in the file makes the source visible: 6 can only come from the row, which the writer
    // record now names.
    EXPECT_EQ(disk.read("plain.json")["coins"], Value(6));
    EXPECT_TRUE(run->hits.empty());
}

TEST(VLTableToDisk, ReadsReportExactlyWhatWentWrong) {
    struct Case {
        const char* what;
        bool simulator;
        // Runs after the start, because it needs the directories of that start, and before the
        // first read.
        std::function<void(persistence_testing::Run&)> prepare;
        std::function<Value(vl::VLTableToDisk&)> read;
        // The expected reports in their order. "DATA" stands for the documents directory, whose
        // path is known only once the installation exists.
        std::vector<std::string> hits;
        Value result;  // nil: nothing
    };
    const std::vector<Case> cases = {
        {"never written", false, [](auto&) {}, [](auto& d) { return d.read("never.json"); }, {}, {}},
        {"a missing file of the resources",
         false,
         [](auto&) {},
         [](auto& d) { return d.read("missing.json", Directory::Resource); },
         {"VLTableToDisk: read for 'missing.json' failed with saved module 'vllibrary.VLTableToFile'"},
         {}},
        {"the writer record names the database but the row is missing: the file is tried",
         false,
         [](auto& r) {
             // The record names the database but only a file is written. The miss in the database
             // is reported, and the file found afterwards adds no report.
             setWriter(r.app().files().directory(Directory::Documents), "x.json", kDB);
             Files::writeAtomic(r.path("x.json"), "{\"from\": \"file\"}");
         },
         [](auto& d) { return d.read("x.json"); },
         {"VLTableToDisk: read for 'x.json' failed with saved module 'vllibrary.VLTableToDB'"},
         Value("file")},
        {"the writer record names a module that does not exist",
         false,
         [](auto& r) { setWriter(r.app().files().directory(Directory::Documents), "x.json", "vllibrary.NoSuch"); },
         [](auto& d) { return d.read("x.json"); },
         {"VLTableToDiskMetadata: Invalid module for 'x.json': vllibrary.NoSuch"},
         {}},
        {"the writer record names a module that is no back end: it is not even loaded",
         false,
         [](auto& r) { setWriter(r.app().files().directory(Directory::Documents), "x.json", "vllibrary.VLTimer"); },
         [](auto& d) { return d.read("x.json"); },
         {"VLTableToDiskMetadata: Invalid module for 'x.json': vllibrary.VLTimer"},
         {}},
        {"a file that is not JSON on the simulator is tried twice",
         true,
         [](auto& r) {
             setWriter(r.app().files().directory(Directory::Documents), "x.json", kFile);
             // The first try moves the file aside, so the second finds nothing under that name and
             // adds no complaint of its own.
             Files::writeAtomic(r.path("x.json"), "not json");
         },
         [](auto& d) { return d.read("x.json"); },
         {"VLTableToFile: File 'x.json' is not a JSON file.",
          "VLTableToFile: 'x.json' is damaged, kept aside as '" + std::string("DATA") + "/x.json.damaged'.",
          "VLTableToDisk: read for 'x.json' failed with saved module 'vllibrary.VLTableToFile'"},
         {}},
        {"a default file that is not JSON",
         true,
         [](auto& r) { Files::writeAtomic(r.path("default.json", Directory::Resource), "false"); },
         [](auto& d) {
             // A default file in the resources is not moved aside. It is still there for the
             // second try, so the same report appears again after the one about the failed read.
             return d.read("x.json", std::nullopt, vl::LogicalFile{"default.json", Directory::Resource});
         },
         {"VLTableToFile: File 'default.json' is not a JSON file.",
          "VLTableToDisk: read for 'default.json' failed with saved module 'vllibrary.VLTableToFile'",
          "VLTableToFile: File 'default.json' is not a JSON file."},
         {}},
    };
    for (const auto& c : cases) {
        Installation install;
        auto run = install.start(c.simulator);
        c.prepare(*run);
        Value got = c.read(run->app().get<vl::VLTableToDisk>());
        std::vector<std::string> expected;
        for (std::string h : c.hits) {
            // Replaces the placeholder with the real directory; a report without it is compared as
            // written.
            if (auto at = h.find("DATA"); at != std::string::npos) h.replace(at, 4, install.data());
            expected.push_back(h);
        }
        // The whole list is compared, so an extra report fails the case just as a missing one
        // does.
        EXPECT_EQ(run->takeHits(), expected) << c.what;
        if (c.result.isNil())
            EXPECT_TRUE(got.isNil()) << c.what;
        else
            EXPECT_EQ(got["from"], c.result) << c.what;
    }
}

TEST(VLTableToDisk, TheBackEndsReportTheirOwnFailures) {
    Installation install;
    auto run = install.start(true);
    // Both back ends are called directly here, without the facade's writer record or fallback, so
    // each report comes from the back end itself.
    auto& files = run->app().get<vl::VLTableToFile>();
    auto& db = run->app().get<vl::VLTableToDB>();
    // The default file of VLTableToFile is looked up in the resources.
    Files::writeAtomic(run->path("d.json", Directory::Resource), "[1, 2");
    // The default is given without a directory, and the file back end then looks in the resources.
    // Its text is cut off inside the array.
    EXPECT_TRUE(files.read("x.json", Directory::Documents, vl::LogicalFile{"d.json", std::nullopt}).isNil());
    EXPECT_EQ(run->takeHits(), std::vector<std::string>{"VLTableToFile: Default file 'd.json' is not a JSON file."});
    EXPECT_FALSE(Files::exists(run->path("x.json"))) << "nothing that is not JSON is copied";
    // A row that is not JSON.
    {
        // The table is made by hand, as no save has created it yet. The block closes this
        // connection before the back end reads.
        auto sql = engine::sql::Database::open(run->path("tables.db"));
        sql->exec("CREATE TABLE tabletodb (id INTEGER PRIMARY KEY, file CHAR UNIQUE NOT NULL, content CHAR)");
        sql->prepare("INSERT INTO tabletodb (file, content) VALUES ('r.json', 'null')").run();
    }
    // The database back end answers false for content it cannot use, while the file back end above
    // gives nil. Code that calls a back end directly has to expect both.
    EXPECT_EQ(db.read("r.json", Directory::Documents), Value(false));
    EXPECT_EQ(run->takeHits(), (std::vector<std::string>{"VLTableToDB: File 'r.json' is not a JSON file.",
                                                         "VLTableToDB: 'r.json' is damaged, kept aside as "
                                                         "'r.json.damaged'."}));
    // A single bad row is renamed within the database with its text unchanged; the database file
    // itself stays in use.
    EXPECT_EQ(rowOf(install.data(), "r.json.damaged"), "null");
    // Something in the database's place that can never be opened: kept aside, said once.
    std::filesystem::create_directory(run->path("tables.db", Directory::Caches));
    EXPECT_EQ(db.read("r.json", Directory::Caches), Value(false));
    const std::string path = run->path("tables.db", Directory::Caches);
    EXPECT_EQ(run->takeHits(), (std::vector<std::string>{"TableToDB: '" + path + "' is damaged, kept aside as '" +
                                                         path + ".damaged'."}));
    // Once the directory is out of the way a new database can be made at the same path, so the
    // write lands and says nothing more.
    EXPECT_TRUE(db.write(Value::record({{"a", 1}}), "r.json", Directory::Caches));
    EXPECT_TRUE(run->takeHits().empty());
}

TEST(VLTableToDisk, ProgrammingErrorsRaise) {
    Installation install;
    auto run = install.start(false);
    auto& disk = run->app().get<vl::VLTableToDisk>();
    auto message = [](const std::function<void()>& f) { return vl::protectedCall(f).value_or("<none>"); };
    // The facade passes the nil on, and the back end in use raises. This start is a device, so the
    // message names the database one.
    EXPECT_EQ(message([&] { disk.write(Value(), "x.json"); }), "ERROR : VLTableToDB : write - table to write is nil!");
    EXPECT_EQ(message([&] { run->app().get<vl::VLTableToFile>().write(Value(), "x.json", Directory::Documents); }),
              "ERROR : VLTableToFile : write - table to write is nil!");
    EXPECT_EQ(message([&] { disk.write(Value::table(), "x.json", Directory::Resource); }),
              "Can't write to ResourceDirectory");
    EXPECT_EQ(message([&] { run->app().get<vl::VLTableToDB>().write(Value::table(), "x.json", Directory::Resource); }),
              "Can't write to ResourceDirectory");
    // A configured primary that is no back end.
    testing_support::TestApp other;
    // Installed before the facade is first asked for, since that is when the configuration is
    // read. The named module exists as a table library but cannot save anything.
    other->modules().installFactory(lib::VLConfig::VLTableToDiskConfig, [](engine::App&) {
        return Value::record({{"primary", "vllibrary.VLTable"}});
    });
    EXPECT_EQ(message([&] { other->get<vl::VLTableToDisk>(); }), "VLTableToDisk: invalid primary module");
}

TEST(VLTableToDisk, AConfigurationChoosesTheBackEnds) {
    testing_support::TestApp t;
    t->modules().installFactory(lib::VLConfig::VLTableToDiskConfig, [](engine::App&) {
        // The second fallback names no module. It is left out of the list without raising, whereas
        // an invalid primary stops the facade from being made.
        return Value::record({{"primary", "vllibrary.VLTableToFile"},
                              {"fallback", Value::array({"vllibrary.VLTableToDB", "vllibrary.NoSuch"})}});
    });
    auto& disk = t->get<vl::VLTableToDisk>();
    EXPECT_EQ(disk.primaryPath(), kFile);
    // The configured list takes the place of the usual fallback, so just the database remains in
    // it.
    EXPECT_EQ(disk.fallbackPaths(), std::vector<std::string>{kDB});
}

TEST(VLTableToDisk, DefaultsAreCopiedButNeverIntoTheResources) {
    Installation install;
    auto run = install.start(false);
    Files::writeAtomic(run->path("seed.json", Directory::Resource), "{\"seeded\": true}");
    auto& disk = run->app().get<vl::VLTableToDisk>();
    // Into the documents: the copy is saved under the requested name.
    Value got = disk.read("levels.json", std::nullopt, vl::LogicalFile{"seed.json", Directory::Resource});
    EXPECT_EQ(got["seeded"], Value(true));
    EXPECT_EQ(writerOf(install.data(), "levels.json"), kDB);
    // Into the resources: returned, not written, and nothing raises.
    got = disk.read("copy.json", Directory::Resource, vl::LogicalFile{"seed.json", Directory::Resource});
    EXPECT_EQ(got["seeded"], Value(true));
    EXPECT_FALSE(Files::exists(run->path("copy.json", Directory::Resource)));
    // Opening an SQLite database normally creates its file, so even the lookups of that read must
    // not have opened one in the resources.
    for (const char* name : {"tables.db", "VLTableToDiskMetadata.db"})
        EXPECT_FALSE(Files::exists(run->path(name, Directory::Resource))) << name;
}

TEST(VLTableToDisk, EachDirectoryHasItsOwnDatabases) {
    Installation install;
    auto run = install.start(false);
    auto& disk = run->app().get<vl::VLTableToDisk>();
    // Written before the documents copy on purpose: if both directories shared a database, the
    // second write would replace "tmp" and the checks below would fail.
    disk.write(Value::record({{"where", "tmp"}}), "x.json", Directory::Temporary);
    disk.write(Value::record({{"where", "docs"}}), "x.json");
    const std::string tmp = run->app().files().directory(Directory::Temporary);
    EXPECT_EQ(vl::decodeJson(rowOf(tmp, "x.json"))["where"], Value("tmp"));
    EXPECT_EQ(writerOf(tmp, "x.json"), kDB);
    EXPECT_EQ(disk.read("x.json", Directory::Temporary)["where"], Value("tmp"));
    EXPECT_EQ(disk.read("x.json")["where"], Value("docs"));
}

TEST(VLTableToDisk, ASimulatorFileHoldsExactlyTheLastRecord) {
    Installation install;
    auto run = install.start(true);
    auto& disk = run->app().get<vl::VLTableToDisk>();
    // The longer text goes first. If the shorter one were written over it in place, a tail of x
    // characters would remain after the closing brace.
    Value longer = Value::record({{"text", std::string(500, 'x')}});
    disk.write(longer, "s.json");
    disk.write(Value::record({{"a", 1}}), "s.json");
    EXPECT_EQ(content(run->path("s.json")), "{\"a\":1}");
    // The staging file takes the target's name when a write succeeds, so nothing may remain under
    // its own name.
    EXPECT_FALSE(Files::exists(run->path("s.json-new")));
}

// Damage found at the start: the damaged copy is kept, the start goes on with nothing, and no
// other logical file is lost.
TEST(VLTableToDisk, DamagedContentIsKeptAsideAndLosesNothingElse) {
    struct Case {
        const char* what;
        bool simulator;
        std::string damagedFile;  // in the documents directory
        // Written over the stored content as they are, and expected unchanged in the copy that is
        // set aside.
        std::string bytes;
        std::string keptAs;
    };
    const std::vector<Case> cases = {
        {"a corrupted tables.db", false, "tables.db", std::string(3000, '\x5a'), "tables.db.damaged"},
        {"a truncated JSON file", true, "s.json", "{\"coins\": 12, \"heroes\": [1, 2", "s.json.damaged"},
        {"a file that is no JSON at all", true, "s.json", "\x89PNG\r\n\x1a\n binary", "s.json.damaged"},
    };
    for (const auto& c : cases) {
        Installation install;
        {
            auto run = install.start(c.simulator);
            auto& disk = run->app().get<vl::VLTableToDisk>();
            disk.write(Value::record({{"coins", 12}}), "s.json");
            // Saved in another directory, which has its own database or file, so damage in the
            // documents must not reach it.
            disk.write(Value::record({{"other", true}}), "other.json", Directory::Caches);
        }
        // A plain file beside it, and the damage.
        ASSERT_TRUE(Files::writeAtomic(install.data() + "/plain.json", "{\"plain\": 1}"));
        ASSERT_TRUE(Files::writeAtomic(install.data() + "/" + c.damagedFile, c.bytes));
        auto run = install.start(c.simulator);
        auto& disk = run->app().get<vl::VLTableToDisk>();
        EXPECT_TRUE(disk.read("s.json").isNil()) << c.what;
        EXPECT_EQ(content(install.data() + "/" + c.keptAs), c.bytes) << c.what;
        bool reported = false;
        // The number of other reports differs between back ends, so the loop looks for the one
        // that names the kept copy and ignores the rest.
        for (const auto& h : run->hits)
            reported |= h.find("kept aside as '" + install.data() + "/" + c.keptAs) != std::string::npos;
        EXPECT_TRUE(reported) << c.what << ": " << ::testing::PrintToString(run->hits);
        EXPECT_EQ(disk.read("plain.json")["plain"], Value(1)) << c.what;
        EXPECT_EQ(disk.read("other.json", Directory::Caches)["other"], Value(true)) << c.what;
        // The next save starts afresh beside the kept copy.
        ASSERT_TRUE(disk.write(Value::record({{"coins", 0}}), "s.json")) << c.what;
        EXPECT_EQ(disk.read("s.json")["coins"], Value(0)) << c.what;
        // Looked at again after the save, which must not have written into the copy or replaced
        // it.
        EXPECT_EQ(content(install.data() + "/" + c.keptAs), c.bytes) << c.what;
    }
}

// A "tables.db" that opens but can never hold the table is damage as well: kept aside, said
// once, and a new database takes its place, so the saves of this start and the next land.
TEST(VLTableToDisk, ADatabaseThatCannotHoldTheTableIsKeptAside) {
    const struct {
        const char* what;
        // Puts the obstacle at the database's path before the first start has opened anything
        // there.
        std::function<void(const std::string& path)> make;
    } cases[] = {
        {"a table of another shape",
         [](const std::string& path) {
             // Neither file nor content exists as a column, so a table of the right name still
             // cannot take a row.
             auto db = engine::sql::Database::open(path);
             ASSERT_TRUE(db->exec("CREATE TABLE tabletodb (id INTEGER PRIMARY KEY, name TEXT, data BLOB)"));
         }},
        {"a table with a required column of its own",
         [](const std::string& path) {
             // Both needed columns are present, but a row that gives just those two breaks the NOT
             // NULL of owner. A look at the columns file and content alone would not reveal this.
             auto db = engine::sql::Database::open(path);
             ASSERT_TRUE(db->exec("CREATE TABLE tabletodb (id INTEGER PRIMARY KEY, file CHAR UNIQUE NOT NULL, "
                                  "content CHAR, owner TEXT NOT NULL)"));
         }},
        {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a link to nothing",
         [](const std::string& path) { std::filesystem::create_symlink(path + "-gone/none.db", path); }},
    };
    for (const auto& c : cases) {
        Installation install;
        // No start has run yet, so the directory has to be made by hand before anything can be
        // placed in it.
        engine::Files::makeDirectories(install.data());
        const std::string path = install.data() + "/tables.db";
        c.make(path);
        {
            auto run = install.start(false);
            auto& disk = run->app().get<vl::VLTableToDisk>();
            ASSERT_TRUE(disk.write(Value::record({{"coins", 12}}), "s.json")) << c.what;
            // The second save shows that the new database is used from then on: the report below
            // must still be a single one.
            ASSERT_TRUE(disk.write(Value::record({{"coins", 13}}), "s.json")) << c.what;
            EXPECT_EQ(run->takeHits(),
                      std::vector<std::string>{"TableToDB: '" + path + "' is damaged, kept aside as '" + path +
                                               ".damaged'."})
                << c.what;
            // symlink_status looks at the link itself. A plain exists would follow it and answer
            // false for the case whose link leads nowhere.
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path + ".damaged"))) << c.what;
        }
        // A new start must open the replacement without finding damage again and see the later of
        // the two saves, 13.
        auto run = install.start(false);
        EXPECT_EQ(run->app().get<vl::VLTableToDisk>().read("s.json")["coins"], Value(13)) << c.what;
        EXPECT_EQ(rowOf(install.data(), "s.json"), R"({"coins":13})") << c.what;
        EXPECT_TRUE(run->hits.empty()) << c.what << ": " << ::testing::PrintToString(run->hits);
    }
}

// A write that fails between its steps leaves the previous copy readable.
TEST(VLTableToDisk, AnInterruptedDatabaseWriteLeavesThePreviousCopy) {
    struct Case {
        const char* failing;  // the start of the statement the fault hits
        bool firstWrite;      // nothing was saved before
    };
    // A saved name goes through UPDATE and a new one through INSERT, so each is tried in its own
    // situation. COMMIT is tried in both, because there the data has been sent but is not yet
    // kept.
    const std::vector<Case> cases = {{"BEGIN", false},  {"SELECT * FROM tabletodb", false}, {"UPDATE tabletodb", false},
                                     {"COMMIT", false}, {"INSERT INTO tabletodb", true},    {"COMMIT", true}};
    for (const auto& c : cases) {
        Installation install;
        auto run = install.start(false);
        auto& disk = run->app().get<vl::VLTableToDisk>();
        if (!c.firstWrite) {
            ASSERT_TRUE(disk.write(Value::record({{"v", 1}}), "s.json"));
        }
        const std::string failing = c.failing;
        // The hook sees the text of a statement and returns an SQLite code: an I/O error for those
        // that begin with the chosen words, and 0 to let the others run.
        run->app().get<engine::sql::ObjectModel>().setFaultHook(
            [failing](std::string_view sql) { return sql.substr(0, failing.size()) == failing ? SQLITE_IOERR : 0; });
        // A failing disk is an expected event, so the write answers false. Raising is kept for
        // wrong calls such as a nil table.
        EXPECT_FALSE(disk.write(Value::record({{"v", 2}}), "s.json")) << c.failing;
        // An ASSERT, because the next lines read the first report and an empty list would have
        // none.
        ASSERT_EQ(run->hits.size(), 1u) << c.failing;
        EXPECT_NE(run->hits[0].find("disk I/O error"), std::string::npos) << run->hits[0];
        // Reported on the console as well: that save is lost.
        EXPECT_TRUE(run->app().console().contains(run->hits[0])) << c.failing;
        // Taken out before the read, which runs statements of its own and could otherwise fail for
        // the same reason as the write.
        run->app().get<engine::sql::ObjectModel>().setFaultHook({});
        Value back = disk.read("s.json");
        if (c.firstWrite)
            EXPECT_TRUE(back.isNil()) << c.failing;
        else
            EXPECT_EQ(back["v"], Value(1)) << c.failing;
        // The writer record changes only with a write that landed.
        EXPECT_EQ(writerOf(install.data(), "s.json"), c.firstWrite ? "<none>" : kDB) << c.failing;
    }
}

TEST(VLTableToDisk, AFileWriteThatCannotFinishLeavesThePreviousFile) {
    Installation install;
    auto run = install.start(true);
    auto& disk = run->app().get<vl::VLTableToDisk>();
    ASSERT_TRUE(disk.write(Value::record({{"v", 1}}), "s.json"));
    // Keeps the exact text, so the later check also notices a partly written file that a read
    // might merely refuse.
    const std::string before = content(run->path("s.json"));
    {
        // A full disk: every staged copy is cut short, fails its read-back and is removed.
        testing_support::FileSizeLimit full(4);
        // Without the limit in force the write would succeed and the test would prove nothing. The
        // limit ends with the block, so the later writes run under normal conditions.
        ASSERT_TRUE(full.ok());
        EXPECT_FALSE(disk.write(Value::record({{"v", std::string(100, '2')}}), "s.json"));
    }
    EXPECT_EQ(content(run->path("s.json")), before);
    EXPECT_FALSE(Files::exists(run->path("s.json-new")));
    auto hits = run->takeHits();
    // The last report is read by its position, so the count has to be certain first.
    ASSERT_EQ(hits.size(), 4u) << ::testing::PrintToString(hits);
    // rfind with position 0 asks whether the report starts with this text; what follows it is left
    // open.
    EXPECT_EQ(hits[0].rfind("VLTableToFile: Failed to write to file 's.json-new'. Code 27, Reason: File too large", 0),
              0u);
    EXPECT_EQ(hits[3], "VLTableToFile: Failed to write 's.json': the previous contents are kept.");
    EXPECT_TRUE(run->app().console().contains(hits[3]));

    // A staging file that cannot be opened, and a target that cannot be replaced.
    std::filesystem::create_directory(run->path("t.json-new"));
    EXPECT_FALSE(disk.write(Value::record({{"v", 1}}), "t.json"));
    hits = run->takeHits();
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0], "VLTableToFile: Failed to open 't.json-new' as 'w'. Code 21, Reason: Is a directory");
    std::filesystem::remove(run->path("t.json-new"));
    // Now the staging file can be written, and it is the last step, the rename onto a directory,
    // that fails. That gives a single report.
    std::filesystem::create_directory(run->path("u.json"));
    EXPECT_FALSE(disk.write(Value::record({{"v", 1}}), "u.json"));
    EXPECT_EQ(run->takeHits(), std::vector<std::string>{
                                   "VLTableToFile: Failed to rename 'u.json-new'. Code 21, Reason: Is a directory"});
    // The writer record is changed after a write has landed, so a failed first write leaves none
    // that would point at nothing.
    EXPECT_EQ(writerOf(install.data(), "u.json"), "<none>");
}

TEST(VLTableToDisk, AStrayStagingFileOfAnInterruptedWriteIsHarmless) {
    Installation install;
    auto run = install.start(true);
    auto& disk = run->app().get<vl::VLTableToDisk>();
    ASSERT_TRUE(disk.write(Value::record({{"v", 1}}), "s.json"));
    // Looks like what a stop in the middle of staging leaves: a cut-off text under the staging
    // name, with the target untouched.
    ASSERT_TRUE(Files::writeAtomic(run->path("s.json-new"), "{\"v\": 2, \"cut"));
    EXPECT_EQ(disk.read("s.json")["v"], Value(1));
    // The write takes over the staging name and replaces the stray content, so 3 arrives whole and
    // neither the read nor the write reports anything.
    ASSERT_TRUE(disk.write(Value::record({{"v", 3}}), "s.json"));
    EXPECT_EQ(disk.read("s.json")["v"], Value(3));
    EXPECT_TRUE(run->hits.empty());
}

TEST(VLDB, TheLibraryDatabaseAndItsValueTypes) {
    Installation install;
    auto run = install.start(false);
    auto& db = run->app().get<vl::VLDB>();
    EXPECT_EQ(db.path(), install.data() + "/data.db");
    Files::writeAtomic(run->path("seed.db", Directory::Resource), "SEED");
    // The database path is already taken, so the check below shows that copying the default
    // replaces what is there. Plain words will do as content, because the copy does not open the
    // files as databases.
    Files::writeAtomic(db.path(), "OLD");
    db.copyDefaultDB(Directory::Resource, "seed.db");
    EXPECT_EQ(content(db.path()), "SEED");

    auto& model = run->app().get<engine::sql::ObjectModel>();
    const auto* serializable = model.type("serializable");
    const auto* boolean = model.type("bool");
    // Both lookups return pointers that are used right after this, so a missing type must stop the
    // test here.
    ASSERT_TRUE(serializable && boolean);
    // Stored and loaded again in one step: the column value must carry enough to rebuild the
    // record.
    EXPECT_EQ(serializable->load(serializable->store(Value::record({{"a", 1}})))["a"], Value(1));
    // The word true is recognised in the three spellings given; "yes" and "1" load as false, so a
    // database that stores 1 for true would read as false here.
    for (auto [stored, expected] : std::vector<std::pair<Value, bool>>{
             {"true", true}, {"TRUE", true}, {"True", true}, {"false", false}, {"yes", false}, {"1", false}})
        EXPECT_EQ(boolean->load(stored), Value(expected)) << stored.toString();
    EXPECT_EQ(boolean->store(Value(true)), Value("true"));

    // A class with typed attributes saves and finds rows through bound values only.
    engine::sql::PersistentClass product(
        model, {"Product",
                "data.db",
                "CREATE TABLE IF NOT EXISTS product (id INTEGER PRIMARY KEY, key TEXT, owned CHAR, extra CHAR)",
                {{"key", ""}, {"owned", "bool"}, {"extra", "serializable"}}});
    // The path still holds the word SEED from above, which is no database. It has to go before
    // connect can create one.
    Files::remove(db.path());
    std::string error;
    // The order matters: the table can be created only on an open connection, and && skips that
    // step when connecting fails. The message then says which error it was.
    ASSERT_TRUE(product.connect(db.path(), &error) && product.createTable(&error)) << error;
    engine::sql::RowObject row;
    // The key contains a quote and a statement. Pasted into the SQL text it would end the string
    // early; bound as a value it is stored and found as ordinary text.
    row.set("key", Value("x'); DROP TABLE product; --"));
    row.set("owned", Value(true));
    row.set("extra", Value::record({{"n", 2}}));
    ASSERT_TRUE(product.save(row, &error)) << error;
    // The first save inserts the row and writes its new id back into the object. The second save
    // below relies on that id to change the same row.
    ASSERT_TRUE(row.id);
    row.set("owned", Value(false));
    ASSERT_TRUE(product.save(row, &error));
    auto found = product.findFirst("key", Value("x'); DROP TABLE product; --"), &error);
    ASSERT_TRUE(found);
    // The same id together with owned now false shows that the second save updated the row it had
    // inserted.
    EXPECT_EQ(found->id, row.id);
    EXPECT_EQ(found->get("owned"), Value(false));
    // The record comes back as a table, because loading goes through the type named for the
    // attribute.
    EXPECT_EQ(found->get("extra")["n"], Value(2));
    EXPECT_EQ(product.close(), 0);
}

}  // namespace
