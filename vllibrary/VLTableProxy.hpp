#pragma once
// VLTableProxy: records that stand for another record. A proxy over a hidden record `t` holds
// exactly the four iteration operations over `t` (VLNonStandardTableUtil.hpp), and no copy of
// it: later changes to `t` show through. Its reads and writes can be intercepted (a `Reader`
// for the keys it does not hold, a `Writer` for every write); iteration reads each value
// through the proxy, so an intercepting proxy hands out intercepted values.
//
// A read-only proxy reads `t`'s values, wrapping a record in a new read-only proxy at each read,
// and drops every write through the module's `readOnlyNewIndex`: in debug builds it prints
// "WARNING : VLTableProxy : trying to modify a read-only table at key\t<key>\t.".
#include <functional>
#include <memory>

#include "engine/Value.hpp"
#include "vllibrary/VLNonStandardTableUtil.hpp"

namespace engine {
class App;
}

namespace vl {

class TableProxy : public IteratingRecord {
public:
    using Reader = std::function<Value(TableProxy& proxy, const Value& key)>;
    using Writer = std::function<void(TableProxy& proxy, const Value& key, const Value& value)>;

    static std::shared_ptr<TableProxy> create(Value hidden, Reader reader = {}, Writer writer = {});
    std::string typeName() const override { return "proxy"; }

    const Value& hidden() const { return hidden_; }
    // An operation's name gives the operation (hiding a key of that name); another key goes to
    // the reader, or else to the proxy's own fields.
    Value get(const Value& key) override;
    // The writer takes every write; without one the write becomes a field of the proxy's own.
    void set(const Value& key, Value value) override;
    std::pair<Value, Value> next(const Value& key) override;
    PairIteration pairs() override;
    double len() override;
    PairIteration arrayPairs() override;

    TableProxy(Value hidden, Reader reader, Writer writer);

private:
    Value hidden_;
    Reader reader_;
    Writer writer_;
    Value own_ = Value::table();
};

// The module: one per App; `readOnlyNewIndex` is chosen when it loads.
class VLTableProxy : public Object {
public:
    explicit VLTableProxy(engine::App& app);
    std::string typeName() const override { return "VLTableProxy"; }
    // The module's face: readOnlyNewIndex(proxy, key, value), new(t), newReadOnly(t).
    VL_BOUND(VLTableProxy);

    // The write handler of read-only proxies: the write is dropped (with the warning in debug).
    void readOnlyNewIndex(TableProxy& proxy, const Value& key, const Value& value) const;
    std::shared_ptr<TableProxy> newProxy(Value t) const { return TableProxy::create(std::move(t)); }
    std::shared_ptr<TableProxy> newReadOnly(Value t) const;
    // The read-only handler as a proxy's writer (for intercepting proxies built on newProxy).
    TableProxy::Writer readOnlyWriter() const { return handler_; }

private:
    TableProxy::Writer handler_;
};

}  // namespace vl
