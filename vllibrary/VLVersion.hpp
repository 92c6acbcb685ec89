#pragma once
// VLVersion: the data version of the saved data and the install or update hit. The data
// version lives in the settings ("VLVersionNumber", the global kVLVersionNumber); when a new
// build raises it (the required configuration module VLVersionConfig: `version`, `fixtures`
// by version, optional `initialSetup`), the fixtures run in version order, the version saved
// after each, so an interrupted migration resumes from its last finished step; the versions
// without a fixture are passed in one step. A fresh install runs the first-install setup
// instead, and so does a saved version that no build can have written (negative, fractional,
// not a number, or beyond this build's), with one warning. Each install and each update of the
// build version text is reported once, through the App's analytics facade, as the event hit
// "VL-General" "Install" or "Update" ("kLoggedVersion" in the settings remembers the version
// reported).
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class VLVersion : public Object {
public:
    static constexpr std::string_view kVersionNumberKey = "VLVersionNumber";
    static constexpr std::string_view kLoggedVersionKey = "kLoggedVersion";

    // Sets the global kVLVersionNumber.
    explicit VLVersion(engine::App& app);
    std::string typeName() const override { return "VLVersion"; }
    // The module's face: init, forwardToVersion, loadFixture.
    VL_BOUND(VLVersion);

    // The data-version step and the install or update hit; true when the installation had a
    // data version before this start. Raises "ERROR : VLVersion : init - VLVersionConfig not
    // found!" without the configuration.
    bool init();
    // Migrates the stored data version up to `target`, one fixture at a time, in version order.
    void forwardToVersion(double target);
    // Runs one fixture: a function, or {module, load} (the function `load` of that module).
    Value loadFixture(const Value& fixture);

private:
    Value config();
    void setVersion(const Value& version);
    engine::App& app_;
};

}  // namespace vl
