#pragma once
// The desktop's stand-in services keep their state in small JSON files of the documents
// directory ("DesktopStore.json", "LocalNotifications.json", "DeviceIdentifier.json"). A file
// that cannot be read back whole is never dropped silently nor overwritten: it is moved aside
// (Files::keepAside) and one console line says so, "WARNING : <service> : ...", naming the copy.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Value.hpp"

namespace engine {

class App;

// The decoded content of the stand-in file `name` of the documents directory; nothing when
// there is none, or when it could not be read or is not JSON (it is then moved aside).
std::optional<vl::Value> readStandInFile(App& app, std::string_view service, std::string_view name);

// Writes `doc` as the stand-in file `name` (atomically; the old file stays whole on failure).
// A record that cannot be encoded (one that contains itself, or nests too deeply) is not
// written. False on any failure, with `error` set to the reason.
bool writeStandInFile(App& app, std::string_view name, const vl::Value& doc, std::string* error);

// Moves the damaged stand-in file `name` aside and says so; `why` tells what is wrong with it.
void keepDamagedStandInFile(App& app, std::string_view service, std::string_view name, std::string_view why);

}  // namespace engine
