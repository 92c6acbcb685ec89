#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Error.hpp"
#include "engine/Random.hpp"
#include "engine/Value.hpp"

namespace {

using vl::Value;

TEST(Value, TablesAreSharedReferences) {
    Value a = Value::table();
    Value b = a;
    b.set("x", 3);
    EXPECT_EQ(a["x"].asNumber(), 3);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Value::table());  // identity, not content
}

TEST(Value, ATextKeyIsFoundByItsTextAlone) {
    Value t = Value::table();
    const std::string longKey = "aKeyLongerThanAShortText";
    t.set(longKey, 1);
    t.set("short", 2);
    t.set(3, "three");       // a number key is not found by its text
    t.set(Value(3.5), 4);
    t.set("gone", 5);
    t.set("gone", Value());  // removed, its place kept
    const auto& table = *t.asTable();
    struct Case {
        std::string key;
        Value expected;
    };
    for (const Case& c : std::vector<Case>{{longKey, 1}, {"short", 2}, {"3", {}}, {"3.5", {}}, {"gone", {}}, {"", {}}})
        EXPECT_EQ(table.getText(c.key), c.expected) << c.key;
    EXPECT_EQ(Value::table().asTable()->getText("short"), Value());
}

TEST(Value, NilIsDistinctFromFalse) {
    Value t = Value::table();
    t.set("off", false);
    EXPECT_TRUE(t["off"].isBool());
    EXPECT_TRUE(t["missing"].isNil());
    EXPECT_FALSE(t["off"].truthy());
    EXPECT_FALSE(t["missing"].truthy());
    EXPECT_NE(Value(false), Value());
    EXPECT_TRUE(Value(0).truthy());  // zero and "" are true
    EXPECT_TRUE(Value("").truthy());
    t.set("off", nullptr);
    EXPECT_TRUE(t.asTable()->empty());
}

TEST(Value, NumberPrinting) {
    struct Case {
        double n;
        const char* text;
    } cases[] = {{3, "3"}, {-2, "-2"}, {35.04, "35.04"}, {0.1, "0.1"}, {1e15, "1e+15"},
                 {123456789012, "123456789012"}, {2.5, "2.5"}, {1.0 / 3, "0.33333333333333"}};
    for (const auto& c : cases) EXPECT_EQ(Value(c.n).toString(), c.text) << c.n;
    EXPECT_EQ(Value().toString(), "nil");
    EXPECT_EQ(Value(true).toString(), "true");
}

TEST(Value, ArrayPartStaysNilFree) {
    Value t = Value::array({1, 2, 3, 4});
    EXPECT_EQ(t.asTable()->length(), 4u);
    t.set(3, nullptr);  // a hole: 4 moves to the hash part
    EXPECT_EQ(t.asTable()->length(), 2u);
    EXPECT_EQ(t[4].asNumber(), 4);
    t.set(3, 30);  // filling the hole joins 4 again
    EXPECT_EQ(t.asTable()->length(), 4u);
    t.asTable()->insert(1, 0);
    EXPECT_EQ(t[1].asNumber(), 0);
    EXPECT_EQ(t[5].asNumber(), 4);
    EXPECT_EQ(t.asTable()->remove(1).asNumber(), 0);
    EXPECT_EQ(t.asTable()->length(), 4u);
}

TEST(Value, NextWalksArrayThenHash) {
    Value t = Value::array({"a", "b"});
    t.set("k", 1);
    std::vector<std::string> keys;
    for (auto kv = t.asTable()->next(Value()); !kv.first.isNil(); kv = t.asTable()->next(kv.first))
        keys.push_back(kv.first.toString());
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "2", "k"}));
}

std::vector<std::string> keysOf(const Value& t) {
    std::vector<std::string> keys;
    for (auto kv = t.asTable()->next(Value()); !kv.first.isNil(); kv = t.asTable()->next(kv.first))
        keys.push_back(kv.first.toString());
    return keys;
}

TEST(Value, TheHashPartKeepsInsertionOrder) {
    Value t = Value::table();
    for (const char* k : {"zeta", "alpha", "mid"}) t.set(k, 1);
    t.set(10, "ten");
    t.set(2.5, "a fraction");
    t.set(true, "yes");
    EXPECT_EQ(keysOf(t), (std::vector<std::string>{"zeta", "alpha", "mid", "10", "2.5", "true"}));
    t.set("alpha", 2);  // an existing key keeps its place
    EXPECT_EQ(keysOf(t), (std::vector<std::string>{"zeta", "alpha", "mid", "10", "2.5", "true"}));
    EXPECT_EQ(t["alpha"].asNumber(), 2);
    t.set("zeta", nullptr);  // removed, then set again: at the end
    t.set("zeta", 3);
    EXPECT_EQ(keysOf(t), (std::vector<std::string>{"alpha", "mid", "10", "2.5", "true", "zeta"}));
    // entries() walks the same order, the array part first.
    t.set(1, "one");
    std::vector<std::string> entries;
    for (const auto& [k, v] : t.asTable()->entries()) entries.push_back(k.toString());
    EXPECT_EQ(entries, (std::vector<std::string>{"1", "alpha", "mid", "10", "2.5", "true", "zeta"}));
    // References as keys: in the order they were set, whatever their addresses.
    Value byRef = Value::table();
    std::vector<Value> keys;
    for (int i = 0; i < 20; ++i) {
        keys.push_back(Value::table());
        byRef.set(keys.back(), i);
    }
    int expected = 0;
    for (const auto& [k, v] : byRef.asTable()->entries()) {
        EXPECT_EQ(k, keys[static_cast<std::size_t>(expected)]);
        EXPECT_EQ(v.asNumber(), expected++);
    }
    EXPECT_EQ(expected, 20);
}

TEST(Value, ClearingTheCurrentKeyDuringATraversalKeepsItCorrect) {
    // Every key visited once, whichever of them the traversal clears.
    struct Case {
        const char* what;
        std::function<bool(const Value& key)> clear;
    };
    const Case cases[] = {
        {"every key", [](const Value&) { return true; }},
        {"every other key",
         [](const Value& k) {
             return k.isNumber() ? static_cast<int>(k.asNumber()) % 2 == 0 : k.asString().size() % 2 == 0;
         }},
        {"only array keys", [](const Value& k) { return k.isNumber(); }},
    };
    for (const auto& c : cases) {
        Value t = Value::array({"a", "b", "c", "d"});
        for (const char* k : {"k", "kk", "kkk", "kkkk", "kkkkk"}) t.set(k, 1);
        const auto before = t.asTable()->entries();
        std::vector<Value> visited;
        for (auto kv = t.asTable()->next(Value()); !kv.first.isNil(); kv = t.asTable()->next(kv.first)) {
            visited.push_back(kv.first);
            if (c.clear(kv.first)) t.set(kv.first, nullptr);
        }
        SCOPED_TRACE(c.what);
        ASSERT_EQ(visited.size(), before.size());
        for (const auto& [k, v] : before)
            EXPECT_EQ(std::count(visited.begin(), visited.end(), k), 1) << k.toString();
        for (const auto& [k, v] : before) EXPECT_EQ(t[k].isNil(), c.clear(k)) << k.toString();
    }
}

TEST(Value, TablesAgreeWithAnOrderedModelThroughManyChanges) {
    // Seeded changes (sets, overwrites, removals, array growth and holes) against a plain list.
    engine::Random random(20261227);
    Value t = Value::table();
    std::vector<std::pair<Value, Value>> model;  // hash-part keys in insertion order
    auto modelFind = [&](const Value& k) {
        return std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == k; });
    };
    std::vector<Value> pool;
    for (int i = 0; i < 12; ++i) pool.push_back(Value("key" + std::to_string(i)));
    for (int i = 0; i < 6; ++i) pool.push_back(Value::table());
    for (int step = 0; step < 4000; ++step) {
        const Value& k = pool[static_cast<std::size_t>(random.integer(0, static_cast<long long>(pool.size()) - 1))];
        if (random.integer(0, 2) == 0) {
            t.set(k, nullptr);
            if (auto it = modelFind(k); it != model.end()) model.erase(it);
        } else {
            t.set(k, step);
            if (auto it = modelFind(k); it != model.end())
                it->second = step;
            else
                model.emplace_back(k, step);
        }
        ASSERT_EQ(t.asTable()->hashSize(), model.size()) << "step " << step;
        if (step % 97 == 0) {
            std::vector<std::pair<Value, Value>> got = t.asTable()->entries();
            ASSERT_EQ(got.size(), model.size());
            for (std::size_t j = 0; j < got.size(); ++j) {
                EXPECT_EQ(got[j].first, model[j].first) << "step " << step;
                EXPECT_EQ(got[j].second, model[j].second) << "step " << step;
            }
        }
    }
    for (const auto& [k, v] : model) EXPECT_EQ(t[k], v);
}

TEST(Value, JsonKeepsTheTablesOrderBothWays) {
    Value t = Value::table();
    t.set("zebra", 1);
    t.set("apple", 2);
    t.set("mango", Value::record({{"b", 1}, {"a", 2}}));
    EXPECT_EQ(vl::encodeJson(t), R"({"zebra":1,"apple":2,"mango":{"b":1,"a":2}})");
    const std::string text = R"({"z":1,"y":{"q":true,"p":false},"x":"three"})";
    Value back = vl::decodeJson(text);
    EXPECT_EQ(keysOf(back), (std::vector<std::string>{"z", "y", "x"}));
    EXPECT_EQ(vl::encodeJson(back), text);
}

TEST(Value, JsonRoundTrip) {
    Value t = Value::record({{"name", "hero"}, {"coins", 120}, {"ratio", 0.25}, {"on", false}});
    t.set("list", Value::array({1, "two", true}));
    t.set("nested", Value::record({{"a", Value::record({{"b", 2}})}}));
    std::string text = vl::encodeJson(t);
    EXPECT_NE(text.find("\"coins\":120"), std::string::npos) << text;  // no fraction
    Value back = vl::decodeJson(text);
    EXPECT_EQ(back["name"].asString(), "hero");
    EXPECT_EQ(back["coins"].asNumber(), 120);
    EXPECT_EQ(back["ratio"].asNumber(), 0.25);
    EXPECT_TRUE(back["on"].isBool());
    EXPECT_FALSE(back["on"].asBool());
    EXPECT_EQ(back["list"][2].asString(), "two");
    EXPECT_EQ(back.path("nested.a.b").asNumber(), 2);
    EXPECT_EQ(vl::encodeJson(back), text);
}

TEST(Value, JsonEdgeCases) {
    EXPECT_TRUE(vl::decodeJson("{not json").isNil());
    EXPECT_TRUE(vl::decodeJson("").isNil());
    EXPECT_EQ(vl::encodeJson(Value::table()), "[]");
    // A null inside an array keeps the later elements at their positions.
    Value a = vl::decodeJson("[1,null,3]");
    EXPECT_EQ(a[3].asNumber(), 3);
    EXPECT_TRUE(a[2].isNil());
    // Number and text stay apart.
    Value r = vl::decodeJson(R"({"n":"5","m":5})");
    EXPECT_TRUE(r["n"].isString());
    EXPECT_TRUE(r["m"].isNumber());
}

// Nested arrays and objects `levels` deep around `inner`.
std::string nestedJson(int levels, char open, const std::string& inner = "") {
    const std::string opening = open == '[' ? "[" : "{\"k\":";
    std::string text;
    for (int i = 0; i < levels; ++i) text += opening;
    text += open == '[' ? inner : (inner.empty() ? "1" : inner);
    text.append(static_cast<std::size_t>(levels), open == '[' ? ']' : '}');
    return text;
}

// How many tables deep a value goes along its first entries.
int tableDepth(Value v) {
    int depth = 0;
    for (; v.isTable(); ++depth) v = v.asTable()->empty() ? Value() : v.asTable()->entries().front().second;
    return depth;
}

TEST(Value, JsonNestingIsBoundedBothWays) {
    ASSERT_EQ(vl::kMaxJsonDepth, 512);
    // Up to the bound the text decodes; deeper is invalid, however deep (30000 levels overflowed
    // the stack once).
    const struct {
        int levels;
        char open;
        bool valid;
    } texts[] = {{512, '[', true}, {513, '[', false}, {30000, '[', false},
                 {512, '{', true}, {513, '{', false}, {30000, '{', false}};
    for (const auto& c : texts) {
        SCOPED_TRACE(std::to_string(c.levels) + " x " + c.open);
        const Value v = vl::decodeJson(nestedJson(c.levels, c.open));
        if (!c.valid) {
            EXPECT_TRUE(v.isNil());
            continue;
        }
        EXPECT_EQ(tableDepth(v), c.levels);
        EXPECT_EQ(vl::encodeJson(v), nestedJson(c.levels, c.open));
    }
    // Mixed nesting counts arrays and objects alike.
    EXPECT_TRUE(vl::decodeJson(nestedJson(256, '[', nestedJson(256, '{'))).isTable());
    EXPECT_TRUE(vl::decodeJson(nestedJson(256, '[', nestedJson(257, '{'))).isNil());
    // A tree built deeper than the bound by other means does not convert either.
    nlohmann::json deep = nlohmann::json::array();
    for (int i = 1; i < 513; ++i) deep = nlohmann::json::array({deep});
    EXPECT_TRUE(vl::fromJson(deep).isNil());
    EXPECT_TRUE(vl::fromJson(deep[0]).isTable());

    // Encoding: tables nested to the bound encode, one more level does not.
    Value root = Value::table(), innermost = root;
    for (int i = 1; i < 512; ++i) {
        Value next = Value::table();
        innermost.set(1, next);
        innermost = next;
    }
    EXPECT_EQ(vl::encodeJson(root), nestedJson(512, '['));
    innermost.set("k", Value::table());
    EXPECT_EQ(vl::encodeJson(root), "");
}

TEST(Value, JsonRefusesTablesThatContainThemselves) {
    Value shared = Value::array({1});
    Value self = Value::table();
    Value other = Value::table();
    // A table met twice on different branches is no cycle and encodes at each place.
    Value twice = Value::record({{"a", shared}, {"b", shared}});
    EXPECT_EQ(vl::encodeJson(twice), R"({"a":[1],"b":[1]})");
    const struct {
        const char* name;
        std::function<void()> build;
    } cycles[] = {
        // Two references to itself per level would take 2^512 steps if only the depth bounded it.
        {"array part",
         [&] {
             self.set(1, self);
             self.set(2, self);
         }},
        {"hash part",
         [&] {
             self.set("me", self);
             self.set("again", self);
         }},
        {"through another table",
         [&] {
             self.set("other", other);
             other.set(1, self);
             other.set(2, self);
         }},
    };
    for (const auto& c : cycles) {
        SCOPED_TRACE(c.name);
        c.build();
        EXPECT_EQ(vl::encodeJson(self), "");
        EXPECT_EQ(vl::encodeJson(Value::array({1, self})), "");
        self.asTable()->clear();  // breaks the cycle, or the tables would never be freed
        other.asTable()->clear();
    }
}

TEST(Value, JsonEncodesTextThatIsNotUtf8WithReplacements) {
    const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
    const struct {
        std::string text, encoded;
    } cases[] = {
        {"caf\xe9", "\"caf" + replacement + "\""},
        {"\xff\xfe", "\"" + replacement + replacement + "\""},
        {"a\xc3", "\"a" + replacement + "\""},                 // cut short
        {"\xe2\x82!", "\"" + replacement + "!\""},             // one for the whole broken sequence
        {"\xe2\x82\xac\x80", "\"\xe2\x82\xac" + replacement + "\""},  // a stray continuation
        {"ok \xc3\xa9", "\"ok \xc3\xa9\""},                      // valid text stays as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(vl::encodeJson(Value(c.text)), c.encoded);
        // Keys too; what is written decodes again.
        const std::string object = vl::encodeJson(Value::record({{c.text, c.text}}));
        EXPECT_EQ(object, "{" + c.encoded + ":" + c.encoded + "}");
        EXPECT_TRUE(vl::decodeJson(object).isTable());
    }
}

TEST(Value, JsonTextWithANulByteIsInvalid) {
    using namespace std::string_literals;
    for (const std::string& text : {"[1]\0garbage"s, "\0"s, "[1]\0"s, "{\"a\":\0 1}"s, "\"a\0b\""s}) {
        SCOPED_TRACE(vl::encodeJson(Value(text)));
        EXPECT_TRUE(vl::decodeJson(text).isNil());
    }
    // An escaped NUL is text like any other and survives a round trip.
    const Value v = vl::decodeJson(R"(["a\u0000b"])");
    ASSERT_TRUE(v.isTable());
    EXPECT_EQ(v[1].asString(), "a\0b"s);
    EXPECT_EQ(vl::encodeJson(v), R"(["a\u0000b"])");
}

TEST(Value, JsonKeysOfTheSameTextKeepTheOneThatIsNotText) {
    const struct {
        const char* name;
        Value table;
        const char* encoded;
    } cases[] = {
        {"array element and text key", Value::record({{1, "number"}, {"1", "text"}}), R"({"1":"number"})"},
        {"hash number and text key", Value::record({{5, "number"}, {"5", "text"}}), R"({"5":"number"})"},
        {"fraction and text key", Value::record({{1.5, "number"}, {"1.5", "text"}}), R"({"1.5":"number"})"},
        {"boolean and text key", Value::record({{true, "boolean"}, {"true", "text"}}), R"({"true":"boolean"})"},
        {"no clash", Value::record({{1, "a"}, {"2", "b"}, {"k", "c"}}), R"({"1":"a","2":"b","k":"c"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vl::encodeJson(c.table), c.encoded);
    }
}

// The text is written in one pass by our own writer: texts of any bytes and numbers of any size
// come out byte for byte as the JSON library's writer put them before, so saved files keep
// their form.
TEST(Value, JsonTextsAndNumbersAreWrittenAsTheJsonLibraryWritesThem) {
    auto library = [](const nlohmann::json& j) {
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    // Pieces that make well-formed, cut and broken UTF-8 sequences when strung together.
    const std::vector<std::string> pieces = {
        "a", "\"", "\\", "/", "\b", "\f", "\n", "\r", "\t", std::string(1, '\0'), "\x1f", "\x7f", "\xc3\xa9",
        "\xe2\x82\xac", "\xf0\x9d\x84\x9e", "\xc3", "\xe2\x82", "\xf0\x9d", "\x80", "\xbf", "\xc0\xaf", "\xc1",
        "\xe0\x80\x80", "\xe0\xa0\x80", "\xed\xa0\x80", "\xed\x9f\xbf", "\xf4\x90\x80\x80", "\xf4\x8f\xbf\xbf",
        "\xf5", "\xff", "\xc2\x80"};
    std::mt19937_64 random(20261227);
    for (int i = 0; i < 8000; ++i) {
        std::string text;
        for (auto n = random() % 6; n > 0; --n) text += pieces[random() % pieces.size()];
        ASSERT_EQ(vl::encodeJson(Value(text)), library(text)) << ::testing::PrintToString(text);
        ASSERT_EQ(vl::encodeJson(Value::record({{text, 1}})), library(nlohmann::json{{text, 1}}))
            << ::testing::PrintToString(text);
        // Numbers from every bit pattern, and fractions of every size.
        for (const double d : {std::bit_cast<double>(random()), static_cast<double>(random() % 2000001) / 7.0 - 1e5,
                               std::ldexp(static_cast<double>(random() % 1000) + 0.5, static_cast<int>(random() % 200) - 100)}) {
            if (!std::isfinite(d)) {
                ASSERT_EQ(vl::encodeJson(Value(d)), "null");
                continue;
            }
            const bool whole = d == std::floor(d) && std::fabs(d) < 9.0e15;
            ASSERT_EQ(vl::encodeJson(Value(d)), whole ? library(static_cast<std::int64_t>(d)) : library(d)) << d;
        }
    }
}

TEST(Value, JsonRepeatedKeysKeepTheirFirstPlace) {
    // Decoding: a key met again keeps its place and takes the later value.
    const Value decoded = vl::decodeJson(R"({"a":1,"b":2,"a":3})");
    EXPECT_EQ(keysOf(decoded), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(decoded["a"], Value(3));
    // Encoding: two numbers that print alike are one member, at the first one's place.
    Value alike = Value::table();
    alike.set(0.1, "first");
    alike.set("k", "text");
    alike.set(0.1000000000000001, "second");
    EXPECT_EQ(vl::encodeJson(alike), R"({"0.1":"second","k":"text"})");
}

TEST(Value, FunctionsAndCheckedAccess) {
    Value f = Value(vl::Function([](const vl::Args& args) { return Value(args.at(0).asNumber() * 2); }));
    EXPECT_EQ(f(21).asNumber(), 42);
    EXPECT_EQ(f, f);
    EXPECT_THROW(Value("x").asNumber(), vl::Error);
    EXPECT_THROW(Value(1).call(), vl::Error);
    EXPECT_TRUE(Value(1)["field"].isNil());  // reading a field of a non-table is nil
    EXPECT_THROW(Value::table().set(Value(), 1), vl::Error);
}

// Objects for the casts: the Object lies at different places within them, and one kind is
// reached only by a cross-cast.
struct Mixin {
    virtual ~Mixin() = default;
    int tag = 7;
};
struct Shape : vl::Object {};
struct Circle : Shape {};
struct Square : Mixin, Shape {};  // its Object is not at its start
struct Stray : vl::Object {};

TEST(Value, ObjectCastsAgreeWithDynamicCastWhateverTheOrderOfKinds) {
    const std::vector<Value> objects = {Value(std::make_shared<Square>()), Value(std::make_shared<Circle>()),
                                        Value(std::make_shared<Stray>())};
    // Each kind twice in a row (the remembered answer) and after every other kind.
    const int order[] = {0, 0, 1, 1, 2, 2, 0, 2, 1, 0, 1, 2};
    for (int i : order) {
        SCOPED_TRACE(i);
        const Value& v = objects[static_cast<std::size_t>(i)];
        const vl::ObjectPtr& o = v.asObject();
        EXPECT_EQ(v.asObjectOf<Shape>(), std::dynamic_pointer_cast<Shape>(o));
        EXPECT_EQ(v.asObjectOf<Circle>(), std::dynamic_pointer_cast<Circle>(o));
        EXPECT_EQ(v.asObjectOf<const Square>(), std::dynamic_pointer_cast<const Square>(o));
        auto mixin = v.asObjectOf<Mixin>();  // a cross-cast, at an offset
        EXPECT_EQ(mixin, std::dynamic_pointer_cast<Mixin>(o));
        if (mixin) {
            EXPECT_EQ(mixin->tag, 7);
        }
    }
    // A cast shares the object's ownership.
    const long before = objects[0].asObject().use_count();
    auto held = objects[0].asObjectOf<Shape>();
    EXPECT_EQ(objects[0].asObject().use_count(), before + 1);
    EXPECT_TRUE(Value(1).asObjectOf<Shape>() == nullptr);
}

}  // namespace
