#pragma once
// VLTable: the library's operations on records and arrays (vl::Value tables), in the module's
// order, then the weak maps, then the same array helpers on C++ vectors.
//
// Arrays are the array part of a table (positions 1..n). An operation changes its record in
// place unless it says it makes a copy. Equality of plain values is Value equality (texts and
// numbers by value, records and functions by identity).
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Pool.hpp"
#include "engine/Random.hpp"
#include "engine/Value.hpp"

namespace vl {
namespace VLTable {

// The order of `partition` and `quicksort`: true when `a` goes before `b`.
using Order = std::function<bool(const Value& a, const Value& b)>;
// Ascending by the less-than comparison (numbers with numbers, texts with texts; any other pair
// raises vl::Error, as comparing them is a programming error).
bool lessThan(const Value& a, const Value& b);

// Permutes the array part at random (Fisher-Yates from the end, draws from `random`). Raises
// "table.shuffle() expected a table, got nil" for a nil argument.
void shuffle(const Value& t, engine::Random& random);
// The first key whose value equals `value`, or nil.
Value search(const Value& t, const Value& value);
// A deep copy: nested records are copied, keys never; a record reached twice becomes two
// copies. A record that holds itself (a cycle) raises vl::Error instead of never ending.
Value copy(const Value& t);
// Same keys and values, one level.
Value shallowcopy(const Value& t);
// How many positions of the array part hold a value equal to `value`.
std::size_t instances(const Value& t, const Value& value);
// One-sided containment: every key of `t2` is in `t1` with an equal value, nested records
// compared with the roles swapped; a key whose value in `t2` is false never passes.
bool compare(const Value& t1, const Value& t2);
// compare(t1, t2) and compare(t2, t1): deep equality, except that a key holding false anywhere
// makes the records unequal.
bool equals(const Value& t1, const Value& t2);
// Deep overwrite of `t1` by `t2` (records of `t2` are shared, not copied); returns `t1`.
Value merge(const Value& t1, const Value& t2);
// Completes `main` from `defaults` recursively: only nil counts as missing; a record default
// is inserted as the same record; with `overwrite`, non-record values of `defaults` win.
// A nil `main` becomes a new record. Returns `main`.
Value insertDefaultKeys(Value main, const Value& defaults, bool overwrite = false);
// Exchanges the values at two keys.
void swap(const Value& t, const Value& k1, const Value& k2);
// Appends the array part of `t2` to `t1`.
void concatArray(const Value& t1, const Value& t2);
// A new array: `t1`'s array part followed by `t2`'s.
Value concatArrayCopy(const Value& t1, const Value& t2);
// Appends each element of `t2` that `t1` does not hold yet (repeats in `t2` are added once).
void unionArray(const Value& t1, const Value& t2);
// One partition step around the value at `pivotIndex`; returns the pivot's final position.
std::size_t partition(const Value& t, std::size_t left, std::size_t right, std::size_t pivotIndex,
                      const Order& order = lessThan);
// Sorts positions left..right in place (not stable); an absent left is 1, an absent right the
// length. A range whose right is not greater than its left is left as it is.
void quicksort(const Value& t, std::optional<std::size_t> left = std::nullopt,
               std::optional<std::size_t> right = std::nullopt, const Order& order = lessThan);
// An element at a uniform random position; raises vl::Error for an empty array.
Value sortElem(const Value& t, engine::Random& random);

}  // namespace VLTable

// ---- weak maps (newWeakDictionary, newWeakTable) ----

// A map whose keys (records or objects) are held weakly: an entry disappears once its key is
// referenced nowhere else. Plain keys (texts, numbers) are held as they are.
class WeakDictionary {
public:
    void set(const Value& key, Value value);
    Value get(const Value& key) const;
    void erase(const Value& key);
    // Live entries (expired ones are dropped first).
    std::vector<std::pair<Value, Value>> entries();
    std::size_t size();

private:
    struct Entry {
        std::weak_ptr<Table> table;
        std::weak_ptr<Object> object;
        Value value;
        bool expired() const { return table.expired() && object.expired(); }
        Value key() const;
    };
    void purge();
    std::map<const void*, Entry> refs_;
    std::map<Value, Value, Value::KeyLess> plain_;
};

// A map whose values (records or objects) are held weakly: an entry disappears once its value
// is referenced nowhere else. Plain values are held as they are.
class WeakTable {
public:
    void set(const Value& key, const Value& value);
    Value get(const Value& key) const;
    void erase(const Value& key);
    std::vector<std::pair<Value, Value>> entries();
    std::size_t size();

private:
    struct Entry {
        std::weak_ptr<Table> table;
        std::weak_ptr<Object> object;
        Value plain;
        Value resolve() const;
    };
    void purge();
    std::map<Value, Entry, Value::KeyLess> entries_;
};

// Objects by id, held weakly (the registries of timers and tweens): an entry goes when its object
// does. The lookups drop the entries they find gone. A text id is also found by a
// std::string_view; the entries' storage is pooled, so ids that come and go every frame cost no
// allocation.
template <class T>
using WeakIdMap = std::map<Value, std::weak_ptr<T>, Value::TextKeyLess,
                           engine::PoolAllocator<std::pair<const Value, std::weak_ptr<T>>>>;

// Fills the pool of WeakIdMap<T>'s entries with at least `count` free ones (engine::prefillPool).
template <class T>
void reserveWeakIdMap(std::size_t count) {
    WeakIdMap<T> map;
    for (std::size_t i = 0; i < count; ++i) map.emplace(Value(static_cast<double>(i)), std::weak_ptr<T>());
}

template <class T>
std::shared_ptr<T> liveEntry(WeakIdMap<T>& map, const Value& id) {
    auto it = map.find(id);
    if (it == map.end()) return nullptr;
    auto object = it->second.lock();
    if (!object) map.erase(it);
    return object;
}

// The live entries in id order.
template <class T>
std::vector<std::pair<Value, std::shared_ptr<T>>> liveEntries(WeakIdMap<T>& map) {
    std::vector<std::pair<Value, std::shared_ptr<T>>> out;
    for (auto it = map.begin(); it != map.end();) {
        if (auto object = it->second.lock()) {
            out.emplace_back(it->first, std::move(object));
            ++it;
        } else {
            it = map.erase(it);
        }
    }
    return out;
}

namespace VLTable {
inline std::shared_ptr<WeakDictionary> newWeakDictionary() { return std::make_shared<WeakDictionary>(); }
inline std::shared_ptr<WeakTable> newWeakTable() { return std::make_shared<WeakTable>(); }

// ---- the same array helpers on C++ vectors ----

template <class T>
void shuffle(std::vector<T>& v, engine::Random& random) {
    for (std::size_t i = v.size(); i >= 2; --i) {
        auto j = static_cast<std::size_t>(random.integer(1, static_cast<std::int64_t>(i)));
        std::swap(v[i - 1], v[j - 1]);
    }
}
template <class T>
const T& sortElem(const std::vector<T>& v, engine::Random& random) {
    return v.at(static_cast<std::size_t>(random.integer(1, static_cast<std::int64_t>(v.size()))) - 1);
}
template <class T>
std::size_t instances(const std::vector<T>& v, const T& value) {
    std::size_t n = 0;
    for (const auto& x : v) n += (x == value);
    return n;
}
template <class T>
void concatArray(std::vector<T>& t1, const std::vector<T>& t2) {
    t1.insert(t1.end(), t2.begin(), t2.end());
}
template <class T>
void unionArray(std::vector<T>& t1, const std::vector<T>& t2) {
    for (const auto& x : t2)
        if (instances(t1, x) == 0) t1.push_back(x);
}
}  // namespace VLTable
}  // namespace vl
