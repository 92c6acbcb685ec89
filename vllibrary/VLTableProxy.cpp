/*
 * Lets one object stand in for a hidden record while reads and writes pass through replaceable
 * functions. A get tries the iteration operations first, then the reader, then the proxy's own
 * fields; a set goes to the writer or to those fields. Iteration takes its keys from the hidden
 * record but its values from get, so whatever the reader does also shows in loops. The module
 * object picks one write handler when it is built and gives it to each read-only proxy, nested
 * ones included.
 */
#include "vllibrary/VLTableProxy.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

TableProxy::TableProxy(Value hidden, Reader reader, Writer writer)
    : hidden_(std::move(hidden)), reader_(std::move(reader)), writer_(std::move(writer)) {}

std::shared_ptr<TableProxy> TableProxy::create(Value hidden, Reader reader, Writer writer) {
    return std::make_shared<TableProxy>(std::move(hidden), std::move(reader), std::move(writer));
}


Value TableProxy::get(const Value& key) {
    if (isIterationOperation(key)) return operation(key);
    if (reader_) return reader_(*this, key);
    return own_.get(key);
}

void TableProxy::set(const Value& key, Value value) {
    if (writer_)
        writer_(*this, key, value);
    else
        own_.set(key, std::move(value));
}

// Key order and the end of the walk come from the hidden record, so fields held only in own_ are
// not visited. A nil key starts the walk and an empty pair ends it.
std::pair<Value, Value> TableProxy::next(const Value& key) {
    if (!hidden_.isTable()) return {};
    Value k = hidden_.asTable()->next(key).first;
    if (k.isNil()) return {};
    return {k, get(k)};
}

PairIteration TableProxy::pairs() {
    // The closure shares ownership of the proxy, so a loop outlives the caller's last reference.
    // This needs a proxy already held by a shared_ptr, as create makes it.
    auto self = std::static_pointer_cast<TableProxy>(shared_from_this());
    return [self, key = Value(), done = false]() mutable -> std::optional<std::pair<Value, Value>> {
        // Once ended, the walk stays ended, even if the hidden record gains keys afterwards.
        if (done) return std::nullopt;
        auto kv = self->next(key);
        if (kv.first.isNil()) {
            done = true;
            return std::nullopt;
        }
        key = kv.first;
        return kv;
    };
}

double TableProxy::len() { return hidden_.isTable() ? static_cast<double>(hidden_.asTable()->length()) : 0; }

PairIteration TableProxy::arrayPairs() {
    auto self = std::static_pointer_cast<TableProxy>(shared_from_this());
    // Every position up to the length at the start is visited, also one that reads nothing.
    return [self, i = 0.0, n = len()]() mutable -> std::optional<std::pair<Value, Value>> {
        // For a length of 3, the calls give positions 1, 2 and 3, and the fourth ends the loop.
        if (i >= n) return std::nullopt;
        i += 1;
        return std::make_pair(Value(i), self->get(Value(i)));
    };
}

VLTableProxy::VLTableProxy(engine::App& app) {
    if (configVL(app).debug) {
        // The handler is copied into proxies and holds a plain pointer, so the App must outlive
        // every write to them.
        engine::App* a = &app;
        handler_ = [a](TableProxy&, const Value& key, const Value&) {
            a->console().print("WARNING : VLTableProxy : trying to modify a read-only table at key\t" + key.toString() +
                               "\t.");
        };
    } else {
        handler_ = [](TableProxy&, const Value&, const Value&) {};
    }
}

void VLTableProxy::readOnlyNewIndex(TableProxy& proxy, const Value& key, const Value& value) const {
    handler_(proxy, key, value);
}

namespace {
// Reads the hidden record; a record read from it is a new read-only proxy at each read.
TableProxy::Reader readOnlyReader(TableProxy::Writer writer) {
    // The nested proxy gets the same writer and an equal reader, so writes are dropped at any
    // depth.
    return [writer](TableProxy& p, const Value& key) -> Value {
        Value v = p.hidden().get(key);
        if (!v.isTable()) return v;
        return Value(TableProxy::create(v, readOnlyReader(writer), writer));
    };
}
}  // namespace

std::shared_ptr<TableProxy> VLTableProxy::newReadOnly(Value t) const {
    return TableProxy::create(std::move(t), readOnlyReader(handler_), handler_);
}

void VLTableProxy::bind(Binder<VLTableProxy>& b) {
    using M = VLTableProxy;
    b.name("VLTableProxy")
        .function("readOnlyNewIndex",
                  [](const M& m, const std::shared_ptr<TableProxy>& proxy, const Value& key, const Value& value) {
                      if (proxy) m.readOnlyNewIndex(*proxy, key, value);
                  })
        .function("new", &M::newProxy)
        .function("newReadOnly", &M::newReadOnly);
}

VL_REGISTER_MODULE(modules::VLTableProxy, moduleValue<VLTableProxy>);

}  // namespace vl
