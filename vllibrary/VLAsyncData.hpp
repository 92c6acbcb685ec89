#pragma once
// VLAsyncData: a store of keyed values that posts a notification on the default centre whenever
// a value changes, and saves and restores its values as one logical file (table persistence) in
// the documents directory. Observers follow the data through the centre without holding the
// store: a key's notification is the path `notificationsPrefix` + the key's name, posted with
// (value, key), synchronously inside the write, so an observer sees the new value stored.
//
// Configuration (deep-copied from the caller's record, then completed; readable as `config`):
// `filename` ("vlasyncdata.json"), `dataNotifications` (key → path of names; true: the key
// itself; a text: that text), `notificationsPrefix` (a text or a path; else empty),
// `shouldNotifyNils` (true unless a boolean says otherwise), `staticFields` (false unless a
// boolean says otherwise: a key not listed joins the notified keys when first notified).
//
// The store reads its file only in restoreLocalData; its data lives in memory until a save.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kAsyncDataFile = "vlasyncdata.json";

class AsyncData : public Object {
public:
    // `new`: the store of the completed copy of `config` (nil: the defaults), with no data.
    static std::shared_ptr<AsyncData> create(engine::App& app, const Value& config = {});
    AsyncData(engine::App& app, Value config);
    VL_BOUND(AsyncData);
    std::string typeName() const override { return "asyncData"; }

    // Notifies the key (listed, or joining the list unless staticFields), unless its value is
    // nil and shouldNotifyNils is false.
    void sendDataNotification(const Value& key);
    // Nil: a read-only proxy over the current data record; else the stored value itself.
    Value getLocalData(const Value& key = {}) const;
    // Stores and notifies when the old value is a record or differs (nil removes the key).
    void writeLocalData(const Value& key, const Value& value);
    // A new empty data record, then notifyAllCurrentData.
    void clearLocalData();
    // Writes the data record to `filename`; false when it could not be saved (reported).
    bool overwriteSavedData();
    // Posts prefix + name with (value, key).
    void notifyWithPrefix(const Value& name, const Value& value, const Value& key);
    // sendDataNotification of every key of dataNotifications, in its order.
    void notifyAllCurrentData();
    // clearLocalData, then writeLocalData of every saved key and value.
    void restoreLocalData();
    // overwriteSavedData, then clearLocalData.
    void hibernateData();
    void writeLocalDataAndSave(const Value& key, const Value& value);
    void clearLocalDataAndSave();

    const Value& config() const { return config_; }
    std::string filename() const;
    // The data record itself.
    const Value& data() const { return data_; }

private:
    engine::App& app_;
    Value config_;
    Value data_ = Value::table();
};

// `peekDataFile` (key, filename): the saved record of `filename` (default "vlasyncdata.json"; an
// empty record when nothing is saved), or its value at `key`.
Value peekDataFile(engine::App& app, const Value& key = {}, const std::optional<std::string>& filename = std::nullopt);

// The module "vllibrary.VLAsyncData": `new` and `peekDataFile`.
class AsyncDataModule : public ModuleObject {
public:
    explicit AsyncDataModule(engine::App& app);
    VL_BOUND(AsyncDataModule);
};

}  // namespace vl
