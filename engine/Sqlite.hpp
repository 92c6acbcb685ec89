#pragma once
// A thin, safe SQLite binding: RAII connections and prepared statements with bound values.
// SQL text is always a constant of the caller; data only ever enters through bind().
#include <cstdint>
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

class Database {
public:
    // Opens (creating when absent) the database at `path`; nullptr and `error` on failure.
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
    const std::string& path() const { return path_; }
    // Closes now and returns SQLite's result code (0 = OK); later calls fail cleanly.
    int close();
    sqlite3* handle() const { return db_; }

private:
    Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    sqlite3* db_;
    std::string path_;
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
    explicit Statement(sqlite3_stmt* s) : stmt_(s) {}
    sqlite3_stmt* stmt_ = nullptr;
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace engine::sql
