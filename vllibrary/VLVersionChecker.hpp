#pragma once
// VLVersionChecker: the minimum-version gate. A build whose version code (the build settings)
// is below the remote "MinimumVersionCode" (the tag manager; 0 when no source holds it) is
// blocked by the forced-update content on a content stack of its own, above everything; it
// can be closed unless the remote "VersionBlockerPopupDoesntClose" says true. A build whose
// version code is unknown (build settings missing, damaged, or without a number) counts as
// version code 0, reported: it passes only while no minimum is set. Every build writes its
// settings (cmake/BuildSettings.cmake: the code follows the project's version), the desktop's too.
#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class VLVersionChecker : public Object {
public:
    // Loads the tag manager, whose sources start now.
    explicit VLVersionChecker(engine::App& app);
    std::string typeName() const override { return "VLVersionChecker"; }
    // The module's face: the three operations below.
    VL_BOUND(VLVersionChecker);

    double getMinimumVersionCode();
    // True when the build may run.
    bool validateAppVersion();
    // Opens the forced-update content on a new, started content stack of its own; `callback`
    // gets the button that closed it ("later" or "update").
    void showBlockedVersionPopup(const Value& callback = {});

private:
    engine::App& app_;
};

}  // namespace vl
