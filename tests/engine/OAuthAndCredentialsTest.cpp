// OAuth 1.0 signatures (checked against the service's published example request), the signed
// request's two forms, sealed texts, and the desktop credential store's files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine/Crypto.hpp"
#include "engine/platform/OAuth1.hpp"
#include "engine/platform/CredentialStore.hpp"
#include "tests/support/TestApp.hpp"

namespace {

namespace oauth1 = engine::oauth1;

TEST(OAuth1, SignsThePublishedExampleRequest) {
    // The status comes before include_entities, which is not the order OAuth signs in, so the
    // signature has to sort the parameters itself.
    const oauth1::Params params = {{"status", "Hello Ladies + Gentlemen, a signed OAuth request!"},
                                   {"include_entities", "true"},
                                   {"oauth_consumer_key", "xvz1evFS4wEEPTGEFPHBog"},
                                   {"oauth_nonce", "kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg"},
                                   {"oauth_signature_method", "HMAC-SHA1"},
                                   {"oauth_timestamp", "1318622958"},
                                   {"oauth_token", "379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd"},
                                   {"oauth_version", "1.0"}};
    EXPECT_EQ(oauth1::signature("POST", "https://api.twitter.com/1.1/statuses/update.json", params,
                                "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw", "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"),
              "hCtSmYh+iHYCEqBWrE7C7hYmtUk=");

    // The same through sign(): the protocol parameters it adds give that signature.
    const oauth1::Params protocol = oauth1::sign(
        "POST", "https://api.twitter.com/1.1/statuses/update.json",
        {{"include_entities", "true"}, {"status", "Hello Ladies + Gentlemen, a signed OAuth request!"}},
        {"xvz1evFS4wEEPTGEFPHBog", "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw",
         "379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd", "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"},
        {}, "kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg", 1318622958);
    // The signature is the last parameter because it is computed over all the others.
    EXPECT_EQ(protocol.back(), (oauth1::Param{"oauth_signature", "hCtSmYh+iHYCEqBWrE7C7hYmtUk="}));
}

TEST(OAuth1, AGetCarriesEverythingInItsQueryAndAPostInAFormBody) {
    // The empty token and token secret stand for a client that has not been granted a token yet.
    const oauth1::Credentials c{"key", "secret", "", ""};
    const auto get = oauth1::request("GET", "https://api.example.net/1.1/x.json", {{"skip_status", "true"}}, c,
                                     {}, "n0nce", 1);
    // Finding the text at position 0 makes this a prefix check: the request's own parameters come
    // first, then the protocol's.
    EXPECT_EQ(get.url.rfind("https://api.example.net/1.1/x.json?skip_status=true&oauth_consumer_key=key&", 0), 0u)
        << get.url;
    EXPECT_NE(get.url.find("&oauth_signature="), std::string::npos);
    EXPECT_EQ(get.url.find("oauth_token="), std::string::npos) << "no token yet";
    EXPECT_TRUE(get.body.empty());

    const auto post = oauth1::request("POST", "https://api.example.net/oauth/request_token", {}, c,
                                      {{"oauth_callback", "https://game.example.net/done?a=b"}}, "n0nce", 1);
    EXPECT_EQ(post.url, "https://api.example.net/oauth/request_token");
    // The callback's colon, slashes, question mark and equals sign are escaped. A bare equals sign
    // or ampersand in a value would upset the form's own pairs.
    EXPECT_NE(post.body.find("oauth_callback=https%3A%2F%2Fgame.example.net%2Fdone%3Fa%3Db"), std::string::npos);
    ASSERT_EQ(post.headers.size(), 1u);
    EXPECT_EQ(post.headers[0].value, "application/x-www-form-urlencoded");
    EXPECT_EQ(oauth1::makeNonce().size(), 64u);
    // Two nonces in a row must differ, as a service may refuse a repeated one.
    EXPECT_NE(oauth1::makeNonce(), oauth1::makeNonce());
}

TEST(Seal, OpensOnlyWithItsKeyAndUnchanged) {
    const std::string key = engine::crypto::randomBytes(32);
    const std::string sealed = engine::crypto::seal(key, R"({"token": "t"})");
    // The text has 14 bytes, so sealing adds 28 and gives 42.
    ASSERT_EQ(sealed.size(), 12u + 14u + 16u);
    EXPECT_EQ(engine::crypto::open(key, sealed), std::optional<std::string>(R"({"token": "t"})"));
    EXPECT_NE(engine::crypto::seal(key, "same"), engine::crypto::seal(key, "same")) << "a fresh nonce each time";
    std::string changed = sealed;
    // One flipped bit must make opening fail as a whole rather than return altered text.
    changed[15] ^= 1;
    EXPECT_FALSE(engine::crypto::open(key, changed));
    EXPECT_FALSE(engine::crypto::open(engine::crypto::randomBytes(32), sealed));
    // Twenty bytes are fewer than the 28 that sealing adds, so there is no text to recover and the
    // length has to be checked first.
    EXPECT_FALSE(engine::crypto::open(key, sealed.substr(0, 20)));
    // A key of the wrong length gives an empty string as the failure sign. A sealed empty text
    // cannot be mistaken for it, since it still carries the added bytes.
    EXPECT_TRUE(engine::crypto::seal("short", "x").empty());
    // An empty text opens to a present but empty string, which is different from the absent value
    // of a failure.
    EXPECT_EQ(engine::crypto::open(key, engine::crypto::seal(key, "")), std::optional<std::string>(""));
}

TEST(CredentialStore, KeepsSecretsInPrivateFilesAndRefusesOddNames) {
    testing_support::TestApp t;
    auto& store = t->get<engine::CredentialStore>();
    EXPECT_FALSE(store.secret("game-key"));
    // The length is given because building a string from the bare literal would stop at its
    // leading zero byte. The value shows that secrets are kept as raw bytes.
    ASSERT_TRUE(store.setSecret("game-key", std::string("\0bytes\xff", 7)));
    EXPECT_EQ(store.secret("game-key"), std::optional<std::string>(std::string("\0bytes\xff", 7)));
    // Setting an existing name replaces its secret.
    ASSERT_TRUE(store.setSecret("game-key", "second"));
    EXPECT_EQ(store.secret("game-key"), std::optional<std::string>("second"));
    // The struct keyword is needed because a function has the same name.
    struct stat file {}, folder {};
    ASSERT_EQ(::stat(t->files().pathFor(".credentials/game-key", engine::Directory::Documents).c_str(), &file), 0);
    ASSERT_EQ(::stat(t->files().pathFor(".credentials", engine::Directory::Documents).c_str(), &folder), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may read and write,
    // nobody else has access.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // A name becomes a file name inside the folder, so parent steps, slashes and the empty name
    // could point elsewhere. Reading refuses them just as writing does.
    for (const char* name : {"", "..", "../escape", "a/b", "sp ace"}) {
        EXPECT_FALSE(store.setSecret(name, "x")) << name;
        EXPECT_FALSE(store.secret(name)) << name;
    }
    EXPECT_TRUE(store.removeSecret("game-key"));
    EXPECT_FALSE(store.secret("game-key"));
}

}  // namespace
