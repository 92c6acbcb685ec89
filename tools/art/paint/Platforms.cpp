// Platform tiles: a slab per material (rock, ice with snow and icicles, a wooden plank on a
// log) cut into a left end, three middles and a right end that join without seams: every
// middle has the same top line and the same bottom height at both edges, and its outline runs
// on past the frame's sides so only the top and bottom lines show. Wooden tiles break in four
// stages, from whole to split in two.
#include <cmath>
#include <vector>

#include "tools/art/paint/Painters.hpp"

namespace art::paint {

namespace {

struct Slab {
    double top, bottom;  // the outline's top line and its bottom height at the tile edges
    std::string light, dark;
    double cap;    // radius of the round ends
    double rough;  // how far the bottom line dips between the edges
};

Slab slabOf(Material m) {
    switch (m) {
        case Material::Rock: return {3, 18, "#A9A9B0", pal::rockDark, 7, 1.8};
        case Material::Ice: return {3, 21, pal::ice, pal::iceDark, 6, 0};
        case Material::Wood: return {5, 25, "#D08A45", pal::woodDark, 6, 0};
    }
    return {};
}

// The bottom line's dips between the edges, one set per variant (fractions of the width and
// depths below the edge height).
std::vector<std::pair<double, double>> bumps(int variant) {
    switch (variant % 3) {
        case 0: return {{0.3, 1.6}, {0.62, -0.6}, {0.82, 1.2}};
        case 1: return {{0.2, -0.5}, {0.48, 2.0}, {0.75, 0.4}};
        default: return {{0.35, 1.0}, {0.55, 2.2}, {0.8, -0.4}};
    }
}

// The tile's outline: the top line, a round cap at a left or right end, and the bottom line
// through the dips (at the same height at both tile edges). Middles run on past both sides.
std::string outline(double w, const Slab& s, TilePart part, int variant) {
    const double over = 3, cap = s.cap;
    const double xl = part == TilePart::Left ? 1.5 : -over;
    const double xr = part == TilePart::Right ? w - 1.5 : w + over;
    std::vector<std::pair<double, double>> dips;
    for (auto [t, d] : bumps(variant)) dips.push_back({t * w, s.bottom + d * s.rough});
    Path p;
    p.M(part == TilePart::Left ? xl + cap : xl, s.top);
    if (part == TilePart::Right) {
        p.H(xr - cap).Q(xr, s.top, xr, s.top + cap).Q(xr, s.bottom + 0.5, xr - cap, s.bottom);
    } else {
        p.H(xr).V(s.bottom).H(w);
    }
    // Bottom, right to left, level at the tile's edges.
    double x = part == TilePart::Right ? xr - cap : w;
    double y = s.bottom;
    for (auto it = dips.rbegin(); it != dips.rend(); ++it) {
        if (it->first >= x || (part == TilePart::Left && it->first < xl + cap)) continue;
        const double mx = (x + it->first) / 2;
        p.Q(mx, (y + it->second) / 2 + (it->second - y) * 0.3, it->first, it->second);
        x = it->first;
        y = it->second;
    }
    if (part == TilePart::Left) {
        p.Q((x + xl + cap) / 2, (y + s.bottom) / 2, xl + cap, s.bottom).Q(xl, s.bottom + 0.5, xl, s.bottom - cap);
        p.Q(xl, s.top, xl + cap, s.top);
    } else {
        p.Q((x + xl) / 2, (y + s.bottom) / 2, xl > 0 ? xl : 0, s.bottom).H(xl);
    }
    return p.Z().str();
}

// Deterministic small offsets for texture details.
double jitter(int a, int b) {
    const unsigned h = static_cast<unsigned>(a * 73856093) ^ static_cast<unsigned>(b * 19349663);
    return static_cast<double>(h % 1000) / 1000.0;
}

void rockTexture(Frame& f, const Slab& s, int variant, TilePart part) {
    // The lit top face.
    f.rect(-4, s.top, f.w + 8, 5, 0, flat("#C9C9CF"));
    f.path(Path().M(-4, s.top + 5).H(f.w + 4).str(), line("#74747C", 1, 0.6));
    // Pebbles and cracks.
    for (int i = 0; i < 3; ++i) {
        const double x = 5 + jitter(variant, i) * (f.w - 10), y = s.top + 8 + jitter(i, variant + 7) * 6;
        f.ellipse(x, y, 2.2 + jitter(i, 3) * 1.5, 1.4, flat("#6E6E77", 0.8));
        f.ellipse(x - 0.5, y - 0.5, 1, 0.5, flat("#C4C4CA", 0.8));
    }
    if (part == TilePart::Middle && variant == 1) {
        f.path(Path().M(f.w * 0.55, s.top + 5).L(f.w * 0.5, s.top + 9).L(f.w * 0.6, s.top + 12).str(),
               line("#55555D", 1.2));
    }
    f.shine(f.w * 0.3, s.top + 2.2, f.w * 0.2, 0.9, 0, 0.6);
}

void mossTufts(Frame& f, const Slab& s, int variant, TilePart part) {
    if (part == TilePart::Right || variant == 2) return;
    const double x = part == TilePart::Left ? 9 : 8 + jitter(variant, 5) * 14;
    Path p;
    p.M(x - 5, s.top + 0.5).Q(x - 4, s.top - 3, x - 1.5, s.top - 1).Q(x, s.top - 4.5, x + 2, s.top - 1.2)
        .Q(x + 4, s.top - 3, x + 5, s.top + 0.5).Q(x + 2, s.top + 3, x - 5, s.top + 0.5).Z();
    f.path(p, ink(f.linear("#9BD65E", pal::moss), 1.4));
}

void iceTexture(Frame& f, const Slab& s, int variant, TilePart part) {
    // Snow on top with a wavy lower edge that meets both tile edges at the same height.
    Path snow;
    const double y0 = s.top + 5;
    snow.M(-4, s.top - 2).H(f.w + 4).V(y0);
    const double step = f.w / 3;
    for (int i = 3; i > 0; --i) {
        const double x = step * (i - 1), drop = (i + variant) % 2 == 0 ? 3.2 : 1.4;
        snow.Q(x + step * 0.5, y0 + drop, x, y0);
    }
    snow.H(-4).Z();
    f.path(snow, flat(f.linear("#FFFFFF", "#E3F6FF")));
    f.path(Path().M(f.w * 0.15, s.top + 10).L(f.w * 0.35, s.top + 6.5).str(), line(pal::white, 2.2, 0.8));
    f.path(Path().M(f.w * 0.5, s.top + 14).L(f.w * 0.62, s.top + 11.5).str(), line(pal::white, 1.6, 0.6));
    if (part == TilePart::Middle && variant == 2)
        f.path(Path().M(f.w * 0.7, s.top + 8).L(f.w * 0.78, s.top + 13).L(f.w * 0.72, s.top + 16).str(),
               line("#5DB3D6", 1, 0.8));
}

void icicles(Frame& f, const Slab& s, int variant, TilePart part) {
    const std::string fill = f.linear("#E4FAFF", "#8ED6EE");
    std::vector<std::pair<double, double>> at;  // x, length
    if (part == TilePart::Middle) {
        at = variant == 0   ? std::vector<std::pair<double, double>>{{8, 6}, {19, 9}, {28, 4.5}}
             : variant == 1 ? std::vector<std::pair<double, double>>{{6, 4.5}, {15, 8.5}, {25, 5.5}}
                            : std::vector<std::pair<double, double>>{{11, 9.5}, {24, 6.5}};
    } else if (part == TilePart::Left) {
        at = {{13, 6}, {19, 4}};
    } else {
        at = {{7, 4}, {12, 6.5}};
    }
    // Open at the top, so the slab's bottom line stays the only line there.
    for (auto [x, len] : at) {
        Path p;
        p.M(x - 3, s.bottom).Q(x - 1, s.bottom + len * 0.6, x, s.bottom + len).Q(x + 1, s.bottom + len * 0.6, x + 3,
                                                                               s.bottom);
        f.path(p, ink(fill, 1.4));
        f.path(Path().M(x - 1.2, s.bottom + 1).L(x - 0.4, s.bottom + len * 0.6).str(), line(pal::white, 0.9, 0.8));
    }
}

// Wood: the plank's grain and nails, and the log beneath it.
void woodLog(Frame& f, TilePart part) {
    const double top = 24, bottom = 35;
    const double xl = part == TilePart::Left ? 6 : -3, xr = part == TilePart::Right ? f.w - 6 : f.w + 3;
    const std::string round = f.linearStops({{0, "#6E4019"}, {0.45, "#B07238"}, {1, "#5A3314"}});
    f.rect(xl, top, xr - xl, bottom - top, part == TilePart::Middle ? 0 : 5, ink(round));
    f.path(Path().M(xl + 3, top + 4.5).H(xr - 3).str(), line("#D49355", 1.1, 0.6));
    if (part != TilePart::Middle) {
        const double x = part == TilePart::Left ? xl + 2.5 : xr - 2.5;
        f.ellipse(x, (top + bottom) / 2, 3, 4.5, ink(f.radial("#E0A865", "#A86A30", 0.5, 0.5, 0.6), 1.4));
        f.ellipse(x, (top + bottom) / 2, 1.3, 2, line("#7A4A21", 0.9));
    }
}

void woodTexture(Frame& f, const Slab& s, int variant, TilePart part) {
    f.rect(-4, s.top, f.w + 8, 4, 0, flat("#E3A25C"));
    for (double y : {s.top + 8.0, s.top + 13.5}) {
        Path g;
        g.M(-4, y).Q(f.w * 0.3, y - 1.2 + variant * 0.4, f.w * 0.55, y).Q(f.w * 0.8, y + 1.1, f.w + 4, y);
        f.path(g, line("#8E5526", 1, 0.75));
    }
    if (variant == 1 || part != TilePart::Middle) {
        const double kx = part == TilePart::Right ? f.w * 0.35 : f.w * 0.6;
        f.ellipse(kx, s.top + 11, 2.5, 1.4, line("#7A4A21", 1, 0.9));
    }
    // A board joint with its nails.
    if (part == TilePart::Middle && variant == 2) {
        f.path(Path().M(f.w * 0.5, s.top).V(s.bottom + 2).str(), line("#6B3E1A", 1.4));
        for (double y : {s.top + 5.0, s.bottom - 5.0}) {
            f.circle(f.w * 0.5 - 3, y, 1.3, ink("#C8C8D0", 0.8));
            f.circle(f.w * 0.5 + 3, y, 1.3, ink("#C8C8D0", 0.8));
        }
    }
    f.shine(f.w * 0.35, s.top + 1.8, f.w * 0.22, 0.8, 0, 0.55);
}

// A zigzag crack from the top edge downwards.
void crack(Frame& f, double x, double top, double depth, double lean) {
    Path p;
    p.M(x, top).L(x + lean * 2, top + depth * 0.3).L(x - lean, top + depth * 0.55).L(x + lean * 1.5, top + depth * 0.8)
        .L(x + lean * 0.5, top + depth);
    f.path(p, line("#3E210C", 1.6));
}

void splinter(Frame& f, double x, double y, double len, double angle) {
    f.begin(rotate(angle, x, y));
    Path p;
    p.M(x - len / 2, y).L(x + len / 2, y - 1).L(x + len / 2 - 1, y + 1.2).Z();
    f.path(p, ink("#C9884A", 1.1));
    f.end();
}

void drawSlab(Frame& f, Material m, TilePart part, int variant, int stage) {
    Slab s = slabOf(m);
    if (m == Material::Wood && stage >= 2) {
        s.light = mix(s.light, pal::woodDark, 0.25);
    }
    const std::string shape = outline(f.w, s, part, variant);
    if (m == Material::Wood) woodLog(f, part);
    f.path(shape, flat(f.linear(s.light, s.dark)));
    f.begin({}, 1, f.clip(shape));
    switch (m) {
        case Material::Rock: rockTexture(f, s, variant, part); break;
        case Material::Ice: iceTexture(f, s, variant, part); break;
        case Material::Wood: woodTexture(f, s, variant, part); break;
    }
    f.end();
    f.path(shape, line(pal::outline));
    if (m == Material::Ice) icicles(f, s, variant, part);
    if (m == Material::Rock) mossTufts(f, s, variant, part);
    if (m == Material::Wood && part != TilePart::Middle) {
        // Rope lashing at the end.
        const double x = part == TilePart::Left ? 12 : f.w - 12;
        for (int i = 0; i < 2; ++i) {
            const double rx = x - 1.6 + i * 3.2;
            const std::string d = Path().M(rx - 1.2, s.top - 0.8).L(rx + 1.2, 34).str();
            f.path(d, line(pal::outline, 3.4));
            f.path(d, line("#E8CF8A", 1.8));
        }
    }
    if (m == Material::Wood && stage >= 1) {
        const double x = part == TilePart::Middle ? f.w * (0.3 + 0.2 * variant) : (part == TilePart::Left ? f.w * 0.62 : f.w * 0.38);
        crack(f, x, s.top, stage == 1 ? 9 : 15, 1.2);
        if (stage >= 2) {
            crack(f, x + 9 > f.w - 3 ? x - 10 : x + 9, s.top, 11, -1);
            crack(f, x - 4, s.bottom, -7, 0.8);
        }
        splinter(f, x + 3, s.top - 1.5, 5, -25);
    }
}

}  // namespace

Painter tile(Material material, TilePart part, int variant, int stage) {
    return [=](Frame& f) {
        if (material == Material::Wood && stage == 3) {
            // Split in two: each half sags and turns away from the break.
            const double cut = part == TilePart::Middle ? f.w * (0.42 + 0.06 * variant) : f.w * 0.5;
            const std::string leftHalf = f.clip(roundRectPath(-6, -6, cut + 6, f.h + 12, 0));
            const std::string rightHalf = f.clip(roundRectPath(cut, -6, f.w - cut + 6, f.h + 12, 0));
            f.begin(rotate(5, part == TilePart::Left ? 4 : 0, 5) + " " + translate(-0.8, 1.5), 1, leftHalf);
            drawSlab(f, material, part, variant, 2);
            f.end();
            f.begin(rotate(-6, part == TilePart::Right ? f.w - 4 : f.w, 5) + " " + translate(0.8, 2.5), 1, rightHalf);
            drawSlab(f, material, part, variant, 2);
            f.end();
            splinter(f, cut - 2, 30, 6, 50);
            splinter(f, cut + 3, 34, 4.5, -30);
            f.circle(cut + 1, 38, 1.3, ink("#C9884A", 0.8));
            return;
        }
        drawSlab(f, material, part, variant, stage);
    };
}

}  // namespace art::paint
