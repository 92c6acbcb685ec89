#include "vllibrary/VLCache.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

// ---- one pool ----

bool ObjectCache::addObjectToCache(const Value& object) {
    if (std::find(objects_.begin(), objects_.end(), object) != objects_.end()) return true;
    if (objects_.size() >= size_) return false;
    objects_.push_back(object);
    return true;
}

Value ObjectCache::getObjectFromCache() {
    if (objects_.empty()) return {};
    Value first = std::move(objects_.front());
    objects_.pop_front();
    return first;
}

void ObjectCache::cleanupCache(const std::function<void(const Value&)>& each) {
    std::deque<Value> pooled;
    pooled.swap(objects_);
    if (each)
        for (const Value& object : pooled) each(object);
}

std::vector<Value> ObjectCache::objects() const { return {objects_.begin(), objects_.end()}; }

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
            existing = pool;
            return pool;
        }
    pools_.emplace_back(id, pool);
    return pool;
}

std::shared_ptr<ObjectCache> CachePools::getCacheForId(const Value& id) {
    if (auto pool = find(id)) return pool;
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
    auto pools = record.get("caches").asObjectOf<CachePools>();
    if (!pools) pools = std::make_shared<CachePools>();
    hostOn(record, pools, "caches");
    return record;
}

void CacheModule::bind(Binder<CacheModule>& b) {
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
