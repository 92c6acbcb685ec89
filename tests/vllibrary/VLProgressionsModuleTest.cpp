// The progression functions: each factory's values, the table's live reading, the factorial's
// table filling as it is read and its indexes without a factorial, and the module's face.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLProgressionsModule.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Value;
namespace p = vl::progressions;

// Calls the functions made by the factories with one index each and compares the results. An empty
// optional stands for an index without a value, which is different from infinity: 171! has a
// value, the factorial of -1 has none.
TEST(VLProgressionsModule, EachFactorysValues) {
    struct Case {
        const char* what;
        vl::Progression f;
        double index;
        std::optional<double> expected;
    };
    // Indexes count from 1, so 2 gives 20. Index 0 and those past 3 have no entry and give the
    // last one, 30.
    const Value table = Value::array({10, 20, 30});
    // tgamma(n + 1) is n!, so tgamma(171) is the expected 170!. linear(100, 50) is a times the
    // index plus b: 100 x 3 + 50 = 350.
    const std::vector<Case> cases = {
        {"a table's entry", p::tableProgression(table), 2, 20},
        {"below the table: its last entry", p::tableProgression(table), 0, 30},
        {"past the table", p::tableProgression(table), 4, 30},
        {"far past the table", p::tableProgression(table), 100, 30},
        {"an empty table", p::tableProgression(Value::table()), 1, std::nullopt},
        {"0!", p::factorial(), 0, 1},
        {"1!", p::factorial(), 1, 1},
        {"5!", p::factorial(), 5, 120},
        {"170!, the largest finite", p::factorial(), 170, std::tgamma(171.0)},
        {"171! is infinite", p::factorial(), 171, HUGE_VAL},
        {"no factorial of a negative index", p::factorial(), -1, std::nullopt},
        {"no factorial of a fraction", p::factorial(), 2.5, std::nullopt},
        {"linear() is the index", p::linear(), 7, 7},
        {"linear(100, 50) of 3", p::linear(100, 50), 3, 350},
        {"2 to the 0", p::exponential(2), 0, 1},
        {"2 to the 10", p::exponential(2), 10, 1024},
        {"a constant", p::constant(7), 12345, 7},
    };
    for (const auto& c : cases) {
        const auto got = c.f(c.index);
        // Stops the test when only one side has a value, so that neither optional is read while
        // empty below.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (c.expected) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.what;
        }
    }
}

TEST(VLProgressionsModule, TheTableIsReadAtEachCallAndAnIndexFarOutIsCheap) {
    Value table = Value::array({5});
    auto f = p::tableProgression(table);
    EXPECT_EQ(f(3), 5);
    // Pushes into the very table that f was made from. Index 2 was past the end before and would
    // have given 5; now it is an entry of its own.
    table.asTable()->push(Value(8));
    EXPECT_EQ(f(2), 8) << "a later change of the table shows";
    // A factorial far above 170 is infinity at once, with no table filled up to it.
    auto factorial = p::factorial();
    EXPECT_EQ(factorial(1e12), HUGE_VAL);
    // A small index after the huge one still gives its exact value, so the early answer of
    // infinity leaves the function usable.
    EXPECT_EQ(factorial(20), 2432902008176640000.0);
}

// The module returns script functions that can be called directly with an index. Where the C++
// progression gives an empty optional, the script caller gets nil.
TEST(VLProgressionsModule, TheModulesFunctionsGiveFunctionValues) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLProgressionsModule));
    Value linear = module.get("linear").call({});
    EXPECT_EQ(linear(4), Value(4)) << "the defaults a = 1, b = 0";
    EXPECT_EQ(module.get("linear").call({2, 1})(5), Value(11));
    EXPECT_EQ(module.get("factorial").call({})(6), Value(720));
    EXPECT_TRUE(module.get("factorial").call({})(-2).isNil());
    EXPECT_TRUE(module.get("tableProgression").call({Value::table()})(1).isNil());
    EXPECT_EQ(module.get("exponential").call({3})(2), Value(9));
    // Unlike linear, whose arguments have defaults, exponential needs its base. The error comes
    // when the function is made, before any index is given.
    EXPECT_EQ(testing_support::errorOf([&] { module.get("exponential").call({}); }),
              "ERROR : VLProgressionsModule : exponential - argument #1 expected number, got nil");
}

}  // namespace
