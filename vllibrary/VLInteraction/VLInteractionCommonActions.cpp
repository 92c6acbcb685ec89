/*
 * Builds, once in the constructor, records of ready-made functions for a rule's criteria and its
 * after-action hook. Updates write to the usage data under the criterion's name, and conditions
 * read that slot and compare it with the target, so the update and condition chosen for one
 * criterion must agree on the kind of value kept there. versionUpdate and updateVersion work on
 * the shared `version` field instead. The version code and the time are asked of the app at each
 * call.
 */
#include "vllibrary/VLInteraction/VLInteractionCommonActions.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {

// A missing argument reads as nil, so functions may be called with fewer arguments than they look
// at.
Value arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : Value(); }
Value dataOf(const Args& a) { return arg(a, 0).get("data"); }
// Lets a counter that was never written compare as 0; values other than nil pass unchanged.
Value numberOr0(const Value& v) { return v.isNil() ? Value(0) : v; }
bool flagOf(const Value& v) { return v.truthy(); }

// A version code text read as a number; nothing when it is none.
std::optional<double> numberOf(const Value& v) {
    if (v.isNumber()) return v.asNumber();
    if (!v.isString()) return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(v.asString().c_str(), &end);
    // The whole text has to be numeric: "12" gives 12, while "12a" stops at the "a" and gives
    // nothing.
    if (v.asString().empty() || !end || *end != '\0') return std::nullopt;
    return d;
}

// (true, the first payload value): false only when that value is false.
bool flagFromPayload(const Args& a) { return !(arg(a, 2) == Value(false)); }

Function fn(std::function<Value(const Args&)> f) { return Function(std::move(f)); }
Value test(std::function<bool(const Args&)> f) {
    return Value(fn([f = std::move(f)](const Args& a) { return Value(f(a)); }));
}
Value action(std::function<void(const Args&)> f) {
    return Value(fn([f = std::move(f)](const Args& a) {
        f(a);
        return Value();
    }));
}

}  // namespace

InteractionCommonActions::InteractionCommonActions(engine::App& app) : ModuleObject(app) {
    // The functions below keep this plain pointer, so they must not be called once the app is
    // gone.
    engine::App* a = &app;
    auto version = [a]() -> std::string {
        const auto code = a->get<VLBuildSettingsInfo>().versionCode();
        // An unknown code becomes empty text, which numberOf rejects, so versionUpdate then
        // answers false.
        return code ? formatNumber(*code) : std::string();
    };
    auto now = [a] { return a->get<engine::WallClock>().now(); };
    auto versionFlags = [](const Value& data, const Value& name) {
        Value flags = data.get(name);
        // A new table is stored in the data before it is returned, so that the flag the caller
        // sets on it lands in the usage data. A value of another kind under this name is replaced.
        if (!flags.isTable()) {
            flags = Value::table();
            data.set(name, flags);
        }
        return flags;
    };

    const Value update = Value::record({
        {"incremental", action([](const Args& x) {
             const Value data = dataOf(x), name = arg(x, 1);
             // A first event stores 1, the next 2.
             data.set(name, numberOr0(data.get(name)).numberOr(0) + 1);
         })},
        {"flag", action([](const Args& x) { dataOf(x).set(arg(x, 1), flagFromPayload(x)); })},
        {"flagVersion", action([version, versionFlags](const Args& x) {
             versionFlags(dataOf(x), arg(x, 1)).set(version(), flagFromPayload(x));
         })},
        {"value", action([](const Args& x) { dataOf(x).set(arg(x, 1), arg(x, 2)); })},
        {"timestamp", action([now](const Args& x) { dataOf(x).set(arg(x, 1), now()); })},
    });

    auto sinceStored = [now](const Args& x, double unit) {
        const Value stored = dataOf(x).get(arg(x, 1));
        // With no time stored the wait counts as over. Otherwise fractions are kept: 129600
        // elapsed with the unit 86400 is 1.5, which meets a target of 1 but not of 2.
        if (!stored.isNumber()) return true;
        return (now() - stored.asNumber()) / unit >= arg(x, 2).numberOr(0);
    };
    const Value condition = Value::record({
        {"equals", test([](const Args& x) { return numberOr0(dataOf(x).get(arg(x, 1))) == arg(x, 2); })},
        {"greater", test([](const Args& x) {
             const Value v = numberOr0(dataOf(x).get(arg(x, 1))), target = arg(x, 2);
             // Reaching the target is enough: 5 stored against a target of 5 passes.
             return v.isNumber() && target.isNumber() && v.asNumber() >= target.asNumber();
         })},
        {"flag", test([](const Args& x) { return Value(flagOf(dataOf(x).get(arg(x, 1)))) == arg(x, 2); })},
        {"flagVersion", test([version](const Args& x) {
             const Value flags = dataOf(x).get(arg(x, 1));
             if (!flags.isTable() || flags.asTable()->empty()) return false;
             std::optional<double> highest;
             Value highestFlag;
             for (const auto& [code, flag] : flags.asTable()->entries()) {
                 const auto n = numberOf(code);
                 if (!n) continue;
                 // Codes are compared as numbers, so of "9" and "10" the flag of "10" is kept,
                 // though "9" sorts higher as text. Codes that are no number are skipped; if none
                 // remains, the flag stays nil and the test fails.
                 if (!highest || *n > *highest) {
                     highest = n;
                     highestFlag = flag;
                 }
             }
             // A false flag on the highest code fails the test even for a target of false. Past
             // this point the running version's own flag, false when absent, is compared with the
             // target.
             if (!highestFlag.truthy()) return false;
             return Value(flagOf(flags.get(version()))) == arg(x, 2);
         })},
        {"flagOnCurrentVersion", test([version](const Args& x) {
             const Value flags = dataOf(x).get(arg(x, 1));
             // Other versions' flags play no part here, and a missing table counts as false, so a
             // target of false is met before anything is stored.
             const bool current = flags.isTable() && flagOf(flags.get(version()));
             return Value(current) == arg(x, 2);
         })},
        {"multiple", test([](const Args& x) {
             const double v = numberOr0(dataOf(x).get(arg(x, 1))).numberOr(0), target = arg(x, 2).numberOr(0);
             // Zero is ruled out on both sides: 0 would pass as a multiple of any target, and fmod
             // by 0 gives no number. With a target of 3, 6 passes and 7 does not.
             return v != 0 && target != 0 && std::fmod(v, target) == 0;
         })},
        {"timeDiffInDays", test([sinceStored](const Args& x) { return sinceStored(x, 86400); })},
        {"timeDiffInSeconds", test([sinceStored](const Args& x) { return sinceStored(x, 1); })},
        {"versionUpdate", test([version](const Args& x) {
             Value stored = dataOf(x).get("version");
             // Until updateVersion has stored a version, the target is the starting point: target
             // 10 with running code 12 passes. Once 12 is stored, only a higher code passes.
             if (stored.isNil()) stored = arg(x, 2);
             const auto before = numberOf(stored), now = numberOf(Value(version()));
             return before && now && *before < *now;
         })},
    });

    // After this the slot reads as nil, so a counter starts again from 0 and a flag counts as
    // false.
    const Value remove = action([](const Args& x) { dataOf(x).set(arg(x, 1), Value()); });
    const Value reset = Value::record({{"incremental", remove}, {"flag", remove}});

    const Value afterAction = Value::record({
        {"updateVersion", action([version](const Args& x) {
             // (interaction): its usage data's `version`.
             arg(x, 0).get("usageData").get("data").set("version", version());
         })},
    });

    sections_ = Value::record({{"update", update}, {"condition", condition}, {"reset", reset}, {"afterAction", afterAction}});
}

void InteractionCommonActions::bind(Binder<InteractionCommonActions>& b) {
    using M = InteractionCommonActions;
    b.name("VLInteractionCommonActions");
    // Each getter captures the pointer by value, since the loop variable is gone by the time a
    // section is read, while the literal it points to remains.
    for (const char* section : {"update", "condition", "reset", "afterAction"})
        b.property(section, [section](const M& m) { return m.sections().get(section); });
}

VL_REGISTER_MODULE(modules::VLInteraction::VLInteractionCommonActions, moduleValue<InteractionCommonActions>);

}  // namespace vl
