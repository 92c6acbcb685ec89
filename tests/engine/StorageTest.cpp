// Files, SQLite, digests and URLs.
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Crypto.hpp"
#include "engine/Files.hpp"
#include "engine/Sqlite.hpp"
#include "tests/support/TestApp.hpp"

namespace {
// What this test program has fsynced, by path, a directory with a trailing "/" (see fsync below).
std::mutex syncedMutex;
// Guarded by syncedMutex. Entries pile up over the whole run, so a test that looks at them clears
// the list first.
std::vector<std::string> synced;
}  // namespace

namespace {
// Turns the descriptor back into a path through its link in /proc/self/fd. The path is the one the
// file has at the moment of the sync, so a file renamed afterwards stays listed under its earlier
// name. A descriptor that fstat rejects is not noted.
void noteSync(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink writes no closing NUL, so the string below is built from the returned length; on
    // failure n is -1 and nothing is added.
    ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    std::lock_guard<std::mutex> lock(syncedMutex);
    if (n > 0) synced.push_back(std::string(target, static_cast<std::size_t>(n)) + (S_ISDIR(st.st_mode) ? "/" : ""));
}
}  // namespace

// Every fsync and fdatasync of this test program (SQLite's too) comes here first (a definition
// in the program itself takes the place of the C library's) and goes on to the system; what it
// syncs is noted.
extern "C" int fsync(int fd) {
    // Noted before the sync is tried, so one that then fails is listed as well.
    noteSync(fd);
    // The raw system call is needed here: a call to fsync would come back to this definition and
    // recurse without end. syscall also returns -1 and sets errno on failure, which is what
    // callers of fsync expect.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
    // Goes into the same list as fsync, so a test that expects no sync covers both calls.
    noteSync(fd);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace {

using engine::Files;
using testing_support::TempDir;

std::string contentOf(const std::string& path) { return Files::read(path).value_or("<none>"); }

// Sets a file's modification time far into the past.
void makeOld(const std::string& path) {
    // The first entry is the access time, the second the modification time, each as seconds and
    // nanoseconds since 1970.
    const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(Files, AtomicWriteReplacesWholeFile) {
    TempDir dir;
    const auto path = dir.file("save.json");
    ASSERT_TRUE(Files::writeAtomic(path, "old content"));
    // The second text is shorter on purpose: written over the first without cutting it off, it
    // would read back as "new content".
    ASSERT_TRUE(Files::writeAtomic(path, "new"));
    EXPECT_EQ(*Files::read(path), "new");
}

TEST(Files, FailedAtomicWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const auto path = dir.file("save.json");
    ASSERT_TRUE(Files::writeAtomic(path, "old content"));
    // A file-size limit makes the write itself fail half-way (as a full disk would).
    engine::FileError err;
    // Declared outside the block so that the result can be checked once the limit object is gone.
    bool wrote;
    {
        // The limit lives only in this block; the checks and the later writes run after its
        // destructor.
        testing_support::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.ok());
        // 4096 bytes can't fit under the limit of 64, so the write can't complete, whatever the
        // size of its chunks.
        wrote = Files::writeAtomic(path, std::string(4096, 'x'), &err);
    }
    EXPECT_FALSE(wrote);
    // EFBIG is the system's error for growing a file past the limit, which shows that the write
    // failed and not an earlier step such as the open.
    EXPECT_EQ(err.code, EFBIG);
    EXPECT_EQ(*Files::read(path), "old content");
    // No temporary file is left behind.
    int entries = 0;
    // directory_iterator leaves out "." and "..", so save.json alone counts as 1.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
    // A missing directory is an error with the system's reason.
    EXPECT_FALSE(Files::writeAtomic(dir.file("missing/save.json"), "new", &err));
    // err still held EFBIG from the failure above, so this also shows that a new failure
    // overwrites the old code.
    EXPECT_EQ(err.code, ENOENT);
    EXPECT_FALSE(err.reason.empty());
}

TEST(Files, DirectoriesAndPaths) {
    testing_support::TestApp t;
    auto& files = t->files();
    EXPECT_EQ(files.directory(engine::Directory::Documents), t.dir.path() + "/documents");
    // The directory exists on disk by the time its path is handed out.
    EXPECT_TRUE(std::filesystem::is_directory(files.directory(engine::Directory::Documents)));
    EXPECT_EQ(files.pathFor("a.json", engine::Directory::Documents), t.dir.path() + "/documents/a.json");
    // An absolute name comes back unchanged and is not put below a directory.
    EXPECT_EQ(files.pathFor("/abs/x"), "/abs/x");
    // pathFor only builds a name; it creates no file.
    EXPECT_FALSE(Files::exists(files.pathFor("a.json", engine::Directory::Documents)));
    engine::FileError err;
    EXPECT_FALSE(Files::read(t.dir.file("nope"), &err));
    EXPECT_EQ(err.code, ENOENT);
}

TEST(Files, ANameWithANulByteIsRefusedByEveryCall) {
    TempDir dir;
    const auto save = dir.file("save.json");
    ASSERT_TRUE(Files::writeAtomic(save, "kept"));
    // To the system each of these names the part before the NUL.
    const std::string nul = save + std::string("\0.png", 5);
    // The length 2 keeps the NUL and the "x". Built from the bare literal, the added part would be
    // empty and the name would be plain "sub".
    const std::string sub = dir.file("sub") + std::string("\0x", 2);
    // Shared by the lambdas below through their reference capture, so it has to be reset between
    // rows.
    engine::FileError err;
    struct Call {
        const char* name;
        // Gives true when the call went through, so each row must give false.
        std::function<bool()> succeeded;
        bool reportsError;  // takes a FileError
    };
    const Call calls[] = {
        {"exists", [&] { return Files::exists(nul); }, false},
        {"read", [&] { return Files::read(nul, &err).has_value(); }, true},
        {"writeAtomic", [&] { return Files::writeAtomic(nul, "new", &err); }, true},
        {"remove", [&] { return Files::remove(nul, &err); }, true},
        {"rename from", [&] { return Files::rename(nul, dir.file("other"), &err); }, true},
        {"rename to", [&] { return Files::rename(save, dir.file("other") + std::string("\0", 1), &err); }, true},
        {"makeDirectories", [&] { return Files::makeDirectories(sub); }, false},
        {"usableDirectory", [&] { return Files::usableDirectory(sub, &err); }, true},
        {"keepAside", [&] { return Files::keepAside(nul, &err).has_value(); }, true},
    };
    for (const auto& c : calls) {
        // Without the reset, EINVAL left by one row could pass for the error of the next.
        err = {};
        EXPECT_FALSE(c.succeeded()) << c.name;
        // exists and makeDirectories take no FileError, so for them the false result is all there
        // is to check.
        if (c.reportsError) {
            EXPECT_EQ(err.code, EINVAL) << c.name;
        }
        // Cut at the NUL, the name would be save.json itself, and a remove, write or rename that
        // got through would show here at once.
        EXPECT_EQ(contentOf(save), "kept") << c.name;
    }
    // These are the names the calls would have created had they cut the text at the NUL: "other"
    // by the renames, "sub" by the directory calls, ".damaged" by keepAside.
    EXPECT_FALSE(std::filesystem::exists(dir.file("other")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("sub")));
    EXPECT_FALSE(std::filesystem::exists(save + ".damaged"));
}

TEST(Files, AtomicWriteKeepsTheReplacedModeAndHonoursTheUmask) {
    struct Case {
        const char* what;
        mode_t umask;
        int existing;  // the mode of the file replaced, -1: a new file
        // A new file gets 0666 without the umask's bits: 022 gives 0644, 077 gives 0600, 002 gives
        // 0664. A replaced file's mode wins over the umask: 0640 stays 0640 under 077, which would
        // have made a new file 0600.
        mode_t expected;
    } cases[] = {
        {"new file, umask 022", 022, -1, 0644}, {"new file, umask 077", 077, -1, 0600},
        {"new file, umask 002", 002, -1, 0664}, {"replaces a private file", 022, 0600, 0600},
        {"replaces a group-readable file", 077, 0640, 0640},
    };
    // The umask belongs to the whole process and can only be read by setting it, so the old value
    // is kept here and put back after the loop.
    const mode_t saved = ::umask(022);
    for (const auto& c : cases) {
        // A fresh directory for each row, so that the new-file rows really find no file.
        TempDir dir;
        const auto path = dir.file("save.json");
        if (c.existing >= 0) {
            ASSERT_TRUE(Files::writeAtomic(path, "old"));
            // chmod ignores the umask, so the existing file has exactly the row's mode.
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.existing)), 0);
        }
        ::umask(c.umask);
        // The row's umask is set just before this write, after the existing file was made, so it
        // bears on this write alone.
        ASSERT_TRUE(Files::writeAtomic(path, "new")) << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // st_mode also holds the file type; the mask leaves the permission bits.
        EXPECT_EQ(st.st_mode & 0777, c.expected) << c.what;
        EXPECT_EQ(contentOf(path), "new") << c.what;
    }
    ::umask(saved);
}

TEST(Files, AtomicWriteTakesEveryNameTheDirectoryTakes) {
    // A name may have up to 255 bytes on the usual Linux file systems. A suffix like ".tmp-" plus
    // six characters adds 11: 244 + 11 = 255 still fits, while 245 + 11 = 256 does not, so longer
    // names can't simply have it appended.
    for (std::size_t length : {1u, 200u, 244u, 245u, 250u, 255u}) {
        TempDir dir;
        const auto path = dir.file(std::string(length, 'n'));
        engine::FileError err;
        ASSERT_TRUE(Files::writeAtomic(path, "old", &err)) << length << ": " << err.reason;
        // The first write creates the file and this one replaces it, so both ways are tried at
        // each length.
        ASSERT_TRUE(Files::writeAtomic(path, "new", &err)) << length << ": " << err.reason;
        EXPECT_EQ(contentOf(path), "new") << length;
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
        EXPECT_EQ(entries, 1) << length;  // no temporary left beside it
    }
    // A name the directory would not take is the system's error.
    TempDir dir;
    engine::FileError err;
    // One byte over the longest name in the loop above.
    EXPECT_FALSE(Files::writeAtomic(dir.file(std::string(256, 'n')), "x", &err));
    EXPECT_EQ(err.code, ENAMETOOLONG);
}

// One sync a save: the new content before the rename, which is itself not synced (a power cut
// may bring the previous whole copy back, never a broken one).
TEST(Files, AnAtomicWriteSyncsItsContentOnceBeforeTheRename) {
    TempDir dir;
    // Makes the file first, so that the write measured below is a replacement.
    ASSERT_TRUE(Files::writeAtomic(dir.file("save.json"), "old"));
    {
        // Drops what the setup and earlier tests noted. The block releases the mutex before the
        // next write, whose fsync locks it in noteSync; held on this thread, it would deadlock.
        std::lock_guard<std::mutex> lock(syncedMutex);
        synced.clear();
    }
    ASSERT_TRUE(Files::writeAtomic(dir.file("save.json"), "content"));
    // Read before the lock is taken again for the checks.
    EXPECT_EQ(contentOf(dir.file("save.json")), "content");
    std::lock_guard<std::mutex> lock(syncedMutex);
    // Exactly one entry rules out a second sync of the file and also one of its directory, which
    // would be listed with a trailing "/".
    ASSERT_EQ(synced.size(), 1u) << ::testing::PrintToString(synced);
    // The temporary it was written to, since renamed over the file.
    const std::string temporary = std::filesystem::canonical(dir.path()).string() + "/save.json.tmp-";
    // rfind from position 0 is a prefix test, as the end of the temporary's name varies. The entry
    // still bears the temporary's name, so the sync came before the rename. The expected path is
    // made canonical because the /proc link gives a path with symbolic links resolved.
    EXPECT_EQ(synced[0].rfind(temporary, 0), 0u) << synced[0];
}

TEST(Files, WriteInPlaceSaysWhichStepFailed) {
    TempDir dir;
    engine::FileError err;
    ASSERT_TRUE(Files::writeInPlace(dir.file("staged"), "longer content"));
    // Shorter than what is there: without truncation the file would read "shortr content".
    ASSERT_TRUE(Files::writeInPlace(dir.file("staged"), "short", &err));
    EXPECT_EQ(contentOf(dir.file("staged")), "short");
    std::filesystem::create_directory(dir.file("folder"));
    // A directory can't be opened for writing, so this fails in the first step, before any byte is
    // written.
    EXPECT_FALSE(Files::writeInPlace(dir.file("folder"), "x", &err));
    EXPECT_EQ(err.step, engine::FileStep::Open);
    EXPECT_EQ(err.code, EISDIR);
    {
        // "too long" has 8 bytes against a limit of 2. The file itself opens, so the failure falls
        // in the write step.
        testing_support::FileSizeLimit full(2);
        ASSERT_TRUE(full.ok());
        EXPECT_FALSE(Files::writeInPlace(dir.file("staged"), "too long", &err));
    }
    EXPECT_EQ(err.step, engine::FileStep::Write);
    EXPECT_EQ(err.code, EFBIG);
    // read fills the same step field, replacing the Write left by the failure above.
    EXPECT_FALSE(Files::read(dir.file("none"), &err));
    EXPECT_EQ(err.step, engine::FileStep::Open);
}

TEST(Files, ARenameReplacesTheTargetWithoutASync) {
    TempDir dir;
    ASSERT_TRUE(Files::writeInPlace(dir.file("a-new"), "x"));
    ASSERT_TRUE(Files::writeInPlace(dir.file("a"), "old"));
    {
        // The two setup writes may have synced, so the list is emptied right before the rename;
        // the lock ends with the block, as noteSync takes it too.
        std::lock_guard<std::mutex> lock(syncedMutex);
        synced.clear();
    }
    ASSERT_TRUE(Files::rename(dir.file("a-new"), dir.file("a")));
    EXPECT_EQ(contentOf(dir.file("a")), "x");
    EXPECT_FALSE(Files::exists(dir.file("a-new")));
    std::lock_guard<std::mutex> lock(syncedMutex);
    // Neither the file nor its directory may be listed.
    EXPECT_TRUE(synced.empty()) << ::testing::PrintToString(synced);
}

TEST(Files, TheStartRemovesStaleTemporariesOfAtomicWritesOnly) {
    TempDir dir;
    struct Entry {
        const char* name;
        // Made as a directory instead of a file; its name fits the pattern, yet it must stay.
        bool directory;
        // Given a modification time far in the past. Otherwise the entry is as young as the test
        // itself.
        bool old;
        // Whether the entry must still exist once a Files object has been built on the directory.
        bool kept;
    } entries[] = {
        {"save.json.tmp-Ab3dE9", false, true, false},  // an interrupted write
        {".caches/x.tmp-ZZZZZZ", false, true, false},  // in each of our directories
        {".tmp/y.tmp-000000", false, true, false},
        {"fresh.json.tmp-Qw3rTy", false, false, true},  // a write that may be under way
        {"save.json", false, true, true},
        {"notes.tmp-abc", false, true, true},  // not the pattern
        {"save.json.tmp-Ab3dE!", false, true, true},
        {".tmp-ABCDEF", false, true, true},  // no name before the mark
        {"sub/deep.json.tmp-AAAAAA", false, true, true},  // not our directory
        {"dir.tmp-BBBBBB", true, true, true},  // not a file
    };
    // Made first, since an atomic write into a missing directory fails.
    for (const char* sub : {".caches", ".tmp", "sub"}) std::filesystem::create_directories(dir.file(sub));
    for (const auto& e : entries) {
        if (e.directory)
            std::filesystem::create_directory(dir.file(e.name));
        else
            ASSERT_TRUE(Files::writeAtomic(dir.file(e.name), "x"));
        // Done after the entry is made, because writing it sets the modification time to now.
        if (e.old) makeOld(dir.file(e.name));
    }
    // The constructor alone does the clean-up, so the entries must be complete before it runs.
    Files files(dir.path());
    for (const auto& e : entries) EXPECT_EQ(std::filesystem::exists(dir.file(e.name)), e.kept) << e.name;
}

TEST(Files, KeepAsideNeverReplacesAnEarlierCopy) {
    TempDir dir;
    const auto path = dir.file("state.json");
    const std::vector<std::string> expected = {path + ".damaged", path + ".damaged-2", path + ".damaged-3"};
    // Each round makes a new state.json and moves it aside. The first copy has no number and the
    // second starts at 2, so round 0 gives ".damaged" and round 1 gives ".damaged-2".
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(Files::writeAtomic(path, "damage " + std::to_string(i)));
        auto kept = Files::keepAside(path);
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, expected[i]);
        // The file is moved, not copied, which leaves the name free for the next round.
        EXPECT_FALSE(Files::exists(path));
    }
    // Checked after all rounds: had a later copy replaced the first, it would read "damage 1" or
    // "damage 2" instead of "damage 0".
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(contentOf(expected[i]), "damage " + std::to_string(i));
    engine::FileError err;
    // The last round moved the file away, so there is nothing left to keep.
    EXPECT_FALSE(Files::keepAside(path, &err));
    EXPECT_EQ(err.code, ENOENT);
}

TEST(Files, UsableDirectoryIsMadeWhenMissingAndMustBeAWritableDirectory) {
    TempDir dir;
    ASSERT_TRUE(Files::writeAtomic(dir.file("file"), "x"));
    // Loses its write permission on the next line and gets it back at the end of the test.
    std::filesystem::create_directory(dir.file("locked"));
    ::chmod(dir.file("locked").c_str(), 0555);
    struct Case {
        const char* name;
        int code;  // 0: usable
        bool permissionOnly;  // root may write anyway
    } cases[] = {
        {"new/deeper", 0, false}, {".", 0, false}, {"file", ENOTDIR, false},
        {"file/sub", ENOTDIR, false}, {"locked", EACCES, true}, {"locked/sub", EACCES, true},
    };
    for (const auto& c : cases) {
        // Root passes over permission bits, so the EACCES rows would come out as usable and are
        // left out.
        if (c.permissionOnly && ::geteuid() == 0) continue;
        engine::FileError err;
        // The result must be true exactly for the rows with code 0.
        EXPECT_EQ(Files::usableDirectory(dir.file(c.name), &err), c.code == 0) << c.name;
        if (c.code) {
            EXPECT_EQ(err.code, c.code) << c.name << ": " << err.reason;
        }
    }
    // Both levels, "new" and "new/deeper", were missing and had to be made.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("new/deeper")));
    ::chmod(dir.file("locked").c_str(), 0755);
}

TEST(Files, ATemporaryDirectoryVariableThatNamesAFileFallsBackToTmp) {
    TempDir dir;
    ASSERT_TRUE(Files::writeAtomic(dir.file("not-a-directory"), "x"));
    // TMPDIR names a regular file, so it can't serve as a directory. The other two variables point
    // into the test's own directory, which keeps the default locations of Files away from the
    // user's.
    const std::pair<const char*, std::string> environment[] = {{"TMPDIR", dir.file("not-a-directory")},
                                                               {"XDG_DATA_HOME", dir.file("data")},
                                                               {"XDG_CACHE_HOME", dir.file("cache")}};
    // Holds one entry per variable, in the order of environment. An empty optional means the
    // variable was not set, which differs from being set to an empty text.
    std::vector<std::optional<std::string>> saved;
    for (const auto& [name, value] : environment) {
        const char* was = std::getenv(name);
        // Copied into a string, because the pointer from getenv may no longer be valid after
        // setenv.
        saved.push_back(was ? std::optional<std::string>(was) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    // An optional lets the object be built inside EXPECT_NO_THROW and still be used after it.
    std::optional<Files> files;
    EXPECT_NO_THROW(files.emplace());
    // The variables are put back before the ASSERT below, which may leave the test early.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            ::setenv(environment[i].first, saved[i]->c_str(), 1);
        else
            ::unsetenv(environment[i].first);
    }
    ASSERT_TRUE(files);
    // The fallback name carries the user id, so users sharing /tmp get different directories.
    EXPECT_EQ(files->directory(engine::Directory::Temporary), "/tmp/skyhopper-" + std::to_string(::getuid()));
    EXPECT_EQ(files->directory(engine::Directory::Documents), dir.file("data") + "/skyhopper");
}

TEST(Sqlite, HostileTextIsBoundNotExecuted) {
    TempDir dir;
    auto db = engine::sql::Database::open(dir.file("tables.db"));
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("CREATE TABLE tabletodb (id INTEGER PRIMARY KEY, file CHAR UNIQUE NOT NULL, content CHAR)"));
    // Pasted into the statement, the quote would end the literal and the rest would drop the
    // table. Bound as a parameter, it is stored character by character.
    const std::string hostile = "x'); DROP TABLE tabletodb; --";
    auto insert = db->prepare("INSERT INTO tabletodb (file, content) VALUES (?, ?)");
    ASSERT_TRUE(insert.ok());
    // Parameters count from 1, and bind returns the statement so that calls can be chained.
    EXPECT_TRUE(insert.bind(1, hostile).bind(2, "{\"a\":1}").run());
    EXPECT_EQ(db->lastInsertRowId(), 1);

    auto select = db->prepare("SELECT id, file, content FROM tabletodb WHERE file = ?");
    select.bind(1, hostile);
    auto rows = select.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["file"].asString(), hostile);
    EXPECT_EQ(rows[0]["id"].asNumber(), 1);
    // The query can only be prepared and give 1 if the table is still there with its single row.
    auto count = db->prepare("SELECT count(*) FROM tabletodb");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.columnInt(0), 1);
}

TEST(Sqlite, ErrorsAreReportedNotThrown) {
    TempDir dir;
    auto db = engine::sql::Database::open(dir.file("x.db"));
    ASSERT_TRUE(db);
    // A statement that doesn't compile still comes back as an object; ok() tells.
    EXPECT_FALSE(db->prepare("SELEC nonsense").ok());
    EXPECT_FALSE(db->exec("CREATE TABLE"));
    db->exec("CREATE TABLE t (k TEXT UNIQUE)");
    auto ins = db->prepare("INSERT INTO t VALUES (:k)");
    // The colon is part of the parameter's name. The result says whether the statement has such a
    // parameter.
    EXPECT_TRUE(ins.bindNamed(":k", "a"));
    EXPECT_FALSE(ins.bindNamed(":missing", "a"));
    EXPECT_TRUE(ins.run());
    // SQLite refuses new bindings on a statement that has run until it is reset.
    ins.reset();
    ins.bindNamed(":k", "a");
    EXPECT_FALSE(ins.run());  // unique constraint
    EXPECT_TRUE(ins.failed());
    // Closing succeeds although ins is still in scope. After it, prepare gives a statement that is
    // not ok.
    EXPECT_EQ(db->close(), 0);
    EXPECT_FALSE(db->prepare("SELECT 1").ok());
    std::string error;
    // open does not create missing directories; the reason goes into the optional error text.
    EXPECT_FALSE(engine::sql::Database::open(dir.file("no/such/dir.db"), &error));
    EXPECT_FALSE(error.empty());
}

TEST(Sqlite, ValuesBindByKind) {
    TempDir dir;
    auto db = engine::sql::Database::open(dir.file("v.db"));
    // Columns without a declared type convert nothing, so typeof shows the kind each value was
    // bound as.
    db->exec("CREATE TABLE v (a, b, c, d)");
    auto ins = db->prepare("INSERT INTO v VALUES (?, ?, ?, ?)");
    // A whole number such as 7 is bound as an integer, 2.5 as a real number, and a nil value as
    // NULL, which reads back as nil.
    ins.bindValue(1, vl::Value(7)).bindValue(2, vl::Value(2.5)).bindValue(3, vl::Value("t")).bindValue(4, vl::Value());
    ASSERT_TRUE(ins.run());
    auto sel = db->prepare("SELECT a, b, c, d, typeof(a) AS ta FROM v");
    ASSERT_TRUE(sel.step());
    vl::Value r = sel.row();
    EXPECT_EQ(r["a"].asNumber(), 7);
    EXPECT_EQ(r["ta"].asString(), "integer");
    EXPECT_EQ(r["b"].asNumber(), 2.5);
    EXPECT_EQ(r["c"].asString(), "t");
    EXPECT_TRUE(r["d"].isNil());
}

TEST(Sqlite, ATransactionLandsWholeOrNotAtAll) {
    TempDir dir;
    auto db = engine::sql::Database::open(dir.file("t.db"));
    ASSERT_TRUE(db->exec("CREATE TABLE t (k TEXT)"));
    // Prepares a new statement for each count. A failed query gives -1, which no expected count
    // equals.
    auto count = [&] {
        auto s = db->prepare("SELECT count(*) FROM t");
        return s.step() ? s.columnInt(0) : -1;
    };
    {
        // No commit follows, so the destructor at the end of the block has to undo the insert.
        engine::sql::Transaction t(*db);
        ASSERT_TRUE(t.ok());
        db->prepare("INSERT INTO t VALUES ('a')").run();
    }
    EXPECT_EQ(count(), 0) << "a transaction that ends without commit rolls back";
    {
        engine::sql::Transaction t(*db);
        db->prepare("INSERT INTO t VALUES ('a')").run();
        EXPECT_TRUE(t.commit());
    }
    // 1 and not 2: the row of the first block has not come back.
    EXPECT_EQ(count(), 1);
}

TEST(Sqlite, TheFaultHookFailsTheStatementsItNames) {
    TempDir dir;
    auto db = engine::sql::Database::open(dir.file("t.db"));
    ASSERT_TRUE(db->exec("CREATE TABLE t (k TEXT)"));
    std::vector<std::string> seen;
    // Installed after the table is made, so CREATE TABLE is not in the list. The hook gets the
    // statement's text; 0 lets it run, and another value becomes its SQLite result code.
    db->setFaultHook([&](std::string_view sql) {
        seen.emplace_back(sql);
        return sql.rfind("COMMIT", 0) == 0 ? 10 : 0;  // SQLITE_IOERR
    });
    {
        engine::sql::Transaction t(*db);
        auto insert = db->prepare("INSERT INTO t VALUES (?)");
        EXPECT_TRUE(insert.bind(1, "a").run());
        EXPECT_FALSE(t.commit());
        // SQLite's own text for the code the hook returned.
        EXPECT_EQ(db->errorMessage(), "disk I/O error");
    }
    // The transaction object sends BEGIN IMMEDIATE itself. The insert appears with its "?" and not
    // the bound value, and the refused COMMIT is followed by a ROLLBACK before the block ends.
    EXPECT_EQ(seen, (std::vector<std::string>{"BEGIN IMMEDIATE", "INSERT INTO t VALUES (?)", "COMMIT", "ROLLBACK"}));
    // An empty function takes the hook off, so the count below runs unhindered.
    db->setFaultHook({});
    auto s = db->prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.columnInt(0), 0);
    // An I/O error is a failure of the statement, not a sign of a damaged file.
    EXPECT_FALSE(db->damaged());
}

// Saves wait on no disk: a new database is made, and every commit lands, without a sync (the
// write-ahead log is synced only at its checkpoints); another connection reads what landed.
TEST(Sqlite, CommitsMakeNoSync) {
    TempDir dir;
    {
        std::lock_guard<std::mutex> lock(syncedMutex);
        synced.clear();
    }
    {
        // The connection closes at the end of this block, so a sync made while closing would be
        // counted too.
        auto db = engine::sql::Database::open(dir.file("saves.db"));
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v TEXT)"));
        // Twenty separate transactions: a sync per commit would leave at least twenty entries.
        for (int i = 0; i < 20; ++i) {
            engine::sql::Transaction tx(*db);
            ASSERT_TRUE(db->prepare("INSERT INTO t (v) VALUES (?)").bind(1, std::to_string(i)).run());
            ASSERT_TRUE(tx.commit());
        }
        auto mode = db->prepare("PRAGMA journal_mode");
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(mode.columnText(0), "wal");
    }
    {
        std::lock_guard<std::mutex> lock(syncedMutex);
        EXPECT_TRUE(synced.empty()) << ::testing::PrintToString(synced);
    }
    // Opened after the first connection is gone, so it sees only what reached the files.
    auto other = engine::sql::Database::open(dir.file("saves.db"));
    auto count = other->prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.columnInt(0), 20);
}

TEST(Sqlite, AFileThatIsNoDatabaseIsToldFromOtherFailures) {
    TempDir dir;
    // Large enough to be read as a database header but without SQLite's signature.
    ASSERT_TRUE(Files::writeAtomic(dir.file("junk.db"), std::string(4096, 'j')));
    auto db = engine::sql::Database::open(dir.file("junk.db"));
    // Opening succeeds because SQLite reads the file only when a statement needs it; the exec
    // below is what finds the damage.
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->exec("CREATE TABLE IF NOT EXISTS t (k TEXT)"));
    EXPECT_TRUE(db->damaged());
    auto good = engine::sql::Database::open(dir.file("good.db"));
    // A syntax error in a good database fails as well, but must not count as damage.
    EXPECT_FALSE(good->exec("CREATE TABLE"));
    EXPECT_FALSE(good->damaged());
}

TEST(Crypto, KnownVectors) {
    using namespace engine::crypto;
    // The digest functions return raw bytes, so toHex makes them comparable: 20 bytes of SHA-1
    // become 40 lower-case digits.
    EXPECT_EQ(toHex(sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(toHex(hmacSha1("key", "The quick brown fox jumps over the lazy dog")),
              "de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9");
    EXPECT_EQ(toHex(hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(base64Encode("hello"), "aGVsbG8=");
    EXPECT_EQ(base64Encode(""), "");
    EXPECT_EQ(*base64Decode("aGVsbG8="), "hello");
    EXPECT_EQ(*base64Decode("aGk="), "hi");
    EXPECT_FALSE(base64Decode("***"));
    // These characters are all in the alphabet, but the length 3 is no multiple of 4.
    EXPECT_FALSE(base64Decode("abc"));
}

TEST(Crypto, ConstantTimeEqualsComparesWholeTexts) {
    using engine::crypto::constantTimeEquals;
    EXPECT_TRUE(constantTimeEquals("", ""));
    // The explicit length 3 keeps the NUL and the "b"; without it both texts would be just "a".
    EXPECT_TRUE(constantTimeEquals(std::string("a\0b", 3), std::string("a\0b", 3)));
    EXPECT_FALSE(constantTimeEquals(std::string("a\0b", 3), std::string("a\0c", 3)));  // past a NUL byte
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    // A text that is only the beginning of the other is not equal to it.
    EXPECT_FALSE(constantTimeEquals("abc", "ab"));
    EXPECT_FALSE(constantTimeEquals("", "a"));
}

TEST(Crypto, Base64DecodingIsStrict) {
    using engine::crypto::base64Decode;
    using namespace std::string_literals;
    const struct {
        const char* text;
        // Empty when the text must be refused, which differs from the empty string that "" decodes
        // to. For "+/+/" the values 62, 63, 62, 63 give the bits 111110 111111 111110 111111,
        // regrouped into the bytes fb ff bf.
        std::optional<std::string> decoded;
    } cases[] = {
        {"", ""s},
        {"QQ==", "A"s},
        {"QUI=", "AB"s},
        {"AAAA", "\0\0\0"s},
        {"+/+/", "\xfb\xff\xbf"s},
        // Padding only closes the text, and never more than two.
        {"Q===", std::nullopt},
        {"QQ=A", std::nullopt},
        {"=AAA", std::nullopt},
        {"====", std::nullopt},
        {"QQ==QUI=", std::nullopt},
        // Nothing outside the alphabet, white space included.
        {"QU I", std::nullopt},
        {"QUI\n", std::nullopt},
        {"QU-_", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Compares the optionals themselves, so a refused text equals only nullopt and never an
        // empty result.
        EXPECT_EQ(base64Decode(c.text), c.decoded);
    }
}

// An address range of `size` bytes that may not be read: a text of that length which only its
// size may be asked about.
class Unreadable {
public:
    explicit Unreadable(std::size_t size) : size_(size) {
        // With PROT_NONE a read of even one byte ends the program with a fault. MAP_NORESERVE sets
        // no swap space aside, so a range of several GiB costs almost nothing.
        p_ = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    ~Unreadable() {
        // mmap reports failure as MAP_FAILED, which is not a null pointer.
        if (p_ != MAP_FAILED) munmap(p_, size_);
    }
    bool ok() const { return p_ != MAP_FAILED; }
    // Making the view reads nothing, as it only stores the pointer and the length. It is valid
    // only as long as this object lives.
    std::string_view text() const { return {static_cast<const char*>(p_), size_}; }

private:
    std::size_t size_;
    void* p_;
};

TEST(Url, EmptyAndOversizeTextsAreNotHandedToLibcurl) {
    // libcurl takes a length of 0 for "up to the first NUL": an empty view into a longer text
    // must not escape what follows it, and a null view must not be read at all.
    const std::string secret = "api_key=hunter2";
    for (const std::string_view empty : {std::string_view(), std::string_view(secret.data(), 0)}) {
        EXPECT_EQ(engine::url::escape(empty), "");
        EXPECT_EQ(engine::url::unescape(empty), "");
    }
    // Over INT_MAX bytes the length no longer fits libcurl's int (4 GiB + 4 read as 4): refused
    // without a byte read.
    Unreadable huge((std::size_t{1} << 32) + 4);
    ASSERT_TRUE(huge.ok());
    EXPECT_EQ(engine::url::escape(huge.text()), "");
    EXPECT_EQ(engine::url::unescape(huge.text()), "");
    // The length 4294967300 is a multiple of 4, so it can't be refused for its remainder. Reading
    // the text to check it would fault.
    EXPECT_FALSE(engine::crypto::base64Decode(huge.text()));
}

TEST(Url, ParseRefusesANulByte) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL and what follows; as a C string the first text would end at
    // "good.example".
    for (const std::string& url : {"http://good.example\0.evil.example/x"s, "https://a.example/x\0y"s,
                                   "http://a.example/?q=1\0"s}) {
        // Escaped, the NUL shows as %00 in a failure message.
        SCOPED_TRACE(engine::url::escape(url));
        EXPECT_FALSE(engine::url::parse(url));
    }
}

TEST(Url, EscapeUnescapeParse) {
    // Escaping works on bytes: "é" is two of them in UTF-8 and becomes %C3%A9. A space becomes
    // %20, not "+".
    EXPECT_EQ(engine::url::escape("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(engine::url::unescape("a%20b%26c"), "a b&c");
    // The user name is no part of the host, the port stays text, and query and fragment come
    // without their "?" and "#".
    auto p = engine::url::parse("https://user@example.com:8080/path/x?q=1#frag");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->scheme, "https");
    EXPECT_EQ(p->host, "example.com");
    EXPECT_EQ(p->port, "8080");
    EXPECT_EQ(p->path, "/path/x");
    EXPECT_EQ(p->query, "q=1");
    EXPECT_EQ(p->fragment, "frag");
    // A scheme unknown to the library is accepted, while the text without any scheme below is
    // refused.
    auto custom = engine::url::parse("otherapp://vellorgames/data?d=1");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->scheme, "otherapp");
    EXPECT_EQ(custom->host, "vellorgames");
    EXPECT_FALSE(engine::url::parse("not a url"));
}

}  // namespace
