#pragma once
// Writes small valid PNG files for tests (8-bit RGBA, uncompressed deflate blocks), so that
// tests make their own images without an image library.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// `pixels` holds width*height RGBA values 0xRRGGBBAA, row by row; empty = all opaque white.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels = {});

}  // namespace testing_support
