#pragma once
// The object model over engine::sql: a persistent class is bound to one table of one database
// file (the table is the class name in lower case); its rows are row objects that the class
// finds by an attribute and saves. Values reach SQLite as bound parameters only: the statement
// texts are made from the class's own table and attribute names, which are fixed identifiers
// of the program, never from data.
//
// ObjectModel (an App slot) holds the value types by name and the connections: one per
// database path, shared by the classes connected to it and kept open from its first use to the
// end of the App (so no save pays for opening a database and reading its log again), and the
// fault hook that tests give every connection while it is set.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Sqlite.hpp"
#include "engine/Value.hpp"

namespace engine::sql {

// A kind of attribute value: how a value is stored and how a stored value reads back.
struct ValueType {
    std::function<vl::Value(const vl::Value& value)> store;
    std::function<vl::Value(const vl::Value& stored)> load;
};

// One attribute (column) of a persistent class; `type` names a registered value type, or is
// empty for values as SQLite holds them.
struct Attribute {
    std::string name;
    std::string type;
};

// What defines a persistent class.
struct ClassSchema {
    std::string name;          // "TableToDB"; the table is "tabletodb"
    std::string databaseFile;  // the file name of its database in a directory
    std::string createSql;     // its table's creation statement (constant SQL)
    std::vector<Attribute> attributes;
};

// A row of a class's table: its id once stored, and the attributes that are set. A class's rows
// are numbered by SQLite (`id`, given at the first save), or keyed by ids of the caller's own (a
// number or a text in `key`; `id` too when the key is a whole number).
struct RowObject {
    std::optional<std::int64_t> id;
    vl::Value key;
    std::map<std::string, vl::Value> values;
    vl::Value get(const std::string& attribute) const;
    void set(const std::string& attribute, vl::Value value) { values[attribute] = std::move(value); }
};

class ObjectModel {
public:
    void registerType(const std::string& name, ValueType type);
    const ValueType* type(const std::string& name) const;
    // The open connection to `path`, or a new one; nullptr and `error` when it cannot be opened.
    std::shared_ptr<Database> connect(const std::string& path, std::string* error);
    // Lets go of the connection to `path` (a database that is to be moved aside): it closes
    // once no class holds it, and the next connect opens the path anew.
    void release(const std::string& path) { connections_.erase(path); }
    // Every connection, open or opened later, fails a statement when `hook` says so (tests); an
    // empty hook removes it.
    void setFaultHook(FaultHook hook);

private:
    std::map<std::string, ValueType> types_;
    std::map<std::string, std::shared_ptr<Database>> connections_;
    FaultHook hook_;
};

class PersistentClass {
public:
    PersistentClass(ObjectModel& model, ClassSchema schema);

    const std::string& name() const { return schema_.name; }
    const std::string& databaseFile() const { return schema_.databaseFile; }
    const std::string& table() const { return table_; }
    bool connected() const { return db_ != nullptr; }
    // Connects the class to the database at `path` (replacing a connection it had).
    bool connect(const std::string& path, std::string* error);
    // Drops the class's connection; SQLite's result code when that closed it, else 0 (the
    // object model keeps it open for the next call).
    int close();
    // Drops the class's connection and has the object model let go of it too.
    void discard();
    Database* connection() const { return db_.get(); }
    // Runs the class's creation statement.
    bool createTable(std::string* error);
    // Declares one more attribute (what a save model adds to an application's class); one the
    // class has already is left as it is.
    void addAttribute(Attribute attribute);
    const std::vector<Attribute>& attributes() const { return schema_.attributes; }
    // True when the class's table can hold its rows: it has the id and every attribute as
    // columns, and any other column may be left out of an insert. False (and `error`) for a
    // table of another shape, or when it cannot be looked at.
    bool tableHoldsRows(std::string* error);
    // The first row (by id) whose `attribute` equals `value`; nothing when there is none, or on
    // failure (then `error` is set).
    std::optional<RowObject> findFirst(const std::string& attribute, const vl::Value& value, std::string* error);
    // Every row, by id; empty on failure (then `error` is set).
    std::vector<RowObject> findAll(std::string* error);
    // Updates the row of its id; else inserts a row of its key, or updates the stored row of
    // that key; else inserts a new row and gives it the id SQLite assigned. Sets every
    // attribute the row holds.
    bool save(RowObject& row, std::string* error);

private:
    RowObject rowFrom(const Statement& statement) const;
    vl::Value stored(const std::string& attribute, const vl::Value& value) const;
    ObjectModel& model_;
    ClassSchema schema_;
    std::string table_;
    std::shared_ptr<Database> db_;
};

}  // namespace engine::sql
