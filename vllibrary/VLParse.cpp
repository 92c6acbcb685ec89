#include "vllibrary/VLParse.hpp"

#include <memory>
#include <utility>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTableProxy.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl::parse {

// The error function is read now and held by the timer, so a later change to callbacks.error does
// not affect a failure already scheduled. Without a function there, no timer is started.
void failLater(engine::App& app, const Value& callbacks) {
    const Value error = callbacks.isTable() ? callbacks.get("error") : Value();
    if (!error.isFunction()) return;
    engine::App* at = &app;
    timer::performWithDelay(
        app, kFailureDelayMs,
        [at, error](const TimerEvent&) { (void)safeCall(*at, error, {Value::table()}, "VLParse failure"); }, 1,
        false);
}

}  // namespace vl::parse

namespace vl {

namespace {

// Calls `member` of a plug-in table without the table (nothing when it is no function).
Value callOf(const Value& table, std::string_view member, const Args& args = {}) {
    // A missing member, a member that is no function and a call that answers nil all look the same
    // to the caller: nil.
    const Value f = table.get(Value(member));
    return f.isFunction() ? f.call(args) : Value();
}

// Calls method `member` of a plug-in object, the object first.
Value methodOf(const Value& object, std::string_view member, Args args = {}) {
    args.insert(args.begin(), object);
    return callOf(object, member, args);
}

bool answersLookUps(const Value& v) { return v.isTable() || v.isObject(); }

// A proxy whose fields, as dynamic callers read and write them, are its reads and writes.
class FieldProxy final : public TableProxy {
public:
    using TableProxy::TableProxy;
    static Value make(Value hidden, Reader reader, Writer writer) {
        return Value(std::make_shared<FieldProxy>(std::move(hidden), std::move(reader), std::move(writer)));
    }
    // getField is const while get is not, hence the cast; it is well defined for proxies from
    // make(), which creates them as non-const objects.
    Value getField(const Value& key) const override { return const_cast<FieldProxy*>(this)->get(key); }
    void setField(const Value& key, Value value) override { set(key, std::move(value)); }
};

// The state of one findAll: the gathered results and the next page's start.
struct FindAllRun {
    Value query, success, error;
    double step = 100, skip = 0;
    Value results = Value::table();
};

// Asks for one page and lets its callback decide whether another follows. With step 100 and 250
// matches, the pages start at 0, 100 and 200 and hold 100, 100 and 50 items; the 50 ends the run.
// With 200 matches the third page is empty and ends it.
void askPage(const std::shared_ptr<FindAllRun>& run) {
    (void)methodOf(run->query, "limit", {run->step});
    (void)methodOf(run->query, "skip", {run->skip});
    const Value onPage = Function([run](const Args& args) -> Value {
        const Value page = args.empty() ? Value() : args[0];
        std::size_t count = 0;
        // An answer that is no table leaves count at 0, so the run ends as after an empty page and
        // success gets what was gathered so far.
        if (page.isTable())
            for (const Value& item : page.asTable()->array()) {
                run->results.asTable()->push(item);
                ++count;
            }
        // This test needs a positive step: no count is below 0, so a step of 0 would page for
        // ever. findAll sees to that.
        if (static_cast<double>(count) < run->step) {
            if (run->success.isFunction()) run->success.call({run->results});
        } else {
            // skip must move before the next request, or the same page would be fetched again. If
            // the plug-in answers find at once, these calls nest one level deeper per page.
            run->skip += run->step;
            askPage(run);
        }
        return {};
    });
    (void)methodOf(run->query, "find", {Value::record({{"success", onPage}, {"error", run->error}})});
}

}  // namespace

void ParseConfig::schema(Schema<ParseConfig>& s) {
    s.field("appId", &ParseConfig::appId)
        .field("clientKey", &ParseConfig::clientKey)
        .field("enableLocalDatastore", &ParseConfig::enableLocalDatastore)
        .field("enableAutomaticUser", &ParseConfig::enableAutomaticUser);
}

void FindAllParams::schema(Schema<FindAllParams>& s) {
    s.field("query", &FindAllParams::query).field("step", &FindAllParams::step).field("callbacks", &FindAllParams::callbacks);
}

Value Parse::errorCodes() {
    return Value::record({{"OtherCause", -1},
                          {"ObjectNotFound", 101},
                          {"MissingObjectId", 104},
                          {"ObjectTooLarge", 116},
                          {"Timeout", 124},
                          {"InvalidEmailAddress", 125},
                          {"DuplicateValue", 137},
                          {"ScriptFailed", 141},
                          {"ValidationFailed", 142},
                          {"RequestLimitExceeded", 155},
                          {"UsernameMissing", 200},
                          {"PasswordMissing", 201},
                          {"UsernameTaken", 202},
                          {"EmailTaken", 203},
                          {"EmailMissing", 204},
                          {"EmailNotFound", 205},
                          {"SessionMissing", 206},
                          {"MustCreateUserThroughSignup", 207},
                          {"AccountAlreadyLinked", 208},
                          {"InvalidSessionToken", 209},
                          {"LinkedIdMissing", 250},
                          {"InvalidLinkedSession", 251},
                          {"UserIsMissing", 8800},
                          {"UserIsNotAuthenticated", 8801},
                          {"UserIsNotOwnerOfObject", 8802},
                          {"MultipleActiveSessions", 8900}});
}

Parse::Parse(engine::App& app) : ModuleObject(app) {
    backend_ = Native::plugin(app, kPlugin, Native::Missing::Quiet);
    if (!backend_.present()) {
        app.console().print("VLParse: plugin.parse is unavaiable, using DummyVLParse");
        backend_ = Native(app, "DummyVLParse", require(app, modules::VLPluginWrappers::DummyVLParse));
        standIn_ = true;
    }
    (void)require(app, modules::VLFB);

    const Value config = require(app, configModule(app, modules::VLConfig::VLParseConfig));
    // Read from the raw record because the ParseConfig schema has no such field. A configuration
    // that is no table gives nil and ends in the same error as a missing value.
    const Value userVersion = config.isTable() ? config.get("userVersion") : Value();
    if (!userVersion.isNumber())
        throw Error("VLParse :: ERROR :: Bad VLParseConfig.userVersion, expected number, got " +
                    std::string(kindOf(userVersion)) + " instead.");
    config_ = fromValue<ParseConfig>(config, {&app.console(), "VLParse", "VLParseConfig"});

    if (!standIn_) {
        // The Parse SDKs expect the local datastore to be enabled before initialisation, so this
        // call must stay ahead of init.
        if (config_.enableLocalDatastore) backend_.call("enableLocalDatastore");
        backend_.call("init", config_.appId, config_.clientKey);
        if (config_.enableAutomaticUser) (void)callOf(backend().get("User"), "enableAutomaticUser");
        keepInstallation();
        // The listener captures this, so its connection is kept in a member of the same object.
        // keepInstallation may have left installation_ nil, which is why each event tests it
        // before setting the token.
        if (platformFlag(app, "ios"))
            notifications_ = app.runtime().addEventListener("notification", [this](const Value& event) {
                const Value token = event.get("token");
                if (event.get("type") == Value("remoteRegistration") && token.isString() &&
                    answersLookUps(installation_)) {
                    (void)methodOf(installation_, "setDeviceToken", {token});
                    (void)methodOf(installation_, "save");
                }
                return false;
            });
    }
    extend();
}

void Parse::keepInstallation() {
    (void)safeCall(
        app(),
        [this] {
            const Value installation = callOf(backend().get("Installation"), "getCurrentInstallation");
            if (installation.isNil()) throw Error("VLParse: the backend has no current installation");
            if (!answersLookUps(installation))
                throw Error("VLParse: the current installation is a " + std::string(kindOf(installation)) +
                            ", not a backend object");
            // Checked at load because methodOf does nothing when a method is missing, and a device
            // token would later be dropped without a word.
            if (!installation.get("setDeviceToken").isFunction() || !installation.get("save").isFunction())
                throw Error("VLParse: the current installation answers no setDeviceToken and save");
            installation_ = installation;
        },
        "VLParse installation");
}

// Puts the added operations on the plug-in's tables (its own where it has none) and the
// Facebook fallbacks where the plug-in lacks them.
void Parse::extend() {
    // The lambdas below capture app by reference, which binds to the App itself and not to this
    // local name, so they outlive extend() for as long as the App lives.
    engine::App& app = this->app();
    const Value module = backend();
    // Gives the plug-in's own table where it has one, so additions land on it directly. A new
    // table must go where look-ups reach it: into the module if that is a table, otherwise into
    // extras_, which ownField reads.
    auto tableOf = [&](const char* name) {
        Value t = module.get(name);
        if (!answersLookUps(t)) {
            t = Value::table();
            if (module.isTable()) module.set(name, t);
            else extras_.set(name, t);
        }
        return t;
    };
    const Value query = tableOf("Query");
    // The module is fetched when findAll is called, not here, where its constructor is still
    // running.
    query.set("findAll", functionValue(app, "VLParse", "findAll",
                                       [&app](FindAllParams p) { app.get<Parse>().findAll(std::move(p)); }));
    const Value object = tableOf("Object");
    object.set("createProxy", functionValue(app, "VLParse", "createProxy",
                                            [&app](const Value& o) { return app.get<Parse>().createProxy(o); }));
    object.set("createTableProxy", functionValue(app, "VLParse", "createTableProxy", [&app](const Value& t) {
                   return app.get<Parse>().createTableProxy(t);
               }));

    auto failing = [&app](const char* name) {
        return functionValue(app, "VLParse", name, [&app](const Value& params) {
            parse::failLater(app, params.isTable() ? params.get("callbacks") : Value());
        });
    };
    // An existing FacebookUtils is left as it is; operations missing inside it are not filled in.
    if (!answersLookUps(module.get("FacebookUtils"))) {
        const Value utils = Value::record({{"isLinked", functionValue(app, "VLParse", "isLinked",
                                                                      [](const Value&) { return false; })},
                                           {"unlink", failing("unlink")},
                                           {"logIn", failing("logIn")}});
        if (module.isTable()) module.set("FacebookUtils", utils);
        else extras_.set("FacebookUtils", utils);
    }
    // Unlike Query and Object, a missing User is not created; only an existing one gains the
    // fallback.
    const Value user = module.get("User");
    if (answersLookUps(user) && !user.get("logInWithFacebook").isFunction())
        user.set("logInWithFacebook", failing("logInWithFacebook"));
}

// extend() fills extras_ only when the backend is no table, so for a table backend the plug-in
// answers.
Value Parse::ownField(std::string_view name) const {
    if (Value extra = extras_.get(Value(name)); !extra.isNil()) return extra;
    return backend().get(Value(name));
}

void Parse::registerPush() {
    if (platformFlag(app(), "ios")) {
        Native notifications = Native::plugin(app(), kNotificationsPlugin);
        notifications.call("registerForPushNotifications");
    } else if (platformFlag(app(), "android")) {
        (void)callOf(backend().get("Push"), "subscribe", {Value("")});
    }
}

Value Parse::callCallback(const std::string& field, const Value& callbacks) {
    return Function([field, callbacks](const Args& args) -> Value {
        const Value f = callbacks.isTable() ? callbacks.get(field) : Value();
        return f.isFunction() ? f.call(args) : Value();
    });
}

Value Parse::combineCallbacks(const Value& newCallbacks, const Value& originalCallbacks) {
    auto both = [&](const std::string& field) {
        const Value first = callCallback(field, newCallbacks), second = callCallback(field, originalCallbacks);
        // first and second are captured by value because both() returns before this function is
        // used. If the new callback throws, the original one is not called.
        return Function([first, second](const Args& args) {
            (void)first.call(args);
            return second.call(args);
        });
    };
    return Value::record({{"success", both("success")}, {"error", both("error")}});
}

void Parse::findAll(FindAllParams params) {
    auto run = std::make_shared<FindAllRun>();
    run->query = params.query;
    // A step below 1 falls back to 100, and so does NaN, for which the comparison is false: 0.5
    // becomes 100, 25 stays 25.
    run->step = params.step >= 1 ? params.step : 100;
    if (params.callbacks.isTable()) {
        run->success = params.callbacks.get("success");
        run->error = params.callbacks.get("error");
    }
    askPage(run);
}

// Neither lambda keeps a copy of a field: each run is a fresh get or set on the object. An object
// without those methods reads as nil and ignores writes.
Value Parse::createProxy(const Value& object) const {
    return FieldProxy::make(
        Value::table(), [object](TableProxy&, const Value& key) { return methodOf(object, "get", {key}); },
        [object](TableProxy&, const Value& key, const Value& value) { (void)methodOf(object, "set", {key, value}); });
}

Value Parse::createTableProxy(const Value& t) const {
    engine::App& app = this->app();
    return FieldProxy::make(
        t,
        [&app, t](TableProxy&, const Value& key) {
            // A missing element is answered as nil, since a proxy round nothing would look present
            // to the caller. Otherwise each run of the reader makes a new proxy.
            const Value element = t.isTable() ? t.get(key) : Value();
            return element.isNil() ? Value() : app.get<Parse>().createProxy(element);
        },
        app.get<VLTableProxy>().readOnlyWriter());
}

// findAll and the two proxy makers are absent here because extend() puts them on the Query and
// Object tables.
void Parse::bind(Binder<Parse>& b) {
    b.name("VLParse")
        .property("ErrorCodes", [](const Parse& p) { return p.errorCodes_; })
        .function("registerPush", &Parse::registerPush)
        .function("callCallback", &Parse::callCallback)
        .function("combineCallbacks", &Parse::combineCallbacks);
}

VL_REGISTER_MODULE(modules::VLParse, moduleValue<Parse>);

}  // namespace vl
