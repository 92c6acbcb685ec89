/*
 * Measures how far two pictures are apart and uses that to check a drawing against a stored PNG.
 * The check first decides whether to rewrite the stored file; otherwise it reads that file,
 * compares, and on a mismatch leaves the drawing on disk. A missing stored picture or a mismatch
 * comes back as false, with a text if the caller passed a string.
 */
#include "tests/support/PictureCompare.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace testing_support {

PictureDifference comparePictures(const engine::Picture& a, const engine::Picture& b, int threshold) {
    PictureDifference d;
    // The defaults stand here: sameSize false and both measures at 1, so the fractions alone also
    // read as a full mismatch.
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return d;
    d.sameSize = true;
    const std::size_t n = a.rgba.size() / 4;
    if (n == 0) {
        d.differingFraction = d.meanError = 0;
        return d;
    }
    std::size_t differing = 0;
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            const int diff = std::abs(static_cast<int>(a.rgba[i * 4 + c]) - static_cast<int>(b.rgba[i * 4 + c]));
            worst = std::max(worst, diff);
            total += diff;
        }
        // A pixel counts once, by its worst channel. With the threshold at 24, a difference of 24
        // passes and 25 counts.
        if (worst > threshold) ++differing;
    }
    d.differingFraction = static_cast<double>(differing) / static_cast<double>(n);
    // Two pixels with a single channel off by 51 give 51 / (2 * 4 * 255) = 0.025, while
    // differingFraction is 0.5.
    d.meanError = total / (static_cast<double>(n) * 4 * 255);
    return d;
}

bool matchesGolden(const engine::Picture& actual, const std::string& name, double tolerance, std::string* message,
                   GoldenUpdate mode) {
    const std::string golden = std::string(SKYHOPPER_TEST_DATA) + "/golden/" + name + ".png";
    const char* update = std::getenv("SKYHOPPER_UPDATE_GOLDEN");
    // Both conditions are needed: under Never the comparison below runs even with the variable
    // set.
    if (mode == GoldenUpdate::Allowed && update && std::strcmp(update, "1") == 0) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        std::string error;
        if (!engine::writePng(actual, golden, &error)) {
            if (message) *message = "cannot update " + golden + ": " + error;
            return false;
        }
        return true;
    }
    std::string error;
    auto expected = engine::readPicture(golden, &error);
    if (!expected) {
        if (message)
            *message = "no golden picture (" + error + "); run with SKYHOPPER_UPDATE_GOLDEN=1 to make " + golden;
        return false;
    }
    const auto d = comparePictures(actual, *expected);
    if (d.sameSize && d.differingFraction <= tolerance) return true;
    const std::string out = (std::filesystem::current_path() / (name + ".actual.png")).string();
    engine::writePng(actual, out);
    if (message) {
        *message = !d.sameSize ? "size differs from " + golden
                               : std::to_string(d.differingFraction * 100) + " % of the pixels differ from " + golden +
                                     " (mean error " + std::to_string(d.meanError * 100) + " %)";
        *message += "; the picture drawn is " + out;
    }
    return false;
}

}  // namespace testing_support
