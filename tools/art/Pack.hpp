#pragma once
// Rectangle packing for the sheets (MaxRects): places frames of given sizes without overlap
// inside a bin, trying a few placement rules and a gap between frames of 2, then 1, then 0.
#include <optional>
#include <vector>

namespace art {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Size2 {
    int w, h;
};

// The positions of `sizes` (same order) inside binW x binH, or nothing when no rule fits them.
// The same input always gives the same placement.
std::optional<std::vector<Rect>> pack(const std::vector<Size2>& sizes, int binW, int binH);

// Places them in one row after another from the left, `margin` pixels around each; wraps to
// a new row when the bin's width is used up. Nothing when they do not fit.
std::optional<std::vector<Rect>> packRows(const std::vector<Size2>& sizes, int binW, int binH, int margin);

}  // namespace art
