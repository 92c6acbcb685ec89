#pragma once
// VLNativeInfo: what the app knows of the device through its native module VLNNativeInfo (the
// web user agent, the advertising and device identifiers, whether another app is installed)
// and how content coordinates map to the native screen's. Loading it loads the platform flags
// (VLDevices) and binds VLNNativeInfo when the engine holds it; otherwise it prints "Sollex
// Enterprise: VLNNativeInfo missing." once and every answer falls back.
//
//   getUserAgent()               the native's non-empty answer; else, on Android, the Nexus One
//                                text, everywhere else (and without the native) the iPhone text
//   getAdvertisingId()           the native's first answer; nothing without the operation
//   getDeviceId()                the native's; without it the engine's identifier on iOS, else nothing
//   calculateSollexToNativeScale()  content units per native unit, (x, y), computed at each call:
//                                1, 1; on a tablet and on every platform but iOS the engine's
//                                content scale; doubled on an iPad whose x scale is below 0.3;
//                                on Android times dpi / 160
//   convertSollexSizeToNative(w, h)  w and h times the scale (unchanged on Windows Phone)
//   convertSollexPointToNative(x, y) the native's conversion when it offers one; else (x minus
//                                the screen's left edge, y minus its top edge) divided by the scale
//   hasAppInstalled(id)          the native's answer when it offers the operation; else false
//
// The ad adapters pass a banner's native size through the size conversion and place its anchor
// with the point conversion; the engagement service reads the identifiers, the inter-app links
// ask hasAppInstalled with a URL scheme. Pairs are {x, y} / {width, height} arrays for dynamic
// callers.
#include <optional>
#include <string>
#include <utility>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

class VLNativeInfo : public ModuleObject {
public:
    static constexpr const char* kNative = "VLNNativeInfo";
    static constexpr const char* kAndroidUserAgent =
        "Mozilla/5.0 (Linux; U; Android 2.2; en-us; Nexus One Build/FRF91) AppleWebKit/533.1 (KHTML, like Gecko) "
        "Version/4.0 Mobile Safari/533.1";
    static constexpr const char* kIphoneUserAgent =
        "Mozilla/5.0 (iPhone; U; CPU iPhone OS 4_2 like Mac OS X; en) AppleWebKit/533.17.9 (KHTML, like Gecko) "
        "Version/5.0.2 Mobile/8F190 Safari/6533.18.5";

    explicit VLNativeInfo(engine::App& app);
    VL_BOUND(VLNativeInfo);

    std::string getUserAgent();
    std::optional<std::string> getAdvertisingId();
    std::optional<std::string> getDeviceId();
    std::pair<double, double> calculateSollexToNativeScale() const;
    std::pair<double, double> convertSollexSizeToNative(double width, double height) const;
    std::pair<double, double> convertSollexPointToNative(double x, double y);
    bool hasAppInstalled(const std::string& bundleId);

    bool nativePresent() const { return native_.present(); }

private:
    bool flag(const char* name) const;
    Native native_;
};

}  // namespace vl
