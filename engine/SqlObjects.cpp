/*
 * Maps rows of SQL tables to in-memory objects. The model keeps one open connection per path,
 * shared by the classes that ask for it, along with the value types that convert attributes
 * between their stored and loaded forms. A persistent class needs connect() before it can touch
 * its table; until then the table calls fail with "not connected". Reads turn columns into a row
 * object through the load conversions, and writes and searches bind values through the store
 * conversions. Values are bound, while names are spliced into the statement text and so checked
 * first.
 */
#include "engine/SqlObjects.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace engine::sql {

namespace {
// Table and attribute names enter statement texts: they must be plain identifiers.
const std::string& identifier(const std::string& name) {
    // The casts matter because the character tests are undefined for negative char values. An
    // empty name or one like "2nd" fails, "hp_2" passes.
    const bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                       std::all_of(name.begin(), name.end(),
                                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    if (!plain) throw std::invalid_argument("not a plain SQL identifier: " + name);
    return name;
}
}  // namespace

vl::Value RowObject::get(const std::string& attribute) const {
    auto it = values.find(attribute);
    return it == values.end() ? vl::Value() : it->second;
}

void ObjectModel::registerType(const std::string& name, ValueType type) { types_[name] = std::move(type); }

const ValueType* ObjectModel::type(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

// Connections are keyed by the exact path text. A failed open is not remembered, so the next call
// tries again.
std::shared_ptr<Database> ObjectModel::connect(const std::string& path, std::string* error) {
    if (auto it = connections_.find(path); it != connections_.end()) return it->second;
    std::shared_ptr<Database> db(Database::open(path, error));
    if (!db) return nullptr;
    if (hook_) db->setFaultHook(hook_);
    connections_[path] = db;
    return db;
}

// Kept for connections opened later and handed to those already open. An empty hook is passed on
// too, which replaces an earlier one there.
void ObjectModel::setFaultHook(FaultHook hook) {
    hook_ = std::move(hook);
    for (auto& [path, db] : connections_) db->setFaultHook(hook_);
}

// Throws std::invalid_argument on a bad table or attribute name. The table name is the schema's
// name in lower case, "Player" giving "player".
PersistentClass::PersistentClass(ObjectModel& model, ClassSchema schema) : model_(model), schema_(std::move(schema)) {
    table_ = identifier(schema_.name);
    std::transform(table_.begin(), table_.end(), table_.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& a : schema_.attributes) identifier(a.name);
}

bool PersistentClass::connect(const std::string& path, std::string* error) {
    db_ = model_.connect(path, error);
    return db_ != nullptr;
}

int PersistentClass::close() {
    if (!db_) return 0;
    // Moving out leaves this object disconnected whatever follows, and makes the local pointer the
    // one holder counted for this class.
    std::shared_ptr<Database> db = std::move(db_);
    // The last holder of the connection closes it; the others only let go of it.
    return db.use_count() == 1 ? db->close() : 0;
}

void PersistentClass::discard() {
    // Must come before close(): while the model still holds the connection the count there is at
    // least two, and close() would only let go.
    if (db_) model_.release(db_->path());
    close();
}

bool PersistentClass::createTable(std::string* error) {
    if (!db_) {
        if (error) *error = "not connected";
        return false;
    }
    if (db_->exec(schema_.createSql.c_str())) return true;
    if (error) *error = db_->errorMessage();
    return false;
}

// A name already present keeps its first entry; a second one would put the same column twice into
// the statements save() builds.
void PersistentClass::addAttribute(Attribute attribute) {
    identifier(attribute.name);
    for (const auto& a : schema_.attributes)
        if (a.name == attribute.name) return;
    schema_.attributes.push_back(std::move(attribute));
}

bool PersistentClass::tableHoldsRows(std::string* error) {
    if (!db_) {
        if (error) *error = "not connected";
        return false;
    }
    // table_info: cid, name, type, notnull, dflt_value, pk.
    Statement info = db_->prepare("PRAGMA table_info(" + table_ + ")");
    // Columns found in the table are struck off this list, so what remains is missing. A table
    // that does not exist yields no rows and is reported as having no column id.
    std::vector<std::string> needed{"id"};
    for (const auto& a : schema_.attributes) needed.push_back(a.name);
    // A column outside the schema that is NOT NULL, has no default and is no primary key would
    // make the inserts of save() fail, as they never name it.
    std::string extra;
    while (info.step()) {
        const std::string column = info.columnText(1);
        auto it = std::find(needed.begin(), needed.end(), column);
        if (it != needed.end()) needed.erase(it);
        else if (info.columnInt(3) != 0 && info.isNull(4) && info.columnInt(5) == 0) extra = column;
    }
    // The loop also ends when a step fails, so an error has to be told apart from the end of the
    // list.
    if (info.failed() || !info.ok()) {
        if (error) *error = db_->errorMessage();
        return false;
    }
    if (needed.empty() && extra.empty()) return true;
    if (error)
        *error = "the table " + table_ + (needed.empty() ? " has a required column " + extra + " of its own"
                                                          : " has no column " + needed.front());
    return false;
}

// Types are looked up on each call, so one may be registered after the class is made. Without a
// type or a store function the value passes unchanged.
vl::Value PersistentClass::stored(const std::string& attribute, const vl::Value& value) const {
    for (const auto& a : schema_.attributes)
        if (a.name == attribute && !a.type.empty())
            if (const ValueType* t = model_.type(a.type); t && t->store) return t->store(value);
    return value;
}

RowObject PersistentClass::rowFrom(const Statement& statement) const {
    RowObject row;
    for (int i = 0; i < statement.columnCount(); ++i) {
        const std::string column = statement.columnName(i);
        vl::Value v = statement.column(i);
        if (column == "id") {
            // The id goes to key and never into values. A key that is not a number leaves id
            // empty, which makes save() take its keyed path.
            row.key = v;
            if (v.isNumber()) row.id = static_cast<std::int64_t>(v.asNumber());
            continue;
        }
        for (const auto& a : schema_.attributes)
            if (a.name == column && !a.type.empty() && !v.isNil())
                if (const ValueType* t = model_.type(a.type); t && t->load) v = t->load(v);
        // Tested after the conversion, so a NULL column and a load that gives nil both end up
        // absent from the row.
        if (!v.isNil()) row.values[column] = v;
    }
    return row;
}

// No match and a failure both return nullopt; error is written only on failure, so clear it
// beforehand to tell them apart.
std::optional<RowObject> PersistentClass::findFirst(const std::string& attribute, const vl::Value& value,
                                                    std::string* error) {
    if (!db_) {
        if (error) *error = "not connected";
        return std::nullopt;
    }
    Statement select =
        db_->prepare("SELECT * FROM " + table_ + " WHERE " + identifier(attribute) + " = ? ORDER BY id LIMIT 1");
    if (!select.ok()) {
        if (error) *error = db_->errorMessage();
        return std::nullopt;
    }
    select.bindValue(1, stored(attribute, value));
    if (select.step()) return rowFrom(select);
    if (select.failed() && error) *error = select.errorMessage();
    return std::nullopt;
}

std::vector<RowObject> PersistentClass::findAll(std::string* error) {
    std::vector<RowObject> rows;
    if (!db_) {
        if (error) *error = "not connected";
        return rows;
    }
    Statement select = db_->prepare("SELECT * FROM " + table_ + " ORDER BY id");
    if (!select.ok()) {
        if (error) *error = db_->errorMessage();
        return rows;
    }
    while (select.step()) rows.push_back(rowFrom(select));
    if (select.failed()) {
        if (error) *error = select.errorMessage();
        // Rows read before the failure are dropped, so a partial list is never returned.
        rows.clear();
    }
    return rows;
}

bool PersistentClass::save(RowObject& row, std::string* error) {
    if (!db_) {
        if (error) *error = "not connected";
        return false;
    }
    // Missing and nil attributes are left out: an update keeps their stored columns, an insert
    // leaves them to the table's defaults.
    std::vector<std::pair<std::string, vl::Value>> set;
    for (const auto& a : schema_.attributes)
        if (auto it = row.values.find(a.name); it != row.values.end() && !it->second.isNil())
            set.emplace_back(a.name, stored(a.name, it->second));
    const bool keyed = !row.id && !row.key.isNil();
    std::string sql;
    if (keyed) {
        // The caller's key: a new row of it, or the stored row of it updated.
        std::string columns = "id", marks = "?", updates;
        for (const auto& [name, v] : set) {
            columns += ", " + name;
            marks += ", ?";
            updates += (updates.empty() ? "" : ", ") + name + " = excluded." + name;
        }
        // With key "a" and a score this inserts (id, score), or sets score = excluded.score when
        // "a" exists. ON CONFLICT(id) needs a unique or primary key on id.
        sql = "INSERT INTO " + table_ + " (" + columns + ") VALUES (" + marks + ") ON CONFLICT(id) DO " +
              (updates.empty() ? "NOTHING" : "UPDATE SET " + updates);
    } else if (!row.id) {
        std::string columns, marks;
        for (const auto& [name, v] : set) {
            columns += (columns.empty() ? "" : ", ") + name;
            marks += marks.empty() ? "?" : ", ?";
        }
        sql = set.empty() ? "INSERT INTO " + table_ + " DEFAULT VALUES"
                          : "INSERT INTO " + table_ + " (" + columns + ") VALUES (" + marks + ")";
    } else {
        // Setting id to itself keeps the SET list valid when no attribute has a value.
        sql = "UPDATE " + table_ + " SET id = ?";
        for (const auto& [name, v] : set) sql += ", " + name + " = ?";
        sql += " WHERE id = ?";
    }
    Statement statement = db_->prepare(sql);
    if (!statement.ok()) {
        if (error) *error = db_->errorMessage();
        return false;
    }
    // Binding follows the order of the marks. Updating id 7 with two values binds 7 at 1, the
    // values at 2 and 3, and 7 again at 4.
    int index = 1;
    if (keyed) statement.bindValue(index++, row.key);
    if (row.id) statement.bind(index++, *row.id);
    for (const auto& [name, v] : set) statement.bindValue(index++, v);
    if (row.id) statement.bind(index++, *row.id);
    if (!statement.run()) {
        if (error) *error = statement.errorMessage();
        return false;
    }
    if (keyed) {
        if (row.key.isNumber()) row.id = static_cast<std::int64_t>(row.key.asNumber());
    } else if (!row.id) {
        // Read right after the insert, since another insert on the shared connection would change
        // it.
        row.id = db_->lastInsertRowId();
        row.key = static_cast<double>(*row.id);
    }
    return true;
}

}  // namespace engine::sql
