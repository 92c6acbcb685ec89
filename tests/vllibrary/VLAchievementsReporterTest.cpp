// The achievements reporter between a real achievements manager, the game network (VLGameNetwork
// over the platform's double on the Apple store) and the Facebook client: which achievements
// are unlocked and with which banner flag, the phases ignored, ids the network lacks, the
// desktop without a game network, the Facebook step's conditions (the build's client among
// them), and shutdown and init.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/BackendDoubles.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/GameCenter.hpp"
#include "vllibrary/VLAchievementsManager.hpp"
#include "vllibrary/VLAchievementsReporter.hpp"
#include "vllibrary/VLGameNetwork.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using vl::Value;
using Lines = std::vector<std::string>;
namespace lib = vl::modules;

// Two achievements completed by "win": one known to the game network, one known to neither;
// "share" completes one with a Facebook object.
Value config() {
    auto achievement = [](const char* id, const char* event) {
        return Value::record({{"id", id},
                              {"conditions", Value::record({{event, Value::record({{"value", 1}})}})}});
    };
    Value network = achievement("first", "win");
    network.set("achievementID", "kAchievementFirstWin");
    Value social = achievement("shared", "share");
    social.set("facebookURL", "https://example.invalid/achievement/shared");
    return Value::record({{"achievementsBufferSize", 5},
                          {"achievements", Value::array({network, achievement("plain", "win"), social})}});
}

// The unlocks the platform's game network received, as "id percent banner".
Lines unlocks(const engine::GameNetworkDouble& network) {
    Lines out;
    for (const auto& c : network.callsOf("unlockAchievement"))
        out.push_back(c.args["identifier"].asString() + " " + c.args["percentComplete"].toString() + " " +
                      c.args["showsCompletionBanner"].toString());
    return out;
}

// A Game Center build whose game network knows the given achievements.
struct Reporting {
    explicit Reporting(const Value& networkConfig = testing_support::gameCenterAchievements({"kAchievementFirstWin"}))
        : network(testing_support::gameCenter(*t, networkConfig)) {
        t->get<vl::AchievementsReporter>();
    }
    testing_support::TestApp t;
    std::shared_ptr<engine::GameNetworkDouble> network;
};

TEST(VLAchievementsReporter, UnlocksWhatTheGameNetworkKnowsWithTheBannerFlag) {
    Reporting r;
    auto m = vl::AchievementsManager::create(*r.t, config());
    m->postEvent("win", 1);
    EXPECT_EQ(unlocks(*r.network), (Lines{"kAchievementFirstWin 100 true"})) << "one call for the two achievements";

    // The game's own banner is up: the game network is asked for none.
    m->setShowBanner(false);
    m->forceCompleteAchievement(m->loadedAchievements()[1]);
    EXPECT_EQ(unlocks(*r.network).back(), "kAchievementFirstWin 100 false");
    // A level-up is no completion.
    const std::size_t before = unlocks(*r.network).size();
    m->forceCompleteAchievement(m->loadedAchievements()[2]);
    m->forceCompleteAchievement(m->loadedAchievements()[3]);
    m->updateLevel();
    EXPECT_EQ(unlocks(*r.network).size(), before);

    // Ended, it hears nothing; started again, it does.
    auto& reporter = r.t->get<vl::AchievementsReporter>();
    reporter.shutdown();
    m->forceCompleteAchievement(m->loadedAchievements()[1]);
    EXPECT_EQ(unlocks(*r.network).size(), before);
    reporter.init();
    reporter.init();
    m->forceCompleteAchievement(m->loadedAchievements()[1]);
    EXPECT_EQ(unlocks(*r.network).size(), before + 1) << "init twice listens once";
}

TEST(VLAchievementsReporter, AnIdTheGameNetworkLacksAndTheDesktopReportNothing) {
    {
        Reporting r(testing_support::gameCenterAchievements({"kAchievementOther"}));
        vl::AchievementsManager::create(*r.t, config())->postEvent("win", 1);
        EXPECT_TRUE(unlocks(*r.network).empty());
        EXPECT_EQ(r.t->get<vl::VLGameNetwork>().isAchievementUnlocked("kAchievementFirstWin"), std::nullopt);
        EXPECT_EQ(r.t->get<vl::VLGameNetwork>().isAchievementUnlocked("kAchievementOther"), false);
    }
    testing_support::TestApp desktop;
    desktop->get<vl::AchievementsReporter>();
    EXPECT_NO_THROW(vl::AchievementsManager::create(*desktop, config())->postEvent("win", 1));
    EXPECT_EQ(desktop->get<vl::VLGameNetwork>().isAchievementUnlocked("kAchievementFirstWin"), std::nullopt);
}

TEST(VLAchievementsReporter, FacebookOnlyWhenLoggedInAndTheClientCanComplete) {
    struct Case {
        const char* what;
        bool present, loggedIn, canComplete;
        std::size_t calls;
    } cases[] = {
        {"the build's Facebook client, logged in: it offers no operation to complete achievements", false, true, true, 0},
        {"not logged in", true, false, true, 0},
        {"no operation to complete achievements", true, true, false, 0},
        {"logged in, with the operation", true, true, true, 1},
    };
    for (const auto& c : cases) {
        Reporting r;
        std::vector<Value> completed;
        r.t->get<vl::VLSettingsFile>().write("kVLFBDidLogin", c.loggedIn);
        if (c.present)
            r.t->modules().installFactory(lib::VLFB, [&completed, c](engine::App&) {
                Value fb = Value::record({{"didLogin", vl::Function([c](const vl::Args&) { return Value(c.loggedIn); })}});
                if (c.canComplete)
                    fb.set("completeAchievement", vl::Function([&completed](const vl::Args& a) {
                               completed.push_back(a.at(0));
                               return Value();
                           }));
                return fb;
            });
        vl::AchievementsManager::create(*r.t, config())->postEvent("share", 1);
        EXPECT_EQ(completed.size(), c.calls) << c.what;
        if (c.calls) {
            EXPECT_EQ(completed[0], Value("https://example.invalid/achievement/shared"));
        }
        EXPECT_TRUE(unlocks(*r.network).empty()) << c.what << ": no achievementID, no game network call";
    }
}

TEST(VLAchievementsReporter, TheModuleListensFromItsLoad) {
    Reporting r;
    Value module = vl::require(*r.t, vl::libModule(*r.t, lib::VLAchievementsReporter));
    module.get("shutdown").call({});
    EXPECT_FALSE(r.t->get<vl::AchievementsReporter>().listening());
    module.get("init").call({});
    EXPECT_TRUE(r.t->get<vl::AchievementsReporter>().listening());
}

}  // namespace
