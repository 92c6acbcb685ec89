/*
 * Answers questions about the device by asking the native module first and falling back to
 * platform flags and the engine's device facts. The size conversion and the computed point
 * conversion share one scale, worked out from the facts at each call, so nothing is cached here.
 * The binding at the end offers the same methods to dynamic callers, with pairs turned into
 * two-element arrays.
 */
#include "vllibrary/VLNativeInfo.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

namespace {
// A pair answered as {x, y} or {x = , y = }; nothing for any other answer.
std::optional<std::pair<double, double>> pairOf(const Value& v) {
    if (!v.isTable()) return std::nullopt;
    Value x = v.get(1), y = v.get(2);
    if (!x.isNumber() || !y.isNumber()) {
        // Both coordinates are reread together, so a pair never mixes the two forms: {5, y = 7}
        // has no number in slot 2, finds no "x" and gives nothing.
        x = v.get("x");
        y = v.get("y");
    }
    if (!x.isNumber() || !y.isNumber()) return std::nullopt;
    return std::make_pair(x.asNumber(), y.asNumber());
}
}  // namespace

// The record is discarded; the call is made for its effect, so that the platform flags are loaded
// before flag() asks for one.
VLNativeInfo::VLNativeInfo(engine::App& app) : ModuleObject(app), native_(app, kNative) { (void)platformRecord(app); }

bool VLNativeInfo::flag(const char* name) const { return platformFlag(app(), name); }

std::string VLNativeInfo::getUserAgent() {
    if (native_.present()) {
        // The outer optional is empty when the call failed or answered the wrong kind, the inner
        // one when the native had no text to give. Both end as an empty string, which counts as no
        // answer.
        const std::string agent =
            native_.call<std::optional<std::string>>("getUserAgent").value_or(std::nullopt).value_or("");
        if (!agent.empty()) return agent;
        if (flag("android")) return kAndroidUserAgent;
    }
    return kIphoneUserAgent;
}

std::optional<std::string> VLNativeInfo::getAdvertisingId() {
    if (!native_.offers("getAdvertisingId")) return std::nullopt;
    return native_.call<std::optional<std::string>>("getAdvertisingId").value_or(std::nullopt);
}

std::optional<std::string> VLNativeInfo::getDeviceId() {
    // An offered operation has the last word: when it answers nothing, the engine's identifier is
    // not tried, even on iOS.
    if (native_.offers("getDeviceId"))
        return native_.call<std::optional<std::string>>("getDeviceId").value_or(std::nullopt);
    if (flag("ios")) return app().get<engine::DeviceInfo>().facts().deviceId;
    return std::nullopt;
}

std::pair<double, double> VLNativeInfo::calculateSollexToNativeScale() const {
    const auto& facts = app().get<engine::DeviceInfo>().facts();
    double x = 1, y = 1;
    if (flag("tablet") || !flag("ios")) {
        x = facts.contentScaleX;
        y = facts.contentScaleY;
    }
    // The test reads the engine's x scale, but both axes are doubled: a tablet iPad with content
    // scales of 0.25 ends at 0.5, 0.5.
    if (flag("iPad") && facts.contentScaleX < 0.3) {
        x *= 2;
        y *= 2;
    }
    // Applied on top of the content scale: 0.5 at 320 dpi gives 0.5 * 2 = 1.
    if (flag("android")) {
        x *= facts.dpi / 160;
        y *= facts.dpi / 160;
    }
    return {x, y};
}

std::pair<double, double> VLNativeInfo::convertSollexSizeToNative(double width, double height) const {
    if (flag("winphone")) return {width, height};
    const auto [sx, sy] = calculateSollexToNativeScale();
    return {width * sx, height * sy};
}

std::pair<double, double> VLNativeInfo::convertSollexPointToNative(double x, double y) {
    // An answer that is not a pair of numbers falls through to the computed conversion.
    if (native_.offers("convertSollexPointToNative"))
        if (auto point = pairOf(native_.call<Value>("convertSollexPointToNative", x, y).value_or(Value())))
            return *point;
    const auto [sx, sy] = calculateSollexToNativeScale();
    const ScreenGeometry g = screenGeometry(app());
    // With a left edge of -20 and a scale of 0.5, x = 100 becomes (100 + 20) / 0.5 = 240.
    return {(x - g.screenLeft) / sx, (y - g.screenTop) / sy};
}

bool VLNativeInfo::hasAppInstalled(const std::string& bundleId) {
    if (!native_.offers("hasAppInstalled")) return false;
    return native_.call<std::optional<bool>>("hasAppInstalled", bundleId).value_or(std::nullopt).value_or(false);
}

void VLNativeInfo::bind(Binder<VLNativeInfo>& b) {
    auto pair = [](std::pair<double, double> p) { return Value::array({p.first, p.second}); };
    b.name("VLNativeInfo")
        .function("getUserAgent", &VLNativeInfo::getUserAgent)
        .function("getAdvertisingId", &VLNativeInfo::getAdvertisingId)
        .function("getDeviceId", &VLNativeInfo::getDeviceId)
        .function("calculateSollexToNativeScale",
                  [pair](VLNativeInfo& m) { return pair(m.calculateSollexToNativeScale()); })
        .function("convertSollexSizeToNative",
                  [pair](VLNativeInfo& m, double w, double h) { return pair(m.convertSollexSizeToNative(w, h)); })
        .function("convertSollexPointToNative",
                  [pair](VLNativeInfo& m, double x, double y) { return pair(m.convertSollexPointToNative(x, y)); })
        .function("hasAppInstalled", &VLNativeInfo::hasAppInstalled);
}

VL_REGISTER_MODULE(modules::VLNativeInfo, moduleValue<VLNativeInfo>);

}  // namespace vl
