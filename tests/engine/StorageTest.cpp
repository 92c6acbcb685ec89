// Files, SQLite, digests and URLs.
#include <filesystem>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "engine/Crypto.hpp"
#include "engine/Files.hpp"
#include "engine/Sqlite.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::Files;
using testing_support::TempDir;

TEST(Files, AtomicWriteReplacesWholeFile) {
    TempDir dir;
    const auto path = dir.file("save.json");
    ASSERT_TRUE(Files::writeAtomic(path, "old content"));
    ASSERT_TRUE(Files::writeAtomic(path, "new"));
    EXPECT_EQ(*Files::read(path), "new");
}

TEST(Files, FailedAtomicWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const auto path = dir.file("save.json");
    ASSERT_TRUE(Files::writeAtomic(path, "old content"));
    // A file-size limit makes the write itself fail half-way (as a full disk would), for
    // root too; SIGXFSZ is ignored so that write() reports EFBIG instead.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    engine::FileError err;
    const bool wrote = Files::writeAtomic(path, std::string(4096, 'x'), &err);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(err.code, EFBIG);
    EXPECT_EQ(*Files::read(path), "old content");
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
    // A missing directory is an error with the system's reason.
    EXPECT_FALSE(Files::writeAtomic(dir.file("missing/save.json"), "new", &err));
    EXPECT_EQ(err.code, ENOENT);
    EXPECT_FALSE(err.reason.empty());
}

TEST(Files, DirectoriesAndPaths) {
    testing_support::TestApp t;
    auto& files = t->files();
    EXPECT_EQ(files.directory(engine::Directory::Documents), t.dir.path() + "/documents");
    EXPECT_TRUE(std::filesystem::is_directory(files.directory(engine::Directory::Documents)));
    EXPECT_EQ(files.pathFor("a.json", engine::Directory::Documents), t.dir.path() + "/documents/a.json");
    EXPECT_EQ(files.pathFor("/abs/x"), "/abs/x");
    EXPECT_FALSE(Files::exists(files.pathFor("a.json", engine::Directory::Documents)));
    engine::FileError err;
    EXPECT_FALSE(Files::read(t.dir.file("nope"), &err));
    EXPECT_EQ(err.code, ENOENT);
}

TEST(Sqlite, HostileTextIsBoundNotExecuted) {
    TempDir dir;
    auto db = engine::sql::Database::open(dir.file("tables.db"));
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("CREATE TABLE tabletodb (id INTEGER PRIMARY KEY, file CHAR UNIQUE NOT NULL, content CHAR)"));
    const std::string hostile = "x'); DROP TABLE tabletodb; --";
    auto insert = db->prepare("INSERT INTO tabletodb (file, content) VALUES (?, ?)");
    ASSERT_TRUE(insert.ok());
    EXPECT_TRUE(insert.bind(1, hostile).bind(2, "{\"a\":1}").run());
    EXPECT_EQ(db->lastInsertRowId(), 1);

    auto select = db->prepare("SELECT id, file, content FROM tabletodb WHERE file = ?");
    select.bind(1, hostile);
    auto rows = select.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["file"].asString(), hostile);
    EXPECT_EQ(rows[0]["id"].asNumber(), 1);
    auto count = db->prepare("SELECT count(*) FROM tabletodb");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.columnInt(0), 1);
}

TEST(Sqlite, ErrorsAreReportedNotThrown) {
    TempDir dir;
    auto db = engine::sql::Database::open(dir.file("x.db"));
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->prepare("SELEC nonsense").ok());
    EXPECT_FALSE(db->exec("CREATE TABLE"));
    db->exec("CREATE TABLE t (k TEXT UNIQUE)");
    auto ins = db->prepare("INSERT INTO t VALUES (:k)");
    EXPECT_TRUE(ins.bindNamed(":k", "a"));
    EXPECT_FALSE(ins.bindNamed(":missing", "a"));
    EXPECT_TRUE(ins.run());
    ins.reset();
    ins.bindNamed(":k", "a");
    EXPECT_FALSE(ins.run());  // unique constraint
    EXPECT_TRUE(ins.failed());
    EXPECT_EQ(db->close(), 0);
    EXPECT_FALSE(db->prepare("SELECT 1").ok());
    std::string error;
    EXPECT_FALSE(engine::sql::Database::open(dir.file("no/such/dir.db"), &error));
    EXPECT_FALSE(error.empty());
}

TEST(Sqlite, ValuesBindByKind) {
    TempDir dir;
    auto db = engine::sql::Database::open(dir.file("v.db"));
    db->exec("CREATE TABLE v (a, b, c, d)");
    auto ins = db->prepare("INSERT INTO v VALUES (?, ?, ?, ?)");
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

TEST(Crypto, KnownVectors) {
    using namespace engine::crypto;
    EXPECT_EQ(toHex(sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(toHex(hmacSha1("key", "The quick brown fox jumps over the lazy dog")),
              "de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9");
    EXPECT_EQ(base64Encode("hello"), "aGVsbG8=");
    EXPECT_EQ(base64Encode(""), "");
    EXPECT_EQ(*base64Decode("aGVsbG8="), "hello");
    EXPECT_EQ(*base64Decode("aGk="), "hi");
    EXPECT_FALSE(base64Decode("***"));
    EXPECT_FALSE(base64Decode("abc"));
}

TEST(Crypto, Base64DecodingIsStrict) {
    using engine::crypto::base64Decode;
    using namespace std::string_literals;
    const struct {
        const char* text;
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
        EXPECT_EQ(base64Decode(c.text), c.decoded);
    }
}

// An address range of `size` bytes that may not be read: a text of that length which only its
// size may be asked about.
class Unreadable {
public:
    explicit Unreadable(std::size_t size) : size_(size) {
        p_ = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    ~Unreadable() {
        if (p_ != MAP_FAILED) munmap(p_, size_);
    }
    bool ok() const { return p_ != MAP_FAILED; }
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
    EXPECT_FALSE(engine::crypto::base64Decode(huge.text()));
}

TEST(Url, ParseRefusesANulByte) {
    using namespace std::string_literals;
    for (const std::string& url : {"http://good.example\0.evil.example/x"s, "https://a.example/x\0y"s,
                                   "http://a.example/?q=1\0"s}) {
        SCOPED_TRACE(engine::url::escape(url));
        EXPECT_FALSE(engine::url::parse(url));
    }
}

TEST(Url, EscapeUnescapeParse) {
    EXPECT_EQ(engine::url::escape("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(engine::url::unescape("a%20b%26c"), "a b&c");
    auto p = engine::url::parse("https://user@example.com:8080/path/x?q=1#frag");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->scheme, "https");
    EXPECT_EQ(p->host, "example.com");
    EXPECT_EQ(p->port, "8080");
    EXPECT_EQ(p->path, "/path/x");
    EXPECT_EQ(p->query, "q=1");
    EXPECT_EQ(p->fragment, "frag");
    auto custom = engine::url::parse("otherapp://vellorgames/data?d=1");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->scheme, "otherapp");
    EXPECT_EQ(custom->host, "vellorgames");
    EXPECT_FALSE(engine::url::parse("not a url"));
}

}  // namespace
