// The game scene's own pictures: the shaft's stone wall (a tile that repeats without seams),
// the start, continue and pause buttons, the HUD's top bar and corners, the tilt hint, the
// score marks and the two banners.
#include <cmath>
#include <functional>

#include "tools/art/paint/Painters.hpp"
#include "tools/art/paint/Shared.hpp"

namespace art::paint {

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- the shaft wall

double hash01(int a, int b) {
    unsigned h = static_cast<unsigned>(a) * 2654435761u ^ static_cast<unsigned>(b) * 2246822519u;
    h ^= h >> 13;
    h *= 3266489917u;
    h ^= h >> 16;
    return (h % 10000) / 10000.0;
}

struct Block {
    double x, y, w, h;
};

// Four rows of temple stones over 142 units; each row's blocks run on past the right edge and
// are drawn again one tile to the left, so the picture wraps around.
std::vector<Block> wallBlocks() {
    const double rows[4][2] = {{0, 36}, {36, 35}, {71, 36}, {107, 35}};
    const std::vector<std::vector<double>> widths = {{50, 44, 48}, {38, 56, 48}, {47, 49, 46}, {54, 40, 48}};
    const double starts[4] = {0, 24, 10, 35};
    std::vector<Block> out;
    for (int r = 0; r < 4; ++r) {
        double x = starts[r];
        for (double w : widths[static_cast<std::size_t>(r)]) {
            out.push_back({x, rows[r][0], w, rows[r][1]});
            x += w;
        }
    }
    return out;
}

void wallLayer(Frame& f, double dx) {
    const auto blocks = wallBlocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        const double x = b.x + dx, gap = 1.6;
        const double shade = hash01(static_cast<int>(i), 3) * 0.22;
        // Dim stone, so gold and the yellow numbers over it stand out.
        const std::string top = mix(mix(pal::stone, "#4E463D", 0.72), "#3E362E", shade);
        const std::string bottom = mix(mix(pal::stoneDark, "#302822", 0.68), "#231C16", shade);
        f.rect(x + gap / 2, b.y + gap / 2, b.w - gap, b.h - gap, 4, flat(f.linear(top, bottom)));
        // Lit upper edge and a shadowed lower edge.
        f.path(Path().M(x + 4, b.y + 2.6).H(x + b.w - 4).str(), line(lighter(top, 0.18), 1.4, 0.8));
        f.path(Path().M(x + 4, b.y + b.h - 2.4).H(x + b.w - 4).str(), line(darker(bottom, 0.3), 1.4, 0.8));
        const double r = hash01(static_cast<int>(i), 11);
        if (r < 0.2) {
            // A crack.
            const double cx = x + b.w * (0.3 + 0.4 * hash01(static_cast<int>(i), 5)), cy = b.y + 4;
            f.path(Path().M(cx, cy).L(cx + 3, cy + 6).L(cx - 1, cy + 11).L(cx + 2, cy + 16).str(),
                   line(darker(bottom, 0.35), 1.2, 0.8));
        } else if (r < 0.32) {
            // A worn carving: a spiral.
            const double cx = x + b.w / 2, cy = b.y + b.h / 2;
            Path s;
            s.M(cx, cy).A(2, 2, 0, false, true, cx + 4, cy).A(4, 4, 0, false, true, cx - 4, cy).A(6, 6, 0, false, true,
                                                                                               cx + 8, cy);
            f.path(s, line(darker(bottom, 0.3), 1.5, 0.7));
            f.path(s, {"none", lighter(top, 0.12), 0.7, 0.5, "transform=\"translate(0 1)\""});
        } else if (r < 0.55) {
            // Chips.
            for (int k = 0; k < 3; ++k)
                f.circle(x + 6 + hash01(static_cast<int>(i), 20 + k) * (b.w - 12),
                         b.y + 6 + hash01(static_cast<int>(i), 30 + k) * (b.h - 12), 1 + k * 0.3,
                         flat(darker(bottom, 0.25), 0.7));
        }
        // Moss along some top edges, hanging down a little.
        if (hash01(static_cast<int>(i), 17) < 0.45) {
            const double mx = x + b.w * (0.15 + 0.4 * hash01(static_cast<int>(i), 19)), len = 10 + 10 * r;
            Path m;
            m.M(mx, b.y + 0.5).H(mx + len);
            for (int k = 3; k >= 0; --k) {
                const double px = mx + len * k / 4.0, drop = 2.5 + 3 * hash01(static_cast<int>(i), 40 + k);
                m.Q(px + len / 8, b.y + 1 + drop, px, b.y + 1.5);
            }
            m.Z();
            f.path(m, flat(f.linear(mix(pal::moss, "#3E5F27", 0.35), "#355322"), 0.9));
        }
    }
}

// ---- buttons

// A raised round-cornered button: a darker lip below, the face with a gradient and a
// highlight. Pressed: darker and 2 units lower, over a thinner lip.
void raisedPanel(Frame& f, double x, double y, double w, double h, double r, const std::string& colour, bool pressed,
                 double lip = 5) {
    const double down = pressed ? 2 : 0;
    const std::string face = pressed ? darker(colour, 0.15) : colour;
    f.rect(x, y + lip, w, h, r, ink(darker(colour, 0.45)));
    f.rect(x, y + down, w, h, r, ink(f.linear(lighter(face, 0.25), darker(face, 0.12))));
    f.rect(x + 5, y + down + 4, w - 10, h * 0.34, r * 0.7, flat(pal::white, pressed ? 0.18 : 0.28));
}

void playTriangle(Frame& f, double cx, double cy, double size) {
    Path t;
    t.M(cx - size * 0.38, cy - size * 0.5).L(cx + size * 0.52, cy).L(cx - size * 0.38, cy + size * 0.5).Z();
    f.path(t, ink(pal::white, 3));
}

// ---- HUD

// The top bar's profile: a dark carved beam with a gold trim and a shadow under it.
void hudBar(Frame& f, double x0, double x1, double bottom) {
    f.rect(x0, bottom, x1 - x0, 10, 0, flat(f.linearStops({{0, "#000000", 0.35}, {1, "#000000", 0}})));
    f.rect(x0, -4, x1 - x0, bottom + 4, 0, flat(f.linear("#6B5138", "#3B2A1C")));
    f.path(Path().M(x0, bottom - 6).H(x1).str(), line(pal::goldDark, 2));
    f.path(Path().M(x0, bottom - 8.2).H(x1).str(), line(pal::gold, 1, 0.7));
    f.path(Path().M(x0, 3).H(x1).str(), line("#8A6A49", 1.2, 0.7));
    f.path(Path().M(x0, bottom).H(x1).str(), line(pal::outline, 2));
}

void coinIcon(Frame& f, double cx, double cy, double r) {
    f.circle(cx, cy + 1.2, r, ink(pal::goldDark, 1.6));
    f.circle(cx, cy, r, ink(f.linear(pal::gold, pal::goldDark), 1.6));
    f.circle(cx, cy, r * 0.62, line(darker(pal::goldDark, 0.15), 1.2, 0.8));
    seedMark(f, cx, cy, r * 0.5);
    f.shine(cx - r * 0.35, cy - r * 0.45, r * 0.3, r * 0.16, -30, 0.8);
}

// A curved arrow around (cx, cy) from angle a0 to a1 (degrees), head at a1.
void curvedArrow(Frame& f, double cx, double cy, double radius, double a0, double a1, const std::string& colour) {
    auto at = [&](double a) {
        const double t = a * kPi / 180;
        return std::pair<double, double>{cx + radius * std::cos(t), cy + radius * std::sin(t)};
    };
    const auto [x0, y0] = at(a0);
    const auto [x1, y1] = at(a1);
    const std::string arc =
        Path().M(x0, y0).A(radius, radius, 0, false, a1 > a0, x1, y1).str();
    f.path(arc, line(pal::outline, 9));
    f.path(arc, line(colour, 5));
    // The head, pointing along the arc.
    const double dir = (a1 + (a1 > a0 ? 90 : -90)) * kPi / 180;
    const double nx = std::cos(dir), ny = std::sin(dir), px = -ny, py = nx;
    Path head;
    head.M(x1 + nx * 9, y1 + ny * 9).L(x1 + px * 7.5, y1 + py * 7.5).L(x1 - px * 7.5, y1 - py * 7.5).Z();
    f.path(head, ink(colour, 2));
}

void phone(Frame& f, double cx, double cy, double angle, double opacity) {
    f.begin(rotate(angle, cx, cy), opacity);
    f.rect(cx - 30, cy - 52, 60, 104, 10, ink(f.linear("#4A4F5C", "#262A33"), 2.4));
    f.rect(cx - 25, cy - 42, 50, 80, 3, ink(f.linear(pal::skyTop, pal::skyBottom), 1.4));
    // A platform and a tiny hero on the screen.
    f.rect(cx - 14, cy + 18, 28, 5, 2, ink(f.linear(pal::wood, pal::woodDark), 1));
    f.circle(cx, cy + 9, 8, ink(f.radial("#FFFFFF", "#9FD2F4"), 1.2));
    f.circle(cx - 2.5, cy + 7.5, 1.6, flat(pal::outline));
    f.circle(cx + 2.5, cy + 7.5, 1.6, flat(pal::outline));
    f.circle(cx, cy + 46, 3, ink("#3A3F4A", 1));
    f.shine(cx - 16, cy - 34, 6, 3, -40, 0.5);
    f.end();
}

void dashedLine(Frame& f, double y, double x0, double x1, const std::string& colour) {
    for (double x = x0; x < x1; x += 16) {
        const std::string d = Path().M(x, y).H(std::min(x + 9, x1)).str();
        f.path(d, line(pal::outline, 5));
        f.path(d, line(colour, 2.6));
    }
}

void flag(Frame& f, double poleX, double top, double bottom, const std::string& colour, bool star) {
    f.path(Path().M(poleX, top).V(bottom).str(), line(pal::outline, 4));
    f.path(Path().M(poleX, top).V(bottom).str(), line("#E8E8EE", 2));
    Path cloth;
    cloth.M(poleX - 1, top + 1).Q(poleX - 12, top - 2, poleX - 24, top + 3).L(poleX - 19, top + 8.5).L(poleX - 24, top + 14)
        .Q(poleX - 12, top + 9, poleX - 1, top + 13).Z();
    f.path(cloth, ink(f.linear(lighter(colour, 0.2), darker(colour, 0.15)), 1.6));
    if (star) f.path(starPath(poleX - 11, top + 7, 4, 1.8, 5), ink(pal::white, 0.9));
    f.circle(poleX, top - 1, 2.4, ink(pal::gold, 1.2));
}

}  // namespace

Painter stoneTile() {
    return [](Frame& f) {
        f.rect(0, 0, f.w, f.h, 0, flat("#2A2119"));
        for (double dx : {-142.0, 0.0}) wallLayer(f, dx);
    };
}

Painter startButton(bool pressed) {
    return [pressed](Frame& f) {
        const double cx = f.w / 2, cy = 55, r = 52, down = pressed ? 2 : 0;
        const std::string face = pressed ? darker(pal::green, 0.15) : pal::green;
        f.circle(cx, cy + 6, r, ink(darker(pal::green, 0.45), 2.4));
        f.circle(cx, cy + down, r, ink(f.radial(lighter(face, 0.35), darker(face, 0.2), 0.42, 0.3, 0.8), 2.4));
        f.circle(cx, cy + down, r - 8, line(lighter(face, 0.4), 2.4, 0.6));
        f.shine(cx - 18, cy + down - 28, 20, 9, -25, pressed ? 0.3 : 0.5);
        playTriangle(f, cx + 4, cy + down, 44);
    };
}

Painter continueButton(bool pressed) {
    return [pressed](Frame& f) {
        raisedPanel(f, 3, 3, f.w - 6, f.h - 12, 22, pal::orange, pressed, 6);
        const double down = pressed ? 2 : 0;
        letters(f, f.w / 2, 33 + down, 24, "CONTINUE?");
        // The round window the countdown number shows in: dark, so the white number reads.
        f.circle(f.w / 2, f.h / 2 + down, 31, ink(f.radial("#8A4A1C", "#4A2208", 0.5, 0.4, 0.7), 2.4));
        f.circle(f.w / 2, f.h / 2 + down, 35, line(darker(pal::orange, 0.3), 2, 0.8));
        f.shine(f.w / 2 - 12, f.h / 2 + down - 19, 9, 4, -25, 0.25);
        // Hearts on both sides: a second chance.
        for (double side : {-1.0, 1.0}) heart(f, f.w / 2 + side * 66, f.h / 2 + 8 + down, 13);
    };
}

Painter pauseButton(bool pressed) {
    return [pressed](Frame& f) {
        const double down = pressed ? 2 : 0;
        const std::string face = pressed ? darker(pal::blue, 0.18) : pal::blue;
        const std::string tab = roundRectPath(4, -14, f.w - 8, f.h + 6, 16);
        f.path(tab, ink(darker(pal::blue, 0.45), 2.2));
        f.begin(translate(0, down - 4));
        f.path(tab, ink(f.linear(lighter(face, 0.3), darker(face, 0.1)), 2.2));
        f.end();
        for (double side : {-1.0, 1.0})
            f.rect(f.w / 2 + side * 8 - 4, 12 + down, 8, 22, 3, ink(pal::white, 2));
    };
}

Painter hudTop() {
    return [](Frame& f) { hudBar(f, -2, f.w + 2, 30); };
}

Painter hudCorner(bool right) {
    return [right](Frame& f) {
        f.begin(right ? mirrorX(f.w) : std::string());
        // A plaque hanging from the top edge whose inner end is finished: a rounded end with a
        // gold band and a rivet, so it looks whole on its own (the menus' coin corner) and the
        // HUD's top bar runs on from under it.
        const double end = f.w - 4;  // the inner end
        f.path(roundRectPath(-4, 28, f.w - 10, 22, 14), flat(f.linearStops({{0, "#000000", 0.3}, {1, "#000000", 0}})));
        const std::string plaque = Path().M(-4, -4).H(end).V(22).Q(end, 30, end - 8, 30).H(f.w - 14)
                                       .Q(f.w - 22, 30, f.w - 26, 38).Q(f.w - 30, 46, f.w - 42, 46).H(8)
                                       .Q(-4, 46, -4, 34).Z().str();
        f.path(plaque, flat(f.linear("#6B5138", "#3B2A1C")));
        f.path(Path().M(f.w - 18, 24).H(end - 8).str(), line(pal::goldDark, 2));
        f.path(Path().M(f.w - 18, 21.8).H(end - 8).str(), line(pal::gold, 1, 0.7));
        f.path(Path().M(-4, 3).H(end - 2).str(), line("#8A6A49", 1.2, 0.7));
        // The band round the end, and its rivet.
        f.path(Path().M(end - 7, -4).V(26).str(), line(darker(pal::goldDark, 0.25), 3.2));
        f.path(Path().M(end - 7, -4).V(26).str(), line(pal::gold, 1.4, 0.9));
        f.circle(end - 7, 13, 2.2, ink(pal::gold, 1));
        f.path(Path().M(end, -4).V(22).Q(end, 30, end - 8, 30).H(f.w - 14).Q(f.w - 22, 30, f.w - 26, 38)
                   .Q(f.w - 30, 46, f.w - 42, 46).H(8).Q(-4, 46, -4, 34).str(),
               line(pal::outline, 2));
        f.end();
        // The window the number shows in, and its icon.
        const double wx = right ? 26 : 17;
        f.rect(wx, 6, 76, 28, 12, ink(f.linear("#2A1E14", "#4A3726"), 1.8));
        f.rect(wx + 3, 8, 70, 8, 4, flat(pal::white, 0.08));
        if (right) {
            coinIcon(f, 106, 20, 10);
        } else {
            // A little mountain with a flag: how high the hero got.
            Path m;
            m.M(2, 34).L(9, 19).L(13, 25).L(16, 21).L(21, 34).Z();
            f.path(m, ink(f.linear("#C8C8D0", "#7C7C88"), 1.4));
            f.path(Path().M(9, 19).V(9).str(), line(pal::outline, 1.6));
            f.path(Path().M(9, 9).L(15, 11.5).L(9, 14).Z().str(), ink(pal::red, 1.2));
        }
    };
}

Painter tiltHint() {
    return [](Frame& f) {
        const double cx = f.w / 2, cy = f.h / 2 + 4;
        f.ellipse(cx, cy + 2, 108, 80, flat(pal::outline, 0.35));
        phone(f, cx, cy, 18, 0.35);
        phone(f, cx, cy, -18, 1);
        curvedArrow(f, cx, cy + 20, 92, 200, 240, pal::orange);
        curvedArrow(f, cx, cy + 20, 92, -20, -60, pal::orange);
    };
}

Painter scoreLine(bool best) {
    return [best](Frame& f) {
        const std::string colour = best ? pal::gold : "#BFE6FF";
        dashedLine(f, f.h - 6, 4, f.w - 14, colour);
        flag(f, f.w - 6, 5, f.h - 2, best ? pal::red : pal::blue, best);
    };
}

Painter gameOverBanner() {
    return [](Frame& f) {
        ribbon(f, 2, 2, f.w - 4, f.h - 5, pal::red);
        letters(f, f.w / 2, f.h / 2 + 8, 25, "GAME OVER");
    };
}

Painter newHighScoreBanner() {
    return [](Frame& f) {
        const double cx = f.w / 2;
        // Rays behind.
        for (int i = 0; i < 12; ++i) {
            const double a = i * 30 * kPi / 180;
            Path ray;
            ray.M(cx, 44).L(cx + std::cos(a - 0.12) * 130, 44 + std::sin(a - 0.12) * 60)
                .L(cx + std::cos(a + 0.12) * 130, 44 + std::sin(a + 0.12) * 60).Z();
            f.path(ray, flat(pal::gold, 0.35));
        }
        f.path(starPath(cx, 26, 24, 11, 5), ink(f.linear(pal::gold, pal::goldDark), 2.2));
        f.shine(cx - 6, 16, 5, 2.5, -30, 0.8);
        ribbon(f, 4, 42, f.w - 8, 38, pal::blue);
        letters(f, cx, 70, 25, "NEW HIGH SCORE!");
        for (double side : {-1.0, 1.0}) f.path(starPath(cx + side * 52, 22, 9, 4, 5, side * 15), ink(pal::gold, 1.6));
    };
}

Painter progressBar() {
    return [](Frame& f) {
        const double cx = f.w / 2;
        f.rect(cx - 6.5, 3, 13, 158, 6.5, ink(f.linear("#3B2A1C", "#6B5138", 0, 0, 1, 0), 2));
        f.rect(cx - 3.5, 6, 7, 152, 3.5, flat(f.linear("#FFE9A8", "#7EC8F2"), 0.85));
        for (int i = 1; i < 8; ++i) f.path(Path().M(cx - 3.5, 6 + i * 19).H(cx + 3.5).str(), line(pal::outline, 1, 0.5));
        // The goal at the bottom: a gold star.
        f.path(starPath(cx, 166, 11.5, 5.5, 5), ink(f.linear(pal::gold, pal::goldDark), 1.8));
        f.shine(cx - 3, 162, 2.5, 1.4, -30, 0.8);
    };
}

}  // namespace art::paint
