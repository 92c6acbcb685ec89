// The parental gate on a content stack, driven through the real touch path and back key on the
// virtual clock: the questions it draws, right and wrong answers (a leading 0 too) reported only
// once the gate has left, presses after the second digit swallowed, erase, the close button, the
// back key (ignored while the box grows, then closing with no callback), a gate without
// callbacks, the keypad's layout, and the module's face completing the caller's parameters.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Text.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLContents/VLContentParentalGate/VLContentParentalGate.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using content_testing::Clock;
using testing_support::TestApp;
using vl::ContentParentalGate;
using vl::Value;
namespace lib = vl::modules;

// Key positions are relative to the centre of the box, so press adds these to get screen
// coordinates: key 7 at (-55, -50) is tapped at (105, 190).
constexpr double kCentreX = 160, kCentreY = 240;  // the box group on screen

// Gives "?" for a null object or one that is not a text, so a wrong object shows up as a failed
// comparison instead of a null dereference.
std::string textOf(const engine::DisplayObjectPtr& o) {
    auto text = std::dynamic_pointer_cast<engine::Text>(o);
    return text ? text->text() : "?";
}

// Fixture for one gate at a time. A test calls open, then opened to let the box finish growing,
// and then drives the gate with press and type; expectLeavesThenCalls checks the close that
// follows. The order matters because the clock's times count from the last mark, which open sets.
struct Gate : ::testing::Test {
    TestApp t;
    Clock clock{*t};
    std::vector<std::string> calls;
    std::shared_ptr<vl::ContentStack> stack;
    std::shared_ptr<ContentParentalGate> gate;

    void SetUp() override { t->console().capture(); }
    // Pushed and started on a stack of its own, with every callback recorded.
    void open(bool callbacks = true) {
        // Each call replaces the stack and the gate, so a test can open several gates in a row
        // without one affecting the next.
        stack = vl::ContentStack::create(*t);
        stack->gameObject_start();
        Value params = Value::table();
        if (callbacks)
            for (const char* name : {"onRightAnswerEvent", "onWrongAnswerEvent", "onCloseEvent"})
                params.set(name, vl::Function([this, name](const vl::Args&) {
                               // The name points to a string literal, so the pointer captured by
                               // value stays valid long after the loop has ended.
                               calls.push_back(name);
                               return Value();
                           }));
        // Marked before the push, so that the 500 ms in opened are counted from the moment the
        // gate starts.
        clock.mark();
        gate = std::dynamic_pointer_cast<ContentParentalGate>(stack->pushContentAndStart(
            Value(vl::libModule(*t, lib::VLContents::VLContentParentalGate::VLContentParentalGate)), {params}));
        ASSERT_TRUE(gate);
    }
    // Must directly follow open: after another mark the same 500 ms would be counted from a later
    // moment.
    void opened() { clock.at(500); }
    void press(const engine::GroupPtr& key) {
        // A failed assertion returns from this helper alone, so a missing key is reported without
        // being dereferenced, and the test goes on.
        ASSERT_TRUE(key);
        content_testing::tap(*t, kCentreX + key->x(), kCentreY + key->y());
    }
    void type(const std::string& digits) {
        for (char d : digits) press(gate->digitKey(d - '0'));
    }
    std::string answer() const { return std::to_string(gate->correctAnswer()); }
    // The gate's close takes 350 ms from the last press; the callback comes after it has left.
    void expectLeavesThenCalls(const std::string& call, bool markNow = true) {
        // A test that does more after the deciding press sets the mark itself and passes false, so
        // that the close is still timed from that press.
        if (markNow) clock.mark();
        // 340 and 350 bracket the close. At 340 the gate is still on the stack and has reported
        // nothing; at 350 it has been removed and the one expected callback has run.
        clock.at(340);
        EXPECT_TRUE(calls.empty());
        EXPECT_FALSE(gate->isRemoved());
        clock.at(350);
        EXPECT_TRUE(gate->isRemoved());
        EXPECT_EQ(stack->getAmountContents(), 0);
        EXPECT_EQ(calls, std::vector<std::string>{call});
    }
};

TEST_F(Gate, AsksTwoSummandsOfAtLeastTwoDigitsWhoseSumHasTwoDigits) {
    std::vector<std::shared_ptr<ContentParentalGate>> gates;
    bool sawSmallSummand = false;
    // The questions are drawn at random, so the bounds are checked on 300 of them. With an answer
    // of 37 and a first summand of 7 the text must read "07 + 30 = ".
    for (int i = 0; i < 300; ++i) {
        auto g = ContentParentalGate::create(*t, nullptr);
        const int answer = g->correctAnswer(), first = g->firstSummand();
        ASSERT_GE(answer, 10);
        ASSERT_LE(answer, 99);
        ASSERT_GE(first, 1);
        // An upper bound of answer - 1 keeps the second summand at 1 or more, just as the lower
        // bound does for the first.
        ASSERT_LE(first, answer - 1);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%02d + %02d = ", first, answer - first);
        EXPECT_EQ(textOf(g->question()), expected);
        sawSmallSummand = sawSmallSummand || first < 10;
    }
    EXPECT_TRUE(sawSmallSummand);  // so a leading zero was shown ("07 + ...")
    // The question ends where the answer holder begins: (40 - 23) in the box group.
    auto g = ContentParentalGate::create(*t, nullptr);
    // The centre plus half the width is the right edge of the text, which must be at 17 however
    // wide the question is.
    EXPECT_DOUBLE_EQ(g->question()->x() + g->question()->width() / 2, 40 - 23);
    EXPECT_DOUBLE_EQ(g->question()->y(), -112);
}

TEST_F(Gate, TheKeypadReadsSevenEightNineDownToZeroAndErase) {
    open();
    const struct {
        int digit;
        double x, y;
    } keys[] = {{7, -55, -50}, {8, 0, -50}, {9, 55, -50}, {4, -55, 5}, {5, 0, 5}, {6, 55, 5},
                {1, -55, 60},  {2, 0, 60},  {3, 55, 60},  {0, 0, 115}};
    // The columns lie at -55, 0 and 55 and the rows at -50, 5, 60 and 115; the last row holds 0 in
    // the middle and erase to its right.
    for (const auto& k : keys) {
        EXPECT_EQ(gate->digitKey(k.digit)->x(), k.x) << k.digit;
        EXPECT_EQ(gate->digitKey(k.digit)->y(), k.y) << k.digit;
    }
    ASSERT_TRUE(gate->eraseKey());
    EXPECT_EQ(gate->eraseKey()->x(), 55);
    EXPECT_EQ(gate->eraseKey()->y(), 115);
    // The expected centre is (105, -145), five units inside the top right corner of a box 220 wide
    // and 300 high.
    EXPECT_EQ(gate->closeButton()->x(), 220 / 2 - 5);
    EXPECT_EQ(gate->closeButton()->y(), -300 / 2 + 5);
}

TEST_F(Gate, TheRightTwoDigitsPassOnceTheGateHasLeft) {
    open();
    opened();
    // One digit is only shown; the gate decides on the second, without a key to confirm.
    type(answer().substr(0, 1));
    EXPECT_EQ(textOf(gate->answerText()), answer().substr(0, 1));
    type(answer().substr(1));
    clock.mark();
    EXPECT_FALSE(gate->active());
    // Presses while it closes are swallowed by the stack's lock.
    type("1");
    press(gate->closeButton());
    expectLeavesThenCalls("onRightAnswerEvent", false);
    // Long after the close the count is still one, so the swallowed presses, the close button
    // among them, did not report anything later.
    clock.at(1000);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Gate, AnyOtherTwoDigitsFailWithNoSecondTry) {
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        // expectLeavesThenCalls compares the whole list, so a call left from the previous variant
        // would fail the next one.
        calls.clear();
        open();
        opened();
        const std::string right = answer();
        std::string wrong;
        // For a right answer of 37 the three variants type 03, 73 and 38.
        if (variant == 0) wrong = "0" + right.substr(0, 1);                                  // a leading 0
        // The first character is made a string because adding two chars would add their codes as
        // integers.
        if (variant == 1) wrong = std::string(1, right[1]) + right[0];                        // reversed
        // 99 goes down to 98, since 100 would have three digits and the gate decides after two.
        if (variant == 2) wrong = std::to_string(right == "99" ? 98 : std::stoi(right) + 1);  // one more
        // Reversing an answer with two equal digits, such as 44, gives the right answer again; 10
        // is typed in that case.
        if (wrong == right) wrong = right == "10" ? "11" : "10";
        type(wrong);
        expectLeavesThenCalls("onWrongAnswerEvent");
    }
}

TEST_F(Gate, EraseTakesBackTheLastDigitAndNothingOnAnEmptyAnswer) {
    open();
    opened();
    // With nothing typed yet, erase leaves the answer empty and the gate open.
    press(gate->eraseKey());
    EXPECT_EQ(gate->typed(), "");
    type("0");
    EXPECT_EQ(textOf(gate->answerText()), "0");
    press(gate->eraseKey());
    EXPECT_EQ(gate->typed(), "");
    EXPECT_EQ(textOf(gate->answerText()), "");
    // The erased 0 must not count as a first digit: both digits of the answer are still accepted
    // and pass.
    type(answer());
    expectLeavesThenCalls("onRightAnswerEvent");
}

TEST_F(Gate, TheCloseButtonReportsAClose) {
    open();
    opened();
    press(gate->closeButton());
    expectLeavesThenCalls("onCloseEvent");
}

TEST_F(Gate, TheBackKeyIsIgnoredWhileTheBoxGrowsThenClosesWithoutACallback) {
    open();
    auto& keys = *t->get<vl::BackKeyListeners>().getSharedInstance();
    // At 100 ms the box is still growing. The press is dropped and not kept for later: at 500 ms
    // the gate is active, with its one listener in place and the keys unlocked.
    clock.at(100);
    content_testing::pressBack(*t);
    clock.at(500);
    EXPECT_TRUE(gate->active());
    EXPECT_FALSE(keys.isLocked());
    EXPECT_EQ(keys.listeners().size(), 1u);
    content_testing::pressBack(*t);
    EXPECT_FALSE(gate->active());
    EXPECT_TRUE(keys.listeners().empty());  // deactivated: its listener is gone
    clock.mark();
    clock.at(400);
    EXPECT_TRUE(gate->isRemoved());
    // All three callbacks were given to open, the close callback too, yet closing by the back key
    // runs none of them.
    EXPECT_TRUE(calls.empty());
}

TEST_F(Gate, WithoutCallbacksItBehavesTheSame) {
    open(false);
    opened();
    type(answer());
    clock.mark();
    clock.at(400);
    EXPECT_TRUE(gate->isRemoved());
    // A second gate, on a new stack, takes the other way out: the close button without a callback
    // to report to.
    open(false);
    opened();
    press(gate->closeButton());
    clock.mark();
    clock.at(400);
    EXPECT_TRUE(gate->isRemoved());
}

TEST_F(Gate, TheFaceCompletesTheParametersWithTheDefaultStylesheet) {
    stack = vl::ContentStack::create(*t);
    stack->gameObject_start();
    const Value params = Value::table();
    const Value module = vl::require(*t, vl::libModule(*t, lib::VLContents::VLContentParentalGate::VLContentParentalGate));
    // The content is made through the module without being pushed or started, which is why it
    // reports itself as not active at the end.
    const Value content = module.get("new").call({Value(stack), params});
    auto made = vl::objectOf<ContentParentalGate>(content);
    ASSERT_TRUE(made);
    // The stylesheet is read from the caller's own table, so the module has filled in the default
    // there and not in a copy.
    EXPECT_TRUE(params.get("stylesheet").isTable());
    EXPECT_EQ(params.get("stylesheet").get("boxDimensions").get("height"), Value(300));
    EXPECT_EQ(content.get("checkAnswer").call({content, std::to_string(made->correctAnswer())}), Value(true));
    // For an answer of 37 this passes "037", which equals 37 as a number but is refused: a leading
    // 0 makes the answer wrong.
    EXPECT_EQ(content.get("checkAnswer").call({content, "0" + std::to_string(made->correctAnswer())}), Value(false));
    EXPECT_EQ(content.get("active"), Value(false));
}

}  // namespace
