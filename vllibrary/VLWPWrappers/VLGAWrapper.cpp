/*
 * Turns tracker calls into calls on the analytics client package, and drops screen, social, timing
 * and event hits when this device was not drawn into the sample. setSampleRate settles
 * collecting_, which those send methods test; error hits bypass the test. The draw is kept in a
 * file, so a device holds on to its decision across runs while the rate stays the same.
 */
#include "vllibrary/VLWPWrappers/VLGAWrapper.hpp"

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/Random.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLWPWrappers/SystemInfoWrapper.hpp"

namespace vl {

namespace {
// A file that cannot be read yields nil, which setSampleRate takes as having no stored decision.
Value decodedFile(const std::string& path) {
    auto text = engine::Files::read(path);
    return text ? decodeJson(*text) : Value();
}
}  // namespace

void VLGAWrapper::newTracker(const std::string& propertyId) {
    const Value settings = decodedFile(app().files().pathFor("VLBuildSettings.json", engine::Directory::Resource));
    const Value clientId = app().get<SystemInfoWrapper>().getAnonId();
    Value options = Value::record({{"isLive", true},
                                   {"debug", false},
                                   {"testTrackingID", propertyId},
                                   {"productionTrackingID", propertyId}});
    options.set("appName", settings.get("appName"));
    options.set("appVersion", settings.get("version"));
    options.set("clientID", clientId);
    package_.call("init", options);
}

void VLGAWrapper::setSampleRate(double rate) {
    const std::string path = app().files().pathFor(kSampleFileName, engine::Directory::Documents);
    Value record = decodedFile(path);
    if (!record.isTable() || record.get("rate") != Value(rate)) {
        const double u = app().random().real();
        // With a rate of 25, a draw of 0.2 collects and one of 0.3 does not; a rate of 100 always
        // collects, since the draw stays below 1.
        record = Value::record({{"rate", rate}, {"collecting", u <= rate / 100}});
        (void)engine::Files::writeAtomic(path, encodeJson(record));
    }
    // Only a stored true turns collecting on; a record with the right rate but without a usable
    // "collecting" turns it off.
    collecting_ = record.get("collecting") == Value(true);
}

void VLGAWrapper::setScreenName(const std::string& name) {
    if (collecting_) package_.call("enterScene", name);
}

void VLGAWrapper::sendSocialHit(const std::string& network, const std::string& action,
                                const std::optional<std::string>& target) {
    if (collecting_) package_.call("social", network, target, action);
}

void VLGAWrapper::sendTimingHit(const std::string& category, double value, const std::string& name,
                                const std::string& label) {
    if (collecting_) package_.call("time", value, category, name, label);
}

void VLGAWrapper::sendEventHit(const std::string& category, const std::string& action,
                               const std::optional<std::string>& label, std::optional<double> value) {
    if (collecting_) package_.call("event", category, action, label, value);
}

void VLGAWrapper::sendErrorHit(const std::string& description) { package_.call("error", description, true); }

void VLGAWrapper::bind(Binder<VLGAWrapper>& b) {
    // Bound separately so that scripts get nil here, while C++ callers of the override get false.
    b.name("VLGAWrapper").function("isDryRunEnabled", [](VLGAWrapper&) { return Value(); });
    bindTrackerOperations(b);
}

VL_REGISTER_MODULE(modules::VLWPWrappers::VLGAWrapper, moduleValue<VLGAWrapper>);

}  // namespace vl
