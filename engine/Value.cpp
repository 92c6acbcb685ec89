#include "engine/Value.hpp"

#include <algorithm>
#include <charconv>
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

void appendNumber(std::string& out, double n) {
    if (std::isnan(n)) {
        out.append(n > 0 || !std::signbit(n) ? "nan" : "-nan");
    } else if (std::isinf(n)) {
        out.append(n > 0 ? "inf" : "-inf");
    } else {
        char buf[64];
        const int length = std::snprintf(buf, sizeof buf, "%.14g", n);
        out.append(buf, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof buf) - 1)));
    }
}

std::string formatNumber(double n) {
    std::string text;
    appendNumber(text, n);
    return text;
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

bool Value::TextKeyLess::operator()(const Value& a, std::string_view b) const {
    if (a.type() != Type::String) return a.type() < Type::String;
    return std::string_view(std::get<std::string>(a.v_)) < b;
}

bool Value::TextKeyLess::operator()(std::string_view a, const Value& b) const {
    if (b.type() != Type::String) return Type::String < b.type();
    return a < std::string_view(std::get<std::string>(b.v_));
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

Value Table::getText(std::string_view key) const {
    if (!live_) return Value();
    auto it = index_.find(key);
    if (it == index_.end()) return Value();
    return slots_[it->second].value;  // nil for a removed key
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

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Appends `text` as a JSON string: the escapes of the JSON library's own writer (the six short
// ones, \u00XX for other control characters, everything else as it is), and U+FFFD for each
// maximal invalid UTF-8 sequence, the byte that ended one read again as the start of the next.
void appendText(std::string& out, std::string_view text) {
    out += '"';
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (c < 0x20) {
                        static constexpr char kHex[] = "0123456789abcdef";
                        out += "\\u00";
                        out += kHex[c >> 4];
                        out += kHex[c & 0xf];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        // The well-formed sequences: the length a lead byte starts and the range of the byte after it.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c == 0xE0) length = 3, low = 0xA0;
        else if (c == 0xED) length = 3, high = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF) length = 3;
        else if (c == 0xF0) length = 4, low = 0x90;
        else if (c == 0xF4) length = 4, high = 0x8F;
        else if (c >= 0xF1 && c <= 0xF3) length = 4;
        std::size_t good = 1;
        while (good < length && i + good < n) {
            const auto b = static_cast<unsigned char>(text[i + good]);
            if (b < (good == 1 ? low : 0x80) || b > (good == 1 ? high : 0xBF)) break;
            ++good;
        }
        if (length != 0 && good == length) out.append(text.substr(i, length));
        else out += kReplacement;
        i += good;
    }
    out += '"';
}

// Whole numbers without a fraction; others as the JSON library writes them (the shortest text
// that reads back the same number); what JSON cannot hold (NaN, infinities) as null.
void appendNumber(std::string& out, double d) {
    char buf[64];
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) {
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(d));
        out.append(buf, end);
    } else if (!std::isfinite(d)) {
        out += "null";
    } else {
        out.append(buf, nlohmann::detail::to_chars(buf, buf + sizeof buf, d));
    }
}

// Writes values as JSON text in one pass, keeping the tables it is inside on a path: a table
// met again on its own path contains itself, and the path never grows beyond the depth bound,
// so the recursion is bounded whatever the value.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    bool value(const Value& v) {
        switch (v.type()) {
            case Type::Boolean: out_ += v.asBool() ? "true" : "false"; return true;
            case Type::Number: appendNumber(out_, v.asNumber()); return true;
            case Type::String: appendText(out_, v.asString()); return true;
            case Type::Table: return table(*v.asTable());
            default: out_ += "null"; return true;
        }
    }

private:
    static bool leftOut(const Value& v) { return v.isFunction() || v.isObject(); }

    bool table(const Table& t) {
        if (path_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) return false;
        if (std::find(path_.begin(), path_.end(), &t) != path_.end()) return false;
        path_.push_back(&t);
        const bool ok = t.hashSize() == 0 ? array(t) : object(t);
        path_.pop_back();
        return ok;
    }

    bool array(const Table& t) {
        out_ += '[';
        bool first = true;
        for (const auto& v : t.array()) {
            if (!first) out_ += ',';
            first = false;
            if (!value(v)) return false;
        }
        out_ += ']';
        return true;
    }

    bool member(const std::string& name, const Value& v) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
        appendText(out_, name);
        out_ += ':';
        return value(v);
    }

    // Keys are written as text. Keys that are not text go first, and a text key that reads the
    // same as one of them is left out: {[1] = "a", ["1"] = "b"} writes {"1":"a"}. Two keys that
    // are not text but read the same (numbers alike in 14 digits) are one member, at the first
    // one's place, with the last one's value.
    bool object(const Table& t) {
        std::vector<std::pair<std::string, const Value*>> others;
        std::unordered_map<std::string, std::size_t> placeOf;
        auto other = [&](std::string name, const Value& v) {
            if (leftOut(v)) return;
            auto [it, added] = placeOf.emplace(name, others.size());
            if (added) others.emplace_back(std::move(name), &v);
            else others[it->second].second = &v;
        };
        const auto& items = t.array();
        for (std::size_t i = 0; i < items.size(); ++i) other(std::to_string(i + 1), items[i]);
        t.forEachHashEntry([&](const Value& k, const Value& v) {
            if (!k.isString()) other(k.toString(), v);
        });
        out_ += '{';
        first_.push_back(true);
        bool ok = true;
        for (const auto& [name, v] : others)
            if (!(ok = member(name, *v))) break;
        if (ok)
            t.forEachHashEntry([&](const Value& k, const Value& v) {
                if (!ok || !k.isString() || leftOut(v) || placeOf.count(k.asString())) return;
                ok = member(k.asString(), v);
            });
        first_.pop_back();
        out_ += '}';
        return ok;
    }

    std::string& out_;
    std::vector<const Table*> path_;
    std::vector<bool> first_;
};

// Builds values straight from the parser's events into tables, in the document's order: each
// key set once as it comes (a repeated key keeps its first place and takes the last value), a
// JSON null in an array keeping the later elements at their positions. A container deeper than
// the bound stops the parse where it opens, so no deeper value is ever built.
class JsonBuilder {
public:
    using Json = nlohmann::json;

    Value result;
    bool tooDeep = false;

    bool null() { return put(Value()); }
    bool boolean(bool b) { return put(Value(b)); }
    bool number_integer(Json::number_integer_t n) { return put(Value(static_cast<double>(n))); }
    bool number_unsigned(Json::number_unsigned_t n) { return put(Value(static_cast<double>(n))); }
    bool number_float(Json::number_float_t d, const Json::string_t&) { return put(Value(d)); }
    bool string(Json::string_t& s) { return put(Value(std::move(s))); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(false); }
    bool key(Json::string_t& k) {
        open_.back().key = Value(std::move(k));
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(true); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    struct Open {
        TablePtr table;
        bool array;
        double next = 1;  // the array position of the next element
        Value key;        // the object key of the next member
    };

    bool put(Value v) {
        if (open_.empty()) {
            result = std::move(v);
            return true;
        }
        Open& top = open_.back();
        if (top.array) {
            top.table->set(Value(top.next), std::move(v));
            top.next += 1;
        } else {
            top.table->set(top.key, std::move(v));
        }
        return true;
    }
    bool open(bool array) {
        if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
            tooDeep = true;
            return false;
        }
        open_.push_back({std::make_shared<Table>(), array, 1, Value()});
        return true;
    }
    bool close() {
        Value done(std::move(open_.back().table));
        open_.pop_back();
        return put(std::move(done));
    }

    std::vector<Open> open_;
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

Value fromJson(const nlohmann::ordered_json& json) {
    bool tooDeep = false;
    Value v = fromJsonAt(json, 0, tooDeep);
    return tooDeep ? Value() : v;
}

std::string encodeJson(const Value& value) {
    std::string out;
    if (!JsonWriter(out).value(value)) return {};
    return out;
}

Value decodeJson(std::string_view text) {
    // JSON text never holds a NUL byte, and the parser would take one for the end of the text.
    if (text.find('\0') != std::string_view::npos) return {};
    JsonBuilder builder;
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder) || builder.tooDeep) return {};
    return std::move(builder.result);
}

}  // namespace vl
