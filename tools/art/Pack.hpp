#pragma once
// Rectangle packing for the sheets (MaxRects): places frames of given sizes without overlap
// inside a bin, trying a few placement rules and a gap between frames of 2, then 1, then 0;
// and the padding of packed frames: each frame's edge pixels repeated outward into the free
// space round it, so a renderer that filters across a frame's edge (a scaled sheet) reads the
// frame's own colours there, not its neighbour's or a transparent gap.
#include <cstdint>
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

// How far each frame's edge pixels may be repeated outward: half the free space between it
// and its nearest neighbour (rounded down), at most `limit`, so neighbours never meet.
std::vector<int> extrusionRoom(const std::vector<Rect>& rects, int limit);

// Repeats each frame's edge pixels `room[i]` pixels outward (its corners' pixels into the
// corners of the band), inside the w x h RGBA image.
void extrude(std::vector<std::uint8_t>& rgba, int w, int h, const std::vector<Rect>& rects, const std::vector<int>& room);

}  // namespace art
