/*
 * Exercises a key-value store that announces its writes as notification signals and can save its
 * contents to a named file. Each test builds its own app, creates a store from a configuration
 * record and, where posts matter, registers a listener before the writes it wants to see, because
 * a listener collects just what is posted after it registers. The tests follow the data from a
 * write through the posted signal, the read-only proxy and the saved file to a second store that
 * restores it. The last test reaches the same behaviour through the module table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAsyncData.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTableProxy.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using vl::AsyncData;
using vl::Value;

// Every post under one top-level name: (path below it, value, key).
struct Posts {
    struct Post {
        Value value, key;
    };
    std::vector<Post> all;
    // The callback captures this, so a Posts object must stay at its address while posts can still
    // arrive. Value is read from argument 1 and key from argument 2, each nil when the argument
    // list is too short.
    Posts(engine::App& app, const vl::Signal& signal) {
        (void)vl::defaultNotificationCentre(app)->registerCallback(signal, Value(vl::Function([this](const vl::Args& a) {
            all.push_back({a.size() > 1 ? a[1] : Value(), a.size() > 2 ? a[2] : Value()});
            return Value();
        })));
    }
};

TEST(AsyncData, AWriteThatChangesAValuePostsThePrefixedKeyOnce) {
    testing_support::TestApp t;
    Posts score(*t, vl::Signal{"game", "score"});
    auto d = AsyncData::create(*t, Value::record({{"dataNotifications", Value::record({{"score", true}})},
                                                  {"notificationsPrefix", "game"}}));
    d->writeLocalData(Value("score"), Value(5));
    // The same number again is no change, so the total stays at one post.
    d->writeLocalData(Value("score"), Value(5));
    ASSERT_EQ(score.all.size(), 1u);
    EXPECT_EQ(score.all[0].value, Value(5));
    EXPECT_EQ(score.all[0].key, Value("score"));
    // A record is written again every time.
    Value r = Value::table();
    d->writeLocalData(Value("score"), r);
    d->writeLocalData(Value("score"), r);
    // One post came from the number 5 and one from each of the two record writes, even though both
    // passed the same table.
    EXPECT_EQ(score.all.size(), 3u);
}

TEST(AsyncData, TheConfigurationIsCopiedAndCompleted) {
    testing_support::TestApp t;
    Value given = Value::record({{"dataNotifications", Value::record({{"a", true}, {"b", "bee"}, {"c", 7}})}});
    auto d = AsyncData::create(*t, given);
    EXPECT_EQ(given.get("filename"), Value());  // the caller's record does not change
    const Value& c = d->config();
    EXPECT_EQ(c.get("filename"), Value("vlasyncdata.json"));
    // A true entry becomes a record whose first element is the key itself, and a string entry
    // becomes a record holding that string. The number 7 is kept as given.
    EXPECT_EQ(c.get("dataNotifications").get("a").get(1), Value("a"));
    EXPECT_EQ(c.get("dataNotifications").get("b").get(1), Value("bee"));
    EXPECT_EQ(c.get("dataNotifications").get("c"), Value(7));
    EXPECT_TRUE(c.get("notificationsPrefix").isTable());
    EXPECT_EQ(c.get("shouldNotifyNils"), Value(true));
    EXPECT_EQ(c.get("staticFields"), Value(false));
}

TEST(AsyncData, UnlistedKeysJoinTheNotifiedOnesUnlessTheFieldsAreStatic) {
    struct Case {
        bool staticFields;
        std::size_t postsOfWrite, postsAfterClear;
    };
    // With staticFields off, the write posts once and the clear adds a nil post, hence 1 and then
    // 2. With it on and no dataNotifications given, the key is not on the list, so both counts
    // stay 0.
    for (const Case c : {Case{false, 1, 2}, Case{true, 0, 0}}) {
        testing_support::TestApp t;
        Posts extra(*t, vl::Signal{"p", "extra"});
        auto d = AsyncData::create(*t, Value::record({{"notificationsPrefix", "p"}, {"staticFields", c.staticFields}}));
        d->writeLocalData(Value("extra"), Value(1));
        EXPECT_EQ(extra.all.size(), c.postsOfWrite) << c.staticFields;
        EXPECT_EQ(d->getLocalData(Value("extra")), Value(1));  // stored either way
        d->clearLocalData();  // notifies every known key with nil
        EXPECT_EQ(extra.all.size(), c.postsAfterClear);
        if (c.postsAfterClear) {
            EXPECT_TRUE(extra.all.back().value.isNil());
        }
    }
}

TEST(AsyncData, WithoutNilNotificationsRemovingAKeyPostsNothing) {
    testing_support::TestApp t;
    // No prefix is configured here, so the signal is the bare key.
    Posts k(*t, vl::Signal("k"));
    auto d = AsyncData::create(*t, Value::record({{"shouldNotifyNils", false}}));
    d->writeLocalData(Value("k"), Value(1));
    d->writeLocalData(Value("k"), Value());
    d->clearLocalData();
    EXPECT_EQ(k.all.size(), 1u);
}

TEST(AsyncData, AProxyShowsTheDataRecordItWasMadeOver) {
    testing_support::TestApp t;
    auto d = AsyncData::create(*t);
    d->writeLocalData(Value("k"), Value("old"));
    auto proxy = d->getLocalData().asObjectOf<vl::TableProxy>();
    ASSERT_TRUE(proxy);
    // Clearing gives the store a fresh record instead of emptying the old one, which is why the
    // proxy made before it goes on showing "old" after the new write.
    d->clearLocalData();
    d->writeLocalData(Value("k"), Value("new"));
    EXPECT_EQ(proxy->get("k"), Value("old"));
    proxy->set("k", Value("written"));  // read-only
    EXPECT_EQ(proxy->get("k"), Value("old"));
}

TEST(AsyncData, SavedDataRestoresWithItsNotificationsAndPeeksWithoutAStore) {
    testing_support::TestApp t;
    {
        auto d = AsyncData::create(*t, Value::record({{"filename", "mine.json"}}));
        // Written without a save of its own, this value still reaches the file by the end of the
        // block, as the restored post further down shows.
        d->writeLocalData(Value("a"), Value(1));
        d->writeLocalDataAndSave(Value("b"), Value("two"));
        d->hibernateData();
        EXPECT_TRUE(d->getLocalData(Value("a")).isNil());
    }
    EXPECT_EQ(vl::peekDataFile(*t, Value("b"), "mine.json"), Value("two"));
    EXPECT_TRUE(vl::peekDataFile(*t, Value("missing"), "mine.json").isNil());
    // A nil key asks for the whole content, and for a file that does not exist the answer is a
    // table, not nil.
    EXPECT_TRUE(vl::peekDataFile(*t, Value(), "none.json").isTable());
    // Registered only after the first store's writes, so the one post counted below comes from the
    // restore.
    Posts a(*t, vl::Signal("a"));
    auto d = AsyncData::create(*t, Value::record({{"filename", "mine.json"}}));
    d->restoreLocalData();
    EXPECT_EQ(d->getLocalData(Value("b")), Value("two"));
    ASSERT_EQ(a.all.size(), 1u);
    EXPECT_EQ(a.all[0].value, Value(1));
    d->clearLocalDataAndSave();
    EXPECT_EQ(vl::peekDataFile(*t, Value(), "mine.json").asTable()->entries().size(), 0u);
}

TEST(AsyncData, TheModuleMakesStoresAndPeeks) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLAsyncData));
    // A nil configuration gives the default file name, so the module's peekDataFile finds the
    // saved value without being told a file.
    Value store = module.get("new").call({Value()});
    store.get("writeLocalDataAndSave").call({store, Value("x"), Value(3)});
    EXPECT_EQ(store.get("getLocalData").call({store, Value("x")}), Value(3));
    EXPECT_EQ(module.get("peekDataFile").call({Value("x")}), Value(3));
    EXPECT_EQ(store.get("config").get("filename"), Value("vlasyncdata.json"));
}

}  // namespace
