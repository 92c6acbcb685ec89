// The stand-in services' save files: the input is written as "DesktopStore.json" and as
// "LocalNotifications.json" in an empty documents directory, and both services start from
// them. No crash and bounded work; every entitlement read is restored once; after delivering
// what is due nothing due is left in the schedule.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/Files.hpp"
#include "engine/Runtime.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/DesktopStore.hpp"
#include "engine/platform/LocalNotifications.hpp"
#include "tests/fuzz/FuzzSupport.hpp"

namespace {
constexpr double kNow = 1.7e9;  // a fixed wall clock, seconds since the epoch
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    engine::App& app = fuzz::app();
    const std::string& dir = fuzz::dataDir();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    fuzz::check(engine::Files::makeDirectories(dir), "no documents directory");
    const std::string_view content = fuzz::text(data, size);
    for (const char* name : {engine::DesktopStore::kFileName, engine::DesktopLocalNotifications::kFileName}) {
        std::ofstream out(app.files().pathFor(name, engine::Directory::Documents), std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        fuzz::check(static_cast<bool>(out.flush()), "cannot write the save file");
    }

    {
        engine::DesktopStore store(app);
        std::multiset<std::string> restored;
        store.init("fuzz", [&](const engine::StoreTransaction& t) {
            if (t.state == "restored") restored.insert(t.productIdentifier);
        });
        store.restore();
        app.runtime().runFrame(engine::Runtime::kFrameMs);
        for (const auto& id : restored) fuzz::check(store.owns(id) && restored.count(id) == 1, "a restore is wrong");
    }
    {
        app.get<engine::WallClock>().set(kNow);
        engine::DesktopLocalNotifications notifications(app, 0);
        (void)notifications.badge();
        (void)notifications.launchNotification();
        notifications.deliverDue(kNow + 86400);
        for (const auto& n : notifications.scheduled())
            fuzz::check(!(n.fireAt <= kNow + 86400), "a due notification stays scheduled");
    }
    app.runtime().runFrame(engine::Runtime::kFrameMs);
    return 0;
}
