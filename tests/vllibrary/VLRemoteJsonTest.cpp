/*
 * Downloads JSON documents from a loopback server and checks what the callbacks receive when the
 * answer is good, bad, too large or absent. The download helper starts a request and runs frames
 * until one callback has answered, so each test reads a finished Outcome. A good document is
 * cached under its URL, and later failures for that URL are answered from the cache. The tests are
 * built only when SKYHOPPER_HAVE_HTTPLIB is defined.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRemoteJson.hpp"
#include "vllibrary/VLRequire.hpp"

#ifdef SKYHOPPER_HAVE_HTTPLIB
namespace {

using testing_support::DocumentServer;
using vl::Value;

// Three results are told apart: a document with an empty failure is fresh, a document with a
// failure text came from the cache, and error set means there was no document to give.
struct Outcome {
    std::optional<Value> document;
    std::string failure;
    bool error = false;
};

Outcome download(engine::App& app, const std::string& url) {
    Outcome out;
    bool done = false;
    vl::RemoteJsonRequest r;
    r.url = url;
    // The callbacks write to locals by reference, which works because the frames that deliver them
    // are run before this function returns.
    r.success = [&](const Value& doc, const std::string& failure) {
        out.document = doc;
        out.failure = failure;
        done = true;
    };
    r.error = [&](const std::string& failure) {
        out.error = true;
        out.failure = failure;
        done = true;
    };
    app.get<vl::RemoteJson>().download(std::move(r));
    EXPECT_TRUE(testing_support::runFramesUntil(app, [&] { return done; }));
    return out;
}

TEST(RemoteJson, TheCacheIsNamedByTheUrlsDigestNeverAPath) {
    const std::string a = vl::remoteJsonCacheName("http://127.0.0.1/a/../../etc/passwd?x=/y");
    EXPECT_EQ(a.find('/'), std::string::npos);
    EXPECT_EQ(a.rfind("VLRemoteJson-", 0), 0u);
    // The digest takes 40 characters whatever the URL's length. The query is part of what is
    // digested, so URLs that differ only there get separate names.
    EXPECT_EQ(a.size(), std::string("VLRemoteJson-.json").size() + 40);
    EXPECT_NE(a, vl::remoteJsonCacheName("http://127.0.0.1/a/../../etc/passwd?x=/z"));
}

TEST(RemoteJson, AGoodDocumentIsCachedAndAnswersEveryLaterFailureWhichIsReported) {
    DocumentServer s(R"(/doc.*)");
    testing_support::TestApp t;
    const std::string url = s.url("/doc?id=1");
    s.answer(200, R"({"level": 3, "names": ["a", "b"]})");
    Outcome fresh = download(*t, url);
    ASSERT_TRUE(fresh.document);
    EXPECT_EQ(fresh.document->get("level"), Value(3));
    EXPECT_TRUE(fresh.failure.empty());

    std::string deep;
    // The bound is inclusive, so this opens 65 arrays, one level more than the 64 allowed.
    for (int i = 0; i <= vl::kMaxRemoteJsonDepth; ++i) deep += "[";
    for (int i = 0; i <= vl::kMaxRemoteJsonDepth; ++i) deep += "]";
    struct Case {
        int status;
        std::string body, failure;
    };
    // A body of "null" parses as JSON but is still refused, and a 500 is refused even with a good
    // body. As level stays 3 through all the rounds, no failed answer replaces the cached
    // document.
    for (const Case& c : {Case{200, "not json", "not JSON"}, Case{200, "null", "not JSON"},
                          Case{200, "", "empty body"}, Case{500, R"({"level": 9})", "status 500"},
                          Case{200, deep, "nested deeper than 64"}}) {
        s.answer(c.status, c.body);
        // Empties the console, so the warning found below belongs to this case and not to an
        // earlier one.
        t->console().take();
        Outcome stale = download(*t, url);
        ASSERT_TRUE(stale.document) << c.body;
        EXPECT_EQ(stale.document->get("level"), Value(3)) << c.body;
        EXPECT_EQ(stale.failure, c.failure);
        EXPECT_TRUE(t->console().contains("WARNING : VLRemoteJson : download - " + url + ": " + c.failure));
    }
    // Another URL has its own cache.
    s.answer(200, "not json");
    Outcome other = download(*t, s.url("/doc?id=2"));
    EXPECT_TRUE(other.error);
    EXPECT_FALSE(other.document);
    EXPECT_EQ(other.failure, "not JSON");
}

TEST(RemoteJson, ABodyPastTheBoundIsAFailure) {
    DocumentServer s(R"(/doc.*)");
    testing_support::TestApp t;
    // The body is well-formed JSON, four bytes over the bound with its brackets and quotes, so its
    // size is the only reason to refuse it.
    s.answer(200, "[\"" + std::string(vl::kMaxRemoteJsonBytes, 'x') + "\"]");
    Outcome o = download(*t, s.url("/doc"));
    EXPECT_TRUE(o.error);
    EXPECT_FALSE(o.failure.empty());
}

TEST(RemoteJson, NoServerAndNoCacheGiveTheErrorCallback) {
    testing_support::RefusingPort port;
    testing_support::TestApp t;
    Outcome o = download(*t, "http://127.0.0.1:" + std::to_string(port.port()) + "/doc");
    EXPECT_TRUE(o.error);
    EXPECT_FALSE(o.failure.empty());
}

TEST(RemoteJson, TheModulesDownloadTakesARecordAndChecksTheUrl) {
    DocumentServer s(R"(/doc.*)");
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLRemoteJson));
    // A URL of the wrong type raises an error from the call itself, before any frame runs, and
    // does not go to a callback.
    EXPECT_EQ(testing_support::errorOf([&] { module.get("download").call({Value::record({{"url", 5}})}); }),
              "VLRemoteJson :: Error :: URL is not a string.");
    s.answer(200, R"({"ok": true})");
    Value got;
    bool done = false;
    Value callbacks = Value::record({{"success", Value(vl::Function([&](const vl::Args& a) {
                                          got = a.at(0);
                                          // A fresh document comes without a failure text: the
                                          // second argument is left out or nil.
                                          EXPECT_TRUE(a.size() < 2 || a[1].isNil());
                                          done = true;
                                          return Value();
                                      }))}});
    module.get("download").call(
        {Value::record({{"url", s.url("/doc")}, {"callbacks", callbacks}, {"baseDirectory", "caches"}})});
    // Only the success callback sets done, so a failed download would show here as frames running
    // out.
    ASSERT_TRUE(testing_support::runFramesUntil(*t, [&] { return done; }));
    EXPECT_EQ(got.get("ok"), Value(true));
}

}  // namespace
#endif
