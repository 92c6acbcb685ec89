// The forced-update popup on its own stack, on the virtual clock: the popup animations'
// timings and touch locks, both ways of `canClose` with the buttons and the back key, the
// stack's removal with `finishStack`, the bring-to-front timer, and the parameters that replace
// the default data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "tests/vllibrary/TagSourceDouble.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLContents/VLContentBlockedVersion/VLContentBlockedVersion.hpp"
#include "vllibrary/VLContents/VLContentBlockedVersion/VLContentBlockedVersionData.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLibrary.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTouchLocker.hpp"
#include "vllibrary/VLVersionChecker.hpp"

namespace {

using content_testing::Clock;
using testing_support::TestApp;
using vl::ContentBlockedVersion;
using vl::ContentStack;
using vl::Value;
namespace lib = vl::modules;

// The box group sits at the screen centre: the buttons' places on the screen.
constexpr double kUpdateX = 160, kUpdateY = 240 + 18, kLaterY = 240 + 62;

struct BlockedVersion : ::testing::Test {
    TestApp t;
    Clock clock{*t};
    std::shared_ptr<engine::NativeUiDouble> ui;
    std::vector<std::string> answers;
    std::shared_ptr<ContentStack> stack;
    std::shared_ptr<ContentBlockedVersion> popup;

    void SetUp() override { ui = content_testing::installStorePage(*t); }
    std::size_t redirects() const { return content_testing::storePages(*ui).size(); }
    // The gate's way: a stack of its own, started, and the popup pushed and started on it.
    void open(bool canClose, Value extra = Value::table()) {
        stack = ContentStack::create(*t);
        stack->gameObject_start();
        extra.set("canClose", canClose);
        extra.set("finishStack", true);
        extra.set("callback", vl::Function([this](const vl::Args& a) {
                      answers.push_back(a.at(0).toString());
                      return Value();
                  }));
        clock.mark();
        popup = std::dynamic_pointer_cast<ContentBlockedVersion>(stack->pushContentAndStart(
            Value(vl::libModule(*t, lib::VLContents::VLContentBlockedVersion::VLContentBlockedVersion)), {extra}));
        ASSERT_TRUE(popup);
    }
    bool stackLocked() const { return vl::TouchLocker::touchLockOf(*stack) != nullptr; }
    bool stackShown() const { return !stack->isRemoved(); }
    std::size_t backKeyCount() { return t->get<vl::BackKeyListeners>().getSharedInstance()->listeners().size(); }
};

TEST_F(BlockedVersion, OpensInHalfASecondAndClosesInThreeHundredFiftyMilliseconds) {
    open(true);
    // Built hidden, opening at once: visible at alpha 0, the box at 0.001, the stack locked.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->alpha(), 0);
    EXPECT_EQ(popup->boxGroup()->xScale(), 0.001);
    EXPECT_TRUE(stackLocked());
    clock.at(200);  // faded in; the box starts growing
    EXPECT_EQ(popup->alpha(), 1);
    EXPECT_EQ(popup->boxGroup()->xScale(), 0.001);
    clock.at(400);
    EXPECT_GT(popup->boxGroup()->xScale(), 1);  // "outBack" overshoots before it settles
    clock.at(499);
    EXPECT_TRUE(stackLocked());
    clock.at(500);
    EXPECT_EQ(popup->boxGroup()->xScale(), 1);
    EXPECT_EQ(popup->boxGroup()->yScale(), 1);
    EXPECT_FALSE(stackLocked());
    EXPECT_TRUE(popup->active());

    // Later: the closing runs 350 ms with the stack's touch locked, then the popup leaves, the
    // stack is stopped and removed, and the callback hears "later".
    content_testing::tap(*t, kUpdateX, kLaterY);
    clock.mark();
    EXPECT_FALSE(popup->active());
    EXPECT_TRUE(stackLocked());
    clock.at(150);
    EXPECT_EQ(popup->boxGroup()->xScale(), 0.001);
    EXPECT_EQ(popup->alpha(), 1);  // the fade waits 150 ms
    clock.at(349);
    EXPECT_TRUE(stackShown());
    EXPECT_TRUE(answers.empty());
    clock.at(350);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(popup->isRemoved());
    EXPECT_FALSE(stackShown());
    EXPECT_FALSE(stack->isAlive());
    EXPECT_EQ(answers, std::vector<std::string>{"later"});
}

TEST_F(BlockedVersion, ThatCannotCloseHasNoLaterAndKeepsOpeningTheStore) {
    std::vector<std::string> beneath;
    auto& keys = *t->get<vl::BackKeyListeners>().getSharedInstance();
    keys.insertBackKeyListener(vl::Function([&](const vl::Args&) {
        beneath.push_back("back");
        return Value();
    }));
    open(false);
    EXPECT_EQ(popup->laterButton(), nullptr);
    EXPECT_EQ(keys.listeners().size(), 1u);  // no back-key listener of its own
    clock.at(500);
    content_testing::pressBack(*t);
    EXPECT_EQ(beneath, std::vector<std::string>{"back"});  // the key goes to the one beneath
    for (int press = 1; press <= 2; ++press) {
        content_testing::tap(*t, kUpdateX, kUpdateY);
        EXPECT_EQ(redirects(), static_cast<std::size_t>(press));
    }
    const vl::ConfigVL& config = vl::configVL(*t);
    const Value page = content_testing::storePages(*ui).at(0);
    EXPECT_EQ(page["iOSAppId"], Value(config.appstoreID));
    EXPECT_EQ(page["androidPackageName"], Value(config.androidBundle));
    clock.at(5000);
    EXPECT_TRUE(popup->active());
    EXPECT_TRUE(stackShown());
    EXPECT_TRUE(answers.empty());
    // Anything made above it later is covered again within 150 ms.
    auto scene = engine::Rect::create(10, 10);
    const auto& stage = t->get<engine::Display>().stage();
    stage->insert(scene);
    EXPECT_EQ(stage->children().back(), scene);
    clock.mark();
    clock.at(150);
    EXPECT_EQ(stage->children().back(), stack);
}

TEST_F(BlockedVersion, ThatCanCloseLeavesByLaterTheBackKeyOrUpdate) {
    struct Case {
        const char* how;
        std::string answer;
        std::size_t redirects;
    };
    for (const Case& c : {Case{"back key", "later", 0}, Case{"later", "later", 0}, Case{"update", "update", 1}}) {
        answers.clear();
        const std::size_t redirectsBefore = redirects();
        const std::size_t listenersBefore = backKeyCount();
        open(true);
        EXPECT_EQ(backKeyCount(), listenersBefore + 1) << c.how;
        clock.at(500);
        if (std::string(c.how) == "back key")
            content_testing::pressBack(*t);
        else
            content_testing::tap(*t, kUpdateX, std::string(c.how) == "later" ? kLaterY : kUpdateY);
        EXPECT_EQ(backKeyCount(), listenersBefore) << c.how;  // taken off as the close begins
        clock.mark();
        clock.at(350);
        EXPECT_EQ(answers, std::vector<std::string>{c.answer}) << c.how;
        EXPECT_EQ(redirects() - redirectsBefore, c.redirects) << c.how;
        EXPECT_FALSE(stackShown()) << c.how;
    }
}

TEST_F(BlockedVersion, ABackPressWhileItOpensClosesItOnce) {
    open(true);
    clock.at(250);  // the box is growing
    content_testing::pressBack(*t);
    clock.mark();
    EXPECT_TRUE(stackLocked());
    clock.at(150);
    EXPECT_EQ(popup->boxGroup()->xScale(), 0.001);  // the closing scale replaced the opening one
    clock.at(350);
    EXPECT_TRUE(popup->isRemoved());
    EXPECT_FALSE(stackShown());
    clock.at(2000);
    EXPECT_EQ(answers, std::vector<std::string>{"later"});
    // A second finish of a closing popup does nothing.
    popup->finish(nullptr, "update");
    clock.at(3000);
    EXPECT_EQ(answers, std::vector<std::string>{"later"});
}

TEST_F(BlockedVersion, ATitleOrAStylesheetReplacesTheDefaults) {
    open(true, Value::record({{"title", "Time for a new version"}}));
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(popup->title())->text(), "Time for a new version");
    EXPECT_NE(popup->box(), nullptr);

    stack->dismiss();
    open(false);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(popup->title())->text(), "This game is outdated,\n please update!");

    // A whole stylesheet of the caller's: its own positions and colours, no sound, no box image.
    Value sheet = vl::blockedVersion::defaultStylesheet(*t);
    sheet.set("image", Value::table());
    sheet.set("sound", Value());
    sheet.get("positions").set("Title", Value::record({{"x", 0}, {"y", -20}}));
    sheet.get("background").get("Default").set("color", Value::array({0.2, 0.1, 0, 0.5}));
    stack->dismiss();
    open(true, Value::record({{"stylesheet", sheet}}));
    EXPECT_EQ(popup->box(), nullptr);
    EXPECT_EQ(popup->buttonSound(), nullptr);
    EXPECT_EQ(popup->title()->y(), -20);
    const auto fill = std::get<engine::Color>(popup->background()->fill());
    EXPECT_DOUBLE_EQ(fill.r, 0.2);
    // The default one plays the library's button sound.
    stack->dismiss();
    open(true);
    ASSERT_NE(popup->buttonSound(), nullptr);
    EXPECT_EQ(popup->buttonSound()->file, "vllibrary/VLAssets/Sounds/snd_generic_button.ogg");
}

TEST_F(BlockedVersion, TheDynamicFaceCarriesItsFields) {
    open(true);
    const Value face(std::static_pointer_cast<vl::Object>(popup));
    EXPECT_EQ(face.get("canClose"), Value(true));
    EXPECT_EQ(face.get("finishStack"), Value(true));
    EXPECT_EQ(face.get("active"), Value(true));
    EXPECT_EQ(face.get("contentStack").asObjectOf<ContentStack>(), stack);
    EXPECT_TRUE(face.get("confirmButton").isObject());
    EXPECT_TRUE(face.get("onReleaseLaterButtonEventClosure").isFunction());
    face.get("finish").call({face, Value(stack), Value("update")});
    clock.mark();
    clock.at(350);
    EXPECT_EQ(answers, std::vector<std::string>{"update"});
}

// ---- the minimum-version gate ----

// The stack on top of the stage and the popup on it, as the gate leaves them.
std::shared_ptr<ContentBlockedVersion> gatePopup(engine::App& app, std::shared_ptr<ContentStack>* stackOut = nullptr) {
    auto stack = std::dynamic_pointer_cast<ContentStack>(app.get<engine::Display>().stage()->children().back());
    if (!stack || stack->getAmountContents() != 1) return nullptr;
    if (stackOut) *stackOut = stack;
    EXPECT_TRUE(stack->isAlive());
    EXPECT_EQ(stack->getPathOfContent(stack->peekContent().get()),
              vl::libModule(app, lib::VLContents::VLContentBlockedVersion::VLContentBlockedVersion));
    return std::dynamic_pointer_cast<ContentBlockedVersion>(stack->peekContent());
}

TEST(VersionGate, OpensTheForcedUpdateOnAStackOfItsOwnThatClosesUnlessTheRemoteValueSaysSo) {
    struct Case {
        Value doesntClose;  // nil: no source holds it
        bool canClose;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{Value(), true}}) {
        const std::string what = "VersionBlockerPopupDoesntClose = " + c.doesntClose.toString();
        TestApp t;
        std::vector<std::string> log, answers;
        persistence_testing::TagSourceDouble::install(*t, lib::VLNatives::VLGTM, "gtm", &log)
            ->data.set("VersionBlockerPopupDoesntClose", c.doesntClose);
        t->get<vl::VLVersionChecker>().showBlockedVersionPopup(vl::Function([&](const vl::Args& a) {
            answers.push_back(a.at(0).toString());
            return Value();
        }));
        std::shared_ptr<ContentStack> stack;
        auto popup = gatePopup(*t, &stack);
        ASSERT_TRUE(popup) << what;
        EXPECT_EQ(popup->canClose(), c.canClose) << what;
        EXPECT_TRUE(popup->finishStack()) << what;
        Clock clock(*t);
        clock.at(500);
        content_testing::pressBack(*t);
        clock.mark();
        clock.at(350);
        EXPECT_EQ(stack->isRemoved(), c.canClose) << what;
        EXPECT_EQ(answers, c.canClose ? std::vector<std::string>{"later"} : std::vector<std::string>{}) << what;
    }
}

TEST(VersionGate, TheBootOpensItForAnOutdatedBuild) {
    TestApp t;
    std::vector<std::string> log;
    persistence_testing::TagSourceDouble::install(*t, lib::VLOmniata, "omniata", &log)
        ->data.set("MinimumVersionCode", 1e9);
    t->modules().installFactory(lib::VLConfig::VLVersionConfig,
                                [](engine::App&) { return Value::record({{"version", 1}}); });
    const auto booted = t->modules().load(lib::VLLibrary);
    ASSERT_TRUE(booted.ok()) << booted.error;
    auto called = t->get<vl::BootTrace>().with(vl::BootOutcome::Called);
    EXPECT_NE(std::find(called.begin(), called.end(), "VLVersion.init"), called.end());
    EXPECT_NE(std::find(called.begin(), called.end(), "VLVersionChecker.showBlockedVersionPopup"), called.end());
    auto popup = gatePopup(*t);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->canClose());
}

}  // namespace
