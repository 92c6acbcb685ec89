/*
 * Rounds scores and play counts to fixed steps, so that the reported values fall into few groups.
 * Scores go through VLNormalizer with a configurable scale, play counts through the ladder built
 * here, and the module at the end offers both functions to dynamic code.
 */
#include "vllibrary/VLScoreNormalizer.hpp"

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNormalizer.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {
namespace VLScoreNormalizer {

// Built on the first call and kept, so the returned reference stays valid.
const std::vector<double>& playCountLevels() {
    static const std::vector<double> levels = [] {
        std::vector<double> l;
        for (int v = 1; v <= 20; ++v) l.push_back(v);
        for (int v = 25; v <= 50; v += 5) l.push_back(v);
        l.push_back(100);
        return l;
    }();
    return levels;
}

// A scale of 0 counts as absent and gives 1.
double scoreScale(engine::App& app) {
    Value scale = global(app, "configVLScore").get("scale");
    return scale.isNumber() && scale.asNumber() != 0 ? scale.asNumber() : 1;
}

double normalize(engine::App& app, double score) {
    return VLNormalizer::normalizeCeil(score, scoreScale(app), VLNormalizer::defaultLevels());
}

// The test is on the raw count: 7 gives the number 7, while 23 drops to 20 and gives the text
// "20+".
Value normalizePlayCount(double playCount) {
    double n = VLNormalizer::normalizeFloor(playCount, 1, playCountLevels());
    if (playCount >= 20) return Value(formatNumber(n) + "+");
    return Value(n);
}

}  // namespace VLScoreNormalizer

namespace {
// Loading it loads VLNormalizer.
struct ScoreNormalizerModule : ModuleObject {
    explicit ScoreNormalizerModule(engine::App& app) : ModuleObject(app) { require(app, libModule(app, modules::VLNormalizer)); }
    VL_BOUND(ScoreNormalizerModule) {
        b.name("VLScoreNormalizer")
            .function("normalize", &VLScoreNormalizer::normalize)
            .function("normalizePlayCount", &VLScoreNormalizer::normalizePlayCount);
    }
};
}  // namespace

VL_REGISTER_MODULE(modules::VLScoreNormalizer, moduleValue<ScoreNormalizerModule>);

}  // namespace vl
