// The birth-year picker on a content stack, on the virtual clock with the wall clock in 2026
// and touches through the real touch path: the year list and its placeholder for target ages
// (held to 0 .. 100), the wheel opening on the placeholder, confirm doing nothing there, the
// arrows moving the focus and stopping at both ends, onConfirm before the closing, the back key
// showing the confirm-exit alert (never closing the picker) until the picker has gone, and the
// module's face.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLContents/VLContentYearPicker/VLContentYearPicker.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using content_testing::Clock;
using testing_support::TestApp;
using vl::ContentYearPicker;
using vl::Value;
namespace lib = vl::modules;

// Noon on 1 July 2026, local time.
double midsummer2026() {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 6;
    local.tm_mday = 1;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return static_cast<double>(std::mktime(&local));
}

std::vector<std::string> texts(const std::vector<std::optional<int>>& list) {
    std::vector<std::string> out;
    for (const auto& y : list) out.push_back(y ? std::to_string(*y) : "----");
    return out;
}

struct Picker : ::testing::Test {
    TestApp t;
    Clock clock{*t};
    std::shared_ptr<engine::NativeUiDouble> ui;
    std::shared_ptr<vl::ContentStack> stack;
    std::shared_ptr<ContentYearPicker> picker;
    std::vector<std::string> events;

    void SetUp() override {
        t->console().capture();
        t->get<engine::WallClock>().set(midsummer2026());
        ui = std::make_shared<engine::NativeUiDouble>(*t);
        t->put<engine::NativeUi>(ui);
    }
    void open(std::optional<double> targetAge = std::nullopt, double settle = 1000) {
        stack = vl::ContentStack::create(*t);
        stack->gameObject_start();
        Value params = Value::record({{"onConfirm", vl::Function([this](const vl::Args& a) {
                                           events.push_back("confirm " + a.at(0).toString() +
                                                            (picker->closing() ? " closing" : " open"));
                                           return Value();
                                       })}});
        if (targetAge) params.set("targetAge", *targetAge);
        clock.mark();
        picker = std::dynamic_pointer_cast<ContentYearPicker>(stack->pushContentAndStart(
            Value(vl::libModule(*t, lib::VLContents::VLContentYearPicker::VLContentYearPicker)), {params}));
        ASSERT_TRUE(picker);
        clock.at(settle);  // open, and the wheel settled on the placeholder
    }
    // A button of the picker, tapped where it shows.
    void press(const engine::GroupPtr& button) {
        const auto at = button->localToContent(0, 0);
        content_testing::tap(*t, at.x, at.y);
        clock.mark();
        clock.at(1000);  // the wheel's slide
    }
    std::string focused() {
        const auto year = picker->getYear();
        return year ? std::to_string(*year) : "----";
    }
};

TEST(YearList, RunsAHundredYearsBackWithThePlaceholderBeforeTheTargetAge) {
    const auto list = texts(vl::yearList(2026, 15));
    ASSERT_EQ(list.size(), 102u);
    EXPECT_EQ(list.front(), "1926");
    EXPECT_EQ(list.back(), "2026");
    EXPECT_EQ(list[84], "2010");
    EXPECT_EQ(list[85], "----");  // entry 86
    EXPECT_EQ(list[86], "2011");
    // Target ages at both ends, and the mended ones outside them held to the nearer end.
    const struct {
        double age;
        std::size_t placeholder;  // 0-based
    } cases[] = {{0, 100}, {100, 0}, {15.4, 85}, {-5, 100}, {250, 0}};
    for (const auto& c : cases) {
        const auto l = texts(vl::yearList(2026, c.age));
        ASSERT_EQ(l.size(), 102u) << c.age;
        EXPECT_EQ(l[c.placeholder], "----") << c.age;
    }
    EXPECT_EQ(texts(vl::yearList(2026, 0))[101], "2026");
}

TEST_F(Picker, OpensOnThePlaceholderWhereConfirmDoesNothing) {
    open();
    EXPECT_EQ(vl::currentLocalYear(*t), 2026);
    EXPECT_EQ(picker->years().size(), 102u);
    EXPECT_EQ(picker->controller().getFocusedIndex(), 86);
    EXPECT_EQ(focused(), "----");
    press(picker->confirmButton());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(picker->active());

    press(picker->downArrow());
    EXPECT_EQ(focused(), "2011");
    press(picker->upArrow());
    press(picker->upArrow());
    EXPECT_EQ(focused(), "2010");
    // onConfirm hears the year before the closing starts; then the picker leaves.
    press(picker->confirmButton());
    EXPECT_EQ(events, std::vector<std::string>{"confirm 2010 open"});
    EXPECT_TRUE(picker->isRemoved());
    EXPECT_EQ(stack->getAmountContents(), 0);
}

TEST_F(Picker, TheArrowsStopAtBothEndsOfTheList) {
    open(100.0);  // the placeholder first
    EXPECT_EQ(picker->controller().getFocusedIndex(), 1);
    press(picker->upArrow());
    EXPECT_EQ(picker->controller().getFocusedIndex(), 1);
    press(picker->downArrow());
    EXPECT_EQ(focused(), "1926");

    open(0.0);  // the placeholder just before this year
    EXPECT_EQ(picker->controller().getFocusedIndex(), 101);
    press(picker->downArrow());
    press(picker->downArrow());
    EXPECT_EQ(picker->controller().getFocusedIndex(), 102);
    EXPECT_EQ(focused(), "2026");
    press(picker->confirmButton());
    EXPECT_EQ(events, std::vector<std::string>{"confirm 2026 open"});
}

TEST_F(Picker, ATargetAgeOutsideTheRangeIsHeldToIt) {
    open(-3.0);
    EXPECT_EQ(picker->targetAge(), 0);
    EXPECT_EQ(picker->controller().getFocusedIndex(), 101);
    open(400.0);
    EXPECT_EQ(picker->targetAge(), 100);
    EXPECT_EQ(picker->controller().getFocusedIndex(), 1);
}

TEST_F(Picker, TheBackKeyOffersToLeaveTheAppAndNeverClosesThePicker) {
    open();
    auto& keys = *t->get<vl::BackKeyListeners>().getSharedInstance();
    ASSERT_EQ(keys.listeners().size(), 1u);  // the confirm-exit listener on top
    const auto before = ui->shownAlerts().size();
    content_testing::pressBack(*t);
    EXPECT_EQ(ui->shownAlerts().size(), before + 1);
    ui->clickAlertButton(2);  // stay
    clock.mark();
    clock.at(500);
    EXPECT_TRUE(picker->active());
    EXPECT_FALSE(picker->isRemoved());
    press(picker->downArrow());
    press(picker->confirmButton());
    EXPECT_TRUE(picker->isRemoved());
    EXPECT_TRUE(keys.listeners().empty());
}

TEST_F(Picker, TheBackKeyDoesNothingWhileTheBoxGrows) {
    open(std::nullopt, 100);
    content_testing::pressBack(*t);
    EXPECT_TRUE(ui->shownAlerts().empty());
    clock.at(500);
    content_testing::pressBack(*t);
    EXPECT_EQ(ui->shownAlerts().size(), 1u);
}

TEST_F(Picker, TheFaceCompletesTheParametersAndAnswersTheFocusedYear) {
    stack = vl::ContentStack::create(*t);
    stack->gameObject_start();
    const Value params = Value::record({{"targetAge", 20}});
    const Value module = vl::require(*t, vl::libModule(*t, lib::VLContents::VLContentYearPicker::VLContentYearPicker));
    const Value content = module.get("new").call({Value(stack), params});
    ASSERT_TRUE(vl::objectOf<ContentYearPicker>(content));
    EXPECT_EQ(params.get("stylesheet").get("boxDimensions").get("height"), Value(310));
    t->runtime().advanceFrames(60);
    EXPECT_TRUE(content.get("getYear").call({content}).isNil());
    EXPECT_TRUE(content.get("ageScroll").isObject());
}

}  // namespace
