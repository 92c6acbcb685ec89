#pragma once
// Seams to services that other modules of the library provide: the settings store, the wall
// clock and the JSON file store. The analytics facade and the localisation service reach them
// only through these App slots (app.get<SettingsAccess>() ...), each with a plain behaviour of
// its own; the module that provides the real service, or a test, puts its object in the slot.
//
// - SettingsAccess: read and write of the settings store `VLSettingsFile` (keys of the whole
//   settings object). The plain behaviour keeps the values in memory for the run.
// - WallClock: seconds since the epoch. The plain behaviour reads the system clock; tests set
//   `seconds`.
// - JsonFileStore: JSON files read and written whole, as `VLTableToFile` does (a file that is
//   absent or not JSON reads as false; the latter and every failed write also go out as an
//   error hit). The plain behaviour works on engine::Files: an atomic write, never a half file.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Files.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class SettingsAccess {
public:
    virtual ~SettingsAccess() = default;
    // The stored value of `key`, or `fallback` when none is stored.
    virtual Value read(const std::string& key, const Value& fallback = {}) const;
    // Stores `value` under `key` and saves; nil removes the key.
    virtual void write(const std::string& key, Value value);

private:
    Value values_ = Value::table();
};

struct WallClock {
    std::function<double()> seconds = systemSeconds;
    static double systemSeconds();
};

class JsonFileStore {
public:
    explicit JsonFileStore(engine::App& app) : app_(app) {}
    virtual ~JsonFileStore() = default;
    // The decoded contents of `fileName` in `dir`; false when the file is absent or not JSON
    // (the latter also sends "VLTableToFile: File '<fileName>' is not a JSON file.").
    virtual Value read(const std::string& fileName, engine::Directory dir = engine::Directory::Documents);
    // Writes the JSON text of `table`; false (and an error hit) when it could not be written, the
    // previous file then staying as it was.
    virtual bool write(const Value& table, const std::string& fileName,
                       engine::Directory dir = engine::Directory::Documents);

protected:
    engine::App& app_;
};

}  // namespace vl
