/*
 * Splits a table into computed values and pending thunks, so that a read can run a function and
 * keep its result. Both kinds of walk read through get and so force what they reach. get stores
 * its result through set, which alone moves keys between the two halves and adjusts the length.
 */
#include "vllibrary/VLLazyTable.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

Value VLLazyTable::thunk(const Value& valueEvaluator) {
    if (!valueEvaluator.isFunction()) return valueEvaluator;
    return Value::record({{"isThunk", true}, {"forceEvaluation", valueEvaluator}});
}

bool VLLazyTable::isThunk(const Value& v) { return v.isTable() && v.get(Value("isThunk")) == Value(true); }

void LazyTable::set(const Value& key, Value value) {
    if (key.isNumber() && key.asNumber() >= 1 && key.asNumber() == std::floor(key.asNumber())) {
        const double k = key.asNumber();
        // Runs before the key is cleared, so the scan starts one below it. With 1 and 3 filled and
        // 2 empty, clearing 3 passes 2 and stops at 1. Clearing a position below the length leaves
        // the length unchanged.
        if (value.isNil() && k == len_) {
            double n = len_ - 1;
            while (n >= 1 && values_.get(Value(n)).isNil() && thunks_.get(Value(n)).isNil()) n -= 1;
            len_ = n >= 1 ? n : 0;
        } else if (!value.isNil() && k > len_) {
            len_ = k;
        }
    }
    // Each write clears the key in the other half; otherwise an old thunk would hide a new value,
    // as get looks at the thunks first.
    if (VLLazyTable::isThunk(value)) {
        values_.set(key, Value());
        thunks_.set(key, std::move(value));
    } else {
        thunks_.set(key, Value());
        values_.set(key, std::move(value));
    }
}


Value LazyTable::get(const Value& key) {
    if (isIterationOperation(key)) return operation(key);
    Value pending = thunks_.get(key);
    if (pending.isNil()) return values_.get(key);
    Value v = pending;
    while (VLLazyTable::isThunk(v)) v = v.get(Value("forceEvaluation")).call();
    set(key, v);
    return v;
}

std::pair<Value, Value> LazyTable::next(const Value& key) {
    Value k;
    if (key.isNil() || !values_.get(key).isNil()) {
        k = values_.asTable()->next(key).first;
        // Forced thunks have left this half, so starting again at its first key finds one still
        // pending.
        if (k.isNil()) k = thunks_.asTable()->next(Value()).first;
    } else {
        k = thunks_.asTable()->next(key).first;
    }
    if (k.isNil()) return {};
    return {k, get(k)};
}

PairIteration LazyTable::pairs() {
    // Reading moves keys between the halves, so they are copied first rather than walked live.
    auto keys = std::make_shared<std::vector<Value>>();
    for (const auto& [k, v] : values_.asTable()->entries()) keys->push_back(k);
    for (const auto& [k, v] : thunks_.asTable()->entries()) keys->push_back(k);
    auto self = std::static_pointer_cast<LazyTable>(shared_from_this());
    return [self, keys, i = std::size_t{0}]() mutable -> std::optional<std::pair<Value, Value>> {
        if (i >= keys->size()) return std::nullopt;
        const Value& k = (*keys)[i++];
        return std::make_pair(k, self->get(k));
    };
}

PairIteration LazyTable::arrayPairs() {
    auto self = std::static_pointer_cast<LazyTable>(shared_from_this());
    return [self, i = 0.0, n = len_]() mutable -> std::optional<std::pair<Value, Value>> {
        if (i >= n) return std::nullopt;
        Value v = self->get(Value(i + 1));
        if (v.isNil()) return std::nullopt;
        i += 1;
        return std::make_pair(Value(i), v);
    };
}

void VLLazyTable::bind(Binder<VLLazyTable>& b) {
    b.name("VLLazyTable").function("thunk", &VLLazyTable::thunk).function("new", &VLLazyTable::create);
}

VL_REGISTER_MODULE(modules::VLLazyTable, moduleValue<VLLazyTable>);

}  // namespace vl
