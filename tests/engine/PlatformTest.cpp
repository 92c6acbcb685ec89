#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/platform/AppStore.hpp"
#include "engine/platform/DesktopStore.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/LocalNotifications.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/platform/Platform.hpp"
#include "tests/support/TestApp.hpp"

namespace {

TEST(Platform, HeadlessAppKeepsTheBaseServices) {
    testing_support::TestApp t;
    engine::installPlatformServices(*t);
    EXPECT_FALSE(t->get<engine::AppStore>().canMakePurchases());
    EXPECT_EQ(dynamic_cast<engine::DesktopLocalNotifications*>(&t->get<engine::LocalNotifications>()), nullptr);
    EXPECT_FALSE(t->get<engine::NativeUi>().canOpenUrl("https://example.org/"));
    EXPECT_TRUE(t->get<engine::Http>().loopbackOnly());
}

TEST(Platform, DesktopAppGetsTheDesktopServices) {
    // Nothing here opens a URL or a connection: the services are only inspected.
    testing_support::TestApp t({}, testing_support::AppMode::Windowed);
    engine::App& app = *t;
    engine::installPlatformServices(app);
    EXPECT_NE(dynamic_cast<engine::DesktopStore*>(&app.get<engine::AppStore>()), nullptr);
    EXPECT_NE(dynamic_cast<engine::DesktopLocalNotifications*>(&app.get<engine::LocalNotifications>()), nullptr);
    EXPECT_TRUE(app.get<engine::NativeUi>().canOpenUrl("https://example.org/"));
    EXPECT_FALSE(app.get<engine::NativeUi>().canOpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(app.get<engine::Http>().loopbackOnly());
}

}  // namespace
