#pragma once
// VLAnalytics-v1 ("vllibrary.old.VLAnalytics-v1", reached only by that versioned name): the
// first analytics facade, which speaks to the engine's Flurry library alone (the native module
// "flurry", on iOS and Android; elsewhere nothing is sent) and turns every hit into one flat
// event name: category, "-", action, then "-" label and "-" value when given (0 included), so
// sendEventHit("VL-General", "Rating", "Ok", 3) logs "VL-General-Rating-Ok-3". sendSocialHit
// is sendEventHit(network, action, target). The live facade is VLAnalytics.hpp.
//
// Loading prints "Using old analytics !!!", initialises the library with the store's key (the
// top-level `android`, `iOS` or `amazon` text of VLAnalyticsConfig on the Google, Apple or Amazon
// store; no other store initialises it) and logs every "unhandledError" event as "sollexError"
// {error, stackTrace}, leaving the error unhandled. In debug builds an event is printed (its name,
// then its parameters through printTable) instead of sent. A failing send never reaches the
// caller: it becomes one "analyticsError" {event} send, whose own failure is dropped; an
// unhandled error raised while an error is being logged is not logged again, so a broken library
// cannot make the error listener call itself without end.
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

class AnalyticsV1 : public ModuleObject {
public:
    explicit AnalyticsV1(engine::App& app);
    VL_BOUND(AnalyticsV1);

    // The flat event name of a hit.
    static std::string eventName(const std::string& category, const std::string& action, const Value& label,
                                 const Value& value);
    void sendEventHit(const std::string& category, const std::string& action, const Value& label = {},
                      const Value& value = {});
    void sendSocialHit(const std::string& network, const std::string& action, const Value& target = {});
    // The library's event logging as this module replaced it.
    void logEvent(const std::string& name, const Value& parameters = {});

private:
    bool send(const std::string& name, const Value& parameters);
    bool onUnhandledError(const Value& event);

    std::optional<Native> flurry_;
    bool reportingError_ = false;
    engine::ScopedConnection onError_;
};

}  // namespace vl
