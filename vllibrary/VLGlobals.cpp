/*
 * Gives the rest of the library one per-App place for configuration, store flags and named
 * globals, plus the log of start-up steps. The accessors fetch the App's single LibraryContext and
 * return references into it, so a change made through one caller is seen by the next. Module names
 * are built from the configured paths at the time of the call, so a path changed later affects
 * only names asked for afterwards. Error hits go through a global looked up by name at each call,
 * with the console as fallback.
 */
#include "vllibrary/VLGlobals.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"

namespace vl {

std::string ConfigVL::libraryFolder() const {
    if (libFolder) return *libFolder;
    // Works on a copy, so libPath keeps its dots for module names: "a.b." gives "a/b/" here.
    std::string folder = libPath;
    for (char& c : folder)
        if (c == '.') c = '/';
    return folder;
}

Value ConfigVL::record() const {
    Value r = Value::record({{"debug", debug},
                             {"appstoreID", appstoreID},
                             {"androidBundle", androidBundle},
                             {"libPath", libPath},
                             {"libAssetsFolder", libAssetsFolder},
                             {"libConfigPath", libConfigPath}});
    // An optional field is written only when set, so a reader can tell "not configured" (nil) from
    // a configured false or empty text.
    if (forceImmersive) r.set("forceImmersive", *forceImmersive);
    if (nookAppEAN) r.set("nookAppEAN", *nookAppEAN);
    if (libFolder) r.set("libFolder", *libFolder);
    if (assetsFolder) r.set("assetsFolder", *assetsFolder);
    return r;
}

Value StoreFlags::record() const {
    Value r = Value::table();
    // A flag that is off gets no key at all, so the table lists just the flags that are on and the
    // others read as nil.
    auto flag = [&](const char* name, bool on) {
        if (on) r.set(name, true);
    };
    flag("apple", apple);
    flag("google", google);
    flag("amazon", amazon);
    flag("microsoft", microsoft);
    flag("dummystore", dummystore);
    flag("bypassOnlineProducts", bypassOnlineProducts);
    return r;
}

LibraryContext::LibraryContext(engine::App& app) {
    configVL.debug = app.options().debug;
    configVL.storeVerificationKey = app.options().storeKey;
}

ConfigVL& configVL(engine::App& app) { return app.get<LibraryContext>().configVL; }
StoreFlags& VLStore(engine::App& app) { return app.get<LibraryContext>().VLStore; }
std::map<std::string, std::string>& VLRequireConfig(engine::App& app) {
    return app.get<LibraryContext>().VLRequireConfig;
}

namespace {
// No separator is inserted, so the path must bring its own: "x.y." and the local name "widget"
// give "x.y.widget".
std::string moduleUnder(const std::string& path, engine::ModuleId id, std::string_view prefix) {
    if (id.prefix() != prefix)
        throw Error("module '" + std::string(id.full()) + "' is not named under '" + std::string(prefix) + "'");
    return path + std::string(id.local());
}
}  // namespace

std::string libModule(engine::App& app, engine::ModuleId id) {
    return moduleUnder(configVL(app).libPath, id, kLibraryPrefix);
}
std::string configModule(engine::App& app, engine::ModuleId id) {
    return moduleUnder(configVL(app).libConfigPath, id, kConfigPrefix);
}

Value global(engine::App& app, std::string_view name) { return app.globals().get(Value(name)); }
void setGlobal(engine::App& app, std::string_view name, Value value) { app.globals().set(Value(name), std::move(value)); }

bool sendErrorHit(engine::App& app, const std::string& text) {
    Value hit = global(app, "__vlSendErrorHit");
    // The hit counts as sent only if the call came back without an error; a raise is swallowed
    // here and the text falls through to the console.
    if (hit.isFunction() && !protectedCall([&] { hit(text); })) return true;
    app.console().print(text);
    return false;
}

const char* bootOutcomeName(BootOutcome outcome) {
    switch (outcome) {
        case BootOutcome::Loaded: return "loaded";
        case BootOutcome::Absent: return "absent";
        case BootOutcome::Failed: return "failed";
        case BootOutcome::Called: return "called";
        case BootOutcome::Missing: return "missing";
        case BootOutcome::Skipped: return "skipped";
        case BootOutcome::Done: return "done";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return "?";
}

void BootTrace::add(std::string step, std::string what, BootOutcome outcome) {
    records.push_back(BootRecord{std::move(step), std::move(what), outcome});
}

std::vector<std::string> BootTrace::with(BootOutcome outcome) const {
    std::vector<std::string> out;
    for (const auto& r : records)
        if (r.outcome == outcome) out.push_back(r.what);
    return out;
}

}  // namespace vl
