/*
 * Provides operations on dynamic tables (copying, merging, array joining, sorting, random picks)
 * and two weak maps, and registers them as a module. The free functions check that their arguments
 * are tables and mostly work in place, sharing nested tables instead of cloning them; copy is the
 * deep exception. Array functions use 1-based positions, and quicksort rests on partition, which
 * rests on swap. WeakDictionary holds table and object keys weakly, while WeakTable does so for
 * values; both drop dead entries lazily, when entries or size calls purge. WeakMapRecord wraps
 * either map so that dynamic code can index and iterate it like a table.
 */
#include "vllibrary/VLTable.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNonStandardTableUtil.hpp"

namespace vl {
namespace VLTable {

namespace {
// The reference points into the table held by t, so it must not outlive that table. op names the
// calling function in the error text.
const Table& records(const Value& t, const char* op) {
    if (!t.isTable()) throw Error(std::string("VLTable : ") + op + " - record expected, got " + typeName(t.type()));
    return *t.asTable();
}
Table& mutableRecord(const Value& t, const char* op) {
    if (!t.isTable()) throw Error(std::string("VLTable : ") + op + " - record expected, got " + typeName(t.type()));
    return *t.asTable();
}
// Gives 0 for a value that is not a table instead of throwing, so callers that need a table check
// for it separately.
std::size_t length(const Value& t) { return t.isTable() ? t.asTable()->length() : 0; }
Value at(const Value& t, std::size_t i) { return t.get(Value(static_cast<double>(i))); }
void put(const Value& t, std::size_t i, Value v) { t.set(Value(static_cast<double>(i)), std::move(v)); }

Value copyInto(const Value& t, std::set<const void*>& ancestors) {
    // The set holds just the tables on the path from the root to here, as each is erased again on
    // the way out. A table reached twice by separate branches is thus no cycle: {a = x, b = x}
    // yields two independent copies of x.
    if (!ancestors.insert(t.identity()).second) throw Error("VLTable : copy - the record holds itself (a cycle)");
    Value out = Value::table();
    // Tables are cloned when they are values; keys and object values are carried over as they are.
    for (const auto& [k, v] : t.asTable()->entries()) out.set(k, v.isTable() ? copyInto(v, ancestors) : v);
    ancestors.erase(t.identity());
    return out;
}
}  // namespace

// Numbers compare with numbers and strings with strings; a mixed pair or another type throws, so
// sorting a mixed array with the default order fails partway, after some swaps may have been made.
bool lessThan(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) return a.asNumber() < b.asNumber();
    if (a.isString() && b.isString()) return a.asString() < b.asString();
    throw Error(std::string("attempt to compare ") + typeName(a.type()) + " with " + typeName(b.type()));
}

void shuffle(const Value& t, engine::Random& random) {
    if (!t.isTable()) throw Error(std::string("table.shuffle() expected a table, got ") + typeName(t.type()));
    // Fisher-Yates from the end: position i trades places with a random position in 1..i, itself
    // included, and is then final. With three elements, i = 3 draws from 1..3 and i = 2 from 1..2.
    // Arrays of length 0 or 1 draw no number.
    for (std::size_t i = length(t); i >= 2; --i) {
        auto j = static_cast<std::size_t>(random.integer(1, static_cast<std::int64_t>(i)));
        swap(t, Value(static_cast<double>(i)), Value(static_cast<double>(j)));
    }
}

Value search(const Value& t, const Value& value) {
    // Returns the key of the first match in the table's iteration order, or nil when nothing
    // matches.
    for (const auto& [k, v] : records(t, "search").entries())
        if (v == value) return k;
    return {};
}

Value copy(const Value& t) {
    records(t, "copy");
    std::set<const void*> ancestors;
    return copyInto(t, ancestors);
}

Value shallowcopy(const Value& t) {
    Value out = Value::table();
    // Nested tables are shared with the source, so a change inside one shows in both; adding or
    // replacing top-level keys does not.
    for (const auto& [k, v] : records(t, "shallowcopy").entries()) out.set(k, v);
    return out;
}

std::size_t instances(const Value& t, const Value& value) {
    std::size_t n = 0;
    // Counts in the array part alone; matches under other keys are ignored.
    for (const auto& v : records(t, "instances").array()) n += (v == value);
    return n;
}

bool compare(const Value& t1, const Value& t2) {
    records(t1, "compare");
    for (const auto& [k, v] : records(t2, "compare").entries()) {
        Value mine = t1.get(k);
        if (v.isTable()) {
            if (!mine.isTable() || !compare(v, mine)) return false;
        } else if (!mine.truthy() || mine != v) {
            return false;
        }
    }
    return true;
}

// One direction alone misses surplus keys: {a = 1, b = 2} against {a = 1} passes the first call,
// and the second fails on b.
bool equals(const Value& t1, const Value& t2) { return compare(t1, t2) && compare(t2, t1); }

// Changes t1 in place and returns it, with t2 winning conflicts. {a = 1, s = {x = 1}} merged with
// {a = 2, s = {y = 3}} becomes {a = 2, s = {x = 1, y = 3}}. A table that t1 lacks is taken over by
// reference, so later changes to it reach t2 too.
Value merge(const Value& t1, const Value& t2) {
    records(t1, "merge");
    for (const auto& [k, v] : records(t2, "merge").entries()) {
        Value mine = t1.get(k);
        if (v.isTable() && mine.isTable())
            merge(mine, v);
        else
            t1.set(k, v);
    }
    return t1;
}

Value insertDefaultKeys(Value main, const Value& defaults, bool overwrite) {
    // A nil main gets a fresh table that the caller can reach only through the return value.
    if (main.isNil()) main = Value::table();
    mutableRecord(main, "insertDefaultKeys");
    if (defaults.isNil()) return main;
    for (const auto& [k, v] : records(defaults, "insertDefaultKeys").entries()) {
        Value mine = main.get(k);
        // Tests for nil and not for truthiness, so an explicit false in main counts as set and
        // survives when overwrite is off.
        if (mine.isNil())
            main.set(k, v);
        else if (v.isTable() && mine.isTable())
            insertDefaultKeys(mine, v, overwrite);
        else if (overwrite)
            main.set(k, v);
    }
    return main;
}

void swap(const Value& t, const Value& k1, const Value& k2) {
    Table& tab = mutableRecord(t, "swap");
    // Both values are read before either is written, so equal keys leave the table unchanged.
    Value a = tab.get(k1), b = tab.get(k2);
    tab.set(k1, b);
    tab.set(k2, a);
}

void concatArray(const Value& t1, const Value& t2) {
    mutableRecord(t1, "concatArray");
    // The length is taken once, before appending: with 2 elements in t1 and 3 in t2, the new ones
    // go to positions 3, 4 and 5.
    std::size_t n = length(t1);
    const auto items = records(t2, "concatArray").array();  // a copy: t1 and t2 may be the same
    for (std::size_t i = 0; i < items.size(); ++i) put(t1, n + i + 1, items[i]);
}

Value concatArrayCopy(const Value& t1, const Value& t2) {
    Value out = Value::table();
    for (const auto& v : records(t1, "concatArrayCopy").array()) out.asTable()->push(v);
    for (const auto& v : records(t2, "concatArrayCopy").array()) out.asTable()->push(v);
    return out;
}

void unionArray(const Value& t1, const Value& t2) {
    mutableRecord(t1, "unionArray");
    // Copied first because t1 may be the same table as t2 and grows in the loop. Each element is
    // checked against the growing t1, so repeats within t2 are added once: {1, 2} with {2, 3, 3}
    // gives {1, 2, 3}. Duplicates already in t1 stay. The cost grows with the product of the two
    // lengths.
    const auto items = records(t2, "unionArray").array();
    for (const auto& v : items)
        if (instances(t1, v) == 0) put(t1, length(t1) + 1, v);
}

// Parks the pivot at right, gathers the elements ordered before it at the front, then moves it to
// the boundary and returns that position. For {3, 1, 2} with range 1..3 and pivotIndex 2, the
// pivot 1 is parked to give {3, 2, 1}; nothing precedes it, so store stays 1 and the last swap
// gives {1, 2, 3}.
std::size_t partition(const Value& t, std::size_t left, std::size_t right, std::size_t pivotIndex,
                      const Order& order) {
    // An empty order falls back to lessThan. The reference extends the lifetime of the temporary,
    // so it stays valid to the end of the function.
    const Order& before = order ? order : Order(lessThan);
    Value pivot = at(t, pivotIndex);
    swap(t, Value(static_cast<double>(pivotIndex)), Value(static_cast<double>(right)));
    std::size_t store = left;
    // Positions left..store-1 hold elements already found to go before the pivot. The loop stops
    // short of right, where the pivot is parked.
    for (std::size_t i = left; i < right; ++i) {
        if (before(at(t, i), pivot)) {
            swap(t, Value(static_cast<double>(i)), Value(static_cast<double>(store)));
            ++store;
        }
    }
    swap(t, Value(static_cast<double>(right)), Value(static_cast<double>(store)));
    return store;
}

void quicksort(const Value& t, std::optional<std::size_t> left, std::optional<std::size_t> right,
               const Order& order) {
    mutableRecord(t, "quicksort");
    // The bounds are inclusive and default to the whole array. The r <= l test ends the recursion
    // and also covers empty and one-element arrays.
    std::size_t l = left.value_or(1), r = right ? *right : length(t);
    if (r <= l) return;
    // The middle element as pivot avoids the worst case on sorted input. Range 1..4 gives 1 + 3 /
    // 2 = 2.
    std::size_t pivot = l + (r - l) / 2;
    pivot = partition(t, l, r, pivot, order);
    // The pivot is in its final place and is left out of both halves, so the ranges shrink. The
    // guard keeps the unsigned pivot - 1 from wrapping when both pivot and l are 0.
    if (pivot > l) quicksort(t, l, pivot - 1, order);
    quicksort(t, pivot + 1, r, order);
}

// Picks one random element and sorts nothing. The length must be at least 1 for the range 1..n to
// be valid; a value that is not a table has length 0 and throws the same error as an empty array.
Value sortElem(const Value& t, engine::Random& random) {
    std::size_t n = length(t);
    if (n == 0) throw Error("VLTable : sortElem - the array is empty");
    return at(t, static_cast<std::size_t>(random.integer(1, static_cast<std::int64_t>(n))));
}

}  // namespace VLTable

namespace {
// An order given as a function value (a, b) -> a before b; the less-than order when absent.
VLTable::Order orderOf(const std::optional<Function>& f) {
    if (!f) return VLTable::lessThan;
    return [f](const Value& x, const Value& y) { return (*f)({x, y}).truthy(); };
}
std::size_t positionOr0(std::optional<double> v) { return v ? static_cast<std::size_t>(*v) : 0u; }
// Keeps an absent bound absent, so that quicksort can apply its own defaults; positionOr0 turns it
// into 0 instead.
std::optional<std::size_t> position(std::optional<double> v) {
    return v ? std::optional<std::size_t>(static_cast<std::size_t>(*v)) : std::nullopt;
}

// A weak map as dynamic callers hold it: a record whose reads, writes and iteration are the map's.
template <class Map>
class WeakMapRecord : public IteratingRecord {
public:
    std::string typeName() const override { return "weak table"; }
    Value get(const Value& key) override {
        // Iteration operations are answered before the map is consulted, so an entry stored under
        // such a key cannot be read here.
        if (isIterationOperation(key)) return operation(key);
        return map_.get(key);
    }
    void set(const Value& key, Value value) override { map_.set(key, std::move(value)); }
    Value getField(const Value& key) const override { return const_cast<WeakMapRecord*>(this)->get(key); }
    void setField(const Value& key, Value value) override { set(key, std::move(value)); }
    // Stateless stepping: it rebuilds the entry list and searches it for the key on each call, so
    // a full walk takes quadratic time. A nil key starts the walk, and a pair of nils marks the
    // end or a key that is no longer present.
    std::pair<Value, Value> next(const Value& key) override {
        const auto entries = map_.entries();
        auto it = entries.begin();
        if (!key.isNil()) {
            it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
            if (it != entries.end()) ++it;
        }
        return it == entries.end() ? std::pair<Value, Value>{} : *it;
    }
    PairIteration pairs() override {
        // The walk runs over a snapshot, so writes to the map during the loop do not disturb it.
        // The snapshot also holds its tables and objects strongly until the iterator is released.
        auto entries = std::make_shared<std::vector<std::pair<Value, Value>>>(map_.entries());
        return [entries, i = std::size_t{0}]() mutable -> std::optional<std::pair<Value, Value>> {
            if (i >= entries->size()) return std::nullopt;
            return (*entries)[i++];
        };
    }
    // Counts from 1 up to the first missing position: keys 1, 2 and 4 give 2. In a map with weak
    // values the result can shrink as they die.
    double len() override {
        double n = 0;
        while (!map_.get(Value(n + 1)).isNil()) n += 1;
        return n;
    }
    PairIteration arrayPairs() override {
        auto self = std::static_pointer_cast<WeakMapRecord>(shared_from_this());
        // The length is fixed when the iterator is made while values are read live, so a value
        // that has died since then comes back as nil. Holding self keeps the record alive for the
        // loop.
        return [self, i = 0.0, n = len()]() mutable -> std::optional<std::pair<Value, Value>> {
            if (i >= n) return std::nullopt;
            i += 1;
            return std::make_pair(Value(i), self->get(Value(i)));
        };
    }

private:
    Map map_;
};

// Exposes the functions above to dynamic callers. Those that need randomness draw on the app's
// generator here, whereas C++ callers pass one in.
struct TableModule : ModuleObject {
    using ModuleObject::ModuleObject;
    VL_BOUND(TableModule) {
        using namespace VLTable;
        using engine::App;
        using N = std::optional<double>;
        using F = std::optional<Function>;
        b.name("VLTable")
            .function("shuffle", [](App& app, const Value& t) { shuffle(t, app.random()); })
            .function("search", &search)
            .function("copy", &copy)
            .function("shallowcopy", &shallowcopy)
            .function("instances", [](const Value& t, const Value& v) { return instances(t, v); })
            .function("compare", &compare)
            .function("equals", &equals)
            .function("merge", &merge)
            .function("insertDefaultKeys", withDefaults(&insertDefaultKeys, false))
            .function("swap", [](const Value& t, const Value& k1, const Value& k2) { swap(t, k1, k2); })
            .function("concatArray", [](const Value& t1, const Value& t2) { concatArray(t1, t2); })
            .function("concatArrayCopy", &concatArrayCopy)
            .function("unionArray", [](const Value& t1, const Value& t2) { unionArray(t1, t2); })
            .function("partition", [](const Value& t, N left, N right, N pivot, F order) {
                return partition(t, positionOr0(left), positionOr0(right), positionOr0(pivot), orderOf(order));
            })
            .function("quicksort", [](const Value& t, N left, N right, F order) {
                quicksort(t, position(left), position(right), orderOf(order));
            })
            .function("sortElem", [](App& app, const Value& t) { return sortElem(t, app.random()); })
            .function("newWeakDictionary", [] { return Value(std::make_shared<WeakMapRecord<WeakDictionary>>()); })
            .function("newWeakTable", [] { return Value(std::make_shared<WeakMapRecord<WeakTable>>()); });
    }
};
}  // namespace


// ---- weak maps ----

Value WeakDictionary::Entry::key() const {
    if (auto t = table.lock()) return Value(t);
    if (auto o = object.lock()) return Value(o);
    return {};
}

// Table and object keys go by identity into refs_, where the key is weak but the value strong;
// other keys go by value into plain_ and never expire. A value that itself refers to its key keeps
// that key alive, and with it the entry. Setting nil removes the entry.
void WeakDictionary::set(const Value& key, Value value) {
    if (key.isTable() || key.isObject()) {
        if (value.isNil()) {
            refs_.erase(key.identity());
            return;
        }
        Entry e;
        if (key.isTable())
            e.table = key.asTable();
        else
            e.object = key.asObject();
        e.value = std::move(value);
        refs_[key.identity()] = std::move(e);
        return;
    }
    if (value.isNil())
        plain_.erase(key);
    else
        plain_[key] = std::move(value);
}

Value WeakDictionary::get(const Value& key) const {
    if (key.isTable() || key.isObject()) {
        auto it = refs_.find(key.identity());
        // Dead entries stay in refs_ until a purge, so a lookup has to treat an expired one as
        // absent.
        return (it == refs_.end() || it->second.expired()) ? Value() : it->second.value;
    }
    auto it = plain_.find(key);
    return it == plain_.end() ? Value() : it->second;
}

void WeakDictionary::erase(const Value& key) { set(key, Value()); }

void WeakDictionary::purge() {
    for (auto it = refs_.begin(); it != refs_.end();)
        it = it->second.expired() ? refs_.erase(it) : std::next(it);
}

std::vector<std::pair<Value, Value>> WeakDictionary::entries() {
    purge();
    std::vector<std::pair<Value, Value>> out;
    for (const auto& kv : plain_) out.push_back(kv);
    for (const auto& [id, e] : refs_) {
        Value k = e.key();
        // The locked key is a strong reference, so an entry placed in the result cannot expire
        // while the caller holds the list.
        if (!k.isNil()) out.emplace_back(k, e.value);
    }
    return out;
}

std::size_t WeakDictionary::size() {
    purge();
    return refs_.size() + plain_.size();
}

// A nil plain marks a weakly held value, so a nil result means that the value has died. set keeps
// this unambiguous by erasing on nil instead of storing it.
Value WeakTable::Entry::resolve() const {
    if (!plain.isNil()) return plain;
    if (auto t = table.lock()) return Value(t);
    if (auto o = object.lock()) return Value(o);
    return {};
}

// Keys are held strongly here, and the values weakly if they are tables or objects. The caller
// must keep such a value alive elsewhere: a fresh table stored with no other owner reads back as
// nil. Other values are stored outright.
void WeakTable::set(const Value& key, const Value& value) {
    if (value.isNil()) {
        entries_.erase(key);
        return;
    }
    Entry e;
    if (value.isTable())
        e.table = value.asTable();
    else if (value.isObject())
        e.object = value.asObject();
    else
        e.plain = value;
    entries_[key] = std::move(e);
}

Value WeakTable::get(const Value& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? Value() : it->second.resolve();
}

void WeakTable::erase(const Value& key) { entries_.erase(key); }

void WeakTable::purge() {
    // erase returns the next iterator, which keeps the walk valid while entries are removed.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.resolve().isNil() ? entries_.erase(it) : std::next(it);
}

std::vector<std::pair<Value, Value>> WeakTable::entries() {
    purge();
    std::vector<std::pair<Value, Value>> out;
    for (const auto& [k, e] : entries_) out.emplace_back(k, e.resolve());
    return out;
}

// Purges first so that dead entries are not counted, which is why asking for the size modifies the
// map.
std::size_t WeakTable::size() {
    purge();
    return entries_.size();
}

VL_REGISTER_MODULE(modules::VLTable, moduleValue<TableModule>);

}  // namespace vl
