#include "engine/Sqlite.hpp"

#include <sys/stat.h>

#include <cmath>
#include <sqlite3.h>

namespace engine::sql {

namespace {
// True when no database file, or an empty one, is at `path`: the database will be made new.
bool madeNew(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_size == 0);
}
}  // namespace

std::unique_ptr<Database> Database::open(const std::string& path, std::string* error, int busyTimeoutMs) {
    const bool fresh = madeNew(path);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // A commit appends to the write-ahead log and waits for no disk: the log is synced only
    // before a checkpoint copies it into the database (every 1000 pages), and closing does not
    // checkpoint, so saves cost no sync. A crash of the program loses no commit (the log is in
    // the system's hands); a power cut loses at most the commits the system had not yet
    // written back, never the database's integrity. A file that is no database fails these,
    // as it fails every later statement, and is told by damaged().
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (fresh) {
        // A new database holds nothing a power cut could take: it is made and given its log
        // without syncs (a cut meanwhile leaves an empty or damaged file, kept aside later).
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA user_version=0", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return std::unique_ptr<Database>(new Database(db, path));
}

Database::~Database() { close(); }

int Database::close() {
    if (!db_) return SQLITE_MISUSE;
    int rc = sqlite3_close_v2(db_);
    db_ = nullptr;
    return rc;
}

bool Database::exec(const char* sql) {
    if (!db_) return false;
    if (injectedFault(sql) != 0) return false;
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Database::setFaultHook(FaultHook hook) {
    hook_ = hook ? std::make_shared<FaultHook>(std::move(hook)) : nullptr;
}

int Database::injectedFault(std::string_view sql) {
    injected_ = hook_ ? (*hook_)(sql) : 0;
    return injected_;
}

Statement Database::prepare(std::string_view sql) {
    if (!db_) return Statement();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return Statement();
    }
    return Statement(s, this);
}

std::int64_t Database::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }
int Database::changes() const { return db_ ? sqlite3_changes(db_) : 0; }
std::string Database::errorMessage() const {
    if (injected_ != 0) return sqlite3_errstr(injected_);
    return db_ ? sqlite3_errmsg(db_) : "database is closed";
}

bool Database::damaged() const {
    const int code = injected_ != 0 ? injected_ : db_ ? sqlite3_errcode(db_) : SQLITE_OK;
    return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
}

Transaction::Transaction(Database& db) : db_(db) { begun_ = db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (begun_) db_.exec("ROLLBACK");
}

bool Transaction::commit() {
    if (!begun_) return false;
    if (!db_.exec("COMMIT")) return false;  // the destructor rolls back what is left
    begun_ = false;
    return true;
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(other.stmt_), db_(other.db_), done_(other.done_), failed_(other.failed_) {
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        db_ = other.db_;
        done_ = other.done_;
        failed_ = other.failed_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::nullptr_t) {
    if (stmt_ && sqlite3_bind_null(stmt_, index) != SQLITE_OK) failed_ = true;
    return *this;
}
Statement& Statement::bind(int index, std::int64_t v) {
    if (stmt_ && sqlite3_bind_int64(stmt_, index, v) != SQLITE_OK) failed_ = true;
    return *this;
}
Statement& Statement::bind(int index, double v) {
    if (stmt_ && sqlite3_bind_double(stmt_, index, v) != SQLITE_OK) failed_ = true;
    return *this;
}
Statement& Statement::bind(int index, std::string_view text) {
    if (stmt_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
                     SQLITE_OK)
        failed_ = true;
    return *this;
}

Statement& Statement::bindValue(int index, const vl::Value& v) {
    switch (v.type()) {
        case vl::Type::Boolean: return bind(index, static_cast<std::int64_t>(v.asBool() ? 1 : 0));
        case vl::Type::Number: {
            double d = v.asNumber();
            if (d == std::floor(d) && std::fabs(d) < 9.0e15) return bind(index, static_cast<std::int64_t>(d));
            return bind(index, d);
        }
        case vl::Type::String: return bind(index, std::string_view(v.asString()));
        default: return bind(index, nullptr);
    }
}

bool Statement::bindNamed(std::string_view name, const vl::Value& v) {
    if (!stmt_) return false;
    std::string n(name);
    int index = sqlite3_bind_parameter_index(stmt_, n.c_str());
    if (index == 0) return false;
    bindValue(index, v);
    return true;
}

bool Statement::step() {
    if (!stmt_ || done_) return false;
    if (db_ && db_->injectedFault(sqlite3_sql(stmt_)) != 0) {
        done_ = failed_ = true;
        return false;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    done_ = true;
    if (rc != SQLITE_DONE) failed_ = true;
    return false;
}

bool Statement::run() {
    if (!stmt_ || failed_) return false;
    while (step()) {
    }
    return !failed_;
}

std::string Statement::errorMessage() const {
    if (db_) return db_->errorMessage();
    return stmt_ ? sqlite3_errmsg(sqlite3_db_handle(stmt_)) : "statement is not prepared";
}

void Statement::reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    done_ = false;
    failed_ = false;
}

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
std::string Statement::columnName(int col) const {
    const char* n = stmt_ ? sqlite3_column_name(stmt_, col) : nullptr;
    return n ? n : "";
}
bool Statement::isNull(int col) const { return !stmt_ || sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
std::int64_t Statement::columnInt(int col) const { return stmt_ ? sqlite3_column_int64(stmt_, col) : 0; }
double Statement::columnDouble(int col) const { return stmt_ ? sqlite3_column_double(stmt_, col) : 0; }
std::string Statement::columnText(int col) const {
    if (!stmt_) return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(stmt_, col));
    int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

vl::Value Statement::column(int col) const {
    if (!stmt_) return {};
    switch (sqlite3_column_type(stmt_, col)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return static_cast<double>(sqlite3_column_int64(stmt_, col));
        case SQLITE_FLOAT: return sqlite3_column_double(stmt_, col);
        default: return columnText(col);
    }
}

vl::Value Statement::row() const {
    vl::Value r = vl::Value::table();
    for (int i = 0; i < columnCount(); ++i) {
        vl::Value v = column(i);
        if (!v.isNil()) r.set(columnName(i), v);
    }
    return r;
}

std::vector<vl::Value> Statement::rows() {
    std::vector<vl::Value> out;
    while (step()) out.push_back(row());
    return out;
}

}  // namespace engine::sql
