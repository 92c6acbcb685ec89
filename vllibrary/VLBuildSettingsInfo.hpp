#pragma once
// VLBuildSettingsInfo: the build settings that the build writes into the resources,
// "VLBuildSettings.json" (appName, buildName, bundleId, parseEnvironment, version,
// versionCode; every field a JSON text). Read once, through VLTableToFile; the module's value
// is the record, or false when the file is missing, unreadable or not JSON (every reader
// allows for that).
#include <optional>
#include <string>
#include <string_view>

#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class VLBuildSettingsInfo : public Object {
public:
    static constexpr std::string_view kFileName = "VLBuildSettings.json";

    explicit VLBuildSettingsInfo(engine::App& app);
    std::string typeName() const override { return "VLBuildSettingsInfo"; }

    // The record, or false.
    const Value& record() const { return record_; }
    // A text field; nothing when the settings or the field are missing.
    std::optional<std::string> text(std::string_view field) const;
    // `versionCode` read as a number (it is written as text); nothing when it is missing or
    // no number.
    std::optional<double> versionCode() const;

private:
    Value record_;
};

}  // namespace vl
