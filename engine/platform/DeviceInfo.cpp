/*
 * Gathers the platform facts once, in the constructor: architecture and release from uname, the
 * locale from the environment, and an identifier that is read back from a small JSON file or made
 * and written there. The locale passes through useLocale, which a later caller can use again to
 * replace both locale and language. toValue builds a new table on each call, so changes made
 * through facts() show in the next record but not in earlier ones.
 */
#include "engine/platform/DeviceInfo.hpp"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "engine/App.hpp"
#include "engine/platform/StandInFile.hpp"

namespace engine {

namespace {
constexpr const char* kDeviceIdFile = "DeviceIdentifier.json";

// A fresh identifier from the system's entropy (never from engine::Random, whose sequence
// belongs to the game).
std::string freshIdentifier() {
    unsigned char bytes[16] = {};
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t got = ::read(fd, bytes, sizeof bytes);
        (void)got;
        ::close(fd);
    }
    std::string out;
    // Two hex digits and the terminating NUL. The 16 bytes give 32 characters; the leading zero
    // matters, as 0x0a must add "0a" and not "a".
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
    return out;
}

// The desktop's device identifier: kept in the documents directory, made on first use. One
// that cannot be kept changes at the next start; the console says so.
std::string desktopDeviceId(App& app) {
    constexpr const char* kService = "DeviceInfo";
    if (auto doc = readStandInFile(app, kService, kDeviceIdFile)) {
        vl::Value id = doc->get("deviceId");
        if (id.isString() && !id.asString().empty()) return id.asString();
        // The file could be read but holds no usable text identifier, so it is handed over as
        // damaged before the write below takes its name.
        keepDamagedStandInFile(app, kService, kDeviceIdFile, "no device identifier");
    }
    std::string id = freshIdentifier();
    vl::Value record = vl::Value::table();
    record.set("deviceId", id);
    std::string why;
    // A failed write is not fatal: the new identifier is still returned and serves this run.
    if (!writeStandInFile(app, kDeviceIdFile, record, &why))
        app.console().print("WARNING : " + std::string(kService) + " : could not keep the device identifier (" +
                            why + "): it changes at the next start");
    return id;
}
}  // namespace

std::pair<std::string, std::string> DeviceInfo::parseLocale(std::string_view posix) {
    std::string_view s = posix;
    // Cuts at the first "." or "@", whichever comes sooner. This comes before the default check,
    // so "C.UTF-8" is cut to "C" and gives "en_US" too.
    if (auto at = s.find_first_of(".@"); at != std::string_view::npos) s = s.substr(0, at);
    if (s.empty() || s == "C" || s == "POSIX") return {"en_US", "en"};
    std::string locale(s);
    // Without a separator the whole text is taken, so "de" is both locale and language.
    std::string language = locale.substr(0, locale.find_first_of("_-"));
    return {locale, language};
}

void DeviceInfo::useLocale(std::string_view posix) {
    auto [locale, language] = parseLocale(posix);
    facts_.locale = locale;
    facts_.language = language;
}

DeviceInfo::DeviceInfo(App& app) {
    struct utsname u {};
    if (::uname(&u) == 0) {
        facts_.architecture = u.machine;
        facts_.osVersion = u.release;
    }
    facts_.environment = app.options().simulator ? "simulator" : "device";
    const char* lc = nullptr;
    // The first variable that is set and not empty wins: with LC_ALL="" and LANG="de_AT.UTF-8" the
    // locale is "de_AT".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            lc = v;
            break;
        }
    }
    useLocale(lc ? lc : "");
    facts_.deviceId = desktopDeviceId(app);
    // Needs the architecture from uname above; if that failed, the text falls back to x86_64.
    facts_.userAgent = "Mozilla/5.0 (X11; Linux " + (facts_.architecture.empty() ? std::string("x86_64")
                                                                                  : facts_.architecture) +
                       ") Skyhopper";
}

vl::Value DeviceInfo::toValue() const {
    vl::Value r = vl::Value::table();
    r.set("platformName", facts_.platformName);
    r.set("model", facts_.model);
    r.set("architecture", facts_.architecture);
    r.set("osVersion", facts_.osVersion);
    r.set("environment", facts_.environment);
    r.set("tablet", facts_.tablet);
    r.set("androidApiLevel", facts_.androidApiLevel);
    r.set("locale", facts_.locale);
    r.set("language", facts_.language);
    if (facts_.deviceId) r.set("deviceId", *facts_.deviceId);
    if (facts_.advertisingId) r.set("advertisingId", *facts_.advertisingId);
    r.set("userAgent", facts_.userAgent);
    r.set("dpi", facts_.dpi);
    r.set("contentScaleX", facts_.contentScaleX);
    r.set("contentScaleY", facts_.contentScaleY);
    if (facts_.displayWidthInches) r.set("displayWidthInches", *facts_.displayWidthInches);
    if (facts_.displayHeightInches) r.set("displayHeightInches", *facts_.displayHeightInches);
    return r;
}

}  // namespace engine
