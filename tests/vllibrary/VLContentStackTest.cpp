// The content stack: its index rules, the order in which covered contents leave, the stop of
// the stack, unknown paths and the placeholder, the loading flow, and the stack's dynamic face.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLContents/VLContentLoading/VLContentLoading.hpp"
#include "vllibrary/VLDefaultContent.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTouchLocker.hpp"

namespace {

using testing_support::TestApp;
using vl::Args;
using vl::ContentStack;
using vl::Value;
namespace lib = vl::modules;

// A content module whose contents have the life cycle and log their hooks: "<name> start a b"
// with the arguments after the stack, which each hook checks is the content's stack.
struct Recorder {
    // Only a reference, so the app must outlive the recorder; the fixture declares the app first
    // for that reason.
    engine::App& app;
    std::vector<std::string> log;

    // Builds a module as the stack expects it: a record whose "new" is called with the stack first
    // and then the arguments of the push. The functions keep a pointer to this recorder, so it
    // must stay in place for as long as the contents can still call them.
    Value module(const std::string& name) {
        return Value::record({{"new", vl::Function([this, name](const Args& a) {
                                   // Weakly: the stack holds its contents, and they their hooks.
                                   const std::weak_ptr<ContentStack> stack = a.at(0).asObjectOf<ContentStack>();
                                   // Makes the callback for one event. Start and stop share the
                                   // same layout, the stack at index 0 and the caller's arguments
                                   // from index 1, so one lambda serves both.
                                   auto hook = [this, name, stack](const char* what) {
                                       return [this, name, stack, what](vl::GameObject&, const Args& args) {
                                           std::string line = name + " " + what;
                                           EXPECT_EQ(args.at(0).asObjectOf<ContentStack>(), stack.lock()) << line;
                                           // The inner += returns the line itself, so each
                                           // argument is appended after a space: "u start" with
                                           // the argument 7 becomes "u start 7".
                                           for (std::size_t i = 1; i < args.size(); ++i) (line += ' ') += args[i].toString();
                                           log.push_back(line);
                                       };
                                   };
                                   std::string made = name + " new";
                                   for (std::size_t i = 1; i < a.size(); ++i) (made += ' ') += a[i].toString();
                                   log.push_back(made);
                                   return Value(vl::GameObjectGroup::create(
                                       app, {.onStart = hook("start"), .onStop = hook("stop")}));
                               })}});
    }
    // Hands over the log and leaves it empty, so the next comparison sees only what happened since
    // this call.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

// The members depend on their order: the app comes first, then the recorder and the stack that use
// it. Destruction runs the other way, so the stack is released before the recorder its contents'
// hooks point to. The stack is started in SetUp because marking a covered content needs a started
// stack.
struct ContentStackTest : ::testing::Test {
    TestApp t;
    Recorder r{*t, {}};
    std::shared_ptr<ContentStack> stack = ContentStack::create(*t);
    void SetUp() override { stack->gameObject_start(); }
    // Pushes without starting and passes the name as the one extra argument, which is why the log
    // reads "a new a".
    engine::DisplayObjectPtr push(const std::string& name, std::optional<int> index = std::nullopt) {
        return stack->pushContentAtIndex(index, r.module(name), {Value(name)});
    }
    content_testing::Clock clock{*t};
    void mark() { clock.mark(); }
    void at(double ms) { clock.at(ms); }
    // Starts a content by hand after a plain push. The stack is put in front of the arguments, as
    // the recorder's hooks check for it there. The content must have a life cycle, since the
    // result of the cast is used unchecked.
    void start(const engine::DisplayObjectPtr& content, const Args& args = {}) {
        Args withStack{stack->value()};
        withStack.insert(withStack.end(), args.begin(), args.end());
        std::dynamic_pointer_cast<vl::GameObject>(content)->gameObject_start(withStack);
    }
    // Raw pointers of the contents, the bottom one first, in a form that compares directly with an
    // expected list.
    std::vector<engine::DisplayObject*> order() const {
        std::vector<engine::DisplayObject*> out;
        for (const auto& c : stack->contents()) out.push_back(c.get());
        return out;
    }
};

TEST_F(ContentStackTest, PushesTakeTheirPlaceByTheIndexRules) {
    struct Case {
        std::optional<int> index;
        int position;  // of the new content among three
    };
    // With a and b on the stack, absent and 0 both mean the top, position 3. A negative index
    // counts down from there, so -1 lands just under b at 2 and -2 at the bottom; a positive one
    // is the position itself, counted from the bottom.
    for (const Case c : {Case{std::nullopt, 3}, Case{0, 3}, Case{-1, 2}, Case{-2, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        auto s = ContentStack::create(*t);
        s->gameObject_start();
        auto a = s->pushContent(r.module("a")), b = s->pushContent(r.module("b"));
        auto made = s->pushContentAtIndex(c.index, r.module("c"));
        const std::string what = c.index ? std::to_string(*c.index) : "absent";
        EXPECT_EQ(s->getIndexOfContent(made.get()), c.position) << what;
        // Wherever c goes in, a and b must keep their order relative to each other.
        EXPECT_LT(*s->getIndexOfContent(a.get()), *s->getIndexOfContent(b.get())) << what;
        // The display mirrors the stack, the bottom content first.
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(s->contentsGroup()->child(i - 1), s->peekContent(i)) << what;
    }
    // Pushing makes the content, with the push's arguments after the stack, and starts nothing.
    r.take();
    push("d");
    EXPECT_EQ(r.take(), std::vector<std::string>{"d new d"});
}

TEST_F(ContentStackTest, PeeksReadTheTopFromAbsentZeroAndMinusOne) {
    // On an empty stack each of these forms gives null instead of an error.
    for (std::optional<int> index : {std::optional<int>(), std::optional<int>(0), std::optional<int>(-1),
                                     std::optional<int>(1), std::optional<int>(-2)})
        EXPECT_EQ(stack->peekContent(index), nullptr);
    auto a = push("a"), b = push("b");
    EXPECT_EQ(stack->peekContent(), b);
    EXPECT_EQ(stack->peekContent(0), b);
    EXPECT_EQ(stack->peekContent(-1), b);
    // Here -1 is the top itself, unlike in a push, where -1 goes under the top. With two contents
    // -2 is the bottom one, and -3 and 3 fall outside and give null.
    EXPECT_EQ(stack->peekContent(-2), a);
    EXPECT_EQ(stack->peekContent(1), a);
    EXPECT_EQ(stack->peekContent(-3), nullptr);
    EXPECT_EQ(stack->peekContent(3), nullptr);
    EXPECT_EQ(stack->getAmountContents(), 2);
}

TEST_F(ContentStackTest, PopsStopAndRemoveAndRefuseWhatIsNotThere) {
    // Popping an empty stack gives null and a console warning, while popping at an index that does
    // not exist raises an error, as checked further down.
    EXPECT_EQ(stack->popContent(), nullptr);
    EXPECT_TRUE(t->console().contains(
        "WARNING : VLContentStack : attempting to popContent on an empty contentStack ."));
    auto a = push("a"), b = push("b");
    start(a);
    start(b);
    // Stopping alone does not remove a: it stays on the stack, so the pop at index 1 still finds
    // it.
    stack->stopContent(a, {Value("x")});
    EXPECT_EQ(r.take(), (std::vector<std::string>{"a new a", "b new b", "a start", "b start", "a stop x"}));
    EXPECT_EQ(testing_support::errorOf([&] { stack->popContentAtIndex(5); }),
              "WARNING : VLContentStack : popContentAtIndex : there is no content at index 5 .");
    // The message names the resolved position, not the index given: with two contents, -3 becomes
    // 2 + 1 - 3 = 0.
    EXPECT_EQ(testing_support::errorOf([&] { stack->popContentAtIndex(-3); }),
              "WARNING : VLContentStack : popContentAtIndex : there is no content at index 0 .");

    EXPECT_EQ(ContentStack::of(*b), stack);
    EXPECT_EQ(stack->popContentAtIndex(1, {Value("why")}), a);  // stopped already: no second stop
    EXPECT_TRUE(a->isRemoved());
    // The link from a content to its stack is cleared by the pop.
    EXPECT_EQ(ContentStack::of(*a), nullptr);
    EXPECT_EQ(stack->popContent({Value("why")}), b);
    EXPECT_TRUE(stack->isEmpty());
    EXPECT_EQ(r.take(), (std::vector<std::string>{"b stop why"}));
}

TEST_F(ContentStackTest, CoveredContentsThatFinishedLeaveOnceExposed) {
    // Pushed from the bottom to the top, so d covers the other three.
    auto a = push("a"), b = push("b"), c = push("c"), d = push("d");
    for (const auto& content : {a, b, c, d}) start(content, {});
    r.take();
    // b and c finish while d covers them: both are stopped and stay.
    EXPECT_EQ(stack->popOrStopContent(b), b);
    EXPECT_EQ(stack->popOrStopContent(c), c);
    // Finishing under a cover changes nothing in the order; the two are only stopped and marked to
    // leave later.
    EXPECT_EQ(order(), (std::vector<engine::DisplayObject*>{a.get(), b.get(), c.get(), d.get()}));
    EXPECT_TRUE(stack->willAutoPop(b.get()));
    EXPECT_EQ(r.take(), (std::vector<std::string>{"b stop", "c stop"}));
    // One pop of d takes the run of marked contents with it; a stays.
    stack->popContent({Value("now")});
    // With d gone, c is exposed and marked, so it leaves, and then b likewise; a carries no mark,
    // so the run ends there.
    EXPECT_EQ(order(), (std::vector<engine::DisplayObject*>{a.get()}));
    EXPECT_TRUE(b->isRemoved() && c->isRemoved() && d->isRemoved());
    EXPECT_EQ(r.take(), (std::vector<std::string>{"d stop now"}));  // b and c were stopped already
    // The top leaves at once.
    EXPECT_EQ(stack->popOrStopContent(a), a);
    EXPECT_TRUE(stack->isEmpty());
}

TEST_F(ContentStackTest, PushingUnderAContentTakesItsPlace) {
    auto a = push("a"), b = push("b");
    // The new content takes b's position 2 and moves b up to 3. Its argument 7 reaches the start
    // hook as well.
    auto under = stack->pushUnderContentAndStart(b, r.module("u"), {Value(7)});
    EXPECT_EQ(order(), (std::vector<engine::DisplayObject*>{a.get(), under.get(), b.get()}));
    // Taking the log here also empties it, so the check at the end of the test covers just the two
    // refused pushes.
    EXPECT_EQ(r.take().back(), "u start 7");
    // Under a content that is not on the stack: nothing.
    auto stranger = vl::GameObjectGroup::create(*t);
    // A refused push does not even make the content: the module's "new" is not called, as the
    // empty log shows.
    EXPECT_EQ(stack->pushUnderContent(stranger, r.module("x")), nullptr);
    EXPECT_EQ(stack->pushUnderContentAndStart(nullptr, r.module("x")), nullptr);
    EXPECT_EQ(stack->getAmountContents(), 3);
    EXPECT_TRUE(r.take().empty());
}

TEST_F(ContentStackTest, StoppingTheStackStopsEveryContentTopFirst) {
    auto a = push("a"), b = push("b");
    start(a, {});
    start(b, {});
    // Covered by b, a is stopped now and stays on the stack with a mark, so the stack's own stop
    // meets a content that has already been stopped.
    stack->popOrStopContent(a);  // marked
    r.take();
    stack->gameObject_stop({Value("bye")});
    // Only b hears the stop with its argument; a was stopped before and gets no second one, but
    // both are gone afterwards and the mark with them.
    EXPECT_EQ(r.take(), (std::vector<std::string>{"b stop bye"}));
    EXPECT_TRUE(stack->isEmpty());
    EXPECT_FALSE(stack->hasMarks());
    // Not started, a covered content cannot be marked.
    auto c = push("c");
    // d is there to cover c; without a cover there would be no reason to mark it.
    push("d");
    EXPECT_EQ(testing_support::errorOf([&] { stack->setWillPopContent(c); }),
              "ERROR : VLContentStack : setWillPopContent - the stack is not started");
}

TEST_F(ContentStackTest, UnknownPathsPushThePlaceholderAndModulesHaveNoPath) {
    const std::string placeholder = vl::libModule(*t, lib::VLDefaultContent);
    // Three ways lead to the placeholder here: a path that names no module, a value that is
    // neither path nor module, and the placeholder's own path.
    auto unknown = stack->pushContent(Value("vllibrary.VLContents.NoSuchContent"));
    auto notModule = stack->pushContent(Value(42));
    auto module = stack->pushContent(r.module("m"));
    auto byPath = stack->pushContent(Value(placeholder));
    for (const auto& c : {unknown, notModule, byPath}) {
        auto shown = std::dynamic_pointer_cast<vl::DefaultContent>(c);
        ASSERT_TRUE(shown);
        EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(shown->label())->text(), "ContentStack\nDefault Content");
        // Pushed but not started, the placeholder has not begun its fade and is still fully
        // transparent.
        EXPECT_EQ(shown->alpha(), 0);
        // The path reported is that of the placeholder, not the unknown one that was asked for.
        EXPECT_EQ(stack->getPathOfContent(c.get()), placeholder);
    }
    EXPECT_EQ(stack->getPathOfContent(module.get()), std::nullopt);
    EXPECT_FALSE(t->console().contains("NoSuchContent"));  // no error, no report
}

TEST_F(ContentStackTest, ThePlaceholderFadesInAndLeavesWhenTouched) {
    auto under = push("under");
    start(under, {});
    mark();
    auto shown = std::dynamic_pointer_cast<vl::DefaultContent>(stack->pushContentAndStart(Value(0)));
    // The stack is locked against touches while the placeholder fades in; the lock is released at
    // 500 ms, together with full opacity.
    EXPECT_TRUE(vl::TouchLocker::touchLockOf(*stack));
    at(499);
    EXPECT_LT(shown->alpha(), 1);
    at(500);
    EXPECT_EQ(shown->alpha(), 1);
    EXPECT_FALSE(vl::TouchLocker::touchLockOf(*stack));
    // A touch beside the square reaches what lies under it; one on the square finishes it.
    auto& touch = t->get<engine::TouchInput>();
    touch.touchBegan(1, 10, 10);
    touch.touchEnded(1, 10, 10);
    // The touches are followed by one frame before the result is read, so that they have been
    // handled by then.
    t->runtime().advanceFrames(1);
    EXPECT_TRUE(shown->active());
    // (160, 240) is the middle of the 320 by 480 screen, where the square lies.
    touch.touchBegan(2, 160, 240);
    touch.touchEnded(2, 160, 240);
    t->runtime().advanceFrames(1);
    EXPECT_FALSE(shown->active());
    // Fading out locks the stack again. The lock must be gone once the placeholder has left, or
    // the content beneath could not be touched.
    EXPECT_TRUE(vl::TouchLocker::touchLockOf(*stack));
    mark();
    at(500);
    EXPECT_TRUE(shown->isRemoved());
    EXPECT_EQ(stack->peekContent(), under);
    EXPECT_FALSE(vl::TouchLocker::touchLockOf(*stack));
}

TEST_F(ContentStackTest, TheLoadingFlowOnTheSimulatorAndOnADevice) {
    std::vector<std::string> calls;
    // The callback records how many contents the stack holds when it runs. "callback 0" therefore
    // means that the loading content has already left and the next content is not yet there.
    auto loadingConfig = [&](std::optional<double> time) {
        return vl::LoadingContentParams{.callback = [&] { calls.push_back("callback " + std::to_string(stack->getAmountContents())); },
                                        .loadingTime = time};
    };
    // The simulator: one frame later, without the loading content.
    vl::setGlobal(*t, "platform", Value::record({{"simulator", true}}));
    stack->pushContentAndStartWithConfigurableLoading(loadingConfig(std::nullopt), r.module("s"), {Value(1)});
    // Nothing is pushed within the call itself, even on the simulator; the callback and the
    // content follow with the next frame.
    EXPECT_TRUE(stack->isEmpty());
    t->runtime().advanceFrames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"callback 0"});
    EXPECT_EQ(r.take(), (std::vector<std::string>{"s new 1", "s start 1"}));
    stack->popAllContents();
    r.take();

    // A device: the loading content first, for its time; the callback, then the content.
    vl::setGlobal(*t, "platform", Value::record({{"android", true}}));
    calls.clear();
    // Without a time the loading content stays for its default of 5000 ms; with 800 it leaves at
    // 800.
    for (std::optional<double> time : {std::optional<double>(), std::optional<double>(800)}) {
        stack->pushContentAndStartWithConfigurableLoading(loadingConfig(time), r.module("d"));
        auto loading = std::dynamic_pointer_cast<vl::ContentLoading>(stack->peekContent());
        mark();
        ASSERT_TRUE(loading);
        EXPECT_EQ(stack->getPathOfContent(loading.get()),
                  vl::libModule(*t, lib::VLContents::VLContentLoading::VLContentLoading));
        const double ms = time.value_or(5000);

        at(ms - 1);
        EXPECT_EQ(stack->peekContent(), loading);
        // The wanted content is not even made while the loading content shows; both "new" and
        // "start" come when its time is up.
        EXPECT_TRUE(r.take().empty());
        at(ms);
        EXPECT_TRUE(loading->isRemoved());
        EXPECT_EQ(calls.back(), "callback 0");
        EXPECT_EQ(r.take(), (std::vector<std::string>{"d new", "d start"}));
        // Each round must begin with an empty stack, since the callback's count is expected to be
        // 0.
        stack->popAllContents();
        r.take();
    }
    // Without a configuration: the same, without a callback.
    mark();
    stack->pushContentAndStartWithLoading(r.module("n"));
    at(5000);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"n new", "n start"}));
}

TEST_F(ContentStackTest, TheStackSpansTheScreenAndSitsOnTopOfTheStage) {
    const auto& stage = t->get<engine::Display>().stage();
    // The last child of the stage is drawn above the others, so the stack lies over whatever was
    // there before.
    EXPECT_EQ(stage->children().back(), stack);
    const engine::Bounds b = stack->extent()->contentBounds();
    // The extent reaches 8 units past the 320 by 480 screen on each side: 320 + 16 = 336 and 480 +
    // 16 = 496, starting at -8.
    EXPECT_DOUBLE_EQ(b.xMin, -8);
    EXPECT_DOUBLE_EQ(b.yMin, -8);
    EXPECT_DOUBLE_EQ(b.width(), 336);
    EXPECT_DOUBLE_EQ(b.height(), 496);
    // The extent only gives the stack its size: it is not drawn and must not catch touches meant
    // for the contents.
    EXPECT_FALSE(stack->extent()->isVisible());
    EXPECT_FALSE(stack->extent()->isHitTestable());
    auto sized = ContentStack::create(*t, {.width = 100, .height = 50, .anchorX = 0, .anchorY = 0});
    // With the anchor at 0 the left edge lies on the stack's origin, so the extent runs from 0 to
    // 100.
    EXPECT_DOUBLE_EQ(sized->extent()->contentBounds().xMin, 0);
    EXPECT_DOUBLE_EQ(sized->extent()->contentBounds().width(), 100);
}

TEST_F(ContentStackTest, TheDynamicFaceRunsTheSameStack) {
    std::vector<std::string> hooks;
    // From here on the test uses the stack through its module's functions, each taking the object
    // itself as first argument, and checks that a real ContentStack stands behind them.
    const Value module = vl::require(*t, vl::libModule(*t, lib::VLContentStack));
    const Value config = Value::record(
        {{"gameObjectConfig",
          Value::record({{"callbacks", Value::record({{"onStart", vl::Function([&](const Args& a) {
                                                           // The argument given to gameObject_start arrives at
                                                           // index 1 of the hook, and that of gameObject_stop
                                                           // likewise.
                                                           hooks.push_back("start " + a.at(1).toString());
                                                           return Value();
                                                       })},
                                                      {"onStop", vl::Function([&](const Args& a) {
                                                           hooks.push_back("stop " + a.at(1).toString());
                                                           return Value();
                                                       })}})}})}});
    const Value s = module.get("new").call({config});
    ASSERT_TRUE(s.asObjectOf<ContentStack>());
    EXPECT_EQ(s.get("config"), config);
    s.get("gameObject_start").call({s, Value("go")});
    const Value a = s.get("pushContentAndStart").call({s, r.module("a"), Value("x")});
    // Index 1 puts b at the bottom and moves a up, so a is then found at position 2 and also as
    // the top at -1.
    s.get("pushContentAtIndex").call({s, Value(1), r.module("b")});
    EXPECT_EQ(s.get("getAmountContents").call({s}), Value(2));
    EXPECT_EQ(s.get("getIndexOfContent").call({s, a}), Value(2));
    EXPECT_EQ(s.get("peekContent").call({s, Value(-1)}), a);
    // The content carries a reference to its stack, and it is the same value the caller holds.
    EXPECT_EQ(a.get("currentContentStack"), s);
    s.get("gameObject_stop").call({s, Value("end")});
    EXPECT_EQ(hooks, (std::vector<std::string>{"start go", "stop end"}));
    // b was never started, so only a hears the stop.
    EXPECT_EQ(r.take(), (std::vector<std::string>{"a new x", "a start x", "b new", "a stop end"}));
    // Stopping the stack also empties it: b, which was never started, is removed as well.
    EXPECT_EQ(s.get("isEmpty").call({s}), Value(true));
}

}  // namespace
