// Promotions served by a loopback server to the real module, HTTP client, catalogue, purchase
// front end and table persistence: the "InitPromotion" alert and its texts, show limits counted
// across starts of the application over one data directory (no limit given, a limit, no limit at
// all) and across resumes, ids shared by two tags, a document without the tag, accepting through
// the credit route and the store route with a product the promotion defines, a later document
// beside an earlier one, and malformed documents and entries: each failed answer or bad entry
// changes nothing, never raises, and a bad entry is skipped and reported beside the good ones.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLPromo.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLTableToDisk.hpp"

#ifdef SKYHOPPER_HAVE_HTTPLIB
namespace {

using vl::Value;
namespace lib = vl::modules;

// The server's handler and the url handed to the module are both built from this one constant, so
// the module asks for exactly the path the server answers.
constexpr const char* kPath = "/promotions/promo-iap-skyhopper.json";

// The promotions host: one document whose status and body the test sets between downloads.
struct PromoServer {
    // The handler runs on the server's own threads while the test changes the document, so the
    // status, the body and the request count are touched only with the mutex held.
    testing_support::LoopbackServer srv;
    std::mutex mutex;
    int status = 200;
    std::string body;
    int requests = 0;
    PromoServer() {
        // The handler captures this object by address, so a PromoServer has to stay where it was
        // built. It is registered before the server starts, and it counts a request whatever
        // status it then answers.
        srv.server().Get(kPath, [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++requests;
            res.status = status;
            res.set_content(body, "application/json");
        });
        srv.start();
    }
    // Status and body change under one lock, so a download sees either the old pair or the new
    // pair, never a mix. Leaving out the status sets it back to 200, which is how a test recovers
    // after serving a 500.
    void serve(std::string document, int s = 200) {
        std::lock_guard lock(mutex);
        status = s;
        body = std::move(document);
    }
    // Counts the requests that reached the handler, failed answers included. Tests use it to tell
    // "fetched but not shown" from "never fetched".
    int served() {
        std::lock_guard lock(mutex);
        return requests;
    }
};

Value amount(const char* name, double quantity) { return Value::record({{"name", name}, {"quantity", quantity}}); }

// One start of the application with the promotions configured on `server` (none: no
// configuration module), its alerts on a double and the shop's outcomes heard.
struct Start {
    // Everything the module may look up is prepared here: configuration, catalogue, native UI and
    // listeners. The constructor never calls promo(), so a test can still decide when the module
    // is first loaded.
    Start(persistence_testing::Installation& install, PromoServer* server) : run(install.start()) {
        engine::App& a = app();
        a.console().capture();
        vl::VLStore(a).google = true;
        // One hat gives 1 hat credit and costs 50 coins. A player without coins is therefore
        // refused, and adding exactly 50 coins is enough for one purchase.
        a.modules().installFactory(lib::VLConfig::VLProductsConfig, [](engine::App&) {
            return Value::record({{"hat", Value::record({{"purchaseCredits", Value::array({amount("hat", 1)})},
                                                         {"chargeCredits", Value::array({amount("coins", 50)})}})}});
        });
        if (server) {
            // The lambda below keeps its own copy of this string, because the local is gone by the
            // time the factory may run.
            const std::string url = server->srv.url(kPath);
            a.modules().installFactory(lib::VLConfig::VLPromoConfig,
                                       [url](engine::App&) { return Value::record({{"url", url}}); });
        }
        // The double is kept under its own type for clicks and inspection, while the application
        // receives the same object as its NativeUi.
        ui = std::make_shared<engine::NativeUiDouble>(a);
        a.put<engine::NativeUi>(ui);
        auto centre = vl::defaultNotificationCentre(a);
        // Each outcome is recorded as signal and product name, so a bought hat becomes the DidBuy
        // signal followed by ":hat". The product is read from the second argument, and "-" stands
        // in where there is none. The callbacks capture this object, so a Start must not be moved.
        for (std::string_view signal : {vl::kNotificationDidBuy, vl::kNotificationDidNotBuy, vl::kNotificationWillBuyIAP})
            keep.emplace_back(centre->registerCallback(vl::Signal(signal), Value(vl::Function([this, signal](const vl::Args& args) {
                auto p = args.size() > 1 ? vl::objectOf<vl::Product>(args[1]) : nullptr;
                heard.push_back(std::string(signal) + ":" + (p ? p->name : "-"));
                return Value();
            }))));
    }
    engine::App& app() { return run->app(); }
    vl::VLPromo& promo() { return app().get<vl::VLPromo>(); }
    // Loads the module (its first download) and waits for the answer.
    void load() {
        // The result is dropped on purpose: the access itself brings the module up and begins the
        // first download. Use load only in a start that has a server, since without a
        // configuration no answer arrives and the wait fails.
        promo();
        settle(1);
    }
    void resume() {
        // Read before the event is queued, so the wait is for one answer beyond those already
        // counted. After load the count is 1, and the first resume waits until it reaches 2.
        const auto before = promo().answeredDownloads();
        app().runtime().queueSystemEvent("applicationResume");
        settle(before + 1);
    }
    void settle(std::size_t answers) {
        // A fatal assertion leaves only this helper, not the test that called it. When the wait
        // runs out the failure is recorded, yet the calling test goes on to its next line.
        ASSERT_TRUE(testing_support::runFramesUntil(app(), [&] { return promo().answeredDownloads() >= answers; }));
    }
    // The alerts shown so far, as "title|message|button1|button2".
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const auto& a : ui->shownAlerts()) {
            std::string line = a.title + "|" + a.message;
            for (const auto& b : a.buttons) line += "|" + b;
            out.push_back(line);
        }
        return out;
    }
    // Only alerts with the promotion title are counted, so the shop's own alerts, such as the one
    // for missing credits, do not change the number.
    std::size_t promoAlerts() const {
        std::size_t n = 0;
        for (const auto& a : ui->shownAlerts()) n += a.title == vl::VLPromo::kAlertTitle;
        return n;
    }
    // Keeps just the lines that mention VLPromo, so that reports from other modules cannot upset
    // the exact comparisons in the tests.
    std::vector<std::string> promoHits() {
        std::vector<std::string> out;
        for (auto& h : run->takeHits())
            if (h.find("VLPromo") != std::string::npos) out.push_back(h);
        return out;
    }

    // Declared first because the constructor body reaches the application through it. Members are
    // destroyed in reverse order, so the application also outlasts the connections and this
    // object's hold on the double.
    std::unique_ptr<persistence_testing::Run> run;
    std::shared_ptr<engine::NativeUiDouble> ui;
    std::vector<engine::ScopedConnection> keep;
    std::vector<std::string> heard;
};

TEST(Promo, TheInitPromotionIsOfferedOnceForItsIdAcrossStartsAndResumes) {
    persistence_testing::Installation install;
    PromoServer server;
    // No limit is given, which must mean a single show for this id.
    server.serve(R"({"InitPromotion": {"product": "hat", "alertText": "A hat for you!", "id": "hat-1"}})");
    {
        Start s(install, &server);
        s.load();
        EXPECT_EQ(s.alerts(), std::vector<std::string>{"Special Offer|A hat for you!|No, thanks.|Yes!"});
        // The count was raised before the alert: refusing still uses the one show up.
        EXPECT_EQ(s.promo().showCount("hat-1"), 1);
        // Buttons are numbered from 1 in the order they are listed: 1 refuses and 2 accepts.
        EXPECT_TRUE(s.ui->clickAlertButton(1));
        EXPECT_TRUE(s.heard.empty());
        s.resume();
        EXPECT_EQ(s.promoAlerts(), 1u);
        // The resume did fetch the document a second time, so the missing second alert comes from
        // the used-up count and not from a skipped download.
        EXPECT_EQ(server.served(), 2);
    }
    // The first start has left its scope by now, so this one begins from what was stored in the
    // shared installation.
    Start again(install, &server);
    again.load();
    EXPECT_EQ(again.promoAlerts(), 0u);
    // The stored count is still 1: neither the resume nor the second start raised it, because
    // neither showed the alert.
    EXPECT_EQ(vl::encodeJson(again.app().get<vl::VLTableToDisk>().read(std::string(vl::VLPromo::kFileName))),
              R"({"hat-1":{"showCount":1}})");
    EXPECT_TRUE(again.promoHits().empty());
}

TEST(Promo, ALimitCountsShowsAcrossStartsAndANegativeOneNeverRunsOut) {
    const struct {
        const char* limit;
        // With limit 2, four starts show the alert on the first and second only. With -1 each of
        // three starts shows it, and with 0 none does.
        int starts, shows;
    } cases[] = {{"2", 4, 2}, {"-1", 3, 3}, {"0", 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // Each case gets its own data directory. All of them use id 9, so a shared one would carry
        // the shows of one case into the next.
        persistence_testing::Installation install;
        PromoServer server;
        server.serve(std::string(R"({"InitPromotion": {"product": "hat", "alertText": "Hat", "id": 9, "limit": )") +
                     c.limit + "}}");
        int shows = 0;
        for (int i = 0; i < c.starts; ++i) {
            // The start ends with each pass of the loop, so the next pass can know of earlier
            // shows only through the stored table.
            Start s(install, &server);
            s.load();
            shows += static_cast<int>(s.promoAlerts());
        }
        EXPECT_EQ(shows, c.shows);
    }
    // Without a limit a resume shows it again and again.
    persistence_testing::Installation install;
    PromoServer server;
    server.serve(R"({"InitPromotion": {"product": "hat", "alertText": "Hat", "id": "x", "limit": -1}})");
    Start s(install, &server);
    s.load();
    s.resume();
    s.resume();
    // One show comes from the load and one from each of the two resumes. The count keeps rising
    // even though the limit never stops it.
    EXPECT_EQ(s.promoAlerts(), 3u);
    EXPECT_EQ(s.promo().showCount("x"), 3);
}

TEST(Promo, TagsSharingAnIdShareOneCountAndOtherTagsWaitForTheirCaller) {
    persistence_testing::Installation install;
    PromoServer server;
    // Both tags carry id 7 and no limit, so together they have one show. Winter also brings its
    // own button texts in place of the default ones.
    server.serve(R"({"Summer": {"product": "hat", "alertText": "Summer hat", "id": 7},
                     "Winter": {"product": "hat", "alertText": "Winter hat", "id": 7, "acceptButton": "Buy",
                                "refuseButton": "Later"}})");
    Start s(install, &server);
    s.load();
    EXPECT_EQ(s.promoAlerts(), 0u);  // no "InitPromotion": registered, nothing shown
    EXPECT_EQ(s.promo().promotions().size(), 2u);
    // Winter is displayed first and takes the count of id 7 from 0 to 1, which leaves Summer
    // nothing.
    s.promo().displayPromo("Winter");
    s.promo().displayPromo("Summer");  // the same id: its one show is used up
    s.promo().displayPromo("Autumn");  // no such tag
    EXPECT_EQ(s.alerts(), std::vector<std::string>{"Special Offer|Winter hat|Later|Buy"});
}

TEST(Promo, AcceptingBuysThroughTheFrontEndsCreditRoute) {
    persistence_testing::Installation install;
    PromoServer server;
    // The unlimited promotion lets the resume further down offer the same hat again after the
    // first attempt has failed.
    server.serve(R"({"InitPromotion": {"product": "hat", "alertText": "Hat", "id": "a", "limit": -1}})");
    Start s(install, &server);
    s.load();
    ASSERT_TRUE(s.ui->clickAlertButton(2));
    s.app().runtime().advanceFrames(1);  // too few coins: the no-credits alert
    EXPECT_EQ(s.heard, std::vector<std::string>{std::string(vl::kNotificationDidNotBuy) + ":hat"});
    EXPECT_EQ(s.ui->shownAlerts().back().title, s.app().get<vl::VLI18n>().t("VLShop Alert Title"));
    // The shop's alert is answered before the promotion returns, so the next click on button 2 is
    // meant for the promotion.
    s.ui->clickAlertButton(1);
    s.app().runtime().advanceFrames(1);
    // Forgets the refusal, so that the comparison below covers the second attempt alone.
    s.heard.clear();
    s.app().get<vl::VLCredits>().addCredits("coins", 50);
    s.resume();
    ASSERT_TRUE(s.ui->clickAlertButton(2));
    s.app().runtime().advanceFrames(1);
    EXPECT_EQ(s.heard, std::vector<std::string>{std::string(vl::kNotificationDidBuy) + ":hat"});
    EXPECT_EQ(s.app().get<vl::VLCredits>().getCredits("hat"), 1);
}

TEST(Promo, AProductThePromotionDefinesJoinsTheCatalogueAndGoesToTheStore) {
    persistence_testing::Installation install;
    PromoServer server;
    // The product carries a store id and no price in credits, so accepting it has to lead to the
    // store and not to the credit route.
    server.serve(R"({"InitPromotion": {"id": "pack", "alertText": "Coins!",
                      "product": {"name": "promoPack", "productId": "x.promo", "consumable": true,
                                  "purchaseCredits": [{"name": "coins", "quantity": 500}],
                                  "extraCredits": [{"name": "coins", "quantity": 99}]}}})");
    Start s(install, &server);
    s.load();
    // The product is already in the catalogue once the document has been handled, before the
    // player has answered the alert.
    const auto product = s.app().get<vl::VLProducts>().getProduct(std::string("promoPack"));
    ASSERT_TRUE(product);
    EXPECT_EQ(product->record.productId, std::optional<std::string>("x.promo"));
    EXPECT_TRUE(product->record.consumable);
    EXPECT_TRUE(product->record.extraCredits.empty());  // only the five fields are taken
    ASSERT_TRUE(s.ui->clickAlertButton(2));
    s.app().runtime().advanceFrames(1);
    // The exact list also shows that no purchase outcome was announced at this point, only that a
    // store purchase is about to begin.
    EXPECT_EQ(s.heard, std::vector<std::string>{std::string(vl::kNotificationWillBuyIAP) + ":promoPack"});
}

TEST(Promo, ALaterDocumentReplacesTheTagsItListsAndKeepsTheOthers) {
    persistence_testing::Installation install;
    PromoServer server;
    server.serve(R"({"A": {"product": "hat", "alertText": "first A", "id": 1}, "B": {"product": "hat", "alertText": "B", "id": 2}})");
    Start s(install, &server);
    s.load();
    // The second document lists A alone. B is missing from it and must survive, so the number of
    // promotions stays at 2.
    server.serve(R"({"A": {"product": "hat", "alertText": "second A", "id": 3}})");
    s.resume();
    ASSERT_EQ(s.promo().promotions().size(), 2u);
    EXPECT_EQ(s.promo().promotions().at("A").text, "second A");
    EXPECT_EQ(s.promo().promotions().at("B").text, "B");
}

TEST(Promo, FailedAnswersAndMalformedDocumentsChangeNothing) {
    const struct {
        const char* name;
        int status;
        std::string body;
        // Says whether one VLPromo report is expected. A server error and an empty body pass
        // silently, while a body that cannot be used as a document is reported once. The nested
        // case has balanced brackets, 600 each way, so only its depth is wrong.
        bool reported;
    } cases[] = {
        {"a server error", 500, R"({"InitPromotion": {"product": "hat", "id": 1}})", false},
        {"an empty body", 200, "", false},
        {"no JSON", 200, "<html>offline</html>", true},
        {"a JSON text", 200, R"("InitPromotion")", true},
        {"nested past the bound", 200, std::string(600, '[') + std::string(600, ']'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        persistence_testing::Installation install;
        PromoServer server;
        server.serve(c.body, c.status);
        Start s(install, &server);
        // This returns for failed answers too, because the module counts a download as answered
        // whatever came back.
        s.load();
        EXPECT_EQ(s.promoAlerts(), 0u);
        EXPECT_TRUE(s.promo().promotions().empty());
        EXPECT_EQ(s.promoHits().size(), c.reported ? 1u : 0u);
        // The next resume fetches again, and a good document then works.
        server.serve(R"({"InitPromotion": {"product": "hat", "alertText": "Hat", "id": 1}})");
        s.resume();
        // The alert appears although its id is the one in the failed answer of the first case, so
        // that answer used up no show.
        EXPECT_EQ(s.promoAlerts(), 1u);
    }
}

TEST(Promo, ABadEntryIsSkippedAndReportedBesideTheGoodOnes) {
    const struct {
        const char* entry;
        const char* reason;
    } cases[] = {
        {R"("a text")", "the entry is no record"},
        {R"({"alertText": "no product", "id": 1})", "it has no product name"},
        {R"({"product": 5, "id": 1})", "it has no product name"},
        {R"({"product": "", "id": 1})", "it has no product name"},
        {R"({"product": {"productId": "x.nameless"}, "id": 1})", "the product it defines has no name"},
        {R"({"product": "hat"})", "it has no id (text or number)"},
        {R"({"product": "hat", "id": true})", "it has no id (text or number)"},
        {R"({"product": "hat", "id": 1, "limit": "3"})", "field 'limit' expected number"},
        {R"({"product": "hat", "id": 1, "alertText": 12})", "field 'alertText' expected string"},
        {R"({"product": "hat", "id": 1, "active": "yes"})", "field 'active' expected boolean"},
        {R"({"product": "hat", "id": 1, "acceptButton": ["Yes"]})", "field 'acceptButton' expected string"},
        {R"({"product": {"name": "bad", "chargeCredits": "lots"}, "id": 1})", "product field 'chargeCredits' expected a list of credits"},
        {R"({"product": {"name": "bad", "purchaseCredits": [{"quantity": 3}]}, "id": 1})",
         "product field 'purchaseCredits' expected a list of credits"},
        {R"({"product": {"name": "bad", "productId": 42}, "id": 1})", "product field 'productId' expected string"},
        {R"({"product": {"name": "bad", "consumable": "no"}, "id": 1})", "product field 'consumable' expected boolean"},
        {R"({"product": "ghost", "id": 1})", "the catalogue has no product ghost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        persistence_testing::Installation install;
        PromoServer server;
        // The bad entry is given the tag that would be shown by itself, and a good entry stands
        // beside it in the same document.
        server.serve(std::string(R"({"InitPromotion": )") + c.entry +
                     R"(, "Good": {"product": "hat", "alertText": "Good", "id": "good"}})");
        Start s(install, &server);
        s.load();
        // Good is registered but has to be asked for, so no alert is expected yet.
        EXPECT_EQ(s.promoAlerts(), 0u);
        EXPECT_EQ(s.promo().promotions().count("InitPromotion"), 0u);
        // Matters for the entries that define a product called "bad": a product with one malformed
        // field must not be left behind in the catalogue.
        EXPECT_FALSE(s.app().get<vl::VLProducts>().getProduct(std::string("bad")));
        // Comparing the whole list proves that there is exactly one report, that it names the tag,
        // and that the good entry caused none.
        EXPECT_EQ(s.promoHits(), std::vector<std::string>{
                                     std::string("ERROR : VLPromo : download - promotion 'InitPromotion' skipped: ") + c.reason});
        s.promo().displayPromo("Good");
        EXPECT_EQ(s.promoAlerts(), 1u);
    }
}

TEST(Promo, WithoutItsConfigurationTheModuleDoesNothing) {
    persistence_testing::Installation install;
    PromoServer server;
    server.serve(R"({"InitPromotion": {"product": "hat", "alertText": "Hat", "id": 1}})");
    Start s(install, nullptr);
    EXPECT_FALSE(s.promo().configured());
    s.app().runtime().queueSystemEvent("applicationResume");
    // There is no answer to wait for here, so a fixed run of frames gives a wrongly sent request
    // the chance to show up in the server's count.
    s.app().runtime().advanceFrames(30);
    EXPECT_EQ(server.served(), 0);
    EXPECT_EQ(s.promoAlerts(), 0u);
    // The face still answers, with nothing to show.
    vl::require(s.app(), lib::VLPromo).get("displayPromo").call({"InitPromotion"});
    EXPECT_EQ(s.promoAlerts(), 0u);
}

}  // namespace
#endif
