#pragma once
// VLNormalizer: snaps a number onto a ladder of levels (such as 20, 25, 30 ... 1000), so that
// analytics receive a small set of values.
#include <vector>

#include "engine/Value.hpp"

namespace vl {
namespace VLNormalizer {

// The default ladder (44 levels): 1..20 by 1, 25..50 by 5, 60..100 by 10, 120..200 by 20,
// 300..1000 by 100.
const std::vector<double>& defaultLevels();

// The first level L with value / scale <= L, times scale; beyond the last level, the last.
double normalizeCeil(double value, double scale = 1, const std::vector<double>& levels = defaultLevels());
// With s = value / scale: 0 below the first level; the level L with L <= s < next level, times
// scale; at or beyond the last level, the last.
double normalizeFloor(double value, double scale = 1, const std::vector<double>& levels = defaultLevels());

}  // namespace VLNormalizer
}  // namespace vl
