// Record proxies, lazy records and the generic iteration over both.
#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLazyTable.hpp"
#include "vllibrary/VLNonStandardTableUtil.hpp"
#include "vllibrary/VLTableProxy.hpp"

namespace {

using vl::Value;
using Util = vl::VLNonStandardTableUtil;

// Checks that lazy records force stored thunks only when their values are read, that proxies
// answer reads through a reader while hiding the record behind them, and that the generic helpers
// iterate, measure and copy both kinds as well as plain records. A helper drains an iteration into
// a list so order and nil values can be compared, and another supplies thunks that count their
// runs. The lazy and proxy iterations are contrasted on purpose: one walks a snapshot, the other
// the live record.
std::vector<std::pair<Value, Value>> drain(vl::PairIteration it) {
    std::vector<std::pair<Value, Value>> out;
    while (auto kv = it()) out.push_back(*kv);
    return out;
}

// A thunk that counts how often it ran.
Value countingThunk(int* runs, Value result) {
    // The counter is held by pointer, so it must outlive the thunk. The result is captured by
    // value and may itself be a thunk.
    return vl::VLLazyTable::thunk(vl::Function([runs, result](const vl::Args&) {
        ++*runs;
        return result;
    }));
}

TEST(VLLazyTable, ThunksAreForcedOnceOnTheirFirstRead) {
    // Only a function is deferred; wrapping a plain value gives the value itself.
    EXPECT_EQ(vl::VLLazyTable::thunk(5), Value(5));
    auto lazy = vl::VLLazyTable::create();
    lazy->set("plain", vl::VLLazyTable::thunk(5));
    EXPECT_EQ(lazy->get("plain"), Value(5));
    int runs = 0, innerRuns = 0;
    // The outer thunk yields another thunk. One read must force both and store the final "deep",
    // so the second read runs neither again.
    lazy->set("once", countingThunk(&runs, countingThunk(&innerRuns, "deep")));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(lazy->get("once"), Value("deep"));
    EXPECT_EQ(lazy->get("once"), Value("deep"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(innerRuns, 1);
    // An operation's name reads as the operation, whatever was stored there.
    lazy->set("len", 99);
    EXPECT_TRUE(lazy->get("len").isFunction());
}

TEST(VLLazyTable, TheLengthFollowsThePositions) {
    auto lazy = vl::VLLazyTable::create();
    struct Step {
        double key;
        Value value;
        double len;
    };
    int runs = 0;
    // The length is the highest position that holds something. Storing at 5 after 3 was removed
    // gives 5, and removing 5 falls back past the gaps to 2. Removing 1 changes nothing while 2 is
    // still held.
    const std::vector<Step> steps = {
        {1, "a", 1}, {2, "b", 2}, {3, "c", 3}, {3, {}, 2}, {5, countingThunk(&runs, "e"), 5},
        {5, {}, 2},  {1, {}, 2},  {2, {}, 0},
    };
    for (const auto& s : steps) {
        lazy->set(s.key, s.value);
        EXPECT_EQ(lazy->len(), s.len) << "after " << s.key;
    }
    // The thunk at position 5 counted towards the length without being run.
    EXPECT_EQ(runs, 0);
    auto gaps = vl::VLLazyTable::create();
    for (double k : {1, 2, 4}) gaps->set(k, k * 10);
    EXPECT_EQ(gaps->len(), 4);
    // Iteration stops at the gap at 3, so position 4 is not visited although the length is 4.
    auto visited = drain(gaps->arrayPairs());
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[1].second, Value(20));
    EXPECT_EQ(Util::generalLen(Value(gaps)), 4);
}

TEST(VLLazyTable, PairsWalkASnapshotOfValuesThenThunks) {
    auto lazy = vl::VLLazyTable::create();
    int runs = 0;
    lazy->set("v", 1);
    lazy->set("t", countingThunk(&runs, 2));
    lazy->set("gone", 3);
    auto it = lazy->pairs();
    auto first = it();
    lazy->set("added", 4);
    // The order of the plain values is not assumed: whichever of "v" and "gone" came first, the
    // other one, still unvisited, is removed.
    lazy->set(first->first.asString() == "gone" ? "v" : "gone", Value());
    std::vector<std::pair<Value, Value>> rest = drain(it);
    rest.insert(rest.begin(), *first);
    // The snapshot holds three keys. "added" came too late to appear, and the removed key still
    // takes its place.
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest.back().first, Value("t")) << "thunks come after the values";
    EXPECT_EQ(rest.back().second, Value(2));
    EXPECT_EQ(runs, 1);
    int nils = 0;
    for (const auto& [k, v] : rest) nils += v.isNil();
    EXPECT_EQ(nils, 1) << "the key removed meanwhile comes with nil";
    // next: the values' keys, then the thunks'.
    auto keys = vl::VLLazyTable::create();
    keys->set("x", 1);
    keys->set("y", countingThunk(&runs, 2));
    // A nil key starts the walk, and passing back the returned key continues it. The thunk's value
    // arrives already forced.
    auto [k1, v1] = Util::generalNext(Value(keys), Value());
    EXPECT_EQ(k1, Value("x"));
    auto [k2, v2] = Util::generalNext(Value(keys), k1);
    EXPECT_EQ(k2, Value("y"));
    EXPECT_EQ(v2, Value(2));
}

TEST(VLTableProxy, ARecordReadOnlyProxyShowsTheRecordAndDropsWrites) {
    // Writes are dropped in both modes; the debug option decides only whether a warning is logged.
    for (bool debug : {false, true}) {
        engine::AppOptions o;
        o.debug = debug;
        testing_support::TestApp t(o);
        auto& module = t->get<vl::VLTableProxy>();
        Value hidden = Value::record({{"a", Value::record({{"b", 1}})}, {"n", 2}});
        auto proxy = module.newReadOnly(hidden);
        auto a = proxy->get("a").asObjectOf<vl::TableProxy>();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->get("b"), Value(1));
        EXPECT_NE(proxy->get("a"), proxy->get("a")) << "a new proxy at each read";
        EXPECT_EQ(a->hidden(), hidden["a"]);
        proxy->set("n", 3);
        // The nested record was read through the proxy, so it is a read-only proxy too and its
        // write is dropped as well.
        a->set("b", 4);
        EXPECT_EQ(hidden["n"], Value(2));
        EXPECT_EQ(hidden["a"]["b"], Value(1));
        EXPECT_EQ(proxy->get("n"), Value(2));
        const auto lines = t->console().take();
        if (debug)
            EXPECT_EQ(lines, (std::vector<std::string>{
                                 "WARNING : VLTableProxy : trying to modify a read-only table at key\tn\t.",
                                 "WARNING : VLTableProxy : trying to modify a read-only table at key\tb\t."}));
        else
            EXPECT_TRUE(lines.empty());
        // The generic copy is a plain record equal to the hidden one; writing to it changes it alone.
        Value copy = Util::generalTableCopy(Value(proxy));
        ASSERT_TRUE(copy.isTable());
        // The copy is a separate record, so the two are compared by content through their JSON
        // text.
        EXPECT_EQ(vl::encodeJson(copy), vl::encodeJson(hidden));
        // The write goes into the nested record, which shows that the copy is deep and not only
        // one level.
        copy["a"].set("b", 9);
        EXPECT_EQ(hidden["a"]["b"], Value(1));
    }
}

TEST(VLTableProxy, AProxyIteratesTheLiveRecordThroughItsReads) {
    Value hidden = Value::array({"x", "y"});
    hidden.set("len", "hidden by the operation");
    // The reader marks strings with a prefix, so the checks can tell a value that passed through
    // it from one taken straight from the hidden record.
    auto proxy = vl::TableProxy::create(hidden, [](vl::TableProxy& p, const Value& key) {
        Value v = p.hidden().get(key);
        return v.isString() ? Value("read " + v.asString()) : v;
    });
    hidden.set(3, "z");  // later changes show through
    EXPECT_EQ(proxy->len(), 3);
    EXPECT_TRUE(proxy->get("len").isFunction());
    auto all = drain(proxy->pairs());
    // Three positions and the key "len" make four entries, including "z", which was added after
    // the proxy was created.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].second, Value("read z"));
    EXPECT_TRUE(all[3].second.isFunction()) << "the key named like an operation reads as the operation";
    // arrayPairs visits every position up to the length, also those that read nothing.
    auto holes = vl::TableProxy::create(
        Value::array({1, 2, 3}), [](vl::TableProxy&, const Value& key) { return key == Value(2) ? Value() : key; });
    // The reader returns nil for position 2, yet three entries come back. A lazy record's
    // iteration would have ended there.
    auto positions = drain(holes->arrayPairs());
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_TRUE(positions[1].second.isNil());
    // Without a reader the proxy holds only the four operations and what is written to it.
    auto bare = vl::TableProxy::create(Value::record({{"k", 1}}));
    EXPECT_TRUE(bare->get("k").isNil());
    bare->set("own", true);
    EXPECT_EQ(bare->get("own"), Value(true));
}

TEST(VLNonStandardTableUtil, PlainRecordsUseTheirOwnOperationsOrTheStandardOnes) {
    Value plain = Value::record({{"a", 1}, {"b", Value::array({1, 2})}});
    EXPECT_EQ(drain(Util::generalPairs(plain)).size(), 2u);
    EXPECT_EQ(Util::generalLen(Value::array({1, 2, 3})), 3);
    auto arr = Value::array({1, 2});
    arr.set(4, 4);
    EXPECT_EQ(drain(Util::generalIpairs(arr)).size(), 2u) << "the standard form stops at the first gap";
    // A record with a function under "len" and "pairs".
    Value custom = Value::table();
    custom.set("len", vl::Function([](const vl::Args&) { return Value(42); }));
    custom.set("pairs", vl::Function([](const vl::Args&) {
                   // The flag is shared with the inner function because it must survive from one
                   // step to the next. The first step returns a key and value pair, the second
                   // nil, which ends the iteration.
                   auto done = std::make_shared<bool>(false);
                   return Value(vl::Function([done](const vl::Args&) {
                       if (*done) return Value();
                       *done = true;
                       return Value::array({"only", "one"});
                   }));
               }));
    // The record is empty, so 42 can only come from its own "len" function.
    EXPECT_EQ(Util::generalLen(custom), 42);
    auto pairs = drain(Util::generalPairs(custom));
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].second, Value("one"));
    // A copy of a lazy record forces its thunks; a record that holds itself is refused.
    auto lazy = vl::VLLazyTable::create();
    lazy->set("t", vl::VLLazyTable::thunk(vl::Function([](const vl::Args&) { return Value(7); })));
    lazy->set("r", Value::record({{"x", 1}}));
    Value copy = Util::generalTableCopy(Value(lazy));
    EXPECT_EQ(copy["t"], Value(7));
    EXPECT_EQ(copy["r"]["x"], Value(1));
    Value loop = Value::table();
    loop.set("self", loop);
    // A record that contains itself would make a deep copy endless, so an error is expected, and
    // protectedCall hands it back as a value that tests true.
    EXPECT_TRUE(vl::protectedCall([&] { Util::generalTableCopy(loop); }));
    // The cycle is undone before the test ends, so the record no longer holds itself.
    loop.set("self", Value());
}

}  // namespace
