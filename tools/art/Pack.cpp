/*
 * Finds places for rectangles by keeping a list of the free areas left in a bin and cutting it
 * down after each placement. pack() runs through gaps, rules and placement orders and returns the
 * first attempt that places everything; each attempt starts with a fresh bin, so a failed one
 * leaves nothing behind. packRows() is the plain alternative that keeps the input order. After
 * packing, extrusionRoom() measures how far each frame may grow and extrude() takes that result,
 * index for index with the same rectangles, to fill the pixels.
 */
#include "tools/art/Pack.hpp"

#include <algorithm>
#include <climits>
#include <numeric>

namespace art {

namespace {

// How a free area is judged: least space left over on the tighter side, least area left over, or
// the smallest bottom edge y + h with ties going to the smaller x.
enum class Rule { ShortSide, Area, BottomLeft };

// Lower is better, and b decides only when a is equal. The default, LLONG_MAX in both, means that
// no place was found.
struct Score {
    long long a = LLONG_MAX, b = LLONG_MAX;
    bool operator<(const Score& o) const { return a != o.a ? a < o.a : b < o.b; }
};

bool contains(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The comparisons are strict, so rectangles that merely share an edge do not intersect and may be
// packed against each other.
bool intersects(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class MaxRects {
public:
    MaxRects(int w, int h) { free_.push_back({0, 0, w, h}); }

    // The best free position for a w x h rectangle under `rule`.
    std::pair<Score, Rect> best(int w, int h, Rule rule) const {
        Score bestScore;
        Rect bestRect;
        for (const Rect& f : free_) {
            // Sizes are tried as given and never turned by 90 degrees.
            if (f.w < w || f.h < h) continue;
            Score s;
            const long long dw = f.w - w, dh = f.h - h;
            switch (rule) {
                case Rule::ShortSide: s = {std::min(dw, dh), std::max(dw, dh)}; break;
                case Rule::Area: s = {static_cast<long long>(f.w) * f.h - static_cast<long long>(w) * h, std::min(dw, dh)}; break;
                case Rule::BottomLeft: s = {f.y + h, f.x}; break;
            }
            // Strictly less, so on a tie the earlier free area wins and the result stays
            // repeatable.
            if (s < bestScore) {
                bestScore = s;
                bestRect = {f.x, f.y, w, h};
            }
        }
        return {bestScore, bestRect};
    }

    // Cuts each free area that r touches into up to four strips, each kept at the area's full
    // height or width, so strips may overlap. Placing 30 x 20 in the corner of an empty 100 x 100
    // bin leaves 70 x 100 at (30, 0) and 100 x 80 at (0, 20).
    void place(const Rect& r) {
        std::vector<Rect> next;
        for (const Rect& f : free_) {
            if (!intersects(f, r)) {
                next.push_back(f);
                continue;
            }
            if (r.x > f.x) next.push_back({f.x, f.y, r.x - f.x, f.h});
            if (r.x + r.w < f.x + f.w) next.push_back({r.x + r.w, f.y, f.x + f.w - r.x - r.w, f.h});
            if (r.y > f.y) next.push_back({f.x, f.y, f.w, r.y - f.y});
            if (r.y + r.h < f.y + f.h) next.push_back({f.x, r.y + r.h, f.w, f.y + f.h - r.y - r.h});
        }
        free_.clear();
        // Drops areas that lie inside another one, which keeps the list short. Of two equal areas
        // the earlier stays; without the j < i test both would be dropped and the space lost.
        for (std::size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (std::size_t j = 0; j < next.size() && !inside; ++j)
                if (i != j && contains(next[j], next[i]) && (!contains(next[i], next[j]) || j < i)) inside = true;
            if (!inside) free_.push_back(next[i]);
        }
    }

private:
    std::vector<Rect> free_;
};

// Each round places the remaining rectangle that fits best anywhere.
std::optional<std::vector<Rect>> packGlobal(const std::vector<Size2>& sizes, int binW, int binH, int gap, Rule rule) {
    // Each rectangle is widened by the gap on its right and lower side. The last in a row needs
    // none, so the bin grows by one gap: two 50 wide frames with gap 2 take 52 + 52 = 104 = 102 +
    // 2.
    MaxRects bin(binW + gap, binH + gap);
    std::vector<Rect> out(sizes.size());
    std::vector<bool> done(sizes.size(), false);
    for (std::size_t round = 0; round < sizes.size(); ++round) {
        Score bestScore;
        Rect bestRect;
        std::size_t which = sizes.size();
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (done[i]) continue;
            auto [s, r] = bin.best(sizes[i].w + gap, sizes[i].h + gap, rule);
            if (s < bestScore) {
                bestScore = s;
                bestRect = r;
                which = i;
            }
        }
        // Nothing that remains fits anywhere, so this attempt fails as a whole.
        if (which == sizes.size()) return std::nullopt;
        bin.place(bestRect);
        done[which] = true;
        out[which] = {bestRect.x, bestRect.y, sizes[which].w, sizes[which].h};
    }
    return out;
}

// Places the rectangles one by one, largest first by `key`.
template <typename Key>
std::optional<std::vector<Rect>> packSorted(const std::vector<Size2>& sizes, int binW, int binH, int gap, Rule rule,
                                            Key key) {
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so sizes with equal keys keep their input order and the packing does not change from
    // run to run.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(sizes[a]) > key(sizes[b]); });
    MaxRects bin(binW + gap, binH + gap);
    std::vector<Rect> out(sizes.size());
    for (std::size_t i : order) {
        auto [s, r] = bin.best(sizes[i].w + gap, sizes[i].h + gap, rule);
        if (s.a == LLONG_MAX) return std::nullopt;
        bin.place(r);
        out[i] = {r.x, r.y, sizes[i].w, sizes[i].h};
    }
    return out;
}

}  // namespace

std::optional<std::vector<Rect>> pack(const std::vector<Size2>& sizes, int binW, int binH) {
    // The gap is the outer loop: a wider gap under any rule beats a narrower one.
    for (int gap : {2, 1, 0}) {
        for (Rule rule : {Rule::ShortSide, Rule::BottomLeft, Rule::Area}) {
            if (auto r = packGlobal(sizes, binW, binH, gap, rule)) return r;
            if (auto r = packSorted(sizes, binW, binH, gap, rule, [](Size2 s) { return long(s.w) * s.h; })) return r;
            // Height first, width as the tie-break: 70 x 102 gives 1020070. This holds while the
            // width stays below 10000; the next line swaps the two.
            if (auto r = packSorted(sizes, binW, binH, gap, rule, [](Size2 s) { return long(s.h) * 10000 + s.w; })) return r;
            if (auto r = packSorted(sizes, binW, binH, gap, rule, [](Size2 s) { return long(s.w) * 10000 + s.h; })) return r;
            if (auto r = packSorted(sizes, binW, binH, gap, rule, [](Size2 s) { return long(std::max(s.w, s.h)); })) return r;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<Rect>> packRows(const std::vector<Size2>& sizes, int binW, int binH, int margin) {
    std::vector<Rect> out;
    int x = margin, y = margin, rowH = 0;
    for (const Size2& s : sizes) {
        if (x + s.w + margin > binW) {
            x = margin;
            y += rowH + margin;
            rowH = 0;
        }
        // Tested again after the wrap, since a frame wider than the bin does not fit an empty row
        // either.
        if (x + s.w + margin > binW || y + s.h + margin > binH) return std::nullopt;
        out.push_back({x, y, s.w, s.h});
        x += s.w + margin;
        rowH = std::max(rowH, s.h);
    }
    return out;
}

std::vector<int> extrusionRoom(const std::vector<Rect>& rects, int limit) {
    std::vector<int> room(rects.size(), limit);
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = 0; j < rects.size(); ++j) {
            if (i == j) continue;
            const Rect& a = rects[i];
            const Rect& b = rects[j];
            // The free space between them along the axis that separates them.
            const int gapX = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
            // Negative when the two overlap along that axis. The larger gap counts, because bands
            // stay apart if one axis keeps them apart: gaps of 2 and 6 give a room of 3.
            // Overlapping frames get 0.
            const int gapY = std::max(b.y - (a.y + a.h), a.y - (b.y + b.h));
            room[i] = std::min(room[i], std::max(0, std::max(gapX, gapY)) / 2);
        }
    return room;
}

void extrude(std::vector<std::uint8_t>& rgba, int w, int h, const std::vector<Rect>& rects, const std::vector<int>& room) {
    auto at = [&](int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4; };
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        const int e = room[i];
        // An empty frame has no edge pixel to repeat, and std::clamp below needs its lower bound
        // not above its upper one.
        if (e <= 0 || r.w <= 0 || r.h <= 0) continue;
        for (int y = std::max(0, r.y - e); y < std::min(h, r.y + r.h + e); ++y)
            for (int x = std::max(0, r.x - e); x < std::min(w, r.x + r.w + e); ++x) {
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                // The frame's own pixels are only read, so the image can be changed in place.
                if (inside) continue;
                // The nearest pixel of the frame: for r.x = 10 and r.w = 5, column 7 reads column
                // 10 and column 16 reads column 14.
                const int sx = std::clamp(x, r.x, r.x + r.w - 1), sy = std::clamp(y, r.y, r.y + r.h - 1);
                std::copy_n(at(sx, sy), 4, at(x, y));
            }
    }
}

}  // namespace art
