#include "vllibrary/VLVersion.hpp"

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

bool VLVersion::init() {
    Value configuration = config();
    auto& settings = app_.get<VLSettingsFile>();
    const bool hadVersion = !settings.read(kVersionNumberKey).isNil();
    if (hadVersion) {
        Value target = configuration.get(Value("version"));
        if (!target.isNumber()) setVersion(target);  // raises: a version is a number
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
        setVersion(configuration.get(Value("version")));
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
    double current = settings.read(kVersionNumberKey).numberOr(0);
    if (target < current) {
        app_.console().print("WARNING : VLVersion : forwardToVersion - update version is older that current version!");
        return;
    }
    while (current < target) {
        Value fixture = fixtures.get(Value(current + 1));
        if (!fixture.isNil() && !loadFixture(fixture).truthy()) {
            app_.console().print("WARNING : VLVersion : forwardToVersion - failed when running fixture #" +
                                 formatNumber(current + 1) + "! (current version: " + formatNumber(current) + ")");
            return;
        }
        current += 1;
        setVersion(current);
    }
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
