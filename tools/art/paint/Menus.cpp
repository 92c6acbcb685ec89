// The menu screens: the sky, clouds, floor strip, ruins and statue of the animated background,
// the icon and pill buttons, holders, the box tiles, the game-over screen's balloon and badge,
// the home screen's play button and title, and the tutorial pages.
#include <array>
#include <cmath>
#include <vector>

#include "tools/art/paint/Painters.hpp"
#include "tools/art/paint/Shared.hpp"

namespace art::paint {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Gear points and sun rays are laid out in degrees, while std::cos and std::sin take radians, so
// their angles pass through here first.
double rad(double deg) { return deg * kPi / 180; }

// A cloud of overlapping puffs on a flat bottom, with a soft blue outline round the whole.
void cloudShape(Frame& f, double x, double y, double w, double h, int seed) {
    // Kinds 0, 1 and 2 give 4, 5 and 4 puffs. Kinds 0 and 2 still differ, because the seed also
    // shifts the size pattern below.
    const int n = 4 + seed % 2;
    std::vector<std::array<double, 3>> puffs;  // cx, cy, r
    const double bottom = y + h - 1;
    for (int i = 0; i < n; ++i) {
        // The middle of the puff's slot, so the row is symmetrical: with four puffs t is 0.125,
        // 0.375, 0.625 and 0.875.
        const double t = (i + 0.5) / n;
        // The sine makes the middle puffs the largest, up to half of h, and the last factor breaks
        // the regularity by cycling through 0.88, 1 and 1.12. With seed 0 the first puff gets
        // 0.88, with seed 1 it gets 1.
        const double r = h * (0.2 + 0.3 * std::sin(t * kPi)) * (1 + 0.12 * ((i + seed) % 3 - 1));
        puffs.push_back({x + w * (0.12 + 0.76 * t), bottom - r * 0.75, r});
    }
    const std::string fill = f.linear("#FFFFFF", "#DCEFFC");
    const std::string base = roundRectPath(x + 1, bottom - h * 0.34, w - 2, h * 0.34, h * 0.17);
    // First pass: puffs and base with their outlines, which at this point also run across the
    // inside of the cloud.
    for (const auto& p : puffs) f.circle(p[0], p[1], p[2], {fill, "#8CC4E8", 2.2, 1, {}});
    f.path(base, {fill, "#8CC4E8", 2.2, 1, {}});
    // Second pass: the same shapes without a stroke, smaller by 1.1, half the 2.2 outline. They
    // paint over the outline parts that lie inside a neighbour and leave the outer half standing
    // round the silhouette. This has to follow the whole first pass, and the 1.1 has to follow the
    // stroke width.
    for (const auto& p : puffs) f.circle(p[0], p[1], p[2] - 1.1, flat(fill));
    // The base shrunk by the same 1.1 on its four sides: x + 1 becomes x + 2.1, and w - 2 becomes
    // w - 4.2.
    f.path(roundRectPath(x + 2.1, bottom - h * 0.34 + 1.1, w - 4.2, h * 0.34 - 2.2, h * 0.17 - 1), flat(fill));
    // The highlight sits up and to the left on the second puff, which exists for any seed since
    // there are at least three puffs.
    f.shine(puffs[1][0] - puffs[1][2] * 0.3, puffs[1][1] - puffs[1][2] * 0.4, puffs[1][2] * 0.35, puffs[1][2] * 0.15, -15,
            0.8);
}

// A round button: a darker lip, a face with a gradient, a highlight; pressed sinks by 2.
void roundButton(Frame& f, double cx, double cy, double r, const std::string& colour, bool pressed, double lip = 4) {
    // The face moves while the lip stays put, so pressing cuts the visible lip from 4 to 2 at the
    // default depth. Whatever a caller draws on the face has to move by the same 2, as iconButton
    // does.
    const double down = pressed ? 2 : 0;
    const std::string face = pressed ? darker(colour, 0.15) : colour;
    // The lip goes first, so that the face covers it except for the crescent at the bottom.
    f.circle(cx, cy + lip, r, ink(darker(colour, 0.45)));
    f.circle(cx, cy + down, r, ink(f.radial(lighter(face, 0.35), darker(face, 0.15), 0.42, 0.3, 0.8)));
    f.shine(cx - r * 0.35, cy + down - r * 0.5, r * 0.35, r * 0.16, -25, pressed ? 0.3 : 0.5);
}

// Works as roundButton does, with a fixed lip and a sinking face. The lip reaches y + h + lip, so
// the callers pass f.h - 9 for the height: 2 + (f.h - 9) + 5 ends at f.h - 2, leaving room for the
// outline.
void pill(Frame& f, double x, double y, double w, double h, const std::string& colour, bool pressed, double lip = 5) {
    const double down = pressed ? 2 : 0;
    const std::string face = pressed ? darker(colour, 0.15) : colour;
    // Fully round ends up to a height of 44, then a fixed corner of 22: a height of 40 gives 20, a
    // height of 60 gives 22 with straight sides between.
    const double r = std::min(h / 2, 22.0);
    f.rect(x, y + lip, w, h, r, ink(darker(colour, 0.45)));
    f.rect(x, y + down, w, h, r, ink(f.linear(lighter(face, 0.28), darker(face, 0.1))));
    f.rect(x + r * 0.5, y + down + 3.5, w - r, h * 0.36, r * 0.5, flat(pal::white, pressed ? 0.18 : 0.3));
}

void gearShape(Frame& f, double cx, double cy, double r) {
    Path g;
    const int teeth = 8;
    // Four points to a tooth, 11.25 degrees apart: two on the outer radius, then two at 0.74 of
    // it. The first tooth runs from -90 to -78.75 degrees, and its gap has corners at -67.5 and
    // -56.25.
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = rad(i * 360.0 / (teeth * 4) - 90);
        const double rr = (i % 4 == 0 || i % 4 == 1) ? r : r * 0.74;
        const double x = cx + std::cos(a) * rr, y = cy + std::sin(a) * rr;
        if (i == 0)
            g.M(x, y);
        else
            g.L(x, y);
    }
    g.Z();
    // The hole is two half circles, because one arc whose ends coincide would draw nothing. The
    // ends lie 0.64 r apart, exactly the diameter for a radius of 0.32 r.
    g.M(cx + r * 0.32, cy).A(r * 0.32, r * 0.32, 0, true, false, cx - r * 0.32, cy).A(r * 0.32, r * 0.32, 0, true, false,
                                                                                   cx + r * 0.32, cy).Z();
    // The even-odd rule is what cuts the hole: a point inside both outlines counts as outside,
    // whichever way the two are wound.
    f.path(g, {pal::white, pal::outline, 2, 1, "fill-rule=\"evenodd\""});
}

// Painted back to front: the handles come before the cup, which hides their upper ends, and the
// star and highlight go on last. Sizes are shares of s, so the drawing scales as one.
void trophyShape(Frame& f, double cx, double cy, double s) {
    const std::string gold = f.linear(pal::gold, pal::goldDark);
    for (double side : {-1.0, 1.0}) {
        Path handle;
        handle.M(cx + side * s * 0.36, cy - s * 0.32).Q(cx + side * s * 0.62, cy - s * 0.3, cx + side * s * 0.52, cy - s * 0.05)
            .Q(cx + side * s * 0.44, cy + s * 0.08, cx + side * s * 0.28, cy + s * 0.06);
        // An outlined stroke is made by drawing the same path twice, wide and dark, then narrow
        // and coloured. Here 5 under 2.6 leaves 1.2 of outline on either side. The order matters,
        // since the wide line would bury the narrow one.
        f.path(handle, line(pal::outline, 5));
        f.path(handle, line(pal::gold, 2.6));
    }
    Path cup;
    cup.M(cx - s * 0.4, cy - s * 0.4).H(cx + s * 0.4).Q(cx + s * 0.4, cy + s * 0.12, cx, cy + s * 0.18)
        .Q(cx - s * 0.4, cy + s * 0.12, cx - s * 0.4, cy - s * 0.4).Z();
    f.path(cup, ink(gold));
    f.rect(cx - s * 0.07, cy + s * 0.16, s * 0.14, s * 0.16, 0, ink(gold, 1.6));
    f.rect(cx - s * 0.28, cy + s * 0.3, s * 0.56, s * 0.12, 2, ink(f.linear("#D08A45", pal::woodDark), 1.8));
    f.path(starPath(cx, cy - s * 0.14, s * 0.14, s * 0.06, 5), flat(pal::white, 0.9));
    f.shine(cx - s * 0.22, cy - s * 0.25, s * 0.06, s * 0.12, 10, 0.7);
}

void shareShape(Frame& f, double cx, double cy, double s) {
    // Offsets from the centre as shares of s. The left-hand node is the middle entry, so one line
    // through the three points in order draws both links.
    const double pts[][2] = {{0.28, -0.3}, {-0.3, 0}, {0.28, 0.3}};
    Path links;
    links.M(cx + pts[0][0] * s, cy + pts[0][1] * s).L(cx + pts[1][0] * s, cy + pts[1][1] * s).L(cx + pts[2][0] * s,
                                                                                            cy + pts[2][1] * s);
    f.path(links, line(pal::outline, 6.5));
    f.path(links, line(pal::white, 3));
    // The nodes come after the links so that they cover the line ends and the bend.
    for (const auto& p : pts) f.circle(cx + p[0] * s, cy + p[1] * s, s * 0.16, ink(pal::white, 2));
}

void squaresShape(Frame& f, double cx, double cy, double s) {
    const char* colours[] = {pal::red, pal::gold, pal::blue, pal::orange};
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the column and i < 2 the upper row; the centre lies 0.2 s from the middle,
        // and taking off 0.16 s gives the corner. For s = 36 the first square runs from cx - 12.96
        // to cx - 1.44 and its neighbour starts at cx + 1.44.
        const double x = cx + (i % 2 == 0 ? -1 : 1) * s * 0.2 - s * 0.16, y = cy + (i < 2 ? -1 : 1) * s * 0.2 - s * 0.16;
        f.rect(x, y, s * 0.32, s * 0.32, s * 0.08, ink(f.linear(lighter(colours[i], 0.3), colours[i]), 1.8));
    }
}

// A stone block wall strip that repeats every `period` units: rows of blocks, each drawn
// twice so the picture wraps.
void stoneRows(Frame& f, double top, double bottom, double period) {
    const double rowH = (bottom - top) / 2;
    for (int r = 0; r < 2; ++r) {
        const double y = top + r * rowH;
        // Blocks are half a period wide, so a quarter period shifts the lower row by half a block
        // and its joints fall under the middles of the blocks above.
        const double start = r == 0 ? 0 : period / 4;
        // In the lower row the second block runs from 3/4 to 5/4 of the period, past the right
        // edge. The copy one period to the left fills the matching quarter at the left edge, so
        // the strip joins itself without a seam.
        for (double dx : {-period, 0.0}) {
            for (double x = start; x < start + period; x += period / 2) {
                // The block is drawn 1 unit in from its cell on each side, which leaves a joint of
                // 2 between neighbours.
                f.rect(x + dx + 1, y + 1, period / 2 - 2, rowH - 2, 4,
                       ink(f.linear(pal::stone, pal::stoneDark), 1.6));
                f.path(Path().M(x + dx + 5, y + 4).H(x + dx + period / 2 - 5).str(),
                       line(lighter(pal::stone, 0.3), 1.3, 0.7));
            }
        }
    }
}

void vine(Frame& f, double x, double y, double len, double sway) {
    Path v;
    v.M(x, y).Q(x + sway, y + len * 0.5, x - sway * 0.3, y + len);
    f.path(v, line("#3E7A2A", 2.4));
    for (int i = 1; i <= 4; ++i) {
        // Leaves at 0.2, 0.4, 0.6 and 0.8 of the length, which keeps both ends of the stem bare.
        const double t = i / 5.0;
        // The height is exact: the curve's control point lies halfway down, so the stem descends
        // evenly with t. The sideways part is the control point's share of the curve, largest at t
        // = 0.5 with half the sway.
        const double px = x + sway * t * (1 - t) * 2, py = y + len * t;
        const double side = i % 2 == 0 ? 1 : -1;
        f.ellipse(px + side * 4, py, 4, 2.2, ink(f.linear("#9BD65E", pal::moss), 1.2), side * 30);
    }
}

void bush(Frame& f, double cx, double bottom, double w) {
    for (int i = 0; i < 3; ++i) {
        const double x = cx + (i - 1) * w * 0.3, r = w * (i == 1 ? 0.32 : 0.26);
        f.circle(x, bottom - r * 0.8, r, ink(f.radial("#9BD65E", "#3E7A2A", 0.4, 0.3, 0.8)));
    }
    // The same circles again, 2 smaller and without outline, to wipe out the outlines where the
    // three overlap. The positions and radii have to match the loop above, or pieces of inner
    // outline would show.
    for (int i = 0; i < 3; ++i) {
        const double x = cx + (i - 1) * w * 0.3, r = w * (i == 1 ? 0.32 : 0.26);
        f.circle(x, bottom - r * 0.8, r - 2, flat(f.radial("#9BD65E", "#3E7A2A", 0.4, 0.3, 0.8)));
    }
    // The first entry names std::pair so that the list has an element type to deduce; the plain
    // braced entries then convert to it. The offsets are shares of the bush's width.
    for (auto [dx, dy] : {std::pair{-0.2, -0.45}, {0.15, -0.6}, {0.32, -0.3}}) {
        f.circle(cx + dx * w, bottom + dy * w, 2.4, ink("#FFFFFF", 1));
        f.circle(cx + dx * w, bottom + dy * w, 1, flat(pal::gold));
    }
}

// x is the left edge of the shaft, not its centre. The outline runs up the left side, across the
// top and down the right, so both kinds of top have to end at x + w.
void column(Frame& f, double x, double top, double bottom, double w, bool broken) {
    Path shaft;
    shaft.M(x, bottom).V(top + 6);
    if (broken) {
        // The break zigzags between top and top + 10 and finishes at the right edge, ready for the
        // line down.
        shaft.L(x + w * 0.3, top).L(x + w * 0.5, top + 8).L(x + w * 0.75, top + 2).L(x + w, top + 10);
    } else {
        shaft.H(x + w);
    }
    shaft.V(bottom).Z();
    f.path(shaft, ink(f.linear(lighter(pal::stone, 0.15), pal::stoneDark, 0, 0, 1, 0)));
    // Three flutes at the quarters of the width. They start at top + 14, below the deepest point
    // of a broken top at top + 10, so none sticks out into the air.
    for (int i = 1; i < 4; ++i) f.path(Path().M(x + w * i / 4, top + 14).V(bottom - 4).str(), line(pal::stoneDark, 1.4, 0.7));
    f.shine(x + w * 0.22, top + (bottom - top) * 0.4, w * 0.06, (bottom - top) * 0.25, 0, 0.3);
}

}  // namespace

Painter skyStrip() {
    return [](Frame& f) {
        f.rect(0, 0, f.w, f.h, 0, flat(f.linearStops({{0, "#5FB2EA"}, {0.55, pal::skyTop}, {1, pal::skyBottom}})));
    };
}

Painter cloud(int kind) {
    // The margin of 2 on each side leaves the sides of the outline room within the frame. The kind
    // is captured by value because the painter runs after this function has returned.
    return [kind](Frame& f) { cloudShape(f, 2, 2, f.w - 4, f.h - 4, kind); };
}

Painter floorStrip() {
    return [](Frame& f) {
        // One frame is one period, so whatever leaves the strip on the right has to come back in
        // on the left.
        const double period = f.w;
        // The first row starts at 22, where the grass lies over it, and the second runs 2 past the
        // bottom of the frame, which hides its lower edge.
        stoneRows(f, 22, f.h + 2, period);
        // Grass over the top, in bumps that repeat with the strip.
        Path grass;
        grass.M(-4, 0 + 30).V(10);
        for (double dx : {-period, 0.0, period}) {
            for (int i = 0; i < 5; ++i) {
                // Five bumps a period, with control heights 3, 5, 3, 5, 3. The pattern restarts
                // with each copy, so it matches across the seam even though five is odd. A curve
                // rises halfway to its control point: from 10 toward 3 it peaks at 6.5.
                const double x0 = dx + i * period / 5, x1 = x0 + period / 5;
                grass.Q((x0 + x1) / 2, 3 + (i % 2) * 2, x1, 10);
            }
        }
        grass.V(26);
        // The lower edge is walked from right to left, the reverse of the upper one, so that the
        // two join into one closed band. Here x1 is the left end of a bump, where the curve
        // arrives.
        for (double dx : {period, 0.0, -period}) {
            for (int i = 4; i >= 0; --i) {
                const double x1 = dx + i * period / 5, x0 = x1 + period / 5;
                grass.Q((x0 + x1) / 2, 32 + (i % 2) * 3, x1, 26);
            }
        }
        grass.Z();
        f.path(grass, ink(f.linear("#8CD653", "#4E9A2E")));
        for (double dx : {-period, 0.0}) {
            for (int i = 0; i < 4; ++i) {
                const double x = dx + 8 + i * period / 4;
                f.path(Path().M(x, 12).L(x + 2, 7).L(x + 4, 12).str(), line("#3E7A2A", 1.4, 0.8));
            }
            f.circle(dx + period * 0.62, 16, 2.4, ink(pal::white, 1));
            f.circle(dx + period * 0.62, 16, 1, flat(pal::gold));
        }
    };
}

Painter ruinCorner() {
    return [](Frame& f) {
        // A broken column, a fallen block and greenery, standing on the floor.
        column(f, 18, 40, f.h - 20, 46, true);
        // The slab lies over the broken top and is wider than the shaft, 8 to 74 against 18 to 64.
        f.rect(8, 26 + 8, 66, 12, 3, ink(f.linear(pal::stone, pal::stoneDark)));
        // Drawn after the column to hide its foot: the shaft ends at f.h - 20, inside this slab's
        // span from f.h - 26 to f.h - 12. The second column's base does the same.
        f.rect(12, f.h - 26, 58, 14, 3, ink(f.linear(pal::stone, pal::stoneDark)));
        column(f, 92, 120, f.h - 20, 36, false);
        f.rect(86, 108, 48, 12, 3, ink(f.linear(pal::stone, pal::stoneDark)));
        f.rect(88, f.h - 26, 44, 14, 3, ink(f.linear(pal::stone, pal::stoneDark)));
        // A fallen block.
        f.begin(rotate(-12, 150, f.h - 30));
        f.rect(130, f.h - 48, 40, 28, 4, ink(f.linear(pal::stone, pal::stoneDark)));
        f.path(Path().M(136, f.h - 42).L(146, f.h - 34).L(140, f.h - 28).str(), line(pal::stoneDark, 1.4));
        // Ends the tilt here; otherwise the vines, bushes and moss that follow would turn with the
        // block.
        f.end();
        // The vines start within the slabs, at 36 and 38 on the one from 34 to 46 and at 110 on
        // the one from 108 to 120, so they seem to hang from the stone.
        vine(f, 30, 36, 90, 10);
        vine(f, 58, 38, 60, -8);
        vine(f, 104, 110, 50, 6);
        bush(f, 40, f.h - 8, 60);
        bush(f, 150, f.h - 6, 44);
        // Moss on the tops.
        f.path(Path().M(10, 34).Q(30, 28, 72, 34).str(), line(pal::moss, 4));
    };
}

Painter statue() {
    return [](Frame& f) {
        const double cx = f.w / 2;
        // A stepped pedestal.
        f.rect(cx - 120, f.h - 30, 240, 28, 5, ink(f.linear(pal::stone, pal::stoneDark)));
        // The upper step reaches down to f.h - 28, 2 below the top of the lower one, so no gap
        // opens between them.
        f.rect(cx - 96, f.h - 62, 192, 34, 5, ink(f.linear(lighter(pal::stone, 0.1), pal::stoneDark)));
        f.path(Path().M(cx - 90, f.h - 56).H(cx + 90).str(), line(lighter(pal::stone, 0.35), 1.6, 0.8));
        f.path(starPath(cx, f.h - 45, 10, 4.5, 5), line(pal::stoneDark, 2));
        // The hero carved in stone, arms up.
        heroFigure(f, Hero::Nimbo, cx - 100, 6, 200, f.h - 62 - 6 + 8, true);
        // Moss and cracks.
        f.path(Path().M(cx - 118, f.h - 30).Q(cx - 90, f.h - 36, cx - 60, f.h - 30).str(), line(pal::moss, 5));
        f.path(Path().M(cx + 70, f.h - 62).Q(cx + 86, f.h - 68, cx + 96, f.h - 60).str(), line(pal::moss, 4.5));
        f.path(Path().M(cx + 40, f.h - 28).L(cx + 46, f.h - 18).L(cx + 42, f.h - 8).str(), line(pal::stoneDark, 1.6));
        vine(f, cx - 92, f.h - 60, 26, 4);
    };
}

Painter iconButton(Icon icon, bool pressed) {
    return [icon, pressed](Frame& f) {
        // Indexed by the Icon value, so the order has to follow the enum: Share, Trophy,
        // MoreGames, Gear. A new icon needs a colour here as well as a case in the switch.
        const char* colours[] = {pal::blue, pal::orange, pal::green, "#8A6BD6"};
        // With the default lip of 4 the button spans from 1.5 to 28.5 + 27 + 4 = 59.5, whatever
        // the frame's height. The symbols are given down too, so they sink with the face.
        const double r = 27, cx = f.w / 2, cy = 28.5, down = pressed ? 2 : 0;
        roundButton(f, cx, cy, r, colours[static_cast<int>(icon)], pressed);
        switch (icon) {
            case Icon::Share: shareShape(f, cx, cy + down, 34); break;
            case Icon::Trophy: trophyShape(f, cx, cy + down + 1, 38); break;
            case Icon::MoreGames: squaresShape(f, cx, cy + down, 36); break;
            case Icon::Gear: gearShape(f, cx, cy + down, 17); break;
        }
    };
}

Painter pillButton(std::string colour, bool pressed, bool round) {
    return [colour, pressed, round](Frame& f) {
        if (round) {
            // The size comes from the width alone. At a width of 60 the centre is at 28.5, the
            // radius 27.5 and the lip ends at 60.5, so the frame has to be somewhat higher than it
            // is wide.
            roundButton(f, f.w / 2, f.w / 2 - 1.5, f.w / 2 - 2.5, colour, pressed, 4.5);
            return;
        }
        pill(f, 2, 2, f.w - 4, f.h - 9, colour, pressed);
    };
}

// The shop's store button: a blue pill carrying a white shopping cart (the price is the store's
// to show, so the button shows where the purchase goes).
Painter storeButton(bool pressed) {
    return [pressed](Frame& f) {
        pill(f, 2, 2, f.w - 4, f.h - 9, pal::blue, pressed);
        // cy is the middle of the pill's face: half its height of f.h - 9, plus the top margin of
        // 2, plus the sinking when pressed.
        const double down = pressed ? 2 : 0, cx = f.w / 2, cy = (f.h - 9) / 2 + 2 + down;
        Path cart;
        cart.M(cx - 22, cy - 12).H(cx - 15).L(cx - 9, cy + 6).H(cx + 14).L(cx + 19, cy - 7).H(cx - 12);
        f.path(cart, line(pal::outline, 8));
        f.path(cart, line(pal::white, 4.2));
        f.rect(cx - 9.5, cy - 5, 25, 8, 2, ink(pal::white, 1.6));
        for (double wx : {cx - 6, cx + 11}) f.circle(wx, cy + 12, 3.6, ink(pal::white, 1.8));
    };
}

// The shop's selection checkbox: a rounded cream square; chosen, a green one with a white tick.
Painter checkButton(bool selected) {
    return [selected](Frame& f) {
        // The side follows from the width, and the lip 4 lower ends at 3 + 4 + f.w - 8 = f.w - 1,
        // so the box fits a square frame.
        const double s = f.w - 8, x = 4, y = 3;
        const std::string face = selected ? pal::green : "#FFF6E2";
        f.rect(x, y + 4, s, s, 12, ink(darker(selected ? pal::green : "#C9B48E", 0.4)));
        f.rect(x, y, s, s, 12, ink(f.linear(lighter(face, 0.3), darker(face, 0.08))));
        // The empty box gets an inner frame and stops here; the highlight and tick below belong to
        // the chosen state.
        if (!selected) {
            f.rect(x + 7, y + 7, s - 14, s - 14, 8, {"none", "#B8A58A", 2.4, 1, {}});
            return;
        }
        f.shine(x + s * 0.3, y + s * 0.22, s * 0.22, s * 0.09, -20, 0.5);
        Path tick;
        tick.M(x + s * 0.24, y + s * 0.52).L(x + s * 0.43, y + s * 0.7).L(x + s * 0.78, y + s * 0.3);
        f.path(tick, line(pal::outline, 10));
        f.path(tick, line(pal::white, 6));
    };
}

Painter headerRibbon() {
    return [](Frame& f) { ribbon(f, 2, 6, f.w - 4, f.h - 16, pal::orange); };
}

Painter holderPanel(std::string colour) {
    return [colour](Frame& f) {
        // The lip ends at f.h - 2 and the face at f.h - 6, so 4 units of the darker colour show
        // below. The cream inside is set 7 in from the face on all four sides.
        f.rect(2, 4, f.w - 4, f.h - 6, 16, ink(darker(colour, 0.4)));
        f.rect(2, 2, f.w - 4, f.h - 8, 16, ink(f.linear(lighter(colour, 0.2), darker(colour, 0.1))));
        f.rect(9, 9, f.w - 18, f.h - 22, 11, ink(f.linear("#FFF9EC", "#FFE9C2"), 1.8));
        f.rect(14, 12, f.w - 28, 6, 3, flat(pal::white, 0.6));
    };
}

Painter boxPiece(BoxPiece piece) {
    return [piece](Frame& f) {
        // One ninth of a box three pieces wide and high: the whole box is drawn and this piece's
        // ninth of it shown, so a corner runs on into its edges without a step. The frame is a
        // blue band 14 units wide round a cream inside, shaded by the distance from its rim
        // (rounded rectangles one inside the other), so the band looks the same all round and
        // the edges are the same all along their length, as their stretching needs.
        int col = 1, row = 1;
        switch (piece) {
            case BoxPiece::TopLeft: col = 0, row = 0; break;
            case BoxPiece::Top: row = 0; break;
            case BoxPiece::TopRight: col = 2, row = 0; break;
            case BoxPiece::Left: col = 0; break;
            case BoxPiece::Right: col = 2; break;
            case BoxPiece::BottomLeft: col = 0, row = 2; break;
            case BoxPiece::Bottom: row = 2; break;
            case BoxPiece::BottomRight: col = 2, row = 2; break;
        }
        // The corner curves end at most 24 units from the box's rim (inset 16 plus radius 8). A
        // piece has to be at least that wide and high for the curves to stay in the corner pieces
        // and the edges to be straight.
        const double w = f.w * 3, h = f.h * 3;
        // Slides the whole box so that the wanted ninth falls on the frame. With a frame of 40 the
        // box is 120, and BottomRight moves it by -80 both ways, which shows 80 to 120.
        f.begin(translate(-col * f.w, -row * f.h));
        // Rings from the rim inwards: inset, corner radius, colour.
        const struct {
            double inset, radius;
            std::string colour;
        } rings[] = {
            {2, 18, lighter(pal::blue, 0.22)},
            {6, 14, lighter(pal::blue, 0.08)},
            {10, 10, pal::blue},
            {13, 9, darker(pal::blue, 0.12)},
        };
        // Each ring covers the last except for a strip at its rim, so they have to go from the
        // outside in. With the cream at 16 the insets 2, 6, 10 and 13 leave strips of 4, 4, 3 and
        // 3, the band's 14.
        for (const auto& r : rings) f.rect(r.inset, r.inset, w - 2 * r.inset, h - 2 * r.inset, r.radius, flat(r.colour));
        f.rect(16, 16, w - 32, h - 32, 8, flat("#FFF6E2"));
        // The highlight along the band, the line between band and inside, the outline.
        f.rect(5, 5, w - 10, h - 10, 15, line(pal::white, 1.6, 0.45));
        f.rect(16, 16, w - 32, h - 32, 8, line(pal::outline, 1.6));
        f.rect(2, 2, w - 4, h - 4, 18, line(pal::outline, 2));
        f.end();
    };
}

Painter titlePlate() {
    // The same box as headerRibbon, so the two differ in colour alone.
    return [](Frame& f) { ribbon(f, 2, 6, f.w - 4, f.h - 16, pal::blue); };
}

Painter lobbyStrip(int kind) {
    return [kind](Frame& f) {
        const std::string a = kind == 0 ? "#BFE6FF" : "#FFE2B0", b = kind == 0 ? "#A6D8F7" : "#FFD08A";
        f.rect(0, 0, f.w, f.h, 0, flat(a));
        // Covers the left half of the base colour, giving two stripes of equal width that keep
        // alternating when strips are laid side by side. The dots sit in the middle of each
        // stripe's width.
        f.rect(0, 0, f.w / 2, f.h, 0, flat(b));
        f.circle(f.w * 0.75, f.h * 0.3, 3, flat(pal::white, 0.6));
        f.circle(f.w * 0.25, f.h * 0.75, 3, flat(pal::white, 0.6));
    };
}

Painter speechBalloon() {
    return [](Frame& f) {
        Path b;
        // One continuous outline, with the tail as a detour in the bottom edge, so no line
        // separates it from the body. The body ends at 62 and the tip lies at f.h - 3, so the
        // frame has to be well over 65 high for a tail to show.
        b.M(16, 4).H(f.w - 14).Q(f.w - 2, 4, f.w - 2, 16).V(50).Q(f.w - 2, 62, f.w - 14, 62).H(34).L(12, f.h - 3).L(20, 62)
            .H(16).Q(3, 62, 3, 50).V(16).Q(3, 4, 16, 4).Z();
        f.path(b, ink(f.linear("#FFFFFF", "#E8F4FF"), 2.2));
        f.shine(22, 12, 10, 3, 0, 0.8);
        // Three stars to say "well done".
        for (int i = 0; i < 3; ++i)
            f.path(starPath(22 + i * 20.5, 34 - (i == 1 ? 4 : 0), i == 1 ? 10 : 8, i == 1 ? 4.5 : 3.6, 5),
                   ink(f.linear(pal::gold, pal::goldDark), 1.6));
    };
}

Painter newBadge() {
    return [](Frame& f) {
        const double cx = f.w / 2, cy = 32;
        for (double side : {-1.0, 1.0}) {
            Path tail;
            // The end is notched: its corners reach f.h - 3 and f.h - 4 while the point between
            // stops at f.h - 9. The tops start at cy + 18, inside the seal's inner radius of 24,
            // so the seal drawn next hides them.
            tail.M(cx + side * 6, cy + 18).L(cx + side * 20, f.h - 3).L(cx + side * 12, f.h - 9).L(cx + side * 4, f.h - 4)
                .L(cx - side * 2, cy + 20).Z();
            f.path(tail, ink(f.linear(pal::red, darker(pal::red, 0.3)), 1.8));
        }
        f.path(starPath(cx, cy, 31, 24, 14), ink(f.linear(pal::gold, pal::goldDark), 2));
        f.circle(cx, cy, 21, ink(f.radial("#FF6A5E", "#C0281E", 0.4, 0.3, 0.8), 1.8));
        letters(f, cx, cy + 6, 16, "NEW!");
    };
}

Painter playButton(bool pressed) {
    return [pressed](Frame& f) {
        const double cx = f.w / 2, cy = 140, down = pressed ? 2 : 0;
        // Sun rays behind the button.
        for (int i = 0; i < 16; ++i) {
            // Sixteen rays at 22.5 degrees, each 0.2 radians or about 11.5 degrees wide, so rays
            // and gaps are nearly equal. They reach 140 up and down, the height of the centre, and
            // so stop at the top of the frame.
            const double a = rad(i * 22.5);
            Path ray;
            ray.M(cx, cy).L(cx + std::cos(a - 0.1) * 150, cy + std::sin(a - 0.1) * 140)
                .L(cx + std::cos(a + 0.1) * 150, cy + std::sin(a + 0.1) * 140).Z();
            f.path(ray, flat("#FFF3B0", 0.5));
        }
        // Two stacked buttons, an orange rim and a green face, each with its own lip. The lips
        // stay put and the faces sink by 2, so the visible depth of both goes from 8 to 6.
        f.circle(cx, cy + 8, 116, ink(darker(pal::orange, 0.4), 3));
        f.circle(cx, cy + down, 116, ink(f.linear(lighter(pal::orange, 0.3), darker(pal::orange, 0.15)), 3));
        f.circle(cx, cy + 10, 96, ink(darker(pal::green, 0.45), 3));
        const std::string face = pressed ? darker(pal::green, 0.15) : pal::green;
        f.circle(cx, cy + down + 2, 96, ink(f.radial(lighter(face, 0.35), darker(face, 0.2), 0.42, 0.3, 0.8), 3));
        f.shine(cx - 34, cy + down - 54, 38, 16, -25, pressed ? 0.3 : 0.5);
        Path t;
        // Its tip and the middle of its upright side lie at cy + down + 2, the centre of the green
        // face, so the arrow sinks with it.
        t.M(cx - 30, cy + down - 46).L(cx + 50, cy + down + 2).L(cx - 30, cy + down + 50).Z();
        f.path(t, ink(pal::white, 5));
        letters(f, cx, cy + down + 88, 30, "PLAY");
    };
}

Painter gameTitle() {
    return [](Frame& f) {
        // The hero standing on the letters.
        heroFigure(f, Hero::Nimbo, 200, 14, 92, 92);
        // The tilt covers the two words and ends before the stars; the hero stands outside it and
        // stays upright.
        f.begin(rotate(-4, f.w / 2, 100));
        letters(f, 118, 90, 84, "Sky", "#FFF27E", pal::orange);
        letters(f, 160, 166, 78, "hopper", "#FFFFFF", "#9FD8FF");
        f.end();
        f.path(starPath(40, 30, 12, 5, 5, 10), ink(pal::gold, 1.8));
        f.path(starPath(290, 120, 9, 4, 5, -10), ink(pal::gold, 1.6));
    };
}

Painter tutorialPage(int page) {
    return [page](Frame& f) {
        // The panel lies inside the part every page keeps (x 15..252, y 27..286).
        const double x = 16, y = 28, w = 235, h = 256;
        f.rect(x, y + 3, w, h - 3, 18, ink(darker(pal::blue, 0.35), 2.2));
        f.rect(x, y, w, h - 5, 18, ink(f.linear("#FFFBF0", "#FFEBC8"), 2.2));
        f.rect(x + 10, y + 10, w - 20, h - 80, 12, ink(f.linear(pal::skyTop, pal::skyBottom), 1.8));
        // ground is y + 176, 10 above the lower edge of the sky window. The platforms and figures
        // are placed from it, so they move together if the panel's height changes.
        const double cx = x + w / 2, ground = y + h - 80;
        // px is the left end and a tile counts 22 units, so three tiles make 66. Capturing by
        // reference is fine because the helper is used within this one run of the painter.
        auto platformRow = [&](double px, double py, int tiles, const char* colour) {
            f.rect(px, py, tiles * 22.0, 9, 4, ink(f.linear(lighter(colour, 0.2), darker(colour, 0.25)), 1.6));
        };
        // The page's number in a badge.
        f.circle(x + 24, y + h - 34, 14, ink(f.linear(pal::orange, darker(pal::orange, 0.2)), 2));
        // Pages count from 0 in the code and from 1 for the player.
        letters(f, x + 24, y + h - 27, 18, std::to_string(page + 1));
        switch (page) {
            case 0: {  // Tilt to steer.
                // Shrinks the phone round its own centre; read from the right: move the centre to
                // the origin, scale, move it back. The phone's span of y + 38 to y + 142 becomes y
                // + 48.4 to y + 131.6.
                f.begin(translate(cx, y + 90) + " " + scale(0.8, 0.8) + " " + translate(-cx, -(y + 90)));
                f.rect(cx - 30, y + 38, 60, 104, 10, ink(f.linear("#4A4F5C", "#262A33"), 2.4));
                f.rect(cx - 25, y + 48, 50, 80, 3, ink(f.linear(pal::skyTop, pal::skyBottom), 1.4));
                f.end();
                for (double side : {-1.0, 1.0}) {
                    Path a;
                    a.M(cx + side * 44, y + 92).L(cx + side * 70, y + 92);
                    f.path(a, line(pal::outline, 9));
                    f.path(a, line(pal::orange, 5));
                    f.path(Path().M(cx + side * 82, y + 92).L(cx + side * 68, y + 82).L(cx + side * 68, y + 102).Z().str(),
                           ink(pal::orange, 2));
                }
                // The top is 50 above the ground and the figure 36 high, so its box ends at ground
                // - 14, the top of the platform below it.
                heroFigure(f, Hero::Nimbo, cx - 18, ground - 50, 36, 36);
                platformRow(cx - 33, ground - 14, 3, pal::rock);
                break;
            }
            case 1: {  // Hop up from platform to platform.
                platformRow(x + 30, ground - 14, 3, pal::rock);
                platformRow(x + 130, ground - 70, 3, pal::ice);
                platformRow(x + 40, ground - 126, 3, pal::wood);
                heroFigure(f, Hero::Roruv, x + 140, ground - 124, 44, 44);
                Path arc;
                arc.M(x + 70, ground - 20).Q(x + 100, ground - 110, x + 150, ground - 90);
                f.path(arc, {"none", pal::white, 3, 1, "stroke-dasharray=\"6 6\""});
                break;
            }
            case 2: {  // Catch the seed-coins.
                heroFigure(f, Hero::Nimbo, x + 36, ground - 70, 56, 56);
                platformRow(x + 30, ground - 14, 3, pal::rock);
                for (int i = 0; i < 4; ++i) goldCoin(f, x + 118 + i * 24, ground - 80 - (i % 2) * 18, 10, 1 - i * 0.2);
                f.path(starPath(x + 200, ground - 130, 10, 4, 4), flat(pal::white));
                break;
            }
            case 3: {  // Power-ups.
                const PowerUp ps[] = {PowerUp::Magnet, PowerUp::Shield, PowerUp::Pie, PowerUp::Hourglass,
                                      PowerUp::Cornucopia};
                for (int i = 0; i < 5; ++i) {
                    // Three in the first row and two in the second, moved by half the spacing of
                    // 76 to centre them: offsets 42, 118 and 194, then 80 and 156.
                    const double px = x + 42 + (i % 3) * 76 + (i >= 3 ? 38 : 0), py = y + 60 + (i / 3) * 76;
                    f.circle(px, py, 28, flat(pal::white, 0.6));
                    powerUpPicture(f, ps[i], px, py, 46);
                }
                break;
            }
            case 4: {  // Keep away from spikes, snakes and boulders.
                platformRow(x + 20, ground - 14, 9, pal::rock);
                const double sx = x + 52, sy = ground - 60;
                for (int i = 0; i < 3; ++i) {
                    Path s;
                    // Spikes 12 wide, set 12 apart, so their feet touch; they stand on the
                    // platform's top at ground - 14.
                    s.M(sx - 10 + i * 12, ground - 14).L(sx - 4 + i * 12, ground - 44).L(sx + 2 + i * 12, ground - 14).Z();
                    f.path(s, ink(f.linear("#F2F5F9", "#7D8694", 0, 0, 1, 0), 1.8));
                }
                heroFigure(f, Hero::Zuvi, x + 120, sy - 40, 56, 50);
                // A red "no" sign over the spikes.
                f.circle(sx + 8, ground - 70, 24, line(pal::outline, 9));
                f.circle(sx + 8, ground - 70, 24, line(pal::red, 5));
                // The bar runs 17 either way from the ring's centre at sx + 8, ground - 70. That
                // is 17 times the root of 2, about 24, so its ends meet the ring's radius.
                f.path(Path().M(sx - 9, ground - 87).L(sx + 25, ground - 53).str(), line(pal::outline, 9));
                f.path(Path().M(sx - 9, ground - 87).L(sx + 25, ground - 53).str(), line(pal::red, 5));
                break;
            }
            // Page 5 lands here, and so would a number outside 0 to 5, for which none of the six
            // dots below would be filled.
            default: {  // Wooden platforms break.
                for (int i = 0; i < 4; ++i) {
                    const double px = x + 50 + i * 36, py = ground - 40 + (i % 2) * 6;
                    // The boards tilt by -12, -4, 4 and 12 degrees, each about its own middle, so
                    // the row bends apart at the centre without drifting.
                    f.begin(rotate((i - 1.5) * 8, px + 17, py + 5));
                    f.rect(px, py, 34, 11, 3, ink(f.linear("#D08A45", pal::woodDark), 1.8));
                    f.path(Path().M(px + 14, py).L(px + 18, py + 5).L(px + 15, py + 11).str(), line("#3E210C", 1.4));
                    f.end();
                }
                heroFigure(f, Hero::Badger, cx - 24, y + 30, 48, 48);
                for (int i = 0; i < 3; ++i)
                    f.path(Path().M(cx - 30 + i * 30, y + 84).V(y + 100).str(), line(pal::white, 2.4, 0.7));
                break;
            }
        }
        // Dots for the page, the current one filled.
        for (int i = 0; i < 6; ++i)
            f.circle(cx - 25 + i * 14 + 14, y + h - 34, 4.5, ink(i == page ? pal::orange : "#E0D2B8", 1.4));
    };
}

}  // namespace art::paint
