#pragma once
// A thin, safe SQLite binding: RAII connections, prepared statements with bound values and
// transactions. SQL text is always a constant of the caller; data only ever enters through
// bind(). A fault hook lets a test fail any statement of a connection with an SQLite result code,
// to show what an interrupted write leaves behind.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::sql {

class Statement;

// Called with the SQL text before every statement of a connection runs (each step, each exec);
// a result other than 0 fails that statement with that SQLite result code.
using FaultHook = std::function<int(std::string_view sql)>;

class Database {
public:
    // Opens (creating when absent) the database at `path`; nullptr and `error` on failure. The
    // database is kept in write-ahead-log mode with synchronous=NORMAL, and a close does not
    // checkpoint: a commit makes no sync (see Database::open in Sqlite.cpp).
    static std::unique_ptr<Database> open(const std::string& path, std::string* error = nullptr,
                                          int busyTimeoutMs = 250);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs constant SQL (schema, pragmas) that carries no data; false and errorMessage() on failure.
    bool exec(const char* sql);
    // Compiles one statement; an invalid statement is a Statement whose ok() is false.
    Statement prepare(std::string_view sql);
    std::int64_t lastInsertRowId() const;
    int changes() const;
    std::string errorMessage() const;
    // True when the last failure said the file is no database or a damaged one (as opposed to
    // a busy, full or unwritable one).
    bool damaged() const;
    const std::string& path() const { return path_; }
    // Closes now and returns SQLite's result code (0 = OK); later calls fail cleanly.
    int close();
    sqlite3* handle() const { return db_; }
    // Installs (or, with an empty hook, removes) the fault hook for every later statement.
    void setFaultHook(FaultHook hook);

private:
    friend class Statement;
    Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    // The code the fault hook gives `sql` (0 when there is no hook); remembered for errorMessage().
    int injectedFault(std::string_view sql);
    sqlite3* db_;
    std::string path_;
    std::shared_ptr<FaultHook> hook_;
    int injected_ = 0;
};

// An immediate transaction: begun when made, rolled back when it ends without commit(), so a
// write of several statements lands whole or not at all.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // The transaction began.
    bool ok() const { return begun_; }
    // Commits; false (and the transaction rolled back) on failure.
    bool commit();

private:
    Database& db_;
    bool begun_ = false;
};

class Statement {
public:
    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    bool ok() const { return stmt_ != nullptr; }
    // 1-based parameter positions, as SQLite numbers them. Each returns *this.
    Statement& bind(int index, std::nullptr_t);
    Statement& bind(int index, std::int64_t v);
    Statement& bind(int index, int v) { return bind(index, static_cast<std::int64_t>(v)); }
    Statement& bind(int index, double v);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    // Binds a Value: nil = NULL, boolean = 0/1, number (whole = integer), text; others = NULL.
    Statement& bindValue(int index, const vl::Value& v);
    // Binds a named parameter (":name"); false when the statement has no such parameter.
    bool bindNamed(std::string_view name, const vl::Value& v);

    // Steps once: true when a row is ready, false when done or on error (see done()/error()).
    bool step();
    // Runs to completion (for statements without rows); true on success.
    bool run();
    bool done() const { return done_; }
    bool failed() const { return failed_; }
    // The reason of the last failure ("" before any).
    std::string errorMessage() const;
    void reset();

    int columnCount() const;
    std::string columnName(int col) const;
    bool isNull(int col) const;
    std::int64_t columnInt(int col) const;
    double columnDouble(int col) const;
    std::string columnText(int col) const;
    // The column as a Value (NULL = nil, integer and real = number, text and blob = text).
    vl::Value column(int col) const;
    // The current row as a record keyed by column name.
    vl::Value row() const;
    // Steps through every remaining row, collecting them as records.
    std::vector<vl::Value> rows();

private:
    friend class Database;
    Statement(sqlite3_stmt* s, Database* db) : stmt_(s), db_(db) {}
    sqlite3_stmt* stmt_ = nullptr;
    Database* db_ = nullptr;  // the connection that made it (fault hook, error text)
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace engine::sql
