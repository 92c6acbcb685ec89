/*
 * Keeps bounded first-in, first-out pools of objects for reuse, grouped per owner by id. An
 * ObjectCache stores its objects in a ring that grows on demand; CachePools pairs ids with such
 * pools and makes one at first use; CacheModule offers the same operations as functions that first
 * resolve a record or a pool from their argument. A call with a record goes through poolsOf to the
 * pool of the id, and raises an error when the record has no pools.
 */
#include "vllibrary/VLCache.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

// ---- one pool ----

bool ObjectCache::addObjectToCache(const Value& object) {
    // The search comes before the capacity test, so an object already held is reported as pooled
    // even when the pool is full.
    for (std::size_t i = 0; i < count_; ++i)
        if (at(i) == object) return true;
    if (count_ >= size_) return false;
    if (count_ == ring_.size()) {
        // Full ring: a larger one, oldest first from its start.
        std::vector<Value> grown;
        // The ring doubles from 4 but asks for no more than size_: for a pool of 10 the requests
        // are 4, 8 and 10. Should reserve give more room than asked, the test of count_ against
        // size_ still holds the limit.
        grown.reserve(std::min(size_, std::max<std::size_t>(4, ring_.size() * 2)));
        // at() reads in age order, so a ring of 4 with head_ 2 is moved from slots 2, 3, 0, 1 into
        // 0 to 3; head_ must then restart at 0.
        for (std::size_t i = 0; i < count_; ++i) grown.push_back(std::move(at(i)));
        grown.resize(grown.capacity());
        ring_ = std::move(grown);
        head_ = 0;
    }
    // A free slot is certain here, and this is the one after the newest object; on a full ring the
    // index would wrap around and overwrite the oldest.
    at(count_) = object;
    ++count_;
    return true;
}

Value ObjectCache::getObjectFromCache() {
    // Also keeps the modulo below from dividing by zero, as the ring has no slots before the first
    // add or after a cleanup.
    if (count_ == 0) return {};
    Value first = std::move(at(0));
    // Empties the slot, so that the ring keeps no reference to an object it has given away.
    at(0) = Value();
    head_ = (head_ + 1) % ring_.size();
    --count_;
    return first;
}

void ObjectCache::cleanupCache(const std::function<void(const Value&)>& each) {
    std::vector<Value> pooled;
    pooled.reserve(count_);
    // The objects are moved out and the ring reset before a callback runs, so a callback may add
    // to this pool again; what it adds stays pooled.
    for (std::size_t i = 0; i < count_; ++i) pooled.push_back(std::move(at(i)));
    ring_.clear();
    head_ = count_ = 0;
    if (each)
        for (const Value& object : pooled) each(object);
}

std::vector<Value> ObjectCache::objects() const {
    std::vector<Value> out;
    out.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) out.push_back(at(i));
    return out;
}

void ObjectCache::bind(Binder<ObjectCache>& b) {
    b.name("cache")
        .method("addObjectToCache", &ObjectCache::addObjectToCache)
        .method("getObjectFromCache", &ObjectCache::getObjectFromCache)
        .method("cleanupCache", [](ObjectCache& c, const Value& callback) {
            c.cleanupCache([&](const Value& o) {
                if (callback.isFunction()) callback(o);
            });
        })
        .property("size", &ObjectCache::size)
        .property("objects", &ObjectCache::objects);
}

// ---- pools by id ----

std::shared_ptr<ObjectCache> CachePools::find(const Value& id) const {
    for (const auto& [key, pool] : pools_)
        if (key == id) return pool;
    return nullptr;
}

Value CachePools::getField(const Value& key) const {
    if (auto pool = find(key)) return Value(std::static_pointer_cast<Object>(pool));
    return {};
}

std::shared_ptr<ObjectCache> CachePools::addCacheForId(const Value& id, std::size_t size) {
    auto pool = std::make_shared<ObjectCache>(size);
    for (auto& [key, existing] : pools_)
        if (key == id) {
            // The entry is replaced in place, so an id occurs once in pools_. Whoever still holds
            // the old pool can go on using it, but calls by id no longer reach it.
            existing = pool;
            return pool;
        }
    pools_.emplace_back(id, pool);
    return pool;
}

std::shared_ptr<ObjectCache> CachePools::getCacheForId(const Value& id) {
    if (auto pool = find(id)) return pool;
    // Taking by id also ends here, so getObjectFromCacheId on an unknown id returns nil and leaves
    // an empty pool behind.
    return addCacheForId(id);
}

void CachePools::cleanupCacheId(const Value& id, const std::function<void(const Value&)>& each) {
    if (auto pool = find(id)) pool->cleanupCache(each);
}

void CachePools::cleanupAllCaches(const std::function<void(const Value&)>& each) {
    for (const auto& [key, pool] : pools_) pool->cleanupCache(each);
}

namespace {

// A callback for the pooled objects; anything but a function is none.
std::function<void(const Value&)> eachOf(const Value& callback) {
    // The empty function makes cleanupCache skip its loop and just drop the objects.
    if (!callback.isFunction()) return {};
    return [callback](const Value& o) { callback(o); };
}

}  // namespace

void CachePools::bind(Binder<CachePools>& b) {
    using C = CachePools;
    b.name("VLCache")
        .method("addCacheForId", withDefaults(&C::addCacheForId, kDefaultSize))
        .method("getCacheForId", &C::getCacheForId)
        .method("getObjectFromCacheId", &C::getObjectFromCacheId)
        .method("addObjectToCacheId", &C::addObjectToCacheId)
        .method("cleanupCacheId", [](C& c, const Value& id, const Value& callback) { c.cleanupCacheId(id, eachOf(callback)); })
        .method("cleanupAllCaches", [](C& c, const Value& callback) { c.cleanupAllCaches(eachOf(callback)); });
}

// ---- the module ----

namespace {

std::shared_ptr<ObjectCache> cacheOf(const Value& cache, const Where& where) {
    if (auto c = cache.asObjectOf<ObjectCache>()) return c;
    throw Error(where.error("expected a cache, got " + std::string(kindOf(cache))));
}

}  // namespace

std::shared_ptr<CachePools> CacheModule::poolsOf(const Value& record, const Where& where) {
    if (auto pools = record.get("caches").asObjectOf<CachePools>()) return pools;
    throw Error(where.error("the record has no caches (addCaches)"));
}

Value CacheModule::addCaches(const Value& record) {
    // Pools already on the record are kept, so a second call does not lose their objects; hostOn
    // runs in both cases.
    auto pools = record.get("caches").asObjectOf<CachePools>();
    if (!pools) pools = std::make_shared<CachePools>();
    hostOn(record, pools, "caches");
    return record;
}

void CacheModule::bind(Binder<CacheModule>& b) {
    // newCache ignores its first argument and cuts the size to a whole number: 2.9 makes a pool of
    // 2.
    b.name("VLCache")
        .function("addCaches", &CacheModule::addCaches)
        .function("addCacheForId", withDefaults(
                                       [](const Value& record, const Value& id, std::size_t size, const Where& w) {
                                           return poolsOf(record, w)->addCacheForId(id, size);
                                       },
                                       CachePools::kDefaultSize))
        .function("getCacheForId",
                  [](const Value& record, const Value& id, const Where& w) { return poolsOf(record, w)->getCacheForId(id); })
        .function("addObjectToCacheId",
                  [](const Value& record, const Value& id, const Value& object, const Where& w) {
                      return poolsOf(record, w)->addObjectToCacheId(id, object);
                  })
        .function("getObjectFromCacheId",
                  [](const Value& record, const Value& id, const Where& w) {
                      return poolsOf(record, w)->getObjectFromCacheId(id);
                  })
        .function("cleanupCacheId",
                  [](const Value& record, const Value& id, const Value& callback, const Where& w) {
                      poolsOf(record, w)->cleanupCacheId(id, eachOf(callback));
                  })
        .function("cleanupAllCaches",
                  [](const Value& record, const Value& callback, const Where& w) {
                      poolsOf(record, w)->cleanupAllCaches(eachOf(callback));
                  })
        .function("newCache",
                  [](const Value&, double size) { return std::make_shared<ObjectCache>(static_cast<std::size_t>(size)); })
        .function("addObjectToCache", [](const Value& cache, const Value& object, const Where& w) {
            return cacheOf(cache, w)->addObjectToCache(object);
        })
        .function("getObjectFromCache",
                  [](const Value& cache, const Where& w) { return cacheOf(cache, w)->getObjectFromCache(); })
        .function("cleanupCache", [](const Value& cache, const Value& callback, const Where& w) {
            cacheOf(cache, w)->cleanupCache(eachOf(callback));
        });
}

VL_REGISTER_MODULE(modules::VLCache, moduleValue<CacheModule>);

}  // namespace vl
