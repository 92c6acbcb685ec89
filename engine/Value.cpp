#include "engine/Value.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Error.hpp"

namespace vl {

struct Value::FunctionBox {
    Function fn;
};

const char* typeName(Type type) {
    switch (type) {
        case Type::Nil: return "nil";
        case Type::Boolean: return "boolean";
        case Type::Number: return "number";
        case Type::String: return "string";
        case Type::Table: return "table";
        case Type::Function: return "function";
        case Type::Object: return "userdata";
    }
    return "?";
}

Value::Value(TablePtr t) {
    if (t) v_ = std::move(t);
}
Value::Value(Function f) {
    if (f) v_ = std::make_shared<FunctionBox>(FunctionBox{std::move(f)});
}
Value::Value(ObjectPtr o, int) {
    if (o) v_ = std::move(o);
}

Value Value::table() { return Value(std::make_shared<Table>()); }

Value Value::array(std::initializer_list<Value> items) {
    auto t = std::make_shared<Table>();
    for (const auto& item : items) {
        if (item.isNil()) break;
        t->push(item);
    }
    return Value(std::move(t));
}

Value Value::record(std::initializer_list<std::pair<Value, Value>> entries) {
    auto t = std::make_shared<Table>();
    for (const auto& [k, v] : entries) t->set(k, v);
    return Value(std::move(t));
}

namespace {
[[noreturn]] void wrongKind(const char* expected, Type got) {
    throw Error(std::string("value: ") + expected + " expected, got " + typeName(got));
}
}  // namespace

bool Value::asBool() const {
    if (!isBool()) wrongKind("boolean", type());
    return std::get<bool>(v_);
}
double Value::asNumber() const {
    if (!isNumber()) wrongKind("number", type());
    return std::get<double>(v_);
}
const std::string& Value::asString() const {
    if (!isString()) wrongKind("string", type());
    return std::get<std::string>(v_);
}
const TablePtr& Value::asTable() const {
    if (!isTable()) wrongKind("table", type());
    return std::get<TablePtr>(v_);
}
const Function& Value::asFunction() const {
    if (!isFunction()) wrongKind("function", type());
    return std::get<std::shared_ptr<FunctionBox>>(v_)->fn;
}
const ObjectPtr& Value::asObject() const {
    if (!isObject()) wrongKind("object", type());
    return std::get<ObjectPtr>(v_);
}

Value Value::get(const Value& key) const {
    if (isTable()) return std::get<TablePtr>(v_)->get(key);
    if (isObject()) return std::get<ObjectPtr>(v_)->getField(key);
    return {};
}

void Value::set(const Value& key, Value value) const {
    if (isObject()) {
        std::get<ObjectPtr>(v_)->setField(key, std::move(value));
        return;
    }
    asTable()->set(key, std::move(value));
}

Value Value::path(std::string_view dotted) const {
    Value cur = *this;
    std::size_t start = 0;
    while (start <= dotted.size()) {
        auto dot = dotted.find('.', start);
        auto part = dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        cur = cur.get(Value(part));
        if (cur.isNil() || dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return cur;
}

Value Value::call(const Args& args) const {
    return asFunction()(args);
}

bool operator==(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Type::Nil: return true;
        case Type::Boolean: return std::get<bool>(a.v_) == std::get<bool>(b.v_);
        case Type::Number: return std::get<double>(a.v_) == std::get<double>(b.v_);
        case Type::String: return std::get<std::string>(a.v_) == std::get<std::string>(b.v_);
        default: return a.identity() == b.identity();
    }
}

const void* Value::identity() const {
    switch (type()) {
        case Type::Table: return std::get<TablePtr>(v_).get();
        case Type::Function: return std::get<std::shared_ptr<FunctionBox>>(v_).get();
        case Type::Object: return std::get<ObjectPtr>(v_).get();
        default: return nullptr;
    }
}

std::string formatNumber(double n) {
    if (std::isnan(n)) return n > 0 || !std::signbit(n) ? "nan" : "-nan";
    if (std::isinf(n)) return n > 0 ? "inf" : "-inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14g", n);
    return buf;
}

std::string Value::toString() const {
    char buf[64];
    switch (type()) {
        case Type::Nil: return "nil";
        case Type::Boolean: return std::get<bool>(v_) ? "true" : "false";
        case Type::Number: return formatNumber(std::get<double>(v_));
        case Type::String: return std::get<std::string>(v_);
        case Type::Table: std::snprintf(buf, sizeof buf, "table: %p", identity()); return buf;
        case Type::Function: std::snprintf(buf, sizeof buf, "function: %p", identity()); return buf;
        case Type::Object:
            std::snprintf(buf, sizeof buf, "%s: %p", std::get<ObjectPtr>(v_)->typeName().c_str(), identity());
            return buf;
    }
    return {};
}

bool Value::KeyLess::operator()(const Value& a, const Value& b) const {
    if (a.type() != b.type()) return a.type() < b.type();
    switch (a.type()) {
        case Type::Nil: return false;
        case Type::Boolean: return std::get<bool>(a.v_) < std::get<bool>(b.v_);
        case Type::Number: return std::get<double>(a.v_) < std::get<double>(b.v_);
        case Type::String: return std::get<std::string>(a.v_) < std::get<std::string>(b.v_);
        default: return std::less<const void*>()(a.identity(), b.identity());
    }
}

// ---- Table ------------------------------------------------------------------------------

namespace {
// The 1-based array index a key names, or 0 when it is not a positive whole number.
std::size_t arrayIndex(const Value& key) {
    if (!key.isNumber()) return 0;
    double d = key.asNumber();
    if (d < 1 || d != std::floor(d) || d > 9.0e15) return 0;
    return static_cast<std::size_t>(d);
}
}  // namespace

std::size_t Table::KeyHash::operator()(const Value& key) const {
    switch (key.type()) {
        case Type::Nil: return 0;
        case Type::Boolean: return key.asBool() ? 1 : 2;
        case Type::Number: {
            const double d = key.asNumber();
            return std::hash<double>()(d == 0 ? 0.0 : d);  // -0 and 0 are one key
        }
        case Type::String: return std::hash<std::string>()(key.asString());
        default: return std::hash<const void*>()(key.identity());
    }
}

const Table::Slot* Table::findSlot(const Value& key) const {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    const Slot& slot = slots_[it->second];
    return slot.value.isNil() ? nullptr : &slot;
}

void Table::hashSet(const Value& key, Value value) {
    auto it = index_.find(key);
    if (value.isNil()) {
        if (it != index_.end() && !slots_[it->second].value.isNil()) {
            slots_[it->second].value = Value();
            --live_;
        }
        return;
    }
    if (it != index_.end() && !slots_[it->second].value.isNil()) {
        slots_[it->second].value = std::move(value);  // keeps its place
        return;
    }
    // A new key (or one removed before): at the end.
    if (slots_.size() >= 8 && slots_.size() >= 2 * live_) {
        compact();
        it = index_.find(key);
    }
    if (it != index_.end()) {
        slots_[it->second].key = Value();  // the old place is left behind for good
        it->second = slots_.size();
    } else {
        index_.emplace(key, slots_.size());
    }
    slots_.push_back({key, std::move(value)});
    ++live_;
}

void Table::compact() {
    std::vector<Slot> kept;
    kept.reserve(live_);
    index_.clear();
    for (auto& slot : slots_) {
        if (slot.value.isNil()) continue;
        index_.emplace(slot.key, kept.size());
        kept.push_back(std::move(slot));
    }
    slots_.swap(kept);
}

Value Table::get(const Value& key) const {
    if (auto i = arrayIndex(key); i != 0 && i <= array_.size()) return array_[i - 1];
    const Slot* slot = live_ ? findSlot(key) : nullptr;
    return slot ? slot->value : Value();
}

void Table::set(const Value& key, Value value) {
    if (key.isNil()) throw Error("table index is nil");
    if (key.isNumber() && std::isnan(key.asNumber())) throw Error("table index is NaN");
    std::size_t i = arrayIndex(key);
    if (i != 0 && i <= array_.size()) {
        if (!value.isNil()) {
            array_[i - 1] = std::move(value);
            return;
        }
        // A hole: the elements after it move to the hash part, so the array stays nil-free.
        for (std::size_t j = i; j < array_.size(); ++j) hashSet(Value(static_cast<double>(j + 1)), array_[j]);
        array_.resize(i - 1);
        return;
    }
    if (i == array_.size() + 1 && !value.isNil()) {
        hashErase(key);
        array_.push_back(std::move(value));
        absorbHash();
        return;
    }
    hashSet(key, std::move(value));
}

void Table::absorbHash() {
    while (live_ > 0) {
        const Value next(static_cast<double>(array_.size() + 1));
        const Slot* slot = findSlot(next);
        if (!slot) break;
        array_.push_back(slot->value);
        hashErase(next);
    }
}

void Table::push(Value value) {
    if (value.isNil()) return;
    array_.push_back(std::move(value));
    absorbHash();
}

void Table::insert(std::size_t pos, Value value) {
    if (value.isNil()) return;
    if (pos < 1 || pos > array_.size() + 1) throw Error("bad argument #2 to 'insert' (position out of bounds)");
    array_.insert(array_.begin() + static_cast<std::ptrdiff_t>(pos - 1), std::move(value));
    absorbHash();
}

Value Table::remove(std::size_t pos) {
    if (pos < 1 || pos > array_.size()) return {};
    Value v = std::move(array_[pos - 1]);
    array_.erase(array_.begin() + static_cast<std::ptrdiff_t>(pos - 1));
    return v;
}

void Table::clear() {
    array_.clear();
    slots_.clear();
    index_.clear();
    live_ = 0;
}

std::vector<std::pair<Value, Value>> Table::entries() const {
    std::vector<std::pair<Value, Value>> out;
    out.reserve(array_.size() + live_);
    for (std::size_t i = 0; i < array_.size(); ++i) out.emplace_back(Value(static_cast<double>(i + 1)), array_[i]);
    for (const auto& slot : slots_)
        if (!slot.value.isNil()) out.emplace_back(slot.key, slot.value);
    return out;
}

std::pair<Value, Value> Table::liveFrom(std::size_t from) const {
    for (std::size_t i = from; i < slots_.size(); ++i)
        if (!slots_[i].value.isNil()) return {slots_[i].key, slots_[i].value};
    return {};
}

std::pair<Value, Value> Table::next(const Value& key) const {
    const std::size_t i = key.isNil() ? 0 : arrayIndex(key);
    if (key.isNil() || (i != 0 && i <= array_.size())) {
        if (i < array_.size()) return {Value(static_cast<double>(i + 1)), array_[i]};
        return liveFrom(0);
    }
    auto it = index_.find(key);
    if (it != index_.end()) return liveFrom(it->second + 1);
    // An array key that a removal during the traversal cut off: the array part is done (what
    // followed it moved to the end of the hash part, not visited yet).
    if (i != 0) return liveFrom(0);
    return {};
}

// ---- JSON --------------------------------------------------------------------------------

namespace {

// Writes values as JSON, keeping the tables it is inside on a path: a table met again on its
// own path contains itself, and the path never grows beyond the depth bound, so the recursion
// is bounded whatever the value.
class JsonEncoder {
public:
    bool encode(const Value& value, nlohmann::ordered_json& out) {
        switch (value.type()) {
            case Type::Nil: out = nullptr; return true;
            case Type::Boolean: out = value.asBool(); return true;
            case Type::Number: out = number(value.asNumber()); return true;
            case Type::String: out = value.asString(); return true;
            case Type::Table: return table(*value.asTable(), out);
            case Type::Function:
            case Type::Object: out = nullptr; return true;
        }
        out = nullptr;
        return true;
    }

private:
    static nlohmann::ordered_json number(double d) {
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return static_cast<std::int64_t>(d);
        if (!std::isfinite(d)) return nullptr;
        return d;
    }

    bool table(const Table& t, nlohmann::ordered_json& out) {
        if (path_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) return false;
        if (std::find(path_.begin(), path_.end(), &t) != path_.end()) return false;
        path_.push_back(&t);
        const bool ok = t.hashSize() == 0 ? array(t, out) : object(t, out);
        path_.pop_back();
        return ok;
    }

    bool array(const Table& t, nlohmann::ordered_json& out) {
        out = nlohmann::ordered_json::array();
        for (const auto& v : t.array()) {
            out.push_back(nullptr);
            if (!encode(v, out.back())) return false;
        }
        return true;
    }

    // Keys are written as text. Keys that are not text go first, and a text key that reads
    // the same as one of them is left out: {[1] = "a", ["1"] = "b"} writes {"1":"a"}.
    bool object(const Table& t, nlohmann::ordered_json& out) {
        out = nlohmann::ordered_json::object();
        const auto entries = t.entries();
        for (const bool textKeys : {false, true}) {
            for (const auto& [k, v] : entries) {
                if (k.isString() != textKeys || v.isFunction() || v.isObject()) continue;
                std::string name = k.toString();
                if (textKeys && out.contains(name)) continue;
                if (!encode(v, out[name])) return false;
            }
        }
        return true;
    }

    std::vector<const Table*> path_;
};

// Converts `json`, found inside `depth` arrays and objects; sets `tooDeep` (and gives nil)
// when it nests deeper than the bound.
Value fromJsonAt(const nlohmann::ordered_json& json, int depth, bool& tooDeep) {
    using Kind = nlohmann::ordered_json::value_t;
    const Kind kind = json.type();
    if ((kind == Kind::array || kind == Kind::object) && depth >= kMaxJsonDepth) {
        tooDeep = true;
        return {};
    }
    switch (kind) {
        case Kind::null: return {};
        case Kind::boolean: return json.get<bool>();
        case Kind::number_integer: return static_cast<double>(json.get<std::int64_t>());
        case Kind::number_unsigned: return static_cast<double>(json.get<std::uint64_t>());
        case Kind::number_float: return json.get<double>();
        case Kind::string: return json.get<std::string>();
        case Kind::array: {
            // JSON null inside an array keeps its position: later elements keep their index.
            auto t = std::make_shared<Table>();
            double i = 1;
            for (const auto& item : json) {
                t->set(Value(i), fromJsonAt(item, depth + 1, tooDeep));
                if (tooDeep) return {};
                i += 1;
            }
            return Value(std::move(t));
        }
        case Kind::object: {
            auto t = std::make_shared<Table>();
            for (auto it = json.begin(); it != json.end(); ++it) {
                t->set(Value(it.key()), fromJsonAt(it.value(), depth + 1, tooDeep));
                if (tooDeep) return {};
            }
            return Value(std::move(t));
        }
        default: return {};
    }
}

}  // namespace

nlohmann::ordered_json toJson(const Value& value) {
    nlohmann::ordered_json out;
    if (!JsonEncoder().encode(value, out)) return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return out;
}

Value fromJson(const nlohmann::ordered_json& json) {
    bool tooDeep = false;
    Value v = fromJsonAt(json, 0, tooDeep);
    return tooDeep ? Value() : v;
}

std::string encodeJson(const Value& value) {
    const nlohmann::ordered_json json = toJson(value);
    if (json.is_discarded()) return {};
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Value decodeJson(std::string_view text) {
    // JSON text never holds a NUL byte, and the parser would take one for the end of the text.
    if (text.find('\0') != std::string_view::npos) return {};
    // Containers deeper than the bound are refused as the parser meets them, so no tree deeper
    // than the bound is ever built (the parser itself keeps its nesting on the heap).
    using Event = nlohmann::ordered_json::parse_event_t;
    bool tooDeep = false;
    auto bound = [&tooDeep](int depth, Event event, nlohmann::ordered_json&) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJsonDepth) tooDeep = true;
        return !tooDeep;
    };
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.begin(), text.end(), bound, false);
    if (tooDeep || json.is_discarded()) return {};
    return fromJson(json);
}

}  // namespace vl
