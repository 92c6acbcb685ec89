#pragma once
// Golden-image comparison: how far a rendered picture is from the one kept under
// tests/data/golden/, with a tolerance for the small differences between renderers.
#include <string>

#include "engine/render/Picture.hpp"

namespace testing_support {

struct PictureDifference {
    bool sameSize = false;
    double differingFraction = 1;  // pixels whose largest channel difference exceeds the threshold
    double meanError = 1;          // mean absolute channel difference, 0..1
};

// Compares channel by channel; a pixel differs when a channel is off by more than `threshold`.
PictureDifference comparePictures(const engine::Picture& a, const engine::Picture& b, int threshold = 24);

// Whether a picture may regenerate its golden file: only the render path that made it.
enum class GoldenUpdate { Allowed, Never };

// Checks `actual` against tests/data/golden/<name>.png: true when at most `tolerance` of the
// pixels differ. With the environment variable SKYHOPPER_UPDATE_GOLDEN=1 (and `update`
// Allowed) it (re)writes the golden file from `actual` instead and passes. On a mismatch it
// writes the actual picture in the working directory (<name>.actual.png) and explains in
// `message`.
bool matchesGolden(const engine::Picture& actual, const std::string& name, double tolerance, std::string* message,
                   GoldenUpdate update = GoldenUpdate::Allowed);

}  // namespace testing_support
