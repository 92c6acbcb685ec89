#pragma once
// VLChildMode: the persisted child-mode flag. It follows from the player's age (13 or under is a
// child) and is kept under the settings key "kChildMode" (VLSettingsFile, saved at once); the
// key is absent until first written, so `isChildModeEnabled` tells "never asked" (nothing) from
// "not a child" (false). Every write is announced on the default notification centre as
// "kChildModeNotification" with the new flag as its payload, so other modules can adapt.
//
// - updateChildMode(age): nothing without an age; otherwise the flag is age <= 13, stored and
//   announced only when it differs from the stored one (an absent flag differs from both).
// - setChildModeState(enabled): stores and announces, even when the value does not change.
#include <optional>
#include <string_view>

#include "engine/Binding.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kChildModeNotification = "kChildModeNotification";
inline constexpr std::string_view kChildModeSettingsKey = "kChildMode";

class VLChildMode : public ModuleObject {
public:
    static constexpr double kAgeLimit = 13;

    using ModuleObject::ModuleObject;
    VL_BOUND(VLChildMode);

    void updateChildMode(std::optional<double> age);
    void setChildModeState(bool enabled);
    // The stored flag; nothing when it was never written (or holds no boolean).
    std::optional<bool> isChildModeEnabled() const;
};

}  // namespace vl
