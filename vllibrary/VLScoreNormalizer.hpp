#pragma once
// VLScoreNormalizer: scores and play counts snapped onto ladders for analytics (the game-over
// screen sends the normalized final score).
#include <vector>

#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {
namespace VLScoreNormalizer {

// The play-count ladder (27 levels): 1..20 by 1, 25..50 by 5, then 100.
const std::vector<double>& playCountLevels();
// The scale of the global record `configVLScore` (its field `scale`), 1 when either is absent.
double scoreScale(engine::App& app);
// normalizeCeil of the score with the score scale and the default ladder (so any score above
// 1000 with scale 1 is 1000).
double normalize(engine::App& app, double score);
// normalizeFloor of the play count on the play-count ladder: the number itself below 20, the
// text "%s+" of it from 20 on ("20+", "25+", "50+", "100+").
Value normalizePlayCount(double playCount);

}  // namespace VLScoreNormalizer
}  // namespace vl
