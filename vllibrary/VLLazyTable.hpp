#pragma once
// VLLazyTable: a record whose values may be computed on first read. It never holds a key
// itself: every read and write goes through it. A thunk ({isThunk = true, forceEvaluation =
// function}) stored under a key is forced at the first read of that key (a thunk that gives a
// thunk is forced through), and its value takes its place. `len` follows the positive whole
// keys: it grows with a write beyond it and, when its last position is cleared, falls to the
// highest position below that still holds a value or a thunk.
#include <memory>

#include "engine/Value.hpp"
#include "vllibrary/VLNonStandardTableUtil.hpp"

namespace vl {

class LazyTable : public IteratingRecord {
public:
    std::string typeName() const override { return "lazy table"; }
    Value get(const Value& key) override;
    void set(const Value& key, Value value) override;
    // The keys of the values, then those of the thunks.
    std::pair<Value, Value> next(const Value& key) override;
    // A snapshot of the keys at the start (values', then thunks'), each read (and so forced)
    // when it is reached; a key removed meanwhile comes with nil.
    PairIteration pairs() override;
    double len() override { return len_; }
    // Positions 1 to the length at the start, up to the first that reads nothing.
    PairIteration arrayPairs() override;

private:
    Value values_ = Value::table();
    Value thunks_ = Value::table();
    double len_ = 0;
};

class VLLazyTable : public Object {
public:
    std::string typeName() const override { return "VLLazyTable"; }
    // The module's face: thunk(valueEvaluator), new().
    VL_BOUND(VLLazyTable);
    // A new thunk over a function; any other value comes back as it is.
    static Value thunk(const Value& valueEvaluator);
    static bool isThunk(const Value& v);
    static std::shared_ptr<LazyTable> create() { return std::make_shared<LazyTable>(); }
};

}  // namespace vl
