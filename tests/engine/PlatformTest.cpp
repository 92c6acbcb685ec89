#include <gtest/gtest.h>

#include <functional>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/AppStore.hpp"
#include "engine/platform/DesktopStore.hpp"
#include "engine/platform/DeviceInfo.hpp"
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
    // A null cast shows that the slot holds some other type than the desktop one.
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
    // The desktop service accepts the web address above but refuses a local file.
    EXPECT_FALSE(app.get<engine::NativeUi>().canOpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(app.get<engine::Http>().loopbackOnly());
}

// Each desktop stand-in that keeps a file: it starts on a damaged one and then saves.
TEST(Platform, DamagedStandInFilesAreKeptAsideWithAWarningAndNeverOverwritten) {
    // `service` is the name expected in the warning, which need not match the class name.
    struct StandIn {
        const char* file;
        const char* service;
        std::function<void(engine::App&)> startAndSave;
    };
    const StandIn standIns[] = {
        {engine::DesktopStore::kFileName, "DesktopStore",
         [](engine::App& app) {
             app.put<engine::AppStore>(std::make_shared<engine::DesktopStore>(app));
             app.get<engine::AppStore>().purchase({"noads"});
             // The purchase is saved once the alert is answered, so the button has to be pressed
             // and frames run before the file is looked at.
             app.get<engine::NativeUi>().clickAlertButton(1);  // Buy
             app.runtime().advanceFrames(2);
         }},
        {engine::DesktopLocalNotifications::kFileName, "LocalNotifications",
         [](engine::App& app) {
             // A fixed clock keeps the notification's time independent of the real one.
             app.get<engine::WallClock>().set(1'000'000);
             engine::DesktopLocalNotifications n(app, 0);
             n.scheduleAfter(60, vl::Value::table());
         }},
        {"DeviceIdentifier.json", "DeviceInfo", [](engine::App& app) { engine::DeviceInfo info(app); }},
    };
    // Two kinds of damage: text that does not parse, and text that parses but is a list where a
    // table is needed.
    const char* damage[] = {"{\"oops", "[]"};
    for (const auto& s : standIns) {
        testing_support::TestApp t;
        const std::string path = t->files().pathFor(s.file, engine::Directory::Documents);
        // The second copy gets a numbered name because the first is taken, so neither replaces the
        // other.
        const std::string copies[] = {path + ".damaged", path + ".damaged-2"};
        for (int round = 0; round < 2; ++round) {
            // In the second round this overwrites the good file saved by the first.
            ASSERT_TRUE(engine::Files::writeAtomic(path, damage[round]));
            s.startAndSave(*t);
            // Taking the lines also empties the console, so each round counts its own warning
            // alone.
            auto lines = t->console().take();
            ASSERT_EQ(lines.size(), 1u) << s.service;
            // rfind with position 0 matches at the start only, making this a prefix check.
            EXPECT_EQ(lines[0].rfind(std::string("WARNING : ") + s.service + " : " + s.file + " is damaged", 0), 0u)
                << lines[0];
            EXPECT_NE(lines[0].find(copies[round]), std::string::npos) << lines[0];
            // The new file is whole; every damaged one is still there as it was.
            EXPECT_TRUE(vl::decodeJson(engine::Files::read(path).value_or("")).isTable()) << s.service;
            // The second round checks both copies, so it would catch the new damage overwriting
            // the older one.
            for (int earlier = 0; earlier <= round; ++earlier)
                EXPECT_EQ(engine::Files::read(copies[earlier]).value_or(""), damage[earlier]) << s.service;
        }
        // A whole file is read without a word.
        s.startAndSave(*t);
        // This start reads the file that the second round saved.
        EXPECT_TRUE(t->console().take().empty()) << s.service;
    }
}

}  // namespace
