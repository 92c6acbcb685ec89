/*
 * Builds numeric functions of an index as closures over their parameters. A factory in
 * `progressions` answers a C++ callable giving an optional number; the binding at the end wraps
 * that callable with progressionValue, which turns a missing number into nil for dynamic callers.
 */
#include "vllibrary/VLProgressionsModule.hpp"

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

namespace {
std::optional<double> numberOf(const Value& v) {
    if (v.isNumber()) return v.asNumber();
    return std::nullopt;
}

// The function value of a progression, for dynamic callers: a number, or nil.
Value progressionValue(Progression progression) {
    // A call without arguments, or with a first argument that is no number, gives nil before the
    // progression runs; further arguments are ignored.
    return Function([progression = std::move(progression)](const Args& args) {
        const Value index = args.empty() ? Value() : args[0];
        if (!index.isNumber()) return Value();
        auto n = progression(index.asNumber());
        return n ? Value(*n) : Value();
    });
}

// The largest index whose factorial is finite.
constexpr double kLargestFiniteFactorial = 170;
}  // namespace

namespace progressions {

Progression tableProgression(Value table) {
    return [table = std::move(table)](double index) -> std::optional<double> {
        // Tested at each call, not when the progression is made, so a non-table is accepted and
        // then answers nothing.
        if (!table.isTable()) return std::nullopt;
        const std::size_t length = table.asTable()->length();
        if (length == 0) return std::nullopt;
        Value entry = table.get(Value(index));
        // The fallback covers gaps and low indexes too: with {10, 20, 30}, both 7 and 0 find nil
        // and give entry 3, which is 30.
        if (entry.isNil()) entry = table.get(Value(static_cast<double>(length)));
        return numberOf(entry);
    };
}

Progression factorial() {
    // 0! first; each later one from the one below, filled as far as an index asks.
    auto known = std::make_shared<std::vector<double>>(std::vector<double>{1});
    // Copies of the callable share one `known` through the pointer, which also lets this const
    // lambda grow it.
    return [known](double index) -> std::optional<double> {
        if (index < 0 || index != std::floor(index)) return std::nullopt;
        // Must precede the cast and the fill: it also catches infinity, which passes the
        // whole-number test, and keeps `known` to 171 entries.
        if (index > kLargestFiniteFactorial) return HUGE_VAL;
        // For index 3, {1} grows by 1×1, 1×2 and 2×3 to {1, 1, 2, 6}: the size before a push is
        // the next number to multiply by.
        const auto i = static_cast<std::size_t>(index);
        while (known->size() <= i) known->push_back(known->back() * static_cast<double>(known->size()));
        return (*known)[i];
    };
}

Progression constant(double value) {
    return [value](double) -> std::optional<double> { return value; };
}

Progression linear(double a, double b) {
    return [a, b](double index) -> std::optional<double> { return a * index + b; };
}

Progression exponential(double base) {
    return [base](double index) -> std::optional<double> { return std::pow(base, index); };
}

}  // namespace progressions

void ProgressionsModule::bind(Binder<ProgressionsModule>& b) {
    b.name("VLProgressionsModule")
        .function("tableProgression", [](const Value& table) { return progressionValue(progressions::tableProgression(table)); })
        .function("factorial", [] { return progressionValue(progressions::factorial()); })
        .function("constant", [](double value) { return progressionValue(progressions::constant(value)); })
        .function("linear", [](std::optional<double> a, std::optional<double> b) {
            // A bound call does not see the C++ default arguments, so they are repeated here and
            // must match the header's.
            return progressionValue(progressions::linear(a.value_or(1), b.value_or(0)));
        })
        .function("exponential", [](double base) { return progressionValue(progressions::exponential(base)); });
}

VL_REGISTER_MODULE(modules::VLProgressionsModule, moduleValue<ProgressionsModule>);

}  // namespace vl
