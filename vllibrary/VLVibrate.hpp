#pragma once
// VLVibrate: the vibration switch. The switch is the setting "kVLVibrateEnabled" (absent: on),
// read when the module loads; `vibrate` asks the device (engine::Vibration) for one vibration
// while it is on. Changing the switch writes the setting at once.
#include <string_view>

#include "engine/Binding.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kVLVibrateEnabled = "kVLVibrateEnabled";

class Vibrate : public ModuleObject {
public:
    explicit Vibrate(engine::App& app);
    VL_BOUND(Vibrate);
    void vibrate();
    // Reads the switch from the setting (absent: on) and returns it.
    bool init();
    bool getEnabled() const { return enabled_; }
    // When `enabled` differs from the switch, or `force`: sets it and writes the setting.
    void setEnabled(bool enabled, bool force = false);

private:
    bool enabled_ = true;
};

}  // namespace vl
