// Profile pictures over the HTTP double: the address request and its size key, both caches and
// their synchronous answers, a removed file downloaded again, the content scale applied without
// changing the caller's record, failures, the list sequence, and the file names of two users
// whose addresses end alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/HttpDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace {

using vl::Value;
using Reply = engine::HttpDouble::Reply;

// Base of the address requests. The routes are built from it and it is also set as the service
// address, so both sides agree.
constexpr const char* kGraph = "http://graph.test/";

// The body of a successful address answer; the picture's address is read from "url" inside "data".
std::string addressAnswer(const std::string& url) { return R"({"data":{"url":")" + url + R"(","is_silhouette":false}})"; }

// An app whose HTTP service is a double with fixed routes, together with the picture service under
// test. Requests are answered as frames advance, which lets a test tell a cached answer from a
// downloaded one.
struct PicturesApp {
    PicturesApp() {
        http = std::make_shared<engine::HttpDouble>(*t);
        // The double and the test address are put in place before the picture service is first
        // asked for, so it has no chance to start with the real ones.
        t->put<engine::Http>(http);
        t->get<vl::ServiceAddresses>().facebookGraph = kGraph;
        fb = &t->get<vl::VLFB>();
    }
    // The user's address answer and the image behind it.
    void serve(const std::string& user, const std::string& url, const std::string& image) {
        http->route(std::string(kGraph) + "v2.5/" + user + "/picture", Reply::ok(addressAnswer(url)));
        http->route(url, Reply::ok(image));
    }
    // Asks for a picture and returns what the callback received, nil on failure. The callback
    // writes to locals of this method, so the answer has to arrive within the three frames
    // advanced here: time for the address and then the image.
    Value getPicture(const std::string& user, Value requestParams, bool* calledAtOnce = nullptr) {
        Value got;
        bool called = false;
        vl::FBPictureParams p;
        p.userId = user;
        p.requestParams = requestParams;
        p.callback = [&got, &called](const Value& v) { got = v, called = true; };
        fb->getPicture(p);
        // Read before any frame runs, so true means that the callback was called from inside
        // getPicture, without waiting for a request.
        if (calledAtOnce) *calledAtOnce = called;
        t->runtime().advanceFrames(3);
        EXPECT_TRUE(called);
        return got;
    }
    std::string fileText(const Value& record) {
        // A missing file gives a marker instead of an empty text, so a failed comparison shows
        // that there was no file.
        auto text = engine::Files::read(
            t->files().pathFor(record.get("filename").stringOr(""), engine::Directory::Temporary));
        return text.value_or("<missing>");
    }
    testing_support::TestApp t;
    std::shared_ptr<engine::HttpDouble> http;
    vl::VLFB* fb = nullptr;
};

Value size(double w, double h) { return Value::record({{"width", w}, {"height", h}}); }

TEST(VLFBPictures, ASecondRequestIsAnsweredFromBothCachesAtOnce) {
    PicturesApp a;
    a.serve("u1", "http://cdn.test/p/u1/pic.jpg", "IMAGE-1");
    bool atOnce = true;
    const Value first = a.getPicture("u1", size(40, 40), &atOnce);
    EXPECT_FALSE(atOnce);
    ASSERT_TRUE(first.isTable());
    EXPECT_EQ(first.get("baseDirectory"), Value("temporary"));
    EXPECT_EQ(a.fileText(first), "IMAGE-1");
    // A first picture costs two requests: one for the address, then one for the image at that
    // address.
    ASSERT_EQ(a.http->requests().size(), 2u);
    EXPECT_EQ(a.http->requests()[0].url.rfind("http://graph.test/v2.5/u1/picture?redirect=false&", 0), 0u);
    EXPECT_EQ(a.http->requests()[0].url.back(), '&');
    EXPECT_TRUE(a.http->requests()[0].headers.empty()) << "no access token is sent";
    EXPECT_EQ(a.fb->getCacheForId("u1").get("pictureURL_40x40").get("url"), Value("http://cdn.test/p/u1/pic.jpg"));

    const Value second = a.getPicture("u1", size(40, 40), &atOnce);
    EXPECT_TRUE(atOnce);
    // The cached answer equals the first one and the request count stays at 2, so neither step was
    // repeated.
    EXPECT_EQ(second, first);
    EXPECT_EQ(a.http->requests().size(), 2u);

    // A removed file is downloaded again; the address still comes from its cache.
    ASSERT_TRUE(engine::Files::remove(a.t->files().pathFor(first.get("filename").asString(), engine::Directory::Temporary)));
    const Value third = a.getPicture("u1", size(40, 40), &atOnce);
    EXPECT_FALSE(atOnce);
    // Only one request is added, and it goes straight to the image. The missing file is noticed
    // before the cached answer is given, so the caller is not handed a name with nothing behind
    // it.
    ASSERT_EQ(a.http->requests().size(), 3u);
    EXPECT_EQ(a.http->requests()[2].url, "http://cdn.test/p/u1/pic.jpg");
    EXPECT_EQ(a.fileText(third), "IMAGE-1");

    // invalidateCache asks both steps again.
    vl::FBPictureParams p;
    p.userId = "u1";
    p.requestParams = size(40, 40);
    // Both the address and the file are cached at this point, so the two extra requests, 3 + 2 =
    // 5, come from this flag alone.
    p.invalidateCache = true;
    a.fb->getPicture(p);
    a.t->runtime().advanceFrames(3);
    EXPECT_EQ(a.http->requests().size(), 5u);
}

TEST(VLFBPictures, TwoUsersWhoseAddressesEndAlikeKeepTheirOwnFiles) {
    PicturesApp a;
    // Both addresses end in picture.jpg?v=1 and differ only in their folder, so names taken from
    // the last segment alone would let the second image overwrite the first.
    a.serve("u1", "http://cdn.test/a/picture.jpg?v=1", "IMAGE-OF-ONE");
    a.serve("u2", "http://cdn.test/b/picture.jpg?v=1", "IMAGE-OF-TWO");
    const Value one = a.getPicture("u1", Value());
    const Value two = a.getPicture("u2", Value());
    ASSERT_TRUE(one.isTable());
    ASSERT_TRUE(two.isTable());
    EXPECT_NE(one.get("filename"), two.get("filename"));
    // Both files are read after both downloads; this is what shows that the second did not replace
    // the first.
    EXPECT_EQ(a.fileText(one), "IMAGE-OF-ONE");
    EXPECT_EQ(a.fileText(two), "IMAGE-OF-TWO");
    // The names tell the user and keep the address's last segment (its image type).
    const std::string name = one.get("filename").asString();
    EXPECT_EQ(name.rfind("fbpicture-u1-", 0), 0u) << name;
    // "-picture.jpg" is 12 characters long, and ending there also shows that the query "?v=1" is
    // left out of the name.
    EXPECT_EQ(name.substr(name.size() - 12), "-picture.jpg") << name;
    // The same address for another user is a different name; an unsafe id stays a plain name.
    EXPECT_NE(vl::VLFB::pictureFileName("u1", "http://x.test/p.png"), vl::VLFB::pictureFileName("u2", "http://x.test/p.png"));
    // The id becomes part of a file name, so its slash must not survive, or the name would point
    // into another folder.
    EXPECT_EQ(vl::VLFB::pictureFileName("../me", "http://x.test/").find('/'), std::string::npos);
}

// Checks the cache key and the query for each form of size. Only a type, or a width and height
// together, give a key of their own; a width alone is sent in the query but shares the plain key
// with a request that has no size.
TEST(VLFBPictures, TheSizeKeyAndTheQuery) {
    struct Case {
        Value params;
        const char* key;
        std::vector<const char*> sent, notSent;
    } cases[] = {
        {Value::record({{"type", "large"}}), "pictureURL_large", {"&type=large&"}, {"width", "height"}},
        {size(40, 30), "pictureURL_40x30", {"&width=40", "&height=30"}, {"type"}},
        {Value::record({{"width", 40}}), "pictureURL", {"&width=40"}, {"height"}},
        {Value(), "pictureURL", {"?redirect=false&"}, {"width", "type"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vl::VLFB::pictureSizeKey(c.params), c.key);
        // A new app for each case, so the request at index 0 is this case's address request and no
        // cache can answer it.
        PicturesApp a;
        a.serve("me", "http://cdn.test/me.jpg", "x");
        (void)a.getPicture("me", c.params);
        ASSERT_FALSE(a.http->requests().empty());
        const std::string url = a.http->requests()[0].url;
        for (const char* s : c.sent) EXPECT_NE(url.find(s), std::string::npos) << url;
        for (const char* s : c.notSent) EXPECT_EQ(url.find(s), std::string::npos) << url;
        // The address must be stored under the very key that pictureSizeKey gives, or a later
        // lookup would miss it.
        EXPECT_FALSE(a.fb->getCacheForId("me").get(c.key).isNil());
    }
}

TEST(VLFBPictures, AListAtHalfScaleAsksDevicePixelsAndLeavesTheCallersSizes) {
    PicturesApp a;
    auto& facts = a.t->get<engine::DeviceInfo>().facts();
    // At a scale of 0.5 one content unit covers two device pixels, so 40 becomes 40 / 0.5 = 80 in
    // the address request.
    facts.contentScaleX = facts.contentScaleY = 0.5;
    a.serve("u1", "http://cdn.test/1.jpg", "ONE");
    a.serve("u2", "http://cdn.test/2.jpg", "TWO");
    // The last user's address request fails with 404. The list must still hold an entry for that
    // user, only without a picture.
    a.http->route(std::string(kGraph) + "v2.5/u3/picture", Reply::ok("gone", 404));
    const Value requestParams = size(40, 40);
    const Value users = Value::array({Value::record({{"id", "u1"}}), Value::record({{"id", "u2"}}),
                                      Value::record({{"id", "u3"}})});
    Value list;
    vl::FBPictureListParams p;
    p.userList = users;
    p.requestParams = requestParams;
    p.callback = [&list](const Value& v) { list = v; };
    a.fb->getUserListPictures(p);
    // The pictures are fetched one after another, which takes more frames than the three that a
    // single one needs.
    a.t->runtime().advanceFrames(12);
    ASSERT_TRUE(list.isTable());
    ASSERT_EQ(list.asTable()->length(), 3u);
    // The results keep the order of the user list, and each entry carries the caller's own user
    // record.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(list.get(i).get("user"), users.get(i));
    EXPECT_EQ(a.fileText(list.get(1).get("picture")), "ONE");
    EXPECT_EQ(a.fileText(list.get(2).get("picture")), "TWO");
    EXPECT_TRUE(list.get(3).get("picture").isNil()) << "a status other than 200 gives no picture";
    int addressRequests = 0;
    for (const auto& r : a.http->requests())
        if (r.url.find("/picture?") != std::string::npos) {
            ++addressRequests;
            EXPECT_NE(r.url.find("&width=80"), std::string::npos) << r.url;
            EXPECT_NE(r.url.find("&height=80"), std::string::npos) << r.url;
        }
    // One address request for each user, the failing one included, so a failure is not tried
    // again.
    EXPECT_EQ(addressRequests, 3);
    // The scaled sizes must not be written back: the record belongs to the caller, and using it a
    // second time would scale it again, from 80 to 160.
    EXPECT_EQ(requestParams.get("width"), Value(40));
    EXPECT_EQ(requestParams.get("height"), Value(40));
    EXPECT_TRUE(a.fb->getCacheForId("u3").get("pictureURL_40x40").isNil()) << "a failed answer is not cached";
}

TEST(VLFBPictures, AListOfCachedPicturesResumesFromTimersAndAnEmptyListAnswersAtOnce) {
    PicturesApp a;
    a.serve("u1", "http://cdn.test/1.jpg", "ONE");
    (void)a.getPicture("u1", Value());
    int answered = 0;
    Value list;
    vl::FBPictureListParams p;
    // The same cached user twice, so each picture is answered at once. If the next were asked from
    // inside that answer, the calls would nest deeper with each entry of a long list.
    p.userList = Value::array({Value::record({{"id", "u1"}}), Value::record({{"id", "u1"}})});
    p.callback = [&](const Value& v) { list = v, ++answered; };
    a.fb->getUserListPictures(p);
    EXPECT_EQ(answered, 0) << "the next picture is asked from a timer, never from inside the answer";
    a.t->runtime().advanceFrames(3);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(list.asTable()->length(), 2u);

    vl::FBPictureListParams none;
    none.userList = Value::table();
    none.callback = [&](const Value& v) { list = v, ++answered; };
    // With nothing to fetch the callback runs inside this call, with an empty table and not nil,
    // and no frame is needed.
    a.fb->getUserListPictures(none);
    EXPECT_EQ(answered, 2);
    EXPECT_TRUE(list.asTable()->empty());
}

TEST(VLFBPictures, FailuresGiveNothing) {
    PicturesApp a;
    // Four ways to fail, each ending in a callback with nil: an error body sent with a good
    // status, no connection, an answer without an address, and an address whose image answers 404.
    a.http->route(std::string(kGraph) + "v2.5/err/picture", Reply::ok(R"({"error":{"message":"no"}})"));
    a.http->route(std::string(kGraph) + "v2.5/down/picture", Reply::error("unreachable"));
    a.http->route(std::string(kGraph) + "v2.5/nourl/picture", Reply::ok(R"({"data":{}})"));
    a.http->route(std::string(kGraph) + "v2.5/lost/picture", Reply::ok(addressAnswer("http://cdn.test/lost.jpg")));
    a.http->route("http://cdn.test/lost.jpg", Reply::ok("missing", 404));
    for (const char* user : {"err", "down", "nourl", "lost"}) EXPECT_TRUE(a.getPicture(user, Value()).isNil()) << user;

    // An error inside the caller's callback is printed and goes no further.
    a.serve("u1", "http://cdn.test/1.jpg", "ONE");
    vl::FBPictureParams p;
    p.userId = "u1";
    // The callback throws while the service is handling an answer. The frames below must still run
    // to their end, leaving only the printed message.
    p.callback = [](const Value&) { throw vl::Error("boom"); };
    a.fb->getPicture(p);
    a.t->runtime().advanceFrames(3);
    EXPECT_TRUE(a.t->console().contains("Failed in downloadPictureCallback callback: \tboom"));
}

TEST(VLFBPictures, TheDynamicFaceTakesParameterRecords) {
    PicturesApp a;
    a.serve("me", "http://cdn.test/me.jpg", "ME");
    // The same service as scripts see it, taken by its module name and called with a record in
    // place of the parameter struct.
    const Value fb = vl::require(*a.t, vl::modules::VLFB);
    Value got;
    // No user id is given, and the only address route is the one for "me", so the picture arriving
    // shows that this is the default user.
    fb.get("getPicture").call({Value::record({{"requestParams", Value::record({{"type", "square"}})},
                                              {"callback", vl::Function([&](const vl::Args& args) {
                                                   // A failed request may call back without arguments,
                                                   // which is read here as nil.
                                                   got = args.empty() ? Value() : args[0];
                                                   return Value();
                                               })}})});
    a.t->runtime().advanceFrames(3);
    EXPECT_EQ(a.fileText(got), "ME");
}

}  // namespace
