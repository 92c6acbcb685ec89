#pragma once
// VLCache: bounded pools of reusable objects, one pool per id. An owner puts an object it no
// longer shows into the pool of its kind and takes the oldest pooled object back instead of
// building a new one. Pools hold their objects strongly.
//
// C++ owners keep a CachePools member; dynamic records host one with `addCaches(record)` (the
// record's field `caches`, and the six pool-by-id operations as its fields, vl::hostOn). The
// module's functions take the record (or, for the last three, the pool) first.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class ObjectCache : public Object {
public:
    explicit ObjectCache(std::size_t size) : size_(size) {}
    VL_BOUND(ObjectCache);
    std::string typeName() const override { return "cache"; }

    // True when the object is in the pool afterwards: an object already pooled (same identity)
    // is not added again; a full pool refuses it (the caller disposes of it itself).
    bool addObjectToCache(const Value& object);
    // The oldest pooled object; nil when the pool is empty.
    Value getObjectFromCache();
    // Empties the pool; `each`, when given, sees every pooled object first, oldest first.
    void cleanupCache(const std::function<void(const Value&)>& each = {});

    std::size_t size() const { return size_; }
    std::size_t count() const { return count_; }
    // The pooled objects, oldest first.
    std::vector<Value> objects() const;

private:
    // The pool is a ring, grown up to the most it held; taking and giving back objects then
    // allocates nothing.
    Value& at(std::size_t i) { return ring_[(head_ + i) % ring_.size()]; }
    const Value& at(std::size_t i) const { return ring_[(head_ + i) % ring_.size()]; }
    std::size_t size_;
    std::vector<Value> ring_;
    std::size_t head_ = 0, count_ = 0;
};

// The pools of one owner by id (any value that can key a table).
class CachePools : public Object {
public:
    static constexpr std::size_t kDefaultSize = 10;
    std::string typeName() const override { return "caches"; }
    VL_BOUND(CachePools);
    // The pool of an id as a field (nil when there is none yet).
    Value getField(const Value& key) const override;

    // A new empty pool under the id, replacing any pool there (its objects are dropped without
    // any callback).
    std::shared_ptr<ObjectCache> addCacheForId(const Value& id, std::size_t size = kDefaultSize);
    // The pool of the id, made with capacity 10 when missing.
    std::shared_ptr<ObjectCache> getCacheForId(const Value& id);
    bool addObjectToCacheId(const Value& id, const Value& object) { return getCacheForId(id)->addObjectToCache(object); }
    Value getObjectFromCacheId(const Value& id) { return getCacheForId(id)->getObjectFromCache(); }
    // Cleans the pool of the id when there is one.
    void cleanupCacheId(const Value& id, const std::function<void(const Value&)>& each = {});
    void cleanupAllCaches(const std::function<void(const Value&)>& each = {});

private:
    std::shared_ptr<ObjectCache> find(const Value& id) const;
    std::vector<std::pair<Value, std::shared_ptr<ObjectCache>>> pools_;
};

// The module "vllibrary.VLCache" (also the global of that name, set by the start-up).
class CacheModule : public ModuleObject {
public:
    explicit CacheModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(CacheModule);
    // Gives a record its pools (the field `caches` and the operations); returns the record.
    static Value addCaches(const Value& record);
    // The pools of a record given them by addCaches (raises when it has none).
    static std::shared_ptr<CachePools> poolsOf(const Value& record, const Where& where);
};

}  // namespace vl
