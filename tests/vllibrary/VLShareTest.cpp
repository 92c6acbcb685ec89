// Sharing and tweets over the native UI double, by platform: the deferred share, its checks and
// hashtags, the share sheets, the Facebook fallback through the real client and its desktop
// backend, and the tweet sheet or the intent page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/HostDouble.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLShare.hpp"
#include "vllibrary/VLTwitter.hpp"

namespace {

using vl::Value;
namespace lib = vl::modules;

// An application posing as a given platform, with a double for the native UI. Errors raised later,
// from timers, have no caller to catch them and are collected in errors.
struct ShareApp {
    explicit ShareApp(const char* platform, const char* osVersion = "8.1") {
        // A reference to the application's own device facts, set before any sharing service is
        // fetched, so that their platform choice sees these values.
        auto& facts = t->get<engine::DeviceInfo>().facts();
        facts.platformName = platform;
        facts.osVersion = osVersion;
        ui = std::make_shared<engine::NativeUiDouble>(*t);
        // Both popups are available on every platform, so which one opens, or that none does,
        // follows from the platform and not from a missing popup.
        for (const char* popup : {"activity", "social"}) ui->setPopupAvailable(popup, true);
        t->put<engine::NativeUi>(ui);
        // The link a share falls back to when its parameters carry none.
        t->get<vl::ServiceAddresses>().makerWebsite = "https://maker.test/";
        t->get<vl::ServiceAddresses>().twitterWeb = "https://tw.test";
        (void)t->runtime().addEventListener("unhandledError", [this](const Value& e) {
            errors.push_back(e.get("errorMessage").stringOr(""));
            return false;
        });
    }
    // Sharing is deferred to a timer. The helper first checks that nothing has opened yet, then
    // advances the frames that let the timer fire.
    void share(Value requestParams) {
        t->get<vl::Share>().share({requestParams});
        EXPECT_TRUE(ui->shownPopups().empty()) << "share returns before anything opens";
        t->runtime().advanceFrames(2);
    }
    const engine::NativeUiDouble::ShownPopup& onlyPopup() {
        // One share must open one popup, so a second one fails the test as well.
        EXPECT_EQ(ui->shownPopups().size(), 1u);
        return ui->shownPopups().back();
    }
    testing_support::TestApp t;
    std::shared_ptr<engine::NativeUiDouble> ui;
    std::vector<std::string> errors;
};

// A complete image needs both fields, and baseDir must be a directory name the share knows;
// "attic" is refused further down.
Value image() { return Value::record({{"filename", "shot.png"}, {"baseDir", "temporary"}}); }

TEST(VLShare, OnIOSTheShareSheetGetsImageMessageAndLinkWithTheHashtags) {
    ShareApp a("iphone os");
    const Value params = Value::record({{"message", "I flew far"},
                                        {"image", image()},
                                        {"hashtags", Value::array({"sky", "hop"})}});
    a.share(params);
    const auto& popup = a.onlyPopup();
    EXPECT_EQ(popup.name, "activity");
    const Value items = popup.options.get("items");
    ASSERT_EQ(items.asTable()->length(), 3u);
    EXPECT_EQ(items.get(1).get("type"), Value("image"));
    EXPECT_EQ(items.get(1).get("value").get("filename"), Value("shot.png"));
    EXPECT_EQ(items.get(2).get("value"), Value("I flew far #sky #hop"));
    EXPECT_EQ(items.get(3).get("value"), Value("https://maker.test/"));
    EXPECT_EQ(popup.options.get("permittedArrowDirections").get(2), Value("down"));
    // The caller's record is not changed.
    EXPECT_EQ(params.get("message"), Value("I flew far"));
    // The hashtags and message options are worked out apart from the caller's table, so the same
    // parameters can be shared again without the tags piling up.
    EXPECT_TRUE(params.get("messageOptions").isNil());
}

// Here the link is given and replaces the maker's website, and the single image is wrapped in a
// list, which is why it is read at index 1.
TEST(VLShare, OnAndroidTheSocialPopupGetsServiceMessageLinkAndImageList) {
    ShareApp a("android");
    a.share(Value::record({{"message", "Score %{store_name}"}, {"link", "https://game.test/"}, {"serviceName", "mail"},
                           {"image", image()}}));
    const auto& popup = a.onlyPopup();
    EXPECT_EQ(popup.name, "social");
    EXPECT_EQ(popup.options.get("service"), Value("mail"));
    EXPECT_EQ(popup.options.get("url"), Value("https://game.test/"));
    EXPECT_EQ(popup.options.get("image").get(1).get("filename"), Value("shot.png"));
    // The message is localised with its variables (no translation: the key interpolated).
    const std::string message = popup.options.get("message").stringOr("");
    // No store_name is supplied by the caller, so the check is limited to the placeholder being
    // gone and does not fix the text that replaces it.
    EXPECT_EQ(message.find("%{"), std::string::npos) << message;
}

// This platform goes through an event to the host and not through a native popup, and the image is
// flattened to its plain filename.
TEST(VLShare, OnWindowsPhoneTheHostsShareSheetGetsMessageLinkAndFile) {
    ShareApp a("winphone");
    // Attached before the share so that it can record the host call made when the timer fires.
    auto host = engine::HostDouble::attach(*a.t);
    a.share(Value::record({{"message", "I flew far"}, {"link", "https://game.test/"}, {"image", image()}}));
    const auto shares = host->callsOf("WP8-VLShare");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].get("url"), Value("https://game.test/"));
    EXPECT_EQ(shares[0].get("filename"), Value("shot.png"));
    // Looks for the text inside the message, so anything added around it does not fail the test.
    EXPECT_NE(shares[0].get("message").stringOr("").find("I flew far"), std::string::npos);
    EXPECT_TRUE(a.ui->shownPopups().empty());
    EXPECT_TRUE(a.errors.empty());
}

// The post maps message to description, keeps the caption, takes the application's title as name
// and falls back to the maker's website as link. The 6.1 matters for "iphone os", which would get
// the share sheet at the fixture's usual 8.1.
TEST(VLShare, BeforeIOS7AndOnTheDesktopAPostWithACaptionGoesToFacebookNamedAfterTheApp) {
    for (const char* platform : {"linux", "iphone os"}) {
        ShareApp a(platform, "6.1");
        a.share(Value::record({{"message", "Look"}, {"caption", "Sky"}}));
        EXPECT_TRUE(a.ui->shownPopups().empty());
        // The desktop's Facebook backend asks who logs in; the wall post waits behind it.
        a.t->runtime().advanceTime(200);
        // Choosing a user completes the login; without it the post would stay waiting and no feed
        // request would follow.
        ASSERT_TRUE(a.ui->clickAlertButton("Fake Facebook User #1")) << platform;
        a.t->runtime().advanceTime(400);
        const auto& request = a.t->get<vl::VLFB>().inFlight();
        // The request is optional, so its presence is asserted before its fields are read.
        ASSERT_TRUE(request) << platform;
        EXPECT_EQ(request->action, "feed");
        EXPECT_EQ(request->params.get("name"), Value("Skyhopper"));
        EXPECT_EQ(request->params.get("caption"), Value("Sky"));
        EXPECT_EQ(request->params.get("description"), Value("Look"));
        EXPECT_EQ(request->params.get("link"), Value("https://maker.test/"));
        // The desktop backend also asks for confirmation of the post itself; the alert checked
        // below reports the outcome.
        ASSERT_TRUE(a.ui->clickAlertButton("Share!"));
        a.t->runtime().advanceTime(400);
        ASSERT_FALSE(a.ui->shownAlerts().empty());
        const auto& answer = a.ui->shownAlerts().back();
        EXPECT_EQ(answer.title, "Facebook Share");
        EXPECT_EQ(answer.message, "Facebook shared sucessfully.");
        EXPECT_EQ(answer.buttons, (std::vector<std::string>{"Ok"}));
    }
}

// A message alone is enough for a share but not for a wall post, which also needs a caption. The
// gap is printed to the console, not raised as an error.
TEST(VLShare, WithoutCaptionOrImageTheFallbackOnlyPrints) {
    ShareApp a("linux");
    a.share(Value::record({{"message", "Look"}}));
    // Longer than the 200 that brings up the login alert in the test above, so an alert that was
    // on its way would have appeared by now.
    a.t->runtime().advanceTime(500);
    EXPECT_TRUE(a.t->console().contains("Error :: VLShare :: postToWall is missing field 'caption'"));
    EXPECT_TRUE(a.ui->shownAlerts().empty());
    EXPECT_FALSE(a.t->get<vl::VLFB>().inFlight());
}

// The cases are: neither field present, a message that is a number and so does not count, an image
// without baseDir, and an image with an unknown baseDir.
TEST(VLShare, BadParametersRaiseFromTheTimer) {
    struct Case {
        Value params;
        const char* error;
    } cases[] = {
        {Value::table(), "[ERROR - VLShare] Configure 'message' or 'image' on 'VLShare params'."},
        {Value::record({{"message", 3}}), "[ERROR - VLShare] Configure 'message' or 'image' on 'VLShare params'."},
        {Value::record({{"image", Value::record({{"filename", "x.png"}})}}),
         "[ERROR - VLShare] Image table must have fields 'filename' and 'baseDir'."},
        {Value::record({{"image", Value::record({{"filename", "x.png"}, {"baseDir", "attic"}})}}),
         "[ERROR - VLShare] Image table must have fields 'filename' and 'baseDir'."},
    };
    for (const auto& c : cases) {
        ShareApp a("android");
        // Calls the service directly instead of the helper, so that errors can be seen to be empty
        // before the timer runs the checks.
        a.t->get<vl::Share>().share({c.params});
        EXPECT_TRUE(a.errors.empty());
        a.t->runtime().advanceFrames(2);
        ASSERT_EQ(a.errors.size(), 1u);
        // The text is searched for within the error, so a prefix or suffix added when it was
        // raised is accepted.
        EXPECT_NE(a.errors[0].find(c.error), std::string::npos) << a.errors[0];
        EXPECT_TRUE(a.ui->shownPopups().empty());
    }
}

// Parameters are escaped one by one, so "Beat me & win" becomes Beat%20me%20%26%20win, while the
// commas joining hashtags stay plain. An empty hashtag list is left out, and with no parameters
// the address has no question mark.
TEST(VLTwitter, ElsewhereTheIntentPageOpensAndTheCallbackAnswersAtOnce) {
    struct Case {
        Value params;
        const char* url;
    } cases[] = {
        {Value::record({{"message", "Beat me & win"}}), "https://tw.test/intent/tweet?text=Beat%20me%20%26%20win"},
        {Value::record({{"message", "Hi"}, {"url", "https://g.test/a?b=1"}, {"hashtags", Value::array({"sky", "hop"})}}),
         "https://tw.test/intent/tweet?text=Hi&url=https%3A%2F%2Fg.test%2Fa%3Fb%3D1&hashtags=sky,hop"},
        {Value::record({{"url", "u"}, {"hashtags", Value::table()}}), "https://tw.test/intent/tweet?url=u"},
        {Value::table(), "https://tw.test/intent/tweet"},
    };
    for (const auto& c : cases) {
        ShareApp a("android");
        std::vector<Value> answers;
        vl::TweetParams p;
        p.requestParams = c.params;
        p.callback = [&](const Value& v) { answers.push_back(v); };
        a.t->get<vl::Twitter>().tweet(p);
        // No frame has been advanced since the call, so the answer must have come from within
        // tweet() itself.
        ASSERT_EQ(answers.size(), 1u);
        // Once the page is open nobody can tell whether the tweet was sent; the answer says so
        // with traceable false and carries no isError.
        EXPECT_EQ(answers[0].get("traceable"), Value(false));
        EXPECT_TRUE(answers[0].get("isError").isNil());
        ASSERT_EQ(a.ui->openedUrls().size(), 1u);
        EXPECT_EQ(a.ui->openedUrls()[0], c.url);
        EXPECT_FALSE(a.t->get<vl::Twitter>().canTraceTweet());
    }
}

// The outcome is known here, so the callback waits for the sheet: "sent" gives isError false,
// "cancelled" gives isError true, and both are traceable.
TEST(VLTwitter, OnIOSTheSheetTellsWhetherTheTweetWasSent) {
    for (const char* action : {"sent", "cancelled"}) {
        ShareApp a("iphone os");
        // Goes through the module loaded by name and its Value interface, where the test above
        // uses the C++ class directly.
        const Value twitter = vl::require(*a.t, lib::VLTwitter);
        EXPECT_EQ(twitter.get("canTraceTweet").call(), Value(true));
        std::vector<Value> answers;
        twitter.get("tweet").call({Value::record(
            {{"requestParams", Value::record({{"message", "Hi"}, {"url", "https://g.test"}})},
             {"callback", vl::Function([&](const vl::Args& args) { return answers.push_back(args.at(0)), Value(); })}})});
        const auto& popup = a.onlyPopup();
        EXPECT_EQ(popup.name, "social");
        EXPECT_EQ(popup.options.get("service"), Value("twitter"));
        EXPECT_EQ(popup.options.get("message"), Value("Hi"));
        // The sheet is open but unanswered, so an answer at this point would be premature.
        EXPECT_TRUE(answers.empty());
        // Plays the user closing the sheet; the following frames give the answer time to reach the
        // callback.
        a.ui->answerPopup(Value::record({{"action", action}}));
        a.t->runtime().advanceFrames(2);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].get("isError"), Value(std::string(action) != "sent"));
        EXPECT_EQ(answers[0].get("traceable"), Value(true));
        // Even a cancelled sheet does not fall back to the intent page.
        EXPECT_TRUE(a.ui->openedUrls().empty());
    }
}

}  // namespace
