#pragma once
// vl::Value: the one dynamic value of the system, for records that are genuinely open
// (style sheets, parameter records, configuration, settings, event payloads, saved tables,
// remote JSON).
//
// Sections: Object (the base of engine objects a value may refer to, with fields) · Value
// (kinds, access, equality, printing) · Table (array part + hash part, reference semantics) ·
// JSON.
//
// Semantics follow the records the library is written against:
// - nil is distinct from false; only nil and false are "falsy" (`truthy()`).
// - tables, functions and objects are references: copying a Value shares them, and
//   equality of those kinds is identity.
// - a table keeps a nil-free array part (keys 1..n) and a hash part in insertion order;
//   setting a key to nil removes it.
// - numbers print as "%.14g", so whole numbers carry no fraction ("3", "35.04", "1e+15").
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vl {

class Table;
class Object;
class Value;

using TablePtr = std::shared_ptr<Table>;
using ObjectPtr = std::shared_ptr<Object>;
using Args = std::vector<Value>;
// A callable value; it receives its arguments and returns one value (nil when it has none).
using Function = std::function<Value(const Args&)>;

class Binding;
// The field schema of a parameter struct and the place of a conversion (engine/Binding.hpp),
// for headers that declare a struct's schema.
template <class P>
class Schema;
struct Where;

// Base of every engine object a Value can refer to (display objects, services, modules).
//
// Objects have fields: Value::get and Value::set on an object reach getField and setField. A
// field is a member of the class's binding declaration (engine/Binding.hpp: methods, functions,
// live properties, constants), else a field the kind answers itself (display objects: their
// numeric properties), else an entry of the object's expando table, made on first write, for
// truly ad-hoc fields. Back-references are weak by rule: an expando entry holding an object
// reference holds it weakly (it reads nil once the object is gone) unless the binding declares
// the field owning; declared properties hold what their C++ members hold.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // A short name of the object's kind, used when printing ("group", "timer", ...).
    virtual std::string typeName() const { return "object"; }

    // ---- fields ----
    // The declared member, the kind's own field or the expando entry of `key`; nil when none.
    virtual Value getField(const Value& key) const;
    // Writes a declared property (another declared member is read-only and raises), the kind's
    // own field, or else the expando entry (nil removes it).
    virtual void setField(const Value& key, Value value);
    // The class's binding declaration (VL_BOUND); nullptr when it declares none.
    virtual const Binding* binding() const { return nullptr; }

protected:
    // Fields a kind answers beyond its declaration, by name; nil / false when it has none.
    virtual Value ownField(std::string_view name) const;
    virtual bool setOwnField(std::string_view name, const Value& value);

private:
    struct Fields;
    mutable std::unique_ptr<Fields> fields_;
};

namespace detail {
// dynamic_cast<T*>(object), with the last answer kept per thread and T: for one most-derived
// type, and one place of the Object within it, the answer lies at one offset from the whole
// object (or is none), so the loops that cast the same few kinds of object every frame pay a
// type compare instead of a walk of the class hierarchy.
template <class T>
T* castObject(Object* object) {
    if (!object) return nullptr;
    struct Last {
        const std::type_info* type = nullptr;
        std::ptrdiff_t top = 0, offset = 0;
        bool castable = false;
    };
    thread_local Last last;
    const std::type_info* type = &typeid(*object);
    char* whole = static_cast<char*>(dynamic_cast<void*>(object));
    const std::ptrdiff_t top = reinterpret_cast<char*>(object) - whole;
    if (type == last.type && top == last.top)
        return last.castable ? reinterpret_cast<T*>(whole + last.offset) : nullptr;
    T* cast = dynamic_cast<T*>(object);
    last = {type, top, cast ? reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(cast)) - whole : 0, cast != nullptr};
    return cast;
}
}  // namespace detail

enum class Type { Nil, Boolean, Number, String, Table, Function, Object };

const char* typeName(Type type);

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int n) : v_(static_cast<double>(n)) {}
    Value(long n) : v_(static_cast<double>(n)) {}
    Value(long long n) : v_(static_cast<double>(n)) {}
    Value(unsigned n) : v_(static_cast<double>(n)) {}
    Value(unsigned long n) : v_(static_cast<double>(n)) {}
    Value(unsigned long long n) : v_(static_cast<double>(n)) {}
    Value(float n) : v_(static_cast<double>(n)) {}
    Value(double n) : v_(n) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(TablePtr t);
    Value(Function f);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> o) : Value(ObjectPtr(std::move(o)), 0) {}

    // A new empty table.
    static Value table();
    // A new table holding `items` in its array part (nil items end the array, as in a literal).
    static Value array(std::initializer_list<Value> items);
    // A new table from key/value pairs: Value::record({{"x", 1}, {"name", "hero"}}).
    static Value record(std::initializer_list<std::pair<Value, Value>> entries);

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNil() const { return type() == Type::Nil; }
    bool isBool() const { return type() == Type::Boolean; }
    bool isNumber() const { return type() == Type::Number; }
    bool isString() const { return type() == Type::String; }
    bool isTable() const { return type() == Type::Table; }
    bool isFunction() const { return type() == Type::Function; }
    bool isObject() const { return type() == Type::Object; }
    // Only nil and false are false.
    bool truthy() const { return !(isNil() || (isBool() && !std::get<bool>(v_))); }
    explicit operator bool() const { return truthy(); }

    // Checked access: a wrong kind raises vl::Error naming the expected kind.
    bool asBool() const;
    double asNumber() const;
    const std::string& asString() const;
    const TablePtr& asTable() const;
    const Function& asFunction() const;
    const ObjectPtr& asObject() const;
    template <class T>
    std::shared_ptr<T> asObjectOf() const {
        if (!isObject()) return nullptr;
        const ObjectPtr& object = std::get<ObjectPtr>(v_);
        T* cast = detail::castObject<T>(object.get());
        return cast ? std::shared_ptr<T>(object, cast) : nullptr;
    }

    // Lenient access with a fallback for another kind.
    bool boolOr(bool fallback) const { return isBool() ? std::get<bool>(v_) : fallback; }
    double numberOr(double fallback) const { return isNumber() ? std::get<double>(v_) : fallback; }
    std::string stringOr(std::string fallback) const {
        return isString() ? std::get<std::string>(v_) : std::move(fallback);
    }

    // Field access: a table's entry or an object's field (Object::getField); reading a field of
    // another kind is nil, writing one raises.
    Value get(const Value& key) const;
    Value operator[](const Value& key) const { return get(key); }
    void set(const Value& key, Value value) const;
    // Reads a dotted path of string keys ("a.b.c"); nil as soon as a step is missing.
    Value path(std::string_view dotted) const;

    // Calls a function value; calling anything else raises vl::Error.
    Value call(const Args& args = {}) const;
    template <class... A>
    Value operator()(A&&... args) const { return call(Args{Value(std::forward<A>(args))...}); }

    // Raw equality: by value for nil, booleans, numbers and texts; identity otherwise.
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

    // The text `tostring` gives: "nil", "true", "3", "35.04", "table: 0x...".
    std::string toString() const;
    // Address of a reference value (0 for plain values), for identity and printing.
    const void* identity() const;

    // A strict weak order over keys: kind first, then value (texts, numbers) or identity.
    struct KeyLess {
        bool operator()(const Value& a, const Value& b) const;
    };
    // The same order, in which a text key is also found by a std::string_view (without making
    // a Value of it); lookups give a Value or a std::string_view.
    struct TextKeyLess : KeyLess {
        using is_transparent = void;
        using KeyLess::operator();
        bool operator()(const Value& a, std::string_view b) const;
        bool operator()(std::string_view a, const Value& b) const;
    };

private:
    Value(ObjectPtr o, int);
    struct FunctionBox;
    std::variant<std::monostate, bool, double, std::string, TablePtr, std::shared_ptr<FunctionBox>, ObjectPtr>
        v_;
};

// The number text of the system: "%.14g" ("3", "0.1", "-2.5", "1e+15"; "nan", "inf").
std::string formatNumber(double n);
// The same text appended to `out` (no temporary string).
void appendNumber(std::string& out, double n);

// A table with reference semantics: array part (keys 1..n, never holding nil) and hash part.
// The hash part keeps insertion order: setting an existing key keeps its place, a key removed
// and set again moves to the end. Lookups are O(1) on average.
class Table {
public:
    Table() { created_.fetch_add(1, std::memory_order_relaxed); }
    Table(const Table& other) : array_(other.array_), slots_(other.slots_), index_(other.index_), live_(other.live_) {
        created_.fetch_add(1, std::memory_order_relaxed);
    }
    Table& operator=(const Table&) = default;
    // Tables made so far in the process (a measure for benchmarks: zero on a path that makes none).
    static std::uint64_t createdCount() { return created_.load(std::memory_order_relaxed); }

    Value get(const Value& key) const;
    // The entry of a text key, found without making a Value of the text (nil when absent).
    Value getText(std::string_view key) const;
    // Sets `key`; nil removes it. Numeric keys that continue the array part join it.
    void set(const Value& key, Value value);
    // Number of elements of the array part (the length operator).
    std::size_t length() const { return array_.size(); }
    bool empty() const { return array_.empty() && live_ == 0; }
    // Number of entries of the hash part.
    std::size_t hashSize() const { return live_; }
    // Appends at the end of the array part (a nil value is ignored).
    void push(Value value);
    // Inserts at 1-based position `pos` (1..length+1), shifting later elements up.
    void insert(std::size_t pos, Value value);
    // Removes the element at 1-based `pos` and returns it (nil when out of range).
    Value remove(std::size_t pos);
    void clear();

    const std::vector<Value>& array() const { return array_; }
    // Every entry, the array part first (keys 1..n) and then the hash part in insertion order.
    std::vector<std::pair<Value, Value>> entries() const;
    // Calls f(key, value) for each entry of the hash part, in insertion order, without copying
    // them; `f` must not change the table.
    template <class F>
    void forEachHashEntry(F&& f) const {
        for (const auto& slot : slots_)
            if (!slot.value.isNil()) f(slot.key, slot.value);
    }
    // The next key after `key` in entries() order (nil starts, nil result = end): `next`.
    // Setting the current key to nil during a traversal keeps it correct (as any removal does);
    // adding keys during one does not.
    std::pair<Value, Value> next(const Value& key) const;

private:
    // Equality and hashing of keys as raw equality sees them (identity for references).
    // A text key is also found by a std::string_view (it hashes as the text it holds).
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const Value& key) const;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(const Value& a, const Value& b) const { return a == b; }
        bool operator()(const Value& a, std::string_view b) const { return a.isString() && a.asString() == b; }
        bool operator()(std::string_view a, const Value& b) const { return b.isString() && b.asString() == a; }
    };
    // A hash entry; a nil value marks a removed key, kept (with its place) until a new key is
    // added, so that a traversal standing on it goes on.
    struct Slot {
        Value key;
        Value value;
    };
    const Slot* findSlot(const Value& key) const;
    void hashSet(const Value& key, Value value);
    void hashErase(const Value& key) { hashSet(key, Value()); }
    void compact();
    void absorbHash();
    // The first entry of the hash part at or after slot `from`.
    std::pair<Value, Value> liveFrom(std::size_t from) const;

    std::vector<Value> array_;
    std::vector<Slot> slots_;
    std::unordered_map<Value, std::size_t, KeyHash, KeyEqual> index_;
    std::size_t live_ = 0;
    static inline std::atomic<std::uint64_t> created_{0};
};

// JSON conversion, both ways bounded to kMaxJsonDepth nested arrays and objects: deeper is
// invalid, so no value or text can exhaust the stack. Both ways take time in proportion to the
// text. The decoder builds the tables straight from the parser's events and refuses a deeper
// container as the parser meets it, so no deeper value is ever built; the encoder writes the
// text in one pass, keeping the tables it is inside on a path, and fails on one deeper than the
// bound or one that contains itself.
// Encoding: whole numbers without a fraction; an empty table as []; a table with only an array
// part as an array, any other as an object whose keys are written as text (numbers as
// formatNumber prints them), in the table's order. When a text key reads the same as a key
// that is not text, the other key's entry is kept: {[1] = "a", ["1"] = "b"} encodes as
// {"1":"a"}. Functions and objects encode as null in an array and are left out of an object.
// In text that is not valid UTF-8 each invalid sequence is written as U+FFFD. Decoding keeps
// an object's keys in the document's order.
inline constexpr int kMaxJsonDepth = 512;
// A tree of the JSON library as a value; nil when `json` nests deeper than the bound.
Value fromJson(const nlohmann::ordered_json& json);
// Encodes to JSON text; empty text when the value nests deeper than the bound or holds a table
// that contains itself.
std::string encodeJson(const Value& value);
// Decodes JSON text; nil when the text is not valid JSON, nests deeper than the bound or holds
// a NUL byte.
Value decodeJson(std::string_view text);

}  // namespace vl
