/*
 * Checks table and string helpers by calling them on small values built in place and comparing the
 * results, mostly through literals in case lists. Two kinds of equality matter throughout: == on
 * two tables asks whether they are the same table, while T::equals looks at their contents. Many
 * of the helpers change their first argument, so tests build a new value before each such call.
 * The string tests check the pattern matcher twice over, for the parts and end positions it gives
 * and for the number of steps it may spend.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/Error.hpp"
#include "engine/Random.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLString.hpp"
#include "vllibrary/VLTable.hpp"

namespace {

using vl::Value;
namespace T = vl::VLTable;

Value rec(std::initializer_list<std::pair<Value, Value>> e) { return Value::record(e); }
// Turns the array part into a plain vector, because == on two Values holding tables would compare
// identity and not elements.
std::vector<double> numbers(const Value& array) {
    std::vector<double> out;
    for (const auto& v : array.asTable()->array()) out.push_back(v.asNumber());
    return out;
}

TEST(VLTable, InsertDefaultKeysCompletesRecursivelyAndKeepsFalse) {
    // A nil first argument is accepted: the call then hands back a record filled from the
    // defaults.
    Value made = T::insertDefaultKeys(Value(), rec({{"a", 1}}));
    EXPECT_EQ(made["a"], Value(1));

    // Built anew for each call, since insertDefaultKeys writes into its argument and the
    // overwriting call further down needs the values 1 and false still in place.
    auto mainRecord = [] { return rec({{"a", false}, {"b", rec({{"x", 1}})}}); };
    Value shared = rec({{"z", 9}});
    Value defaults = rec({{"a", true}, {"b", rec({{"x", 2}, {"y", 3}})}, {"c", 4}, {"d", shared}});
    Value m = mainRecord();
    Value r = T::insertDefaultKeys(m, defaults);
    EXPECT_EQ(r, m);  // the caller's record itself is completed
    EXPECT_EQ(r["a"], Value(false));
    // Both sides hold a record under "b", so it is completed inside: x keeps 1 and only the absent
    // y is taken from the defaults.
    EXPECT_EQ(r["b"]["x"], Value(1));
    EXPECT_EQ(r["b"]["y"], Value(3));
    EXPECT_EQ(r["c"], Value(4));
    EXPECT_EQ(r["d"], shared);  // a record default is inserted as the same record

    // With true as third argument the defaults win over present values: a goes from false to true
    // and x from 1 to 2.
    Value o = T::insertDefaultKeys(mainRecord(), defaults, true);
    EXPECT_EQ(o["a"], Value(true));
    EXPECT_EQ(o["b"]["x"], Value(2));
    EXPECT_EQ(o["b"]["y"], Value(3));
}

TEST(VLTable, CopyIsDeepAndShallowCopyIsNot) {
    Value inner = rec({{"c", 2}});
    Value t = rec({{"a", 1}, {"b", inner}, {"again", inner}});
    Value c = T::copy(t);
    // The contents are equal, as the next check shows, so this inequality can only mean a
    // different table.
    EXPECT_NE(c["b"], inner);
    EXPECT_EQ(c["b"]["c"], Value(2));
    EXPECT_NE(c["b"], c["again"]);  // a record reached twice becomes two copies
    EXPECT_EQ(T::shallowcopy(t)["b"], inner);
    Value cyclic = Value::table();
    cyclic.set("self", cyclic);
    // A record that contains itself would be copied without end, so copy raises instead.
    EXPECT_THROW(T::copy(cyclic), vl::Error);
    cyclic.set("self", Value());  // tables are reference counted: break the cycle
}

TEST(VLTable, CompareAndEquals) {
    // The comparison runs one way: the second record's keys must be found in the first. An extra b
    // on the left is accepted, an extra b on the right is not.
    EXPECT_TRUE(T::compare(rec({{"a", 1}, {"b", 2}}), rec({{"a", 1}})));
    EXPECT_FALSE(T::compare(rec({{"a", 1}}), rec({{"a", 1}, {"b", 2}})));
    Value t = rec({{"a", 1}, {"b", rec({{"c", 2}})}});
    EXPECT_TRUE(T::equals(t, T::copy(t)));
    EXPECT_FALSE(T::equals(t, rec({{"a", 1}, {"b", rec({{"c", 3}})}})));
    // A key holding false makes records unequal, even to themselves.
    EXPECT_FALSE(T::equals(rec({{"a", false}}), rec({{"a", false}})));
    EXPECT_FALSE(T::equals(rec({{"a", rec({{"b", false}})}}), rec({{"a", rec({{"b", false}})}})));
    // Functions compare by identity.
    Value f = vl::Function([](const vl::Args&) { return Value(); });
    // Same body as f but a separate function object, which is enough to make the records differ
    // below.
    Value g = vl::Function([](const vl::Args&) { return Value(); });
    EXPECT_TRUE(T::equals(rec({{"f", f}}), rec({{"f", f}})));
    EXPECT_FALSE(T::equals(rec({{"f", f}}), rec({{"f", g}})));
    EXPECT_TRUE(T::equals(Value::array({"a", "b"}), Value::array({"a", "b"})));
}

TEST(VLTable, MergeOverwritesDeeplyAndSharesRecords) {
    Value m = T::merge(rec({{"a", rec({{"x", 1}})}}), rec({{"a", rec({{"y", 2}})}, {"b", 3}}));
    // Records under the same key are merged inside, so a ends with x from the first and y from the
    // second.
    EXPECT_EQ(m["a"]["x"], Value(1));
    EXPECT_EQ(m["a"]["y"], Value(2));
    EXPECT_EQ(m["b"], Value(3));
    // Where just one side holds a record there is nothing to merge inside, and the second side's
    // value replaces the first's whole.
    EXPECT_EQ(T::merge(rec({{"a", rec({{"x", 1}})}}), rec({{"a", 5}}))["a"], Value(5));
    Value shared = rec({{"k", 1}});
    EXPECT_EQ(T::merge(rec({{"a", 1}}), rec({{"a", shared}}))["a"], shared);
    // false counts as a value here and overwrites 1; it is not treated as absent.
    EXPECT_EQ(T::merge(rec({{"a", 1}}), rec({{"a", false}}))["a"], Value(false));
}

TEST(VLTable, ArrayOperations) {
    Value u = Value::array({1, 2});
    // Each addition counts at once: 2 is already there, the first 3 is appended, and the second 3
    // then finds the first.
    T::unionArray(u, Value::array({2, 3, 3}));
    EXPECT_EQ(numbers(u), (std::vector<double>{1, 2, 3}));

    Value c = Value::array({1, 2});
    T::concatArray(c, Value::array({3, 4}));
    EXPECT_EQ(numbers(c), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(numbers(T::concatArrayCopy(Value::array({1}), Value::array({2}))), (std::vector<double>{1, 2}));
    EXPECT_EQ(T::instances(Value::array({1, 2, 1, 1}), Value(1)), 3u);

    Value s = Value::array({3, 1, 2});
    T::quicksort(s);
    EXPECT_EQ(numbers(s), (std::vector<double>{1, 2, 3}));
    // Two nullopt positions select the whole array. The function answers whether a belongs before
    // b, so greater-than gives a descending order.
    T::quicksort(s, std::nullopt, std::nullopt, [](const Value& a, const Value& b) { return a.asNumber() > b.asNumber(); });
    EXPECT_EQ(numbers(s), (std::vector<double>{3, 2, 1}));
    Value many = Value::table();
    // 37 and 50 share no factor, so the loop yields each of 0 to 49 once in a scattered order (0,
    // 37, 24, 11 and so on). Sorted, position i must therefore hold i - 1.
    for (int i = 0; i < 50; ++i) many.asTable()->push(Value((i * 37) % 50));
    T::quicksort(many);
    for (int i = 1; i <= 50; ++i) EXPECT_EQ(many[i], Value(i - 1));

    Value sw = rec({{"a", 1}, {"b", 2}});
    T::swap(sw, "a", "b");
    EXPECT_EQ(sw["a"], Value(2));
    // The search goes from value to key: after the swap 1 sits under "b".
    EXPECT_EQ(T::search(sw, Value(1)), Value("b"));
    EXPECT_TRUE(T::search(sw, Value(7)).isNil());
}

TEST(VLTable, QuicksortRangesAndPartitionStep) {
    // Given positions are taken as they are: only an absent one takes its default.
    struct Case {
        // Positions count from 1 and both ends are included. For 2 to 4 in {3, 1, 5, 2, 4} the
        // part 1, 5, 2 becomes 1, 2, 5 and the outer 3 and 4 stay.
        std::optional<std::size_t> left, right;
        std::vector<double> sorted;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {1, 2, 3, 4, 5}},
        {2, 4, {3, 1, 2, 5, 4}},
        {3, std::nullopt, {3, 1, 2, 4, 5}},
        {1, 0, {3, 1, 5, 2, 4}},  // right not greater than left: nothing moves
        {4, 4, {3, 1, 5, 2, 4}},
    };
    for (const auto& c : cases) {
        Value a = Value::array({3, 1, 5, 2, 4});
        T::quicksort(a, c.left, c.right);
        EXPECT_EQ(numbers(a), c.sorted) << c.left.value_or(0) << ".." << c.right.value_or(0);
    }

    // Through the module record: absent positions and a greater-than order.
    testing_support::TestApp t;
    Value module = vl::require(*t, "vllibrary.VLTable");
    Value d = Value::array({3, 1, 2});
    // Nil stands for an absent position when the call goes through the module record, as nullopt
    // does in C++.
    module["quicksort"](d, Value(), Value(), vl::Function([](const vl::Args& x) {
                            return Value(x.at(0).asNumber() > x.at(1).asNumber());
                        }));
    EXPECT_EQ(numbers(d), (std::vector<double>{3, 2, 1}));
    Value e = Value::array({3, 1, 5, 2, 4});
    // The 0 is a given position, not an absent one. Taking it for a default would sort the whole
    // array.
    module["quicksort"](e, 1, 0);
    EXPECT_EQ(numbers(e), (std::vector<double>{3, 1, 5, 2, 4}));

    // One step: the pivot goes to the end, smaller values to the front, the pivot between.
    Value p = Value::array({4, 1, 3, 5, 2});
    // The pivot is the 3 at position 3. Moving it to the end gives 4, 1, 2, 5, 3; bringing 1 and 2
    // forward gives 1, 2, 4, 5, 3; exchanging the pivot with the 4 puts it at position 3, which is
    // returned.
    EXPECT_EQ(T::partition(p, 1, 5, 3), 3u);
    EXPECT_EQ(numbers(p), (std::vector<double>{1, 2, 3, 5, 4}));
}

TEST(VLTable, ShuffleAndSortElemDrawFromTheSource) {
    // Both generators start from the same seed and the second is left alone, so equal next values
    // prove that the calls between took no number.
    engine::Random r(1), untouched(1);
    Value one = Value::array({7});
    T::shuffle(one, r);
    T::shuffle(Value::table(), r);
    EXPECT_EQ(r.next(), untouched.next());  // 0 or 1 elements draw nothing
    EXPECT_THROW(T::shuffle(Value(), r), vl::Error);
    // The check above has shown that this call raises; it is repeated to read the message.
    try {
        T::shuffle(Value(), r);
    } catch (const vl::Error& e) {
        EXPECT_STREQ(e.what(), "table.shuffle() expected a table, got nil");
    }

    engine::Random a(5), b(5);
    Value x = Value::array({1, 2, 3, 4, 5, 6, 7, 8}), y = T::copy(x);
    T::shuffle(x, a);
    T::shuffle(y, b);
    EXPECT_TRUE(T::equals(x, y));  // seeded: the same permutation
    std::vector<double> sorted = numbers(x);
    // Sorting the shuffled values back to 1 to 8 shows that the shuffle neither lost nor doubled
    // an element.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    Value picked = T::sortElem(x, a);
    EXPECT_EQ(T::instances(x, picked), 1u);
    EXPECT_THROW(T::sortElem(Value::table(), a), vl::Error);

    std::vector<int> v{1, 2, 3};
    // The overload for std::vector follows the same rule as the one for tables: the second 4 is
    // left out.
    T::unionArray(v, std::vector<int>{3, 4, 4});
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4}));
}

TEST(VLTable, WeakMapsForgetWhatNobodyHolds) {
    vl::WeakDictionary dict;
    vl::WeakTable table;
    Value kept = Value::table();
    {
        // This variable is the one lasting reference to its table, so the table ends with the
        // block. The dictionary holds it as a key and the other map as a value, and neither keeps
        // it alive.
        Value dropped = Value::table();
        dict.set(kept, "kept");
        dict.set(dropped, "dropped");
        dict.set("plain", 1);
        table.set("kept", kept);
        table.set("dropped", dropped);
        EXPECT_EQ(dict.size(), 3u);
        EXPECT_EQ(table.get("dropped"), dropped);
    }
    // The entry for kept and the one under the plain string key remain; a string key has no owner
    // whose end could remove it.
    EXPECT_EQ(dict.size(), 2u);
    EXPECT_EQ(dict.get(kept), Value("kept"));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_TRUE(table.get("dropped").isNil());
    EXPECT_EQ(table.get("kept"), kept);
}

TEST(VLString, SplitCases) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* sep;
        V parts;
    };
    // An empty part between two separators is kept, but one at the very start or end of the text
    // is dropped: "a,b,,c," gives four parts and ",a" gives one.
    const Case cases[] = {
        {"a,b,,c,", ",", {"a", "b", "", "c"}},
        {",a", ",", {"a"}},
        {"", ",", {}},
        {"abc", ",", {"abc"}},
        {"vllibrary.old.VLStyle-v1", "%.", {"vllibrary", "old", "VLStyle-v1"}},
        {"a  b\tc", "%s+", {"a", "b", "c"}},
        {"k1=v1;k2=v2", "[=;]", {"k1", "v1", "k2", "v2"}},
        {"x1y22z", "%d+", {"x", "y", "z"}},
        // Separators that can match no characters never loop.
        {"abc", "", {"abc"}},
        {"axxb", "x*", {"a", "b"}},
        {"", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(vl::VLString::split(c.text, c.sep), c.parts) << c.text << " / " << c.sep;
    // A lone % at the end and an unclosed [ are malformed patterns and raise.
    EXPECT_THROW(vl::VLString::split("a", "%"), vl::Error);
    EXPECT_THROW(vl::VLString::split("a", "[a"), vl::Error);
}

TEST(VLString, MatchesEndWhereABacktrackingMatcherWouldFirstSucceed) {
    struct Case {
        const char* pattern;
        const char* text;
        // Start counts from 0 and end is one past the last matched character, so "[^,]*," from 3
        // in "ab,c," ends at 5. No value means no match at that start; the matcher does not look
        // further along.
        std::size_t start;
        std::optional<std::size_t> end;
    };
    const Case cases[] = {
        {"a*", "aaab", 0, 3},      // greedy takes the longest run
        {"a-", "aaab", 0, 0},      // lazy takes the shortest
        {"a-b", "aaab", 0, 4},     // ... growing only as the rest needs
        {".-b", "abab", 0, 2},
        {".*b", "abab", 0, 4},     // greedy gives back only as the rest needs
        {"a?a", "a", 0, 1},        // the optional item gives its character back
        {"a?b", "ab", 0, 2},
        {"x+x", "xxx", 0, 3},
        {"x+x", "x", 0, std::nullopt},
        {"%d+%.?", "12.5", 0, 3},
        {"[^,]*,", "ab,c,", 0, 3},
        {"[^,]*,", "ab,c,", 3, 5},
        {"b", "ab", 0, std::nullopt},
        {"", "ab", 2, 2},
        {"a", "a", 2, std::nullopt},  // a start past the end matches nothing
    };
    for (const auto& c : cases) {
        vl::TextPattern pattern(c.pattern);
        EXPECT_EQ(pattern.matchAt(c.text, c.start), c.end) << c.pattern << " on " << c.text << " at " << c.start;
    }
}

// Patterns that make a plain backtracking matcher try exponentially many ways, or the same text
// again from every start: the matcher's steps stay within the linear bound it promises.
TEST(VLString, SplitWorkIsBoundedByPatternTimesText) {
    std::string manyOptional;
    for (int i = 0; i < 300; ++i) manyOptional += "a?";
    struct Case {
        std::string text, separator;
        std::size_t parts;
    };
    const Case cases[] = {
        {std::string(20, 'a'), "a-a-a-a-a-a-a-a-a-a-a-a-b", 1},
        {std::string(40000, ' '), "%s*,%s*", 1},
        {std::string(40000, 'a'), "a*a*a*a*b", 1},
        {std::string(2000, 'a'), "[ab]*[ab]*[ab]*c", 1},
        // More quantified items than a recursive matcher's stack would take.
        {std::string(300, 'a') + "b" + std::string(300, 'a'), manyOptional + "b", 1},
    };
    for (const auto& c : cases) {
        std::size_t steps = 0;
        // One part comes out either because the separator is not found, or, in the last case,
        // because it takes the first 301 characters and the empty part before them is dropped.
        EXPECT_EQ(vl::VLString::split(c.text, c.separator, steps).size(), c.parts) << c.separator;
        // The bound grows with the product of both lengths. For "a*a*a*a*b" on 40,000 characters
        // it is 10 times 40,001, or 400,010, times the factor.
        EXPECT_LE(steps, vl::TextPattern::kStepFactor * (c.separator.size() + 1) * (c.text.size() + 1))
            << c.separator << " on " << c.text.size() << " characters";
    }
}

TEST(VLString, RefusesAPatternAndTextTooLargeToMatchInBoundedMemory) {
    // 4,098 quantified items over 65,536 positions: more failure marks than the matcher keeps.
    std::string pattern = "a?x";
    // With the leading a? this makes 4,098 items, and 4,098 times 65,536 is 268,566,528 marks.
    for (int i = 0; i < 4097; ++i) pattern += "b?";
    EXPECT_THROW(vl::VLString::split(std::string(65536, 'b'), pattern), vl::Error);
    // The same pattern on a short text is matched.
    EXPECT_EQ(vl::VLString::split("bxb", pattern), std::vector<std::string>{"b"});
}

TEST(VLString, StartsWith) {
    EXPECT_TRUE(vl::VLString::startsWith("anything", ""));
    EXPECT_TRUE(vl::VLString::startsWith("vllibrary.VLStyle", "vllibrary."));
    EXPECT_FALSE(vl::VLString::startsWith("vl", "vllibrary"));
}

}  // namespace
