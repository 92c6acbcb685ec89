/*
 * Plain behaviour behind three replaceable slots: settings held in a table for the run, time from
 * the system clock, and JSON files passed whole through engine::Files. Reads answer a fallback or
 * false instead of raising.
 */
#include "vllibrary/VLServiceSeams.hpp"

#include <chrono>

#include "engine/App.hpp"
#include "vllibrary/VLGlobals.hpp"

namespace vl {

Value SettingsAccess::read(const std::string& key, const Value& fallback) const {
    Value v = values_.get(key);
    // Only nil counts as missing, so a stored false or 0 comes back as itself.
    return v.isNil() ? fallback : v;
}

void SettingsAccess::write(const std::string& key, Value value) { values_.set(key, std::move(value)); }

double WallClock::systemSeconds() {
    using namespace std::chrono;
    // A duration in double keeps the fraction: 1500 ms since the epoch would read as 1.5.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Value JsonFileStore::read(const std::string& fileName, engine::Directory dir) {
    auto text = engine::Files::read(app_.files().pathFor(fileName, dir));
    if (!text) return Value(false);
    Value decoded = decodeJson(*text);
    if (decoded.isNil()) {
        errorHitOrPrint(app_, "VLTableToFile: File '" + fileName + "' is not a JSON file.");
        return Value(false);
    }
    return decoded;
}

bool JsonFileStore::write(const Value& table, const std::string& fileName, engine::Directory dir) {
    engine::FileError error;
    if (engine::Files::writeAtomic(app_.files().pathFor(fileName, dir), encodeJson(table), &error)) return true;
    errorHitOrPrint(app_, "VLTableToFile: File '" + fileName + "' could not be written: " + error.reason);
    return false;
}

}  // namespace vl
