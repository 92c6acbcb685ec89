/*
 * Reads tag values from a native container and pushes values into it. initGTM chooses the
 * container and sets loaded_, but the readers do not test that flag themselves; a caller that
 * cares asks hasLoadedData. Each reading goes to the native again, except in getTable, which
 * shares a decoded table through memo_.
 */
#include "vllibrary/VLNatives/VLGTM.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLConfigSelectorByStore.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

VLGTM::VLGTM(engine::App& app) : app_(app), native_(app, kNative) {}

void VLGTM::initGTM() {
    if (!native_.present()) return;
    const Value config = require(app_, configModule(app_, modules::VLConfig::VLTagsManagerConfig));
    auto& selector = app_.get<VLConfigSelectorByStore>();
    const Value containerId = selector.indexTable(config, VLConfigSelectorByStore::defaultMappings().get("gtm"));
    if (!containerId.isNil()) {
        // No answer from init becomes an empty Value and so counts as not loaded.
        loaded_ = native_.call<Value>("init", containerId).value_or(Value()).truthy();
        return;
    }
    const Value files = config.get("fileList");
    // With no files listed, a missing id passes without a report.
    if (config.isTable() && files.isTable() && !files.asTable()->empty())
        sendErrorHit(app_, "Missing GTM id for store '" + selector.getCurrentStore().value_or("nil") + "'.");
}

Value VLGTM::getTable(const std::string& key) {
    if (!native_.present()) return {};
    if (auto it = memo_.find(key); it != memo_.end()) {
        // memo_ holds weak pointers, so callers reading the same key share one table, changes
        // included, while somebody keeps it. Once the last holder lets go, lock() fails, the stale
        // entry is erased and the text is fetched and decoded anew.
        if (TablePtr held = it->second.lock()) return Value(held);
        memo_.erase(it);
    }
    const Value text = native_.call<Value>("getTable", key).value_or(Value());
    if (!text.isString()) return {};
    Value table = decodeJson(text.asString());
    if (!table.isTable()) return {};
    // Stored only after both checks, so a failed reading is not remembered and the next call asks
    // the native again. The returned Value is what keeps the table alive.
    memo_[key] = table.asTable();
    return table;
}

Value VLGTM::getString(const std::string& key) {
    Value v = native_.call<Value>("getString", key).value_or(Value());
    if (v.isString() && v.asString().empty()) return {};
    return v;
}

// Only a missing answer turns into nothing; a 0 or a false from the native is kept as an answer.
Value VLGTM::getNumber(const std::string& key) { return native_.call<Value>("getNumber", key).value_or(Value()); }
Value VLGTM::getBoolean(const std::string& key) { return native_.call<Value>("getBoolean", key).value_or(Value()); }

void VLGTM::pushValue(const std::string& key, const Value& value) {
    // Nil fails this test too, so a key cannot be cleared by pushing nothing.
    if (!value.isString() && !value.isNumber()) throw Error("Trying to push an invalid value type to GTM");
    native_.call("pushValue", key, value);
}

void VLGTM::bind(Binder<VLGTM>& b) {
    using M = VLGTM;
    b.name("VLGTM")
        .function("initGTM", &M::initGTM)
        .function("hasLoadedData", &M::hasLoadedData)
        .function("getTable", &M::getTable)
        .function("getString", &M::getString)
        .function("getNumber", &M::getNumber)
        .function("getBoolean", &M::getBoolean)
        .function("pushValue", &M::pushValue);
}

VL_REGISTER_MODULE(modules::VLNatives::VLGTM, moduleValue<VLGTM>);

}  // namespace vl
