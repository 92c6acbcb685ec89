#pragma once
// VLVersionChecker: the minimum-version gate. A build whose version code (the build settings)
// is below the remote "MinimumVersionCode" (the tag manager; 0 when no source holds it) is
// blocked by the forced-update content on a content stack of its own, above everything; it
// can be closed unless the remote "VersionBlockerPopupDoesntClose" says true. A build whose
// version code is unknown (build settings missing, damaged, or without a number) is not
// blocked: that is a fault of the build, reported, not of the player's copy.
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
    // Opens the forced-update content; `callback` gets the button that closed it ("later" or
    // "update"). Without a content stack in the build, says so and shows nothing.
    void showBlockedVersionPopup(const Value& callback = {});

private:
    engine::App& app_;
};

}  // namespace vl
