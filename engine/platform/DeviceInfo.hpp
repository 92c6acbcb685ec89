#pragma once
// engine::DeviceInfo: the platform facts the library reads (the `platform` record, native
// information, localisation). Desktop values are gathered once when the service is made; tests
// and the window driver change them through facts(). The device identifier is made once and
// kept in "DeviceIdentifier.json" of the documents directory; one that cannot be written is
// reported, since it will change at the next start.
#include <optional>
#include <string>

#include "engine/Value.hpp"

namespace engine {

class App;

struct DeviceFacts {
    std::string platformName = "linux";   // lower case: "android", "iphone os", "win", "mac os x", ...
    std::string model = "Desktop";        // "iPad", "iPad Simulator", "Kindle Fire", ...
    std::string architecture;             // "x86_64", "iPhone7,2"
    std::string osVersion;                // the OS version text ("6.1.0", "4.4.2")
    std::string environment = "device";   // "device" or "simulator"
    std::optional<double> displayWidthInches, displayHeightInches;  // nothing when not reported
    bool tablet = false;                  // the device is a tablet
    int androidApiLevel = 0;              // 0 when not Android or not told
    std::string locale = "en_US";         // locale identifier
    std::string language = "en";          // user-interface language
    std::optional<std::string> deviceId;       // the engine's device identifier
    std::optional<std::string> advertisingId;  // nothing on the desktop
    std::string userAgent;                // the web user agent
    double dpi = 96;                      // display density, dots per inch
    double contentScaleX = 1, contentScaleY = 1;  // content units per screen pixel
};

class DeviceInfo {
public:
    explicit DeviceInfo(App& app);

    const DeviceFacts& facts() const { return facts_; }
    // Mutable facts: tests override any of them; the window driver keeps dpi and scale current.
    DeviceFacts& facts() { return facts_; }
    bool simulator() const { return facts_.environment == "simulator"; }

    // The facts as a record {platformName, model, architecture, osVersion, environment, tablet,
    // androidApiLevel, locale, language, deviceId, advertisingId, userAgent, dpi, contentScaleX,
    // contentScaleY, displayWidthInches, displayHeightInches} (absent facts are absent fields).
    vl::Value toValue() const;

    // Sets the locale and the language from a locale text as parseLocale reads it (the program's
    // --locale option, in place of the environment's).
    void useLocale(std::string_view posix);

    // Locale and language from a POSIX locale text ("de_AT.UTF-8@euro" -> "de_AT", "de");
    // "C", "POSIX" and empty give "en_US", "en".
    static std::pair<std::string, std::string> parseLocale(std::string_view posix);

private:
    DeviceFacts facts_;
};

}  // namespace engine
