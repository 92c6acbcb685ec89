#pragma once
// VLParse: the hosted backend, through the engine plug-in "plugin.parse". The module's value is
// the plug-in's own object (every field VLParse does not declare reads the plug-in's), extended
// with the utilities below; where the plug-in cannot be loaded, the line "VLParse: plugin.parse
// is unavaiable, using DummyVLParse" is printed and DummyVLParse (VLPluginWrappers/) stands in.
//
// Loading, in order: the plug-in (or its stand-in); the Facebook client VLFB; the configuration
// VLConfig.VLParseConfig (ParseConfig), whose `userVersion` must be a number — otherwise loading
// raises "VLParse :: ERROR :: Bad VLParseConfig.userVersion, expected number, got <kind>
// instead." (no configuration counts as "nil"); with `enableLocalDatastore` the plug-in's
// enableLocalDatastore(); init(appId, clientKey); with `enableAutomaticUser`
// User.enableAutomaticUser(); then, under safeCall, the current installation
// (Installation.getCurrentInstallation()), checked to be an object that answers member look-ups
// and kept — a failed check goes out as an unhandled-error event and loading goes on without it.
// On iOS a "remoteRegistration" notification with a token sets it on the kept installation
// (setDeviceToken) and saves it. The stand-in offers none of these, and VLParse leaves them out
// for it. The application id and client key are settings of the configuration; they are handed
// to the plug-in and never printed.
//
// Calling the plug-in: the operations of its tables (the module itself, User, Installation,
// Push, Query, Object, Cloud, FacebookUtils) are called without the table; the operations of
// the objects it hands out (an installation, a query, a backend object) with the object first,
// as a bound method is.
//
// Added to the plug-in's interface:
//   ErrorCodes                         name = number, the backend's error codes (kErrorCodes)
//   registerPush()                     iOS: registerForPushNotifications() of the engine plug-in
//                                      "plugin.notifications"; Android: Push.subscribe("")
//   callCallback(field, callbacks)     an operation calling callbacks[field] with its own
//                                      arguments and answering its result (no member: nothing)
//   combineCallbacks(new, original)    {success, error}, each calling new's member then
//                                      original's with the same arguments and answering the
//                                      latter's result; missing records or members do nothing
//   Query.findAll{query, step, callbacks}   the paged query: pages of `step` (default 100)
//                                      through limit / skip / find, one at a time, gathered into
//                                      one list for callbacks.success; a page error goes to
//                                      callbacks.error and ends it; a page shorter than `step`
//                                      (an empty one after an exact multiple) is the last
//   Object.createProxy(object)         a record whose reads are object:get(field) and whose
//                                      writes are object:set(field, value)
//   Object.createTableProxy(t)         a read-only proxy over t whose reads give createProxy of
//                                      t's element (VLTableProxy.hpp)
// Where the plug-in has no FacebookUtils, VLParse supplies one (isLinked(user) false; unlink and
// logIn fail through their parameters' `callbacks`), and where its User has no
// logInWithFacebook, one that fails the same way: parse::failLater, 500 ms later.
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl::parse {

inline constexpr double kFailureDelayMs = 500;

// To fail a request: `callbacks.error({})` 500 ms from now, when `callbacks` is a record whose
// `error` is a function; an error inside it goes out as an unhandled-error event (safeCall).
void failLater(engine::App& app, const Value& callbacks);

}  // namespace vl::parse

namespace vl {

// The configuration module VLConfig.VLParseConfig (userVersion is checked apart: it is required).
struct ParseConfig {
    std::string appId{};      // the backend application's id (a setting)
    std::string clientKey{};  // its client key (a setting; never printed)
    bool enableLocalDatastore = false;
    bool enableAutomaticUser = false;
    static void schema(Schema<ParseConfig>& s);
};

struct FindAllParams {
    Value query{};  // a backend query object (limit, skip, find)
    double step = 100;
    Value callbacks{};  // {success(results), error(record)}
    static void schema(Schema<FindAllParams>& s);
};

class Parse : public ModuleObject {
public:
    static constexpr const char* kPlugin = "plugin.parse";
    static constexpr const char* kNotificationsPlugin = "plugin.notifications";

    explicit Parse(engine::App& app);
    VL_BOUND(Parse);

    // The error codes, name = number.
    static Value errorCodes();

    void registerPush();
    static Value callCallback(const std::string& field, const Value& callbacks);
    static Value combineCallbacks(const Value& newCallbacks, const Value& originalCallbacks);
    void findAll(FindAllParams params);
    Value createProxy(const Value& object) const;
    Value createTableProxy(const Value& t) const;

    // ---- inspection ----
    bool usingStandIn() const { return standIn_; }
    // The plug-in (or the stand-in's) module value.
    const Value& backend() const { return backend_.module(); }
    // The installation kept at load; nil when none passed the checks.
    const Value& installation() const { return installation_; }

protected:
    Value ownField(std::string_view name) const override;

private:
    void keepInstallation();
    void extend();

    Native backend_;
    bool standIn_ = false;
    ParseConfig config_;
    Value installation_;
    Value errorCodes_ = errorCodes();
    Value extras_ = Value::table();  // the added tables of a backend that is no table
    engine::ScopedConnection notifications_;
};

}  // namespace vl
