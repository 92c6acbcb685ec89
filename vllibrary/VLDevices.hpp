#pragma once
// VLDevices: the global `platform` record, computed once at load from the engine's device
// information: the platform flags (at most one of android, ios, tvOS, win, mac, winphone is
// set; the others stay unset), `name`, `iPad`, `kindle`, `tablet`, `simulator`,
// `shouldEnableHighP` and `majorVersion`. `tablet` on Android: a diagonal of 7 inches or more,
// a side the device does not report counting 1; `shouldEnableHighP`: the digit after
// "iPhone"/"iPod" in the architecture above 4, elsewhere not Android.
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
struct DeviceFacts;
}  // namespace engine

namespace vl {

struct PlatformFlags {
    bool android = false, ios = false, tvOS = false, win = false, mac = false, winphone = false;
    std::string name;  // the engine's platform name, lower case
    bool iPad = false, kindle = false, tablet = false, simulator = false;
    bool shouldEnableHighP = false;
    int majorVersion = 0;

    static PlatformFlags from(const engine::DeviceFacts& facts);
    // The `platform` record: the six platform flags only when set.
    Value record() const;
};

// The first run of digits in an OS version text as a number ("4.4.2" -> 4, "10" -> 10); 0
// when there is none.
int majorVersionOf(std::string_view osVersion);

// True for the phones' platform names ("iphone os", "android", "winphone"): where the engine's
// native screens (web views, the loading screen's road) are the device's own.
bool isPhonePlatform(std::string_view platformName);

class Devices : public ModuleObject {
public:
    explicit Devices(engine::App& app);
    VL_BOUND(Devices);
    const PlatformFlags& platform() const { return platform_; }

private:
    PlatformFlags platform_;
};

// The global `platform`, the module VLDevices loaded first through the library's loader (so a
// module that stands in for it counts).
Value platformRecord(engine::App& app);
// One flag of it ("ios", "simulator", "winphone", ...).
bool platformFlag(engine::App& app, std::string_view flag);

}  // namespace vl
