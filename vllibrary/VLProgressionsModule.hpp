#pragma once
// VLProgressionsModule: functions of an index (a level, a step number) giving a number, the
// shape of the experience manager's `experienceFunction` (vllibrary/VLExperienceManager/). Each
// factory makes a new function; nothing is shared between two of them.
//
// - tableProgression(table): the table's entry for the index, else its last entry (the entry at
//   its length), nothing for an empty table. It keeps the table itself, so later changes show.
// - factorial(): i! from a table of its own that fills as it is read, every factorial up to
//   the index computed once. 170! is the largest finite one; above it the answer is infinity,
//   with nothing more stored. An index that is negative or not whole has no factorial: nothing.
// - constant(value), linear(a = 1, b = 0): a × i + b, exponential(base): base to the power i.
//
// An entry of the table that is not a number answers nothing.
#include <functional>
#include <optional>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// A progression: the number of an index, or nothing.
using Progression = std::function<std::optional<double>(double index)>;

namespace progressions {
Progression tableProgression(Value table);
Progression factorial();
Progression constant(double value);
Progression linear(double a = 1, double b = 0);
Progression exponential(double base);
}  // namespace progressions

// The module "vllibrary.VLProgressionsModule": the five factories, each giving a function value.
class ProgressionsModule : public ModuleObject {
public:
    explicit ProgressionsModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(ProgressionsModule);
};

}  // namespace vl
