#pragma once
// VLSettingsFile: the settings store, also the globals VLSettingsFile and VLSettings. One
// record of named settings, loaded once from the logical file "VLSettingsFile.json" of the
// documents directory (table persistence) and saved whole on every write (unless told not to),
// on `save`, and on the system's suspend and exit events. After loading, the record in memory
// is the only one that counts: reads return its values themselves (a nested record is live),
// and changes made to it are saved by the next save of any kind.
//
// A read falls back to the caller's default, then to the application's defaults, the
// configuration module VLSettingsConfig; defaults are never copied into the record.
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Events.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class VLSettingsFile : public Object {
public:
    static constexpr std::string_view kFileName = "VLSettingsFile.json";

    // Loads the record (an empty one when there is none) and listens for suspend and exit.
    explicit VLSettingsFile(engine::App& app);
    ~VLSettingsFile() override;
    VLSettingsFile(const VLSettingsFile&) = delete;
    VLSettingsFile& operator=(const VLSettingsFile&) = delete;
    std::string typeName() const override { return "VLSettingsFile"; }
    // The module's face: get, save, write(key, value, dontSave), read(key, default).
    VL_BOUND(VLSettingsFile);

    // The settings record itself, not a copy.
    Value get() const { return settings_; }
    // Writes the whole record; false when it could not be saved (reported by table persistence).
    bool save();
    // Stores `value` under `key` (nil removes it) and saves unless `dontSave`.
    void write(std::string_view key, Value value, bool dontSave = false);
    // The stored value (false and 0 are values), else `fallback` when not nil, else the
    // application default, else nil.
    Value read(std::string_view key, const Value& fallback = {}) const;

private:
    engine::App& app_;
    Value settings_;
    Value defaults_;  // VLSettingsConfig's record, or nil
    engine::ScopedConnection onSystem_;  // saves on suspend and exit
};

}  // namespace vl
