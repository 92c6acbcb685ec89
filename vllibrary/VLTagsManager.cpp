/*
 * Answers typed lookups by key, asking omniata_ first and gtm_ second, then a record merged from
 * JSON resource files. The scalar getters share one search in typed(), which raises when it needs
 * a default and finds the wrong type. Tables go through a proxy that checks each key read against
 * the default record. A persistent pair goes into dataLayer_, then to disk, then to gtm_, and the
 * constructor replays the stored pairs once gtm_ is started.
 */
#include "vllibrary/VLTagsManager.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTableToDisk.hpp"
#include "vllibrary/VLTableToFile.hpp"

namespace vl {

namespace {
// What stands in for a source that is not part of the build: no data, and a start and a push
// that do nothing.
class AbsentTagSource : public TagSource {
public:
    bool hasLoadedData() override { return false; }
    Value getString(const std::string&) override { return {}; }
    Value getBoolean(const std::string&) override { return {}; }
    Value getNumber(const std::string&) override { return {}; }
    Value getTable(const std::string&) override { return {}; }
};

std::shared_ptr<TagSource> sourceOf(engine::App& app, engine::ModuleId id) {
    if (auto source = objectOf<TagSource>(require(app, libModule(app, id)))) return source;
    return std::make_shared<AbsentTagSource>();
}

bool pushable(const Value& value) { return value.isString() || value.isNumber(); }

std::string wrongDefault(const std::string& key, Type expected, const Value& found) {
    return "Default value for '" + key + "' with wrong type. Expected '" + typeName(expected) + "', got '" +
           vl::typeName(found.type()) + "'";
}
}  // namespace

VLTagsManager::VLTagsManager(engine::App& app) : app_(app) {
    gtm_ = sourceOf(app, modules::VLNatives::VLGTM);
    omniata_ = sourceOf(app, modules::VLOmniata);
    gtm_->initGTM();
    dataLayer_ = app.get<VLTableToDisk>().read(std::string(kDataLayerFileName));
    // asTable() below and set() in pushPersistentValue need a table, so any other read result
    // becomes an empty one.
    if (!dataLayer_.isTable()) dataLayer_ = Value::table();
    // A pair skipped here stays in dataLayer_ and is written out again by the next save.
    for (const auto& [key, value] : dataLayer_.asTable()->entries())
        if (key.isString() && pushable(value)) gtm_->pushValue(key.asString(), value);
    omniata_->initGTM();
}

const Value& VLTagsManager::defaults() {
    // Without a fileList table the record stays empty, and typed() then raises for a key that no
    // remote source answers.
    if (!defaults_) {
        defaults_ = Value::table();
        Value config = require(app_, configModule(app_, modules::VLConfig::VLTagsManagerConfig));
        if (Value files = config.get(Value("fileList")); files.isTable()) {
            auto& reader = app_.get<VLTableToFile>();
            for (const auto& name : files.asTable()->array()) {
                if (!name.isString()) continue;
                Value record = reader.read(name.asString(), engine::Directory::Resource);
                if (record.isTable()) VLTable::merge(*defaults_, record);
            }
        }
    }
    return *defaults_;
}

// The getter pointer lets one loop serve three types. A remote value is returned without a type
// check, so each source must give nil for a value of another type.
Value VLTagsManager::typed(const std::string& key, Type type, Value (TagSource::*getter)(const std::string&)) {
    for (TagSource* source : {omniata_.get(), gtm_.get()}) {
        if (!source->hasLoadedData()) continue;
        Value v = (source->*getter)(key);
        // Testing for nil rather than truth lets a remote 0 or empty text win over the default
        // too.
        if (!v.isNil()) return v;
    }
    Value fallback = defaults().get(Value(key));
    if (fallback.type() != type) throw Error(wrongDefault(key, type, fallback));
    return fallback;
}

std::string VLTagsManager::getString(const std::string& key) {
    return typed(key, Type::String, &TagSource::getString).stringOr("");
}
bool VLTagsManager::getBoolean(const std::string& key) {
    return typed(key, Type::Boolean, &TagSource::getBoolean).truthy();
}
double VLTagsManager::getNumber(const std::string& key) {
    return typed(key, Type::Number, &TagSource::getNumber).numberOr(0);
}

Value VLTagsManager::getTableWithoutDefault(const std::string& key) {
    for (TagSource* source : {omniata_.get(), gtm_.get()}) {
        if (!source->hasLoadedData()) continue;
        if (Value v = source->getTable(key); v.isTable()) return v;
    }
    return {};
}

std::shared_ptr<TableProxy> VLTagsManager::getTable(const std::string& key) {
    // The default is checked before the remote lookup because it supplies the expected types and
    // the proxy's base.
    Value fallback = defaults().get(Value(key));
    if (!fallback.isTable()) throw Error(wrongDefault(key, Type::Table, fallback));
    // Looked up once and held by the reader: a proxy keeps this record even if a source loads
    // later, and a new getTable call searches again.
    Value remote = getTableWithoutDefault(key);
    engine::App* app = &app_;
    auto reader = [app, key, fallback, remote](TableProxy&, const Value& k) -> Value {
        Value r = (remote.isTable() ? remote : fallback).get(k);
        Value d = fallback.get(k);
        // With default {a = 1} and remote {a = "x", b = 2}, a reads 1 with an error hit and b
        // reads 2, having no default to check. A key missing from the remote record has type nil,
        // so it also takes the default and sends a hit.
        if (d.isNil() || r.type() == d.type()) return r;
        sendErrorHit(*app, "VLTagsManager: GTM table '" + key + "' has value with wrong type in key '" + k.toString() +
                               "'. Expected '" + vl::typeName(d.type()) + "' got '" + vl::typeName(r.type()) + "'");
        return d;
    };
    return TableProxy::create(fallback, reader, app_.get<VLTableProxy>().readOnlyWriter());
}

PairIteration VLTagsManager::remotePairs(const std::string& key) {
    return [this, key, keys = std::optional<std::vector<Value>>(), table = std::shared_ptr<TableProxy>(),
            i = std::size_t{0}]() mutable -> std::optional<std::pair<Value, Value>> {
        // The unset optional marks an iteration not yet started, as distinct from one without
        // keys. The lambda holds this, so the manager must still exist when the first step runs.
        if (!keys) {
            table = getTable(key);
            keys.emplace();
            if (Value remote = getTableWithoutDefault(key); remote.isTable())
                for (const auto& [k, v] : remote.asTable()->entries()) keys->push_back(k);
        }
        if (i >= keys->size()) return std::nullopt;
        const Value& k = (*keys)[i++];
        return std::make_pair(k, table->get(k));
    };
}

// Not stored, so the next start does not replay the pair.
void VLTagsManager::pushValue(const std::string& key, const Value& value) { gtm_->pushValue(key, value); }

void VLTagsManager::pushPersistentValue(const Value& key, const Value& value) {
    if (!key.isString() || !pushable(value)) {
        if (configVL(app_).debug)
            app_.console().print(
                std::string("VLTagsManager :: WARNING :: Trying to push with invalid key or value to data "
                            "layer (key type = ") +
                vl::typeName(key.type()) + ", value type = " + vl::typeName(value.type()) + ")");
        return;
    }
    dataLayer_.set(key, value);
    app_.get<VLTableToDisk>().write(dataLayer_, std::string(kDataLayerFileName));
    gtm_->pushValue(key.asString(), value);
}

void VLTagsManager::bind(Binder<VLTagsManager>& b) {
    using M = VLTagsManager;
    b.name("VLTagsManager")
        .function("getString", &M::getString)
        .function("getBoolean", &M::getBoolean)
        .function("getNumber", &M::getNumber)
        .function("getTableWithoutDefault", &M::getTableWithoutDefault)
        .function("getTable", &M::getTable)
        .function("remotePairs", [](M& m, const std::string& key) { return stepFunction(m.remotePairs(key)); })
        .function("pushValue", &M::pushValue)
        .function("pushPersistentValue", &M::pushPersistentValue);
}

VL_REGISTER_MODULE(modules::VLTagsManager, moduleValue<VLTagsManager>);

}  // namespace vl
