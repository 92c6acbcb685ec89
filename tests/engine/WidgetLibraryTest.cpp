// The engine's own UI controls module "widget": the engine's loader answers it by that name, its
// constructors make a button and a scroll view from option records.
#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/widget/WidgetLibrary.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using vl::Value;

TEST(WidgetLibrary, TheEngineLoaderAnswersWidgetWithItsConstructors) {
    testing_support::TestApp t;
    const engine::ModuleResult r = t->modules().load(std::string(engine::modules::widget));
    ASSERT_TRUE(r.ok());
    const auto module = vl::objectOf<engine::widget::WidgetLibrary>(r.value);
    ASSERT_TRUE(module);

    const Value view = r.value.get("newScrollView").call(
        {Value::record({{"left", 10}, {"top", 20}, {"width", 100}, {"height", 50}, {"hideBackground", true}})});
    const auto scroll = vl::objectOf<engine::widget::ScrollView>(view);
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->content()->x(), 0);

    const Value button = r.value.get("newButton").call(
        {Value::record({{"label", "Go"}, {"textOnly", true}, {"x", 40}, {"y", 60}})});
    const auto b = vl::objectOf<engine::widget::Button>(button);
    ASSERT_TRUE(b);
    EXPECT_DOUBLE_EQ(b->x(), 40);
    EXPECT_DOUBLE_EQ(b->y(), 60);
}

}  // namespace
