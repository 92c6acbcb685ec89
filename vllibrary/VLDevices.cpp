/*
 * Condenses the engine's device facts into one set of platform flags, computed when the module
 * object is constructed and published as the global `platform` table. Readers go through
 * platformRecord, which requires the module before it reads the global, so they need not care
 * about load order. They read the table and not the Devices object, so a module that fills the
 * global in its place is seen too.
 */
#include "vllibrary/VLDevices.hpp"

#include <cctype>
#include <cmath>

#include "engine/App.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

namespace {

std::string lowerCase(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char may hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The digit right after the first `word` that a digit follows; nothing when there is none.
std::optional<int> modelNumberAfter(std::string_view text, std::string_view word) {
    // An occurrence with no digit after it does not end the search: in "iPhone OS iPhone5" the
    // first match is followed by a space, so the second one gives 5.
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const auto digit = at + word.size();
        if (digit < text.size() && std::isdigit(static_cast<unsigned char>(text[digit]))) return text[digit] - '0';
    }
    return std::nullopt;
}

}  // namespace

bool isPhonePlatform(std::string_view platformName) {
    return platformName == "iphone os" || platformName == "android" || platformName == "winphone";
}

int majorVersionOf(std::string_view osVersion) {
    auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    std::size_t i = 0;
    while (i < osVersion.size() && !isDigit(osVersion[i])) ++i;
    int value = 0;
    for (; i < osVersion.size() && isDigit(osVersion[i]); ++i) {
        // At the limit the next step gives at most 100000000 * 10 + 9 = 1000000009, which still
        // fits a 32-bit int; a longer run of digits is cut off there.
        if (value > 100000000) break;  // no OS counts that far: stop before it overflows
        value = value * 10 + (osVersion[i] - '0');
    }
    return value;
}

PlatformFlags PlatformFlags::from(const engine::DeviceFacts& facts) {
    PlatformFlags p;
    p.name = lowerCase(facts.platformName);
    p.android = p.name == "android";
    p.ios = p.name == "iphone os";
    p.tvOS = p.name == "tvos";
    p.win = p.name == "win";
    p.mac = p.name == "mac os x";
    p.winphone = p.name == "winphone";
    p.iPad = facts.model == "iPad" || facts.model == "iPad Simulator";
    p.kindle = facts.model.starts_with("KF") || facts.model == "Kindle Fire";
    if (p.android) {
        const double w = facts.displayWidthInches.value_or(1), h = facts.displayHeightInches.value_or(1);
        // With both sides unreported the diagonal is about 1.41, so the device is no tablet; 6 by
        // 3.7 inches gives about 7.05 and is one.
        p.tablet = std::sqrt(w * w + h * h) >= 7;
    } else {
        p.tablet = p.iPad;
    }
    p.simulator = facts.environment == "simulator";
    std::optional<int> model = modelNumberAfter(facts.architecture, "iPhone");
    if (!model) model = modelNumberAfter(facts.architecture, "iPod");
    // An architecture that gives no digit after either word falls to the platform test: false on
    // Android, true elsewhere.
    p.shouldEnableHighP = model ? *model > 4 : !p.android;
    p.majorVersion = majorVersionOf(facts.osVersion);
    return p;
}

Value PlatformFlags::record() const {
    Value r = Value::table();
    for (auto [key, flag] : {std::pair{"android", android}, {"ios", ios}, {"tvOS", tvOS}, {"win", win},
                             {"mac", mac}, {"winphone", winphone}})
        if (flag) r.set(key, true);
    r.set("name", name);
    r.set("iPad", iPad);
    r.set("kindle", kindle);
    r.set("tablet", tablet);
    r.set("simulator", simulator);
    r.set("shouldEnableHighP", shouldEnableHighP);
    r.set("majorVersion", majorVersion);
    return r;
}

Devices::Devices(engine::App& app)
    : ModuleObject(app), platform_(PlatformFlags::from(app.get<engine::DeviceInfo>().facts())) {
    // record() builds a fresh table, so later changes to the global leave platform_ as it was.
    setGlobal(app, "platform", platform_.record());
}

Value platformRecord(engine::App& app) {
    (void)require(app, libModule(app, modules::VLDevices));
    return global(app, "platform");
}

bool platformFlag(engine::App& app, std::string_view flag) { return platformRecord(app).get(Value(flag)).truthy(); }

void Devices::bind(Binder<Devices>& b) { b.name("VLDevices"); }

VL_REGISTER_MODULE(modules::VLDevices, moduleValue<Devices>);

}  // namespace vl
