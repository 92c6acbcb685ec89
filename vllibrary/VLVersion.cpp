#include "vllibrary/VLVersion.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace vl {

VLVersion::VLVersion(engine::App& app) : app_(app) { setGlobal(app, "kVLVersionNumber", Value(kVersionNumberKey)); }

Value VLVersion::config() {
    Value config = require(app_, configModule(app_, modules::VLConfig::VLVersionConfig));
    if (!config.isTable()) throw Error("ERROR : VLVersion : init - VLVersionConfig not found!");
    return config;
}

void VLVersion::setVersion(const Value& version) {
    if (!version.isNumber())
        throw Error(std::string("ERROR : VLVersion : setVersion - expected number on version (got ") +
                    vl::typeName(version.type()) + "instead)!");
    app_.get<VLSettingsFile>().write(kVersionNumberKey, version);
}

namespace {
// A data version this build can have saved: a whole number from 0 up to the build's own.
bool possibleVersion(const Value& stored, double build) {
    if (!stored.isNumber()) return false;
    const double v = stored.asNumber();
    return std::isfinite(v) && v >= 0 && v == std::floor(v) && v <= build;
}
}  // namespace

bool VLVersion::init() {
    Value configuration = config();
    auto& settings = app_.get<VLSettingsFile>();
    Value target = configuration.get(Value("version"));
    if (!target.isNumber()) setVersion(target);  // raises: a version is a number
    const Value stored = settings.read(kVersionNumberKey);
    bool hadVersion = !stored.isNil();
    if (hadVersion && !possibleVersion(stored, target.asNumber())) {
        // Negative, fractional, not a number or beyond this build: no build saved it, so
        // nothing can be migrated from it.
        app_.console().print("WARNING : VLVersion : init - the saved data version " + stored.toString() +
                             " is not one this build knows (0 to " + formatNumber(target.asNumber()) +
                             "); it is set up as a fresh install");
        hadVersion = false;
    }
    if (hadVersion) {
        forwardToVersion(target.asNumber());
    } else {
        // A fresh install (or a build before data versions): the setup, and no fixture.
        if (Value setup = configuration.get(Value("initialSetup")); setup.isTable()) {
            for (const auto& [k, entry] : setup.asTable()->entries()) {
                if (entry.isFunction()) {
                    entry.call();
                } else if (entry.isTable()) {
                    Value module = require(app_, entry.get(Value("module")).stringOr(""));
                    if (Value f = module.get(entry.get(Value("init"))); f.isFunction()) f.call();
                }
            }
        }
        setVersion(target);
    }
    const std::string version = app_.get<VLBuildSettingsInfo>().text("version").value_or("Unknown");
    const Value logged = settings.read(kLoggedVersionKey);
    if (logged.isNil() && !hadVersion) {
        app_.get<VLAnalytics>().sendEventHit("VL-General", "Install", version);
        settings.write(kLoggedVersionKey, version);
    } else if (logged != Value(version)) {
        app_.get<VLAnalytics>().sendEventHit("VL-General", "Update", version);
        settings.write(kLoggedVersionKey, version);
    }
    return hadVersion;
}

void VLVersion::forwardToVersion(double target) {
    Value fixtures = config().get(Value("fixtures"));
    auto& settings = app_.get<VLSettingsFile>();
    // A stored version that is no number (saved by hand, say) counts as the first.
    const double stored = settings.read(kVersionNumberKey).numberOr(0);
    double current = std::isfinite(stored) && stored > 0 ? stored : 0;
    if (target < current) {
        app_.console().print("WARNING : VLVersion : forwardToVersion - update version is older that current version!");
        return;
    }
    if (!(current < target)) return;
    // Only the versions that have a fixture take a step of their own (run, then saved); the
    // versions between them take none, so the walk costs what the fixtures cost, however far
    // apart the versions are.
    std::vector<std::pair<double, Value>> steps;
    if (fixtures.isTable())
        for (const auto& [k, fixture] : fixtures.asTable()->entries())
            if (k.isNumber() && k.asNumber() == std::floor(k.asNumber()) && k.asNumber() > current &&
                k.asNumber() <= target)
                steps.emplace_back(k.asNumber(), fixture);
    std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [version, fixture] : steps) {
        const double before = std::max(current, version - 1);
        if (!loadFixture(fixture).truthy()) {
            if (before != stored) setVersion(before);
            app_.console().print("WARNING : VLVersion : forwardToVersion - failed when running fixture #" +
                                 formatNumber(version) + "! (current version: " + formatNumber(before) + ")");
            return;
        }
        current = version;
        setVersion(current);
    }
    if (current < target) setVersion(target);
}

Value VLVersion::loadFixture(const Value& fixture) {
    if (fixture.isFunction()) return fixture.call();
    Value load = fixture.get(Value("load"));
    Value module = require(app_, fixture.get(Value("module")).stringOr(""));
    Value f = module.get(load);
    if (!f.isFunction())
        throw Error("ERROR : VLVersion : loadFixture - load method " + load.toString() + " not found!");
    return f.call();
}

void VLVersion::bind(Binder<VLVersion>& b) {
    b.name("VLVersion")
        .function("init", &VLVersion::init)
        .function("forwardToVersion", &VLVersion::forwardToVersion)
        .function("loadFixture", &VLVersion::loadFixture);
}

VL_REGISTER_MODULE(modules::VLVersion, moduleValue<VLVersion>);

}  // namespace vl
