/*
 * Keeps keyed values in memory, announces changes through the default notification centre and
 * saves the whole record to one file. A write goes through writeLocalData to sendDataNotification,
 * which finds the key's notification path in the configuration, and on to notifyWithPrefix, which
 * posts it. Clearing and restoring use the same route, so observers hear of them too. The
 * configuration is completed once in the constructor, and the other methods rely on its fields
 * having the right types.
 */
#include "vllibrary/VLAsyncData.hpp"

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTableProxy.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

namespace {
// A name of one component.
Value onePath(const Value& name) { return Value::array({name}); }

// Fills the given table in place; the constructor passes a deep copy, so the caller's record stays
// as it was.
Value completed(Value config) {
    if (!config.isTable()) config = Value::table();
    if (!config.get("filename").isString()) config.set("filename", Value(kAsyncDataFile));
    Value notifications = config.get("dataNotifications");
    if (!notifications.isTable()) {
        notifications = Value::table();
        config.set("dataNotifications", notifications);
    }
    // Brings the short forms to paths: {coins = true, gems = "diamonds"} becomes {coins =
    // {"coins"}, gems = {"diamonds"}}. Other entries, such as ready paths or false, stay as they
    // are.
    for (const auto& [key, entry] : notifications.asTable()->entries()) {
        if (entry == Value(true))
            notifications.set(key, onePath(key));
        else if (entry.isString())
            notifications.set(key, onePath(entry));
    }
    Value prefix = config.get("notificationsPrefix");
    if (prefix.isString())
        config.set("notificationsPrefix", onePath(prefix));
    else if (!prefix.isTable())
        config.set("notificationsPrefix", Value::table());
    // Testing for a boolean rather than for truth lets an explicit false survive.
    if (!config.get("shouldNotifyNils").isBool()) config.set("shouldNotifyNils", true);
    if (!config.get("staticFields").isBool()) config.set("staticFields", false);
    return config;
}
}  // namespace

AsyncData::AsyncData(engine::App& app, Value config) : app_(app), config_(completed(config.isTable() ? VLTable::copy(config) : Value())) {}

std::shared_ptr<AsyncData> AsyncData::create(engine::App& app, const Value& config) {
    return std::make_shared<AsyncData>(app, config);
}

std::string AsyncData::filename() const { return config_.get("filename").asString(); }

void AsyncData::notifyWithPrefix(const Value& name, const Value& value, const Value& key) {
    std::vector<std::string> path;
    const Where where{&app_.console(), "VLAsyncData", "notifyWithPrefix"};
    // With prefix {"data"} and name {"coins", "gold"} the path is data, coins, gold. A name that
    // is no table, text or number adds nothing, so the prefix alone is posted.
    for (const Value& part : config_.get("notificationsPrefix").asTable()->array())
        path.push_back(part.isString() ? part.asString() : part.toString());
    if (name.isTable() || name.isString() || name.isNumber())
        for (auto& part : Convert<Signal>::from(name, where).path) path.push_back(std::move(part));
    defaultNotificationCentre(app_)->notify(Signal(std::move(path)), {value, key});
}

void AsyncData::sendDataNotification(const Value& key) {
    Value notifications = config_.get("dataNotifications");
    Value entry = notifications.get(key);
    // An entry of false counts as unlisted here and is replaced by the key's own path. With
    // staticFields on, such a key stays silent.
    if (!config_.get("staticFields").asBool() && !entry.truthy()) {
        entry = onePath(key);
        notifications.set(key, entry);
    }
    const Value value = data_.get(key);
    if (entry.truthy() && (config_.get("shouldNotifyNils").asBool() || !value.isNil()))
        notifyWithPrefix(entry, value, key);
}

Value AsyncData::getLocalData(const Value& key) const {
    // The whole record is handed out read-only so that changes have to pass through
    // writeLocalData, where observers are told.
    if (key.isNil()) return Value(app_.get<VLTableProxy>().newReadOnly(data_));
    return data_.get(key);
}

void AsyncData::writeLocalData(const Value& key, const Value& value) {
    const Value old = data_.get(key);
    // An old value that is a table may have been changed in place by whoever fetched it, and a
    // comparison could not show that, so writing over a table notifies even when the two are
    // equal.
    if (!old.isTable() && old == value) return;
    data_.set(key, value);
    sendDataNotification(key);
}

void AsyncData::clearLocalData() {
    // The record is replaced before anyone is notified, so observers reading the store during the
    // notices find it empty.
    data_ = Value::table();
    notifyAllCurrentData();
}

bool AsyncData::overwriteSavedData() { return app_.get<VLTableToDisk>().write(data_, filename()); }

void AsyncData::notifyAllCurrentData() {
    for (const auto& [key, entry] : config_.get("dataNotifications").asTable()->entries()) sendDataNotification(key);
}

void AsyncData::restoreLocalData() {
    // Clearing comes before the read, so a missing file leaves the store empty. Listed keys may
    // therefore be notified twice, first with nil and then with the saved value.
    clearLocalData();
    Value saved = app_.get<VLTableToDisk>().read(filename());
    if (!saved.isTable()) return;
    // Each key notifies as it is stored, so an observer of an early key may find later ones still
    // missing.
    for (const auto& [key, value] : saved.asTable()->entries()) writeLocalData(key, value);
}

// The order matters: clearing first would write an empty record over the saved one.
void AsyncData::hibernateData() {
    (void)overwriteSavedData();
    clearLocalData();
}

void AsyncData::writeLocalDataAndSave(const Value& key, const Value& value) {
    // An unchanged value ends writeLocalData early, but the file is still written. Each call saves
    // the whole record, so for many keys use writeLocalData and save once at the end.
    writeLocalData(key, value);
    (void)overwriteSavedData();
}

void AsyncData::clearLocalDataAndSave() {
    clearLocalData();
    (void)overwriteSavedData();
}

void AsyncData::bind(Binder<AsyncData>& b) {
    using D = AsyncData;
    b.name("VLAsyncData")
        .method("sendDataNotification", &D::sendDataNotification)
        .method("getLocalData", &D::getLocalData)
        .method("writeLocalData", &D::writeLocalData)
        .method("clearLocalData", &D::clearLocalData)
        .method("overwriteSavedData", &D::overwriteSavedData)
        .method("notifyWithPrefix", &D::notifyWithPrefix)
        .method("notifyAllCurrentData", &D::notifyAllCurrentData)
        .method("restoreLocalData", &D::restoreLocalData)
        .method("hibernateData", &D::hibernateData)
        .method("writeLocalDataAndSave", &D::writeLocalDataAndSave)
        .method("clearLocalDataAndSave", &D::clearLocalDataAndSave)
        .property("config", &D::config);
}

Value peekDataFile(engine::App& app, const Value& key, const std::optional<std::string>& filename) {
    // Reads the file without creating a store, so values that a live store has not saved yet don't
    // show here.
    Value saved = app.get<VLTableToDisk>().read(filename.value_or(std::string(kAsyncDataFile)));
    if (!saved.isTable()) saved = Value::table();
    return key.isNil() ? saved : saved.get(key);
}

AsyncDataModule::AsyncDataModule(engine::App& app) : ModuleObject(app) { (void)defaultNotificationCentre(app); }

void AsyncDataModule::bind(Binder<AsyncDataModule>& b) {
    b.name("VLAsyncData").function("new", &AsyncData::create).function("peekDataFile", &peekDataFile);
}

VL_REGISTER_MODULE(modules::VLAsyncData, moduleValue<AsyncDataModule>);

}  // namespace vl
