#pragma once
// VLVersionChecker: the minimum-version gate. A build whose version code (the build settings)
// is below the remote "MinimumVersionCode" (the tag manager; 0 when no source holds it) is
// blocked by the forced-update content on a content stack of its own, above everything; it
// can be closed unless the remote "VersionBlockerPopupDoesntClose" says true. A build whose
// version code is unknown (build settings missing, damaged, or without a number) is not
// blocked: that is a fault of the build, reported, not of the player's copy.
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
