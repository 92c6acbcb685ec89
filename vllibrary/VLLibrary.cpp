/*
 * Runs the library's start-up as a table of numbered steps and notes the outcome of what the steps
 * try. runBootSteps makes one BootScript for the whole run, labels it for each step and hands it
 * to that step's function, which loads modules, sets globals or calls operations through it. Steps
 * pass results on through globals and through the script's held values, so the table's order is
 * part of its meaning. An error raised in a step leaves the loop, and the later steps do not run.
 */
#include "vllibrary/VLLibrary.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLActivityIndicator.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBitmapText.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRegister.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLVersion.hpp"
#include "vllibrary/VLVersionChecker.hpp"

namespace vl {

// ---- BootScript ----

BootScript::BootScript(engine::App& app, std::string script) : app_(app), script_(std::move(script)) {
    // Anything recorded before the first step() carries the bare script name.
    label_ = script_;
}

// Built from script_ and not from the previous label, so the numbers do not pile up: "VLLibrary 3"
// is followed by "VLLibrary 4".
void BootScript::step(int number) { label_ = script_ + " " + std::to_string(number); }

void BootScript::record(std::string what, BootOutcome outcome) {
    app_.get<BootTrace>().add(label_, std::move(what), outcome);
}

// An absent and a failed module are not raised here. They differ in the trace alone, so a step
// that goes by the returned value treats both alike.
Value BootScript::load(const std::string& fullName) {
    RequireResult r = vlRequire(app_).requireResult(fullName);
    switch (r.status) {
        case RequireStatus::Loaded: record(fullName, BootOutcome::Loaded); break;
        case RequireStatus::NotFound: record(fullName, BootOutcome::Absent); break;
        case RequireStatus::Failed: record(fullName, BootOutcome::Failed); break;
    }
    return r.value;
}

Value BootScript::loadWithEngine(const std::string& fullName, bool optional) {
    engine::ModuleResult r = app_.modules().load(fullName);
    if (r.ok()) {
        record(fullName, BootOutcome::Loaded);
        // A module that loaded but has no value of its own comes back as true. That leaves nil
        // with one meaning for the caller: an optional module that was absent.
        return r.value.isNil() ? Value(true) : r.value;
    }
    if (r.status == engine::ModuleStatus::NotFound) {
        record(fullName, BootOutcome::Absent);
        // `optional` excuses absence alone; a module that exists and fails still raises below.
        if (optional) return {};
        throw Error("module '" + fullName + "' not found");
    }
    record(fullName, BootOutcome::Failed);
    // The loader may report a failure without a text. The message made here then names the module,
    // so the error that stops the start-up is not blank.
    throw Error(r.error.empty() ? "loop or previous error loading module '" + fullName + "'" : r.error);
}

bool BootScript::present(const std::string& fullName) {
    // A true answer leaves no record, because nothing has been loaded yet; the outcome is noted by
    // the load that follows.
    if (app_.modules().exists(fullName)) return true;
    record(fullName, BootOutcome::Absent);
    return false;
}

Value BootScript::bindGlobal(std::string_view globalName, const std::string& fullName) {
    Value v = load(fullName);
    // Set even when the load gave nil, so an earlier value under that name is replaced and does
    // not linger.
    setGlobal(app_, globalName, v);
    return v;
}

std::optional<Value> BootScript::call(const Value& module, std::string_view moduleName, std::string_view op,
                                      const Args& args) {
    std::string what = std::string(moduleName) + "." + std::string(op);
    Value f = module.get(Value(op));
    // The empty optional means that the operation did not run. One that ran and returned nil gives
    // an optional that holds nil, and the version gate in step 30 depends on this difference.
    if (!f.isFunction()) {
        record(what, BootOutcome::Missing);
        return std::nullopt;
    }
    // Recorded ahead of the call, so when the operation raises, the trace still ends with the name
    // of what was being run.
    record(what, BootOutcome::Called);
    return f.call(args);
}

void BootScript::called(std::string what) { record(std::move(what), BootOutcome::Called); }
void BootScript::done(std::string what) { record(std::move(what), BootOutcome::Done); }
void BootScript::skip(std::string what) { record(std::move(what), BootOutcome::Skipped); }

Value BootScript::held(const std::string& name) const {
    // Looked up with find because the method is const and a name that was not held must give nil
    // without gaining an entry.
    auto it = held_.find(name);
    return it == held_.end() ? Value() : it->second;
}

void runBootSteps(engine::App& app, const std::string& script, const std::vector<BootStep>& steps) {
    // One script serves the whole sequence. A new one for each step would lose the value that step
    // 10 holds for step 13.
    BootScript s(app, script);
    for (const auto& step : steps) {
        s.step(step.number);
        step.run(s);
    }
}

// Reads the global that step 6 of the library boot leaves behind, so steps that ask this must come
// after it.
bool onWindowsPhone(engine::App& app) { return global(app, "platform").get("winphone").truthy(); }

// ---- the boot ----

namespace {
std::string lib(BootScript& s, engine::ModuleId id) { return libModule(s.app(), id); }

// Each module's global has the module's name.
void bindAll(BootScript& s, std::initializer_list<engine::ModuleId> ids) {
    // The modules load in the order listed, which matters as much as the order of the steps when
    // one of them uses another.
    for (auto id : ids) s.bindGlobal(id.local(), lib(s, id));
}

// Loads a library module and calls its operation `op`: for a module that is the App's object of
// class M its typed operation `typed` runs (a stand-in module of another kind is called by name).
template <class M, class F>
void operationOf(BootScript& s, engine::ModuleId id, std::string_view op, F typed) {
    Value module = s.load(lib(s, id));
    auto object = objectOf<M>(module);
    // The untyped route leaves the recording to call(), which notes Called or Missing.
    if (!object) {
        s.call(module, id.local(), op);
        return;
    }
    // Written in the same "module.operation" form that call() uses and before the operation runs,
    // so the trace reads alike on both routes.
    s.called(std::string(id.local()) + "." + std::string(op));
    typed(*object);
}
}  // namespace

const std::vector<BootStep>& libraryBootSteps() {
    // Built once, on the first call, and the returned reference stays valid afterwards. The
    // functions capture nothing and take the App from the script they are given, so one table can
    // serve more than one App.
    static const std::vector<BootStep> steps = {
        {1, "the memoising, remapping module loader and the global stringSplit",
         [](BootScript& s) { s.load(lib(s, modules::VLRequire)); }},
        {2, "VLMath and the utility globals; the random source seeded once",
         [](BootScript& s) { s.load(lib(s, modules::VLUtil)); }},
        {3, "the text extensions split and startsWith", [](BootScript& s) { s.load(lib(s, modules::VLString)); }},
        {4, "the table extensions", [](BootScript& s) { s.load(lib(s, modules::VLTable)); }},
        {5, "the global record VL, the display proxy, the screen geometry globals and resize handling",
         [](BootScript& s) { s.load(lib(s, modules::VLScreenDimensions)); }},
        {6, "the global platform", [](BootScript& s) { s.load(lib(s, modules::VLDevices)); }},
        {7, "gotoSceneWithLoading, showLoadingScreen and hideLoadingScreen on the scene manager",
         [](BootScript& s) { s.load(lib(s, modules::VLLoadingScreen)); }},
        {8, "on Windows Phone only: the host bridge's display wrapper and its per-frame service",
         [](BootScript& s) {
             // The test is made when the step runs, not when the table is built, because the
             // platform is unknown until step 6. Elsewhere the wrapper is not loaded, but the
             // trace still shows the step as skipped.
             if (onWindowsPhone(s.app()))
                 s.load(lib(s, modules::VLWPWrappers::WPDisplayWrapper));
             else
                 s.skip(lib(s, modules::VLWPWrappers::WPDisplayWrapper));
         }},
        {9, "the globals VLStyle (which rebinds widget), VLTimer, VLTransition, VLTransitionImproved, VLUI",
         [](BootScript& s) {
             bindAll(s, {modules::VLStyle, modules::VLTimer, modules::VLTransition, modules::VLTransitionImproved,
                         modules::VLUI});
         }},
        {10, "the analytics services and the global __vlSendErrorHit; hits queue from now on",
         [](BootScript& s) { s.hold("VLAnalytics", s.load(lib(s, modules::VLAnalytics))); }},
        {11, "the engagement-analytics service", [](BootScript& s) { s.load(lib(s, modules::VLOmniata)); }},
        {12, "the Facebook client VLFB and the Facebook app-events analytics module",
         [](BootScript& s) { s.load(lib(s, modules::VLNatives::VLFacebookAppEvents)); }},
        {13, "whether hits are collected; the queued hits sent",
         [](BootScript& s) {
             // Uses the value kept by step 10 instead of loading again, so this step must stay
             // behind that one. A value that is not the App's VLAnalytics object is called by
             // name, and a missing operation is recorded without stopping the boot.
             Value analytics = s.held("VLAnalytics");
             if (auto facade = objectOf<VLAnalytics>(analytics)) {
                 facade->initCollectingHits();
                 s.called(std::string(modules::VLAnalytics.local()) + ".initCollectingHits");
             } else {
                 s.call(analytics, modules::VLAnalytics.local(), "initCollectingHits");
             }
         }},
        {14, "VLOmniata again: the loader returns the module already loaded",
         [](BootScript& s) { s.load(lib(s, modules::VLOmniata)); }},
        {15, "the global VLSettings: the stored settings, saved again on suspend and exit",
         [](BootScript& s) { s.bindGlobal("VLSettings", lib(s, modules::VLSettingsFile)); }},
        {16, "data-version fixtures or the first-install setup, then the install or update hit",
         [](BootScript& s) { operationOf<VLVersion>(s, modules::VLVersion, "init", [](VLVersion& v) { v.init(); }); }},
        {17, "the global VLLogger", [](BootScript& s) { bindAll(s, {modules::VLLogger}); }},
        {18, "the global VLRating: the rating scheduler and its content stack",
         [](BootScript& s) { bindAll(s, {modules::VLRating}); }},
        {19, "the global VLMoreGames", [](BootScript& s) { bindAll(s, {modules::VLMoreGames}); }},
        {20, "the global VLAds: the credit ledger, the remote ad configuration's download, the banner hidden on "
             "suspend",
         [](BootScript& s) { bindAll(s, {modules::VLAds}); }},
        {21, "the global VLAudio", [](BootScript& s) { bindAll(s, {modules::VLAudio}); }},
        {22, "the install reported to the Facebook plug-in on the next frame, when it is present",
         [](BootScript& s) {
             // The operation is called "register" in the trace and when reached by name. The typed
             // method needs another name because `register` is a reserved word in C++.
             operationOf<VLRegister>(s, modules::VLRegister, "register", [](VLRegister& r) { r.registerInstall(); });
         }},
        {23, "the global VLShop: the shop's notifications and the store products' details asked for",
         [](BootScript& s) { bindAll(s, {modules::VLShop}); }},
        {24, "the global VLProductManager, bound to the product catalogue VLProducts",
         [](BootScript& s) { s.bindGlobal("VLProductManager", lib(s, modules::VLProducts)); }},
        {25, "the global VLCredits", [](BootScript& s) { bindAll(s, {modules::VLCredits}); }},
        {26, "the globals VLStateMachine, VLCache, VLDebug, VLBackKeyListeners, VLNotification",
         [](BootScript& s) {
             bindAll(s, {modules::VLStateMachine, modules::VLCache, modules::VLDebug, modules::VLBackKeyListeners,
                         modules::VLNotification});
         }},
        {27, "VLLocalNotifications: its own global and whether reminders are enabled",
         [](BootScript& s) { s.load(lib(s, modules::VLLocalNotifications)); }},
        {28, "the native activity indicator replaced",
         [](BootScript& s) {
             operationOf<ActivityIndicator>(s, modules::VLActivityIndicator, "replaceNative",
                                            [](ActivityIndicator& a) { a.replaceNative(); });
         }},
        {29, "on Windows Phone only: the bitmap-text constructor in place of the engine's text",
         [](BootScript& s) {
             // As in step 8, the module is not even loaded on other platforms, so its constructor
             // cannot take the place of the engine's text there.
             if (onWindowsPhone(s.app()))
                 operationOf<VLBitmapText>(s, modules::VLBitmapText, "overwriteDisplayNewText",
                                           [](VLBitmapText& b) { b.overwriteDisplayNewText(); });
             else
                 s.skip(lib(s, modules::VLBitmapText));
         }},
        {30, "the minimum-version gate: an outdated build shows the forced-update content",
         [](BootScript& s) {
             constexpr auto checker = modules::VLVersionChecker;
             Value module = s.load(lib(s, checker));
             if (auto gate = objectOf<VLVersionChecker>(module)) {
                 s.called("VLVersionChecker.validateAppVersion");
                 // An accepted build ends the step here; the popup call and its trace record
                 // belong to the refused build alone.
                 if (gate->validateAppVersion()) return;
                 s.called("VLVersionChecker.showBlockedVersionPopup");
                 gate->showBlockedVersionPopup();
                 return;
             }
             auto valid = s.call(module, checker.local(), "validateAppVersion");
             // There are three results to tell apart. No operation gives an empty optional and
             // lets the build through, a truthy answer passes, and false or nil from an operation
             // that did run brings up the popup. An absent checker therefore does not lock the
             // player out.
             if (valid && !valid->truthy()) s.call(module, checker.local(), "showBlockedVersionPopup");
         }},
    };
    return steps;
}

namespace {
// Loading the module runs the boot; its value is true.
Value bootLibrary(engine::App& app) {
    // Loading the library module counts as done only after the last step returned; an error from a
    // step passes through here and no value is given.
    runBootSteps(app, "VLLibrary", libraryBootSteps());
    return Value(true);
}
}  // namespace

VL_REGISTER_MODULE(modules::VLLibrary, bootLibrary);

}  // namespace vl
