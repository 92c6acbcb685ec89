#include "vllibrary/VLNormalizer.hpp"

#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {
namespace VLNormalizer {

namespace {
std::vector<double> makeDefault() {
    std::vector<double> l;
    for (int v = 1; v <= 20; ++v) l.push_back(v);
    for (int v = 25; v <= 50; v += 5) l.push_back(v);
    for (int v = 60; v <= 100; v += 10) l.push_back(v);
    for (int v = 120; v <= 200; v += 20) l.push_back(v);
    for (int v = 300; v <= 1000; v += 100) l.push_back(v);
    return l;
}

std::vector<double> levelsOf(const Value& v) {
    if (!v.isTable()) return defaultLevels();
    std::vector<double> l;
    for (const auto& x : v.asTable()->array()) l.push_back(x.asNumber());
    return l.empty() ? defaultLevels() : l;
}
}  // namespace

const std::vector<double>& defaultLevels() {
    static const std::vector<double> levels = makeDefault();
    return levels;
}

double normalizeCeil(double value, double scale, const std::vector<double>& levels) {
    if (levels.empty()) return value;
    double s = value / scale;
    for (double level : levels)
        if (s <= level) return level * scale;
    return levels.back() * scale;
}

double normalizeFloor(double value, double scale, const std::vector<double>& levels) {
    if (levels.empty()) return value;
    double s = value / scale;
    if (s < levels.front()) return 0;
    for (std::size_t i = 0; i + 1 < levels.size(); ++i)
        if (levels[i] <= s && s < levels[i + 1]) return levels[i] * scale;
    return levels.back() * scale;
}

Value moduleRecord() {
    auto make = [](double (*f)(double, double, const std::vector<double>&)) {
        return Function([f](const Args& a) {
            double value = a.size() > 0 ? a[0].numberOr(0) : 0;
            double scale = a.size() > 1 ? a[1].numberOr(1) : 1;
            return Value(f(value, scale, levelsOf(a.size() > 2 ? a[2] : Value())));
        });
    };
    return Value::record({{"normalizeCeil", make(&normalizeCeil)}, {"normalizeFloor", make(&normalizeFloor)}});
}

}  // namespace VLNormalizer

VL_REGISTER_MODULE(modules::VLNormalizer, [](engine::App&) { return VLNormalizer::moduleRecord(); });

}  // namespace vl
