// Object pools by id and the tracker's tokens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Group.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLCache.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTracker.hpp"

namespace {

using vl::Value;

// Each call makes a new Group, so a, b and c in the tests below are distinct objects, and a
// comparison shows which one a pool gave back.
Value object() { return Value(std::static_pointer_cast<vl::Object>(engine::Group::create())); }

TEST(VLCache, APoolKeepsItsCapacityAndGivesTheOldestFirst) {
    vl::ObjectCache pool(2);
    Value a = object(), b = object(), c = object();
    EXPECT_TRUE(pool.addObjectToCache(a));
    EXPECT_TRUE(pool.addObjectToCache(b));
    EXPECT_FALSE(pool.addObjectToCache(c));  // full: the caller disposes of it
    // The pool is full here, yet adding a again answers true: an object already inside is not
    // turned away for lack of room. It also keeps its place, since a still comes out before b.
    EXPECT_TRUE(pool.addObjectToCache(a));   // already pooled: one copy stays
    EXPECT_EQ(pool.count(), 2u);
    EXPECT_EQ(pool.getObjectFromCache(), a);
    EXPECT_EQ(pool.getObjectFromCache(), b);
    // An empty pool answers nil and raises no error.
    EXPECT_TRUE(pool.getObjectFromCache().isNil());
}

TEST(VLCache, PoolsByIdAreMadeOnFirstUseAndCleanedWithTheirObjects) {
    vl::CachePools pools;
    EXPECT_TRUE(pools.getObjectFromCacheId("tiles").isNil());
    EXPECT_EQ(pools.getCacheForId("tiles")->size(), 10u);  // made by the first use
    Value a = object(), b = object(), c = object();
    pools.addObjectToCacheId("tiles", a);
    pools.addObjectToCacheId("tiles", b);
    // Ids are Values, so the number 3 names a pool just as the text "tiles" does.
    pools.addObjectToCacheId(Value(3), c);

    // Replacing a pool drops its objects without a callback.
    std::vector<Value> seen;
    auto see = [&](const Value& o) { seen.push_back(o); };
    // The pool that held c is replaced by an empty one of capacity 1 under the same id.
    EXPECT_EQ(pools.addCacheForId(Value(3), 1)->count(), 0u);
    // Cleaning an id that has no pool never calls the callback.
    pools.cleanupCacheId("unknown", see);
    EXPECT_TRUE(seen.empty());
    pools.addObjectToCacheId(Value(3), c);
    // The refusal depends only on the pool of id 3, which c has filled; that a also sits in
    // "tiles" does not matter.
    EXPECT_FALSE(pools.addObjectToCacheId(Value(3), a));  // capacity 1
    pools.cleanupAllCaches(see);
    // The three are a and b from "tiles" and c from the pool of id 3. The objects dropped with the
    // replaced pool are not counted a second time.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(std::vector<Value>(seen.begin(), seen.begin() + 2), (std::vector<Value>{a, b}));  // oldest first
    // getCacheForId makes a pool where there is none, so this says that the objects are gone, not
    // that the old pool was kept.
    EXPECT_EQ(pools.getCacheForId("tiles")->count(), 0u);
}

TEST(VLCache, ARecordGivenCachesWorksThroughTheModuleAndItsOwnFields) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLCache));
    Value record = Value::table();
    // addCaches extends the record it is given and returns that same record, not a copy.
    EXPECT_EQ(module.get("addCaches")(record), record);
    Value a = object(), b = object();
    EXPECT_EQ(module.get("addObjectToCacheId")(record, "blocks", a), Value(true));
    // Called through the record's own field, this reaches the same "blocks" pool as the module's
    // function above, so the pool now holds a, then b.
    EXPECT_EQ(record.get("addObjectToCacheId")(record, "blocks", b), Value(true));
    // "size" is the capacity, 10 by default; the pool holds two objects at this point.
    EXPECT_EQ(record.get("caches").get("blocks").get("size"), Value(10));
    EXPECT_EQ(module.get("getObjectFromCacheId")(record, "blocks"), a);
    std::vector<Value> cleaned;
    record.get("cleanupAllCaches")(record, vl::Function([&](const vl::Args& args) {
                                       cleaned.push_back(args.at(0));
                                       return Value();
                                   }));
    // The module has already taken a out, so the cleanup started from the record finds only b.
    EXPECT_EQ(cleaned, std::vector<Value>{b});

    // A pool made by the module on its own.
    Value pool = module.get("newCache")(record, 1);
    // These functions take the pool itself as their first argument, with no id. With capacity 1, a
    // fits and b is refused.
    EXPECT_EQ(module.get("addObjectToCache")(pool, a), Value(true));
    EXPECT_EQ(module.get("addObjectToCache")(pool, b), Value(false));
    EXPECT_EQ(module.get("getObjectFromCache")(pool), a);
    // A record that never went through addCaches raises an error here, whereas an unknown id in a
    // CachePools gives nil.
    EXPECT_EQ(testing_support::errorOf([&] { module.get("getObjectFromCacheId")(Value::table(), "x"); }),
              "ERROR : VLCache : getObjectFromCacheId - the record has no caches (addCaches)");
}

// ---- the tracker ----

TEST(VLTracker, TokensHoldUntilUntrackedAndObjectTokensUntilDropped) {
    testing_support::TestApp t;
    vl::Tracker tracker(*t);
    EXPECT_FALSE(tracker.isTracked());
    tracker.track("content");
    tracker.track("content");  // outside debug builds: nothing happens
    EXPECT_TRUE(tracker.isTrackedBy("content"));
    // One untrack is enough after two track calls: a token is either held or not, and repeats are
    // not counted.
    tracker.untrack("content");
    EXPECT_FALSE(tracker.isTracked());
    tracker.untrack("content");  // not held: nothing happens

    auto holder = engine::Group::create();
    // The tracker must not keep the object alive. Were its reference an owning one, the reset of
    // holder below would not end the hold.
    tracker.track(Value(std::static_pointer_cast<vl::Object>(holder)));
    EXPECT_TRUE(tracker.isTracked());
    holder.reset();  // the token object is gone: so is its hold
    EXPECT_FALSE(tracker.isTracked());
}

TEST(VLTracker, DebugBuildsRaiseOnMisuseAndPrintTheToken) {
    testing_support::TestApp t;
    // With debug on, the double track and the untrack of an unknown token, both ignored in the
    // test above, raise errors.
    vl::configVL(*t).debug = true;
    vl::Tracker tracker(*t);
    tracker.track("ad");
    EXPECT_EQ(testing_support::errorOf([&] { tracker.track("ad"); }),
              "ERROR : VLTracker : track : Cannot track - trackedObject are already tracked by this tracker.");
    EXPECT_EQ(testing_support::errorOf([&] { tracker.untrack("button"); }),
              "ERROR : VLTracker : untrack : Cannot untrack - trackedObject are not tracked by this tracker.");
    EXPECT_FALSE(t->console().lines().empty());
    // The failed calls leave the state as it was: "ad" is still held from the first track.
    EXPECT_TRUE(tracker.isTrackedBy("ad"));
}

TEST(VLTracker, ARecordGetsTheOperationsAndOnlyRecordsCanBeExtended) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLTracker));
    Value record = Value::table();
    EXPECT_EQ(module.get("addFeaturesTo")(record), record);
    record.get("tracker_track")(record, "lock");
    EXPECT_EQ(record.get("tracker_isTracked")(record), Value(true));
    EXPECT_EQ(record.get("tracker_isTrackedBy")(record, "lock"), Value(true));
    EXPECT_TRUE(record.get("tracker_isTrackedBy")(record, "other").isNil());  // absent, not false
    record.get("tracker_untrack")(record, "lock");
    EXPECT_EQ(record.get("tracker_isTracked")(record), Value(false));
    // The refused value is printed at the end of the message, here 5.
    EXPECT_EQ(testing_support::errorOf([&] { module.get("addFeaturesTo")(5); }),
              "ERROR : VLTraker : addFeaturesTo - trying to extend non-table object 5");
}

}  // namespace
