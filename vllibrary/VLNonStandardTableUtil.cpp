/*
 * Walks, measures and copies records of different kinds through one set of functions. Each walk
 * tries the same order: an IteratingRecord's own method, then a function the plain record holds
 * under the operation's name, then the standard form, which raises an Error for a value that is
 * not a table (generalLen also takes strings). Inside C++ an iteration is a PairIteration;
 * stepFunction and nextAnswer turn steps into single values for dynamic callers, and stepsOf and
 * tablePairOf turn such values back.
 */
#include "vllibrary/VLNonStandardTableUtil.hpp"

#include <set>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
std::shared_ptr<IteratingRecord> iterating(const Value& o) { return o.asObjectOf<IteratingRecord>(); }

// The record's own operation `name` when it is a plain record holding a function there.
Value ownOperation(const Value& o, const char* name) {
    if (!o.isTable()) return {};
    Value f = o.get(Value(name));
    // A field of that name with other content, say len = 5, is plain data and leaves the standard
    // form in use.
    return f.isFunction() ? f : Value();
}

std::optional<std::pair<Value, Value>> tablePairOf(const Value& answer) {
    // A nil key ends the walk; a nil value beside a key does not.
    if (!answer.isTable() || answer.get(Value(1)).isNil()) return std::nullopt;
    return std::make_pair(answer.get(Value(1)), answer.get(Value(2)));
}

PairIteration stepsOf(const Value& stepFunction) {
    // If the record's operation answered something other than a function, the iteration ends at
    // its first step.
    return [stepFunction] { return stepFunction.isFunction() ? tablePairOf(stepFunction.call()) : std::nullopt; };
}

const Table& plain(const Value& o, const char* operation) {
    if (!o.isTable())
        throw Error(std::string("VLNonStandardTableUtil: ") + operation + " expected a table, got " +
                    typeName(o.type()));
    return *o.asTable();
}

Value copy(const Value& t, std::set<const void*>& path) {
    // path holds the records now being copied, from the outermost down, so meeting one again means
    // a cycle.
    if (!path.insert(t.identity()).second)
        throw Error("VLNonStandardTableUtil: generalTableCopy - the record holds itself");
    Value out = Value::table();
    PairIteration step = VLNonStandardTableUtil::generalPairs(t);
    while (auto kv = step()) {
        const Value& v = kv->second;
        out.set(kv->first, v.isTable() || iterating(v) ? copy(v, path) : v);
    }
    // Taken off again so that a record reached twice side by side is no cycle: {a = t, b = t}
    // gives two separate copies of t.
    path.erase(t.identity());
    return out;
}
}  // namespace

Value IteratingRecord::operation(const Value& name) {
    // A weak pointer, so the function does not keep the record alive; called after the record is
    // gone it answers nil.
    std::weak_ptr<IteratingRecord> self = std::static_pointer_cast<IteratingRecord>(shared_from_this());
    const std::string op = name.asString();
    return Function([self, op](const Args& a) -> Value {
        auto r = self.lock();
        if (!r) return {};
        if (op == "len") return r->len();
        // a[0] is the record, so the key is a[1]; without one the step starts at the first key.
        if (op == "next") return nextAnswer(r->next(a.size() > 1 ? a[1] : Value()));
        return stepFunction(op == "pairs" ? r->pairs() : r->arrayPairs());
    });
}

Value stepFunction(PairIteration iteration) {
    return Function([iteration](const Args&) {
        auto kv = iteration();
        return kv ? Value::array({kv->first, kv->second}) : Value();
    });
}

Value nextAnswer(const std::pair<Value, Value>& step) {
    return step.first.isNil() ? Value() : Value::array({step.first, step.second});
}

bool isIterationOperation(const Value& key) {
    return key == Value("next") || key == Value("pairs") || key == Value("len") || key == Value("arrayPairs");
}

std::pair<Value, Value> VLNonStandardTableUtil::generalNext(const Value& o, const Value& key) {
    if (auto r = iterating(o)) return r->next(key);
    if (Value f = ownOperation(o, "next"); f.isFunction()) return tablePairOf(f(o, key)).value_or(std::pair<Value, Value>{});
    return plain(o, "generalNext").next(key);
}

PairIteration VLNonStandardTableUtil::generalPairs(const Value& o) {
    if (auto r = iterating(o)) return r->pairs();
    if (Value f = ownOperation(o, "pairs"); f.isFunction()) return stepsOf(f(o));
    // The entries are gathered here, so keys added or removed during the walk do not disturb it.
    // Copies of the iteration share the list but keep their own positions.
    auto entries = std::make_shared<std::vector<std::pair<Value, Value>>>(plain(o, "generalPairs").entries());
    return [entries, i = std::size_t{0}]() mutable -> std::optional<std::pair<Value, Value>> {
        if (i >= entries->size()) return std::nullopt;
        return (*entries)[i++];
    };
}

PairIteration VLNonStandardTableUtil::generalIpairs(const Value& o) {
    if (auto r = iterating(o)) return r->arrayPairs();
    if (Value f = ownOperation(o, "arrayPairs"); f.isFunction()) return stepsOf(f(o));
    plain(o, "generalIpairs");
    return [o, i = 0.0]() mutable -> std::optional<std::pair<Value, Value>> {
        // Read live, unlike generalPairs: with positions 1, 2 and 4 filled and 3 empty, the walk
        // gives two steps and ends.
        Value v = o.get(Value(i + 1));
        if (v.isNil()) return std::nullopt;
        i += 1;
        return std::make_pair(Value(i), v);
    };
}

double VLNonStandardTableUtil::generalLen(const Value& o) {
    if (auto r = iterating(o)) return r->len();
    if (Value f = ownOperation(o, "len"); f.isFunction()) return f(o).numberOr(0);
    // Must come before plain, which would raise for a string.
    if (o.isString()) return static_cast<double>(o.asString().size());
    return static_cast<double>(plain(o, "generalLen").length());
}

Value VLNonStandardTableUtil::generalTableCopy(const Value& t) {
    std::set<const void*> path;
    return copy(t, path);
}

void VLNonStandardTableUtil::bind(Binder<VLNonStandardTableUtil>& b) {
    using U = VLNonStandardTableUtil;
    b.name("VLNonStandardTableUtil")
        .function("generalNext", [](const Value& o, const Value& key) { return nextAnswer(U::generalNext(o, key)); })
        .function("generalPairs", [](const Value& o) { return stepFunction(U::generalPairs(o)); })
        .function("generalIpairs", [](const Value& o) { return stepFunction(U::generalIpairs(o)); })
        .function("generalLen", &U::generalLen)
        .function("generalTableCopy", &U::generalTableCopy);
}

VL_REGISTER_MODULE(modules::VLNonStandardTableUtil, moduleValue<VLNonStandardTableUtil>);

}  // namespace vl
