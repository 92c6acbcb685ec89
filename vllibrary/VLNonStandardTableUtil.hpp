#pragma once
// VLNonStandardTableUtil: walking records that are not plain maps. A record that intercepts
// its reads and writes (a proxy, a lazy record) is an `IteratingRecord` object that carries its
// own four iteration operations; the generic forms here use them when the value has them and
// the standard ones otherwise. A plain record that holds a function under one of the four names
// counts as having that operation; such a function takes the record first, and answers in one
// value: `next` an array {key, value} (nil at the end), `len` a number, `pairs` and
// `arrayPairs` a step function that answers {key, value} (nil at the end) at each call.
#include <functional>
#include <optional>
#include <utility>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace vl {

// One iteration: each call gives the next key and value, nothing at the end.
using PairIteration = std::function<std::optional<std::pair<Value, Value>>()>;

// A record with its own reads, writes and iteration.
class IteratingRecord : public Object {
public:
    virtual Value get(const Value& key) = 0;
    virtual void set(const Value& key, Value value) = 0;
    // The key after `key` (the first for nil) and the value read under it; {nil, nil} at the end.
    virtual std::pair<Value, Value> next(const Value& key) = 0;
    virtual PairIteration pairs() = 0;
    virtual double len() = 0;
    // Positions 1 to len(), the length taken when the iteration starts.
    virtual PairIteration arrayPairs() = 0;

protected:
    // The operation `name` (one of the four) as a function value over this record, in the
    // form of a plain record's own operations (the record first, one value answered).
    Value operation(const Value& name);
};

// An iteration as dynamic callers step it: a function answering {key, value}, nil at the end.
Value stepFunction(PairIteration iteration);
// A next step's answer: {key, value}, nil at the end (a nil key).
Value nextAnswer(const std::pair<Value, Value>& step);

// True for the names of the four iteration operations: "next", "pairs", "len", "arrayPairs".
bool isIterationOperation(const Value& key);

class VLNonStandardTableUtil : public Object {
public:
    std::string typeName() const override { return "VLNonStandardTableUtil"; }
    // The module's face: generalNext, generalPairs, generalIpairs, generalLen and
    // generalTableCopy, iterations answered as step functions.
    VL_BOUND(VLNonStandardTableUtil);

    static std::pair<Value, Value> generalNext(const Value& o, const Value& key);
    static PairIteration generalPairs(const Value& o);
    // The standard form stops at the first position that holds nothing.
    static PairIteration generalIpairs(const Value& o);
    static double generalLen(const Value& o);
    // A deep copy through generalPairs: records (plain or intercepting) are copied, other
    // values taken as they are; the result is plain, every thunk of a lazy record forced. A
    // record that holds itself raises vl::Error instead of never ending.
    static Value generalTableCopy(const Value& t);
};

}  // namespace vl
