// The more-games page over the engine's native UI double: which of the page's requests load,
// close the view or leave the app for a store (the link rules as one table), the Amazon suffix,
// the host check of the page itself, reopening, and Windows Phone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLMoreGames.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace {

using testing_support::TestApp;
using Lines = std::vector<std::string>;

// The fixture gives each test an app of its own with the NativeUi double in place, so what the
// page asks of the platform (web views shown, addresses opened outside) is read back from `ui`.
// SetUp runs before a test first asks for VLMoreGames, so the double, the configured address and
// the platform are there by the time the module needs them.
struct MoreGamesPage : ::testing::Test {
    TestApp t;
    // Built from the app, so it must stay declared after `t`: members are initialised in the order
    // of their declaration.
    std::shared_ptr<engine::NativeUiDouble> ui = std::make_shared<engine::NativeUiDouble>(*t);
    void SetUp() override {
        t->put<engine::NativeUi>(ui);
        // The game's configuration of the page's address.
        t->modules().installFactory(vl::configModule(*t, vl::modules::VLConfig::VLMoreGamesConfig), [](engine::App&) {
            return vl::Value::record({{"url", "https://games.sollex.example.net/?from=sky-hopper"}});
        });
        t->get<engine::DeviceInfo>().facts().platformName = "android";  // pages show in the app
        t->console().capture();
    }
    vl::VLMoreGames& module() { return t->get<vl::VLMoreGames>(); }
    // 17 ms is just over one frame at 60 frames a second. The default of 3 gives 51 ms, well past
    // the 1 ms after which a close link closes the view.
    void frames(int n = 3) { ads_testing::advance(*t, n * 17.0); }
};

TEST_F(MoreGamesPage, ThePagesLinksLoadCloseOrLeaveForTheStoreByTheirRules) {
    struct Case {
        std::string url;
        bool loads;
        std::optional<std::string> opened;  // what goes outside the app
        bool closes;
    };
    // The host has to match as a whole: games.sollex.example.net.evil.example begins with the
    // right name but is another host, and a comparison of the beginning alone would let it load.
    // The right host over plain http is refused as well.
    const std::vector<Case> cases = {
        {"https://games.sollex.example.net/?from=sky-hopper", true, std::nullopt, false},
        {"https://games.sollex.example.net/more/page2", true, std::nullopt, false},
        {"http://games.sollex.example.net/", false, std::nullopt, false},
        {"https://games.sollex.example.net.evil.example/", false, std::nullopt, false},
        {"https://elsewhere.example.org/", false, std::nullopt, false},
        {"file:///etc/passwd", false, std::nullopt, false},
        {"sollex:close", false, std::nullopt, true},
        {"sollex:close?after=now", false, std::nullopt, true},
        // The App Store: only the scheme changes, the query keeps its own addresses.
        {"https://itunes.apple.com/app/id123?ref=https://games.sollex.example.net/", false,
         "itms-apps://itunes.apple.com/app/id123?ref=https://games.sollex.example.net/", true},
        {"http://itunes.apple.com/app/id123", false, "itms-apps://itunes.apple.com/app/id123", true},
        {"itms-apps://itunes.apple.com/app/id9", false, "itms-apps://itunes.apple.com/app/id9", true},
        // Google Play: the id up to the next "?", a second parameter joined by "&" kept.
        {"https://play.google.com/store/apps/details?id=net.example.game&hl=en", false,
         "market://details?id=net.example.game&hl=en", true},
        {"market://details?id=net.example.other?x=1", false, "market://details?id=net.example.other", true},
        {"https://play.google.com/store/apps/developer", false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // One double serves the whole table and its list keeps growing, so each row is judged by
        // the growth: a store row adds exactly one address, a row without one adds nothing.
        const std::size_t opened = ui->openedUrls().size();
        EXPECT_EQ(module().answerRequest(c.url, false), c.loads);
        if (c.opened) {
            // This has to be an ASSERT: back() on an empty vector is undefined, so the row must
            // not go on when nothing was opened.
            ASSERT_EQ(ui->openedUrls().size(), opened + 1);
            EXPECT_EQ(ui->openedUrls().back(), *c.opened);
        } else {
            EXPECT_EQ(ui->openedUrls().size(), opened);
        }
    }
    // The first two rows show that https addresses of this host load when the flag is false, so
    // the refusal here comes from the flag alone.
    EXPECT_FALSE(module().answerRequest("https://games.sollex.example.net/", true)) << "a failed load never loads";
}

TEST_F(MoreGamesPage, OpeningShowsTheGamesPageAndACloseLinkClosesIt1msLater) {
    // The counters must be listening before open(), which posts its signal before it returns: the
    // count is checked below with no frame in between.
    ads_testing::SignalCount opened(*t, vl::kMoreGamesOpened), closed(*t, vl::kMoreGamesClosed);
    module().open();
    ASSERT_FALSE(module().openView().isNil());
    EXPECT_EQ(opened.count(), 1);
    ASSERT_EQ(ui->webViews().size(), 1u);
    frames();
    EXPECT_EQ(ui->webViews()[0].url, "https://games.sollex.example.net/?from=sky-hopper");
    // Plays a link followed inside the page. The closing waits for a timer, so frames have to pass
    // before the view, the double's list and the closed signal are checked.
    ASSERT_TRUE(ui->navigate(ui->webViews()[0].id, "sollex:close"));
    frames();
    EXPECT_TRUE(module().openView().isNil());
    EXPECT_TRUE(ui->webViews().empty());
    EXPECT_EQ(closed.count(), 1);

    // Opening again while open: opened, then the old view's closed, then the new view.
    module().open();
    // The counts run on from the first round: opened is 1 + 2 = 3, and closed is 1 + 1 = 2 because
    // this second call closes the view of the call before it. No frame is needed for either.
    module().open();
    EXPECT_EQ(opened.count(), 3);
    EXPECT_EQ(closed.count(), 2);
    EXPECT_EQ(ui->webViews().size(), 1u);
}

TEST_F(MoreGamesPage, AnAddressOffTheGamesHostIsNotShownAndAmazonGainsItsSuffix) {
    ads_testing::SignalCount closed(*t, vl::kMoreGamesClosed);
    // The host is right but the scheme is http, so no view is made. The closed signal is still
    // posted once, so a listener waiting for the page to end is not left hanging.
    module().open(std::string("http://games.sollex.example.net/"));
    EXPECT_TRUE(module().openView().isNil());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(ads_testing::linesWith(*t, "only https pages of the games host are shown"), 1);
    EXPECT_EQ(module().pageAddress(std::nullopt), "https://games.sollex.example.net/?from=sky-hopper");
    // The flag is set through a temporary VLStore and pageAddress still sees it, so it is kept in
    // the app and not in that object. The configured address already has a query, which is why the
    // suffix is joined with "&".
    vl::VLStore(*t).amazon = true;
    EXPECT_EQ(module().pageAddress(std::nullopt), "https://games.sollex.example.net/?from=sky-hopper&store=amz");
}

TEST(MoreGamesWindowsPhone, SendsTheHitAndTheHostEventAndPostsNothing) {
    TestApp t;
    t->get<engine::DeviceInfo>().facts().platformName = "winphone";
    ads_testing::SignalCount opened(*t, vl::kMoreGamesOpened);
    // The recorder has to be in place before open(), as the event is sent during that call and no
    // frame is advanced afterwards.
    auto events = ads_testing::recordEvents(*t);
    (void)t->get<vl::VLMoreGames>().open();
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(events->of("vl_opened_more_games").size(), 1u);
    EXPECT_TRUE(t->get<vl::VLMoreGames>().openView().isNil());
}

}  // namespace
