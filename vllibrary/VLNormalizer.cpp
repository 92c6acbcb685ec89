/*
 * Rounds a value up or down to a ladder of levels, each multiplied by a scale. Both functions
 * divide by the scale, search the list from its start and multiply back, so the levels must be in
 * ascending order. The module at the end adds defaults for dynamic callers.
 */
#include "vllibrary/VLNormalizer.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {
namespace VLNormalizer {

namespace {
// Builds 44 ascending levels whose steps widen: by 1 up to 20, by 5 to 50, by 10 to 100, by 20 to
// 200 and by 100 to 1000.
std::vector<double> makeDefault() {
    std::vector<double> l;
    for (int v = 1; v <= 20; ++v) l.push_back(v);
    for (int v = 25; v <= 50; v += 5) l.push_back(v);
    for (int v = 60; v <= 100; v += 10) l.push_back(v);
    for (int v = 120; v <= 200; v += 20) l.push_back(v);
    for (int v = 300; v <= 1000; v += 100) l.push_back(v);
    return l;
}

}  // namespace

const std::vector<double>& defaultLevels() {
    static const std::vector<double> levels = makeDefault();
    return levels;
}

// With the default levels, 230 at scale 10 is 23, which goes up to 25 and answers 250. Past the
// top the answer is capped: 1200 at scale 1 gives 1000.
double normalizeCeil(double value, double scale, const std::vector<double>& levels) {
    if (levels.empty()) return value;
    double s = value / scale;
    for (double level : levels)
        if (s <= level) return level * scale;
    return levels.back() * scale;
}

// The same 230 at scale 10 lies between 20 and 25 and answers 200; 0.5 at scale 1 is under the
// first level and answers 0.
double normalizeFloor(double value, double scale, const std::vector<double>& levels) {
    if (levels.empty()) return value;
    double s = value / scale;
    if (s < levels.front()) return 0;
    for (std::size_t i = 0; i + 1 < levels.size(); ++i)
        if (levels[i] <= s && s < levels[i + 1]) return levels[i] * scale;
    return levels.back() * scale;
}

}  // namespace VLNormalizer

namespace {
// The ladder a dynamic caller gives: a list of numbers, the default one when absent or empty.
const std::vector<double>& levelsOr(const std::optional<std::vector<double>>& levels) {
    // An empty list is replaced here because the functions themselves would hand the value back
    // unrounded. The result may refer into the argument, which must outlive it.
    return levels && !levels->empty() ? *levels : VLNormalizer::defaultLevels();
}

struct NormalizerModule : ModuleObject {
    using ModuleObject::ModuleObject;
    VL_BOUND(NormalizerModule) {
        using Levels = std::optional<std::vector<double>>;
        b.name("VLNormalizer")
            // An empty list of levels is the default one too.
            .function("normalizeCeil", withDefaults([](double value, double scale, const Levels& levels) {
                          return VLNormalizer::normalizeCeil(value, scale, levelsOr(levels));
                      }, 1, Levels{}))
            .function("normalizeFloor", withDefaults([](double value, double scale, const Levels& levels) {
                          return VLNormalizer::normalizeFloor(value, scale, levelsOr(levels));
                      }, 1, Levels{}));
    }
};
}  // namespace

VL_REGISTER_MODULE(modules::VLNormalizer, moduleValue<NormalizerModule>);

}  // namespace vl
