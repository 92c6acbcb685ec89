// The shop: tabs, the shine over a bought cell, holders, the heroes' icons, the power-up
// cards, the gift, no-ads and revive icons, coin packs from a few coins to a treasure chest,
// and the upgrade level bullets.
#include <cmath>

#include "tools/art/paint/Painters.hpp"
#include "tools/art/paint/Shared.hpp"

namespace art::paint {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A rounded card behind an icon.
void card(Frame& f, double x, double y, double w, double h, const std::string& colour) {
    // The dark base reaches down to y + h and the face stops at y + h - 4, so a strip of 4 units
    // shows below as the card's thickness. Both stay inside the given box, apart from the outline.
    f.rect(x, y + 3, w, h - 3, 14, ink(darker(colour, 0.4)));
    f.rect(x, y, w, h - 4, 14, ink(f.linear(lighter(colour, 0.55), lighter(colour, 0.2))));
    f.rect(x + 6, y + 4, w - 12, (h - 4) * 0.3, 9, flat(pal::white, 0.45));
}

// Splits the count over the stacks by integer division: 16 coins give 4, 8 and 4, while 3 or fewer
// make a single stack. Counts above 3 should be multiples of four if every coin is to appear.
void coinPile(Frame& f, double cx, double bottom, int count, double r) {
    // Stacks side by side, the middle one highest.
    const int stacks = count <= 3 ? 1 : 3;
    for (int s = 0; s < stacks; ++s) {
        // Centres the stacks on cx. The spacing of 1.9r is just under a coin's width of 2r, so
        // neighbours overlap slightly.
        const double x = cx + (s - (stacks - 1) / 2.0) * r * 1.9;
        const int n = stacks == 1 ? count : (s == 1 ? count / 2 : count / 4);
        // Built from the bottom up, so each coin covers part of the one below and leaves its edge
        // showing. With r = 14 each step rises 5.88.
        for (int i = 0; i < n; ++i) {
            const double y = bottom - r * 0.5 - i * r * 0.42;
            f.ellipse(x, y + r * 0.18, r, r * 0.42, ink("#B27800", 1.6));
            f.ellipse(x, y, r, r * 0.42, ink(f.linear(pal::gold, pal::goldDark), 1.6));
        }
        // The same height as the last coin in the loop, so the ring lands on the top face.
        const double top = bottom - r * 0.5 - (n - 1) * r * 0.42;
        f.ellipse(x, top, r * 0.6, r * 0.22, line("#C98A00", 1.2));
    }
}

void sack(Frame& f, double cx, double bottom, double w) {
    const double h = w * 0.95;
    Path bag;
    bag.M(cx - w * 0.18, bottom - h * 0.78).Q(cx - w * 0.55, bottom - h * 0.5, cx - w * 0.46, bottom - h * 0.12)
        .Q(cx - w * 0.4, bottom, cx, bottom).Q(cx + w * 0.4, bottom, cx + w * 0.46, bottom - h * 0.12)
        .Q(cx + w * 0.55, bottom - h * 0.5, cx + w * 0.18, bottom - h * 0.78).Z();
    f.path(bag, ink(f.radial("#E8C48A", "#9A6A32", 0.4, 0.3, 0.8), 2));
    // The tied neck with coins peeking out.
    goldCoin(f, cx - w * 0.08, bottom - h * 0.86, w * 0.1, 0.6);
    goldCoin(f, cx + w * 0.1, bottom - h * 0.9, w * 0.1, 1);
    f.ellipse(cx, bottom - h * 0.78, w * 0.24, w * 0.07, ink("#7A4A21", 1.8));
    f.circle(cx, bottom - h * 0.38, w * 0.2, ink(f.linear(pal::gold, pal::goldDark), 1.6));
    seedMark(f, cx, bottom - h * 0.38, w * 0.12);
    f.shine(cx - w * 0.24, bottom - h * 0.55, w * 0.08, w * 0.14, 20, 0.5);
}

void crown(Frame& f, double cx, double bottom, double w) {
    Path c;
    // Three points with the middle one tallest, 0.5w against 0.4w at the sides, and valleys at
    // 0.2w.
    c.M(cx - w / 2, bottom).L(cx - w / 2, bottom - w * 0.4).L(cx - w * 0.25, bottom - w * 0.2).L(cx, bottom - w * 0.5)
        .L(cx + w * 0.25, bottom - w * 0.2).L(cx + w / 2, bottom - w * 0.4).L(cx + w / 2, bottom).Z();
    f.path(c, ink(f.linear(pal::gold, pal::goldDark), 1.8));
    f.circle(cx, bottom - w * 0.14, w * 0.07, ink(pal::red, 1.2));
}

}  // namespace

Painter tabButton(bool pressed) {
    // The flag is captured by value because the painter runs after this function has returned.
    return [pressed](Frame& f) {
        const std::string colour = pressed ? lighter(pal::orange, 0.1) : darker(pal::orange, 0.2);
        // The outline closes 2 units below the frame, so the tab looks open at the bottom.
        const std::string tab = Path().M(2, f.h + 2).V(16).Q(2, 3, 15, 3).H(f.w - 15).Q(f.w - 2, 3, f.w - 2, 16)
                                    .V(f.h + 2).Z().str();
        f.path(tab, ink(f.linear(lighter(colour, 0.25), colour)));
        f.rect(10, 7, f.w - 20, 10, 5, flat(pal::white, pressed ? 0.4 : 0.2));
    };
}

Painter shineRays() {
    return [](Frame& f) {
        const double cx = f.w / 2, cy = f.h / 2;
        for (int i = 0; i < 12; ++i) {
            // Rays stand 30 degrees apart. Each spans 0.13 radians to either side, about 15
            // degrees in all, so rays and gaps are nearly equal in width.
            const double a = i * 30 * kPi / 180;
            Path ray;
            ray.M(cx, cy).L(cx + std::cos(a - 0.13) * 52, cy + std::sin(a - 0.13) * 52)
                .L(cx + std::cos(a + 0.13) * 52, cy + std::sin(a + 0.13) * 52).Z();
            f.path(ray, flat(f.radialStops({{0, "#FFFFFF", 0.95}, {1, pal::gold, 0.1}}, 0.5, 0.5, 0.5)));
        }
        // The glow and the star come after the rays to cover the point where they all meet.
        f.circle(cx, cy, 20, flat(f.radialStops({{0, "#FFFFFF", 1}, {1, "#FFF3B0", 0}})));
        f.path(starPath(cx, cy, 12, 3, 4), flat(pal::white));
    };
}

Painter amountHolder() {
    return [](Frame& f) {
        f.rect(2, 4, f.w - 4, f.h - 6, 14, ink(darker(pal::blue, 0.4)));
        f.rect(2, 2, f.w - 4, f.h - 8, 14, ink(f.linear(lighter(pal::blue, 0.25), pal::blue)));
        // The light panel starts at 30, clear of the coin, which spans 7 to 27 above it. Its
        // height is f.h - 44, so the frame must be taller than that.
        f.rect(8, 30, f.w - 16, f.h - 44, 9, ink(f.linear("#FFF9EC", "#FFE9C2"), 1.6));
        goldCoin(f, f.w / 2, 17, 10, 1);
    };
}

Painter allHeroes() {
    return [](Frame& f) {
        // Painted from back to front: the first two stand with their feet at 58, the next two at
        // 82, and Nimbo at 84 in front of them all. Reordering the calls changes who is hidden.
        heroFigure(f, Hero::Bat, 56, 0, 50, 58);
        heroFigure(f, Hero::Roruv, 4, 2, 48, 56);
        heroFigure(f, Hero::Zuvi, 66, 32, 44, 50);
        heroFigure(f, Hero::Badger, 2, 34, 44, 48);
        heroFigure(f, Hero::Nimbo, 30, 26, 56, 58);
    };
}

Painter powerUpIcon(PowerUp p) {
    return [p](Frame& f) {
        card(f, 2, 2, f.w - 4, f.h - 4, "#7EC8F2");
        // Raised by one unit because the card's face sits a little above the middle of the frame,
        // its lower strip being taken by the base.
        powerUpPicture(f, p, f.w / 2, f.h / 2 - 1, f.h * 0.7);
    };
}

Painter giftIcon() {
    return [](Frame& f) {
        const double cx = f.w / 2;
        f.rect(cx - 34, 44, 68, 50, 6, ink(f.linear("#FF7A6E", "#C8281E")));
        // The lid is 4 units wider than the box on each side and overlaps its top, from 44 to 48,
        // so no gap shows between them.
        f.rect(cx - 38, 32, 76, 16, 5, ink(f.linear("#FF8F84", "#D8382E")));
        f.rect(cx - 7, 32, 14, 62, 0, ink(f.linear(pal::gold, pal::goldDark), 1.6));
        for (double side : {-1.0, 1.0}) {
            Path bow;
            bow.M(cx, 32).Q(cx + side * 30, 4, cx + side * 22, 26).Q(cx + side * 14, 32, cx, 32).Z();
            f.path(bow, ink(f.linear(pal::gold, pal::goldDark), 1.8));
        }
        f.circle(cx, 31, 6, ink(pal::gold, 1.6));
        f.shine(cx - 22, 54, 6, 10, 10, 0.35);
        // The share badge in the corner.
        f.circle(cx + 32, 76, 15, ink(f.linear(lighter(pal::blue, 0.3), pal::blue), 2));
        // Offsets from the badge's centre. The second point is the corner where the two strokes
        // meet, so the order matters to the line; the dots then cover its ends and the corner.
        const double pts[][2] = {{5, -5}, {-5, 0}, {5, 5}};
        Path l;
        l.M(cx + 32 + pts[0][0], 76 + pts[0][1]).L(cx + 32 + pts[1][0], 76 + pts[1][1]).L(cx + 32 + pts[2][0],
                                                                                      76 + pts[2][1]);
        f.path(l, line(pal::white, 2));
        for (const auto& p : pts) f.circle(cx + 32 + p[0], 76 + p[1], 2.8, flat(pal::white));
    };
}

Painter noAdsIcon() {
    return [](Frame& f) {
        const double cx = f.w / 2, cy = f.h / 2;
        f.rect(cx - 34, cy - 25, 68, 48, 7, ink(f.linear("#5A6070", "#2E323C")));
        f.rect(cx - 28, cy - 19, 56, 36, 3, ink(f.linear("#FFF3B0", "#FFC85A"), 1.4));
        f.text(cx, cy + 9, 27, "ADS", pal::outline, 0);
        // Ring and bar are each stroked twice, dark at 10 and then red at 6.5, which leaves a dark
        // edge of 1.75 on both sides.
        f.circle(cx, cy, 42, line(pal::outline, 10));
        f.circle(cx, cy, 42, line(pal::red, 6.5));
        // Ends 29 along each axis lie about 41 from the centre, within the stroke of the ring at
        // 42. If the ring's radius changes, these ends must move with it.
        f.path(Path().M(cx - 29, cy - 29).L(cx + 29, cy + 29).str(), line(pal::outline, 10));
        f.path(Path().M(cx - 29, cy - 29).L(cx + 29, cy + 29).str(), line(pal::red, 6.5));
    };
}

Painter coinPack(int size) {
    return [size](Frame& f) {
        const double cx = f.w / 2, bottom = f.h - 10;
        f.ellipse(cx, bottom + 2, f.w * 0.36, 5, flat(pal::outline, 0.2));
        // Sizes 0 to 3 have their own pictures, and any other value gets the largest chest with
        // the crown. The shadow is already down, so the goods stand on it.
        switch (size) {
            case 0:
                // Three coins make a single stack, moved left to leave room for the coin standing
                // beside it.
                coinPile(f, cx - 10, bottom, 3, 14);
                goldCoin(f, cx + 20, bottom - 18, 15, 1);
                break;
            case 1: coinPile(f, cx, bottom, 16, 14); break;
            case 2: sack(f, cx, bottom, 70); break;
            case 3: chest(f, cx, bottom, 74); break;
            default:
                chest(f, cx, bottom, 84);
                // The chest is 84 wide and 42 high, so at 58 above the ground the crown sits over
                // the right corner of the open lid.
                crown(f, cx + 30, bottom - 58, 26);
                f.path(starPath(cx - 40, bottom - 70, 7, 3, 4), flat(pal::white));
                f.path(starPath(cx + 48, bottom - 18, 5, 2, 4), flat(pal::white));
                break;
        }
    };
}

Painter reviveIcon() {
    return [](Frame& f) {
        const double cx = f.w / 2, cy = f.h / 2 + 4;
        for (double side : {-1.0, 1.0}) {
            Path wing;
            // The wing's root is 18 from the centre while the heart, painted next, reaches about
            // 21 at its widest, so the upper part of the joint is hidden.
            wing.M(cx + side * 18, cy - 8).Q(cx + side * 46, cy - 34, cx + side * 50, cy - 12)
                .Q(cx + side * 44, cy - 6, cx + side * 46, cy + 2).Q(cx + side * 38, cy + 4, cx + side * 38, cy + 10)
                .Q(cx + side * 26, cy + 8, cx + side * 18, cy + 4).Z();
            f.path(wing, ink(f.linear("#FFFFFF", "#DDEBFF"), 1.8));
        }
        heart(f, cx, cy, 36);
        // Two strokes in one path, both 18 long and crossing at cy - 1, form the plus sign.
        f.path(Path().M(cx, cy - 10).V(cy + 8).M(cx - 9, cy - 1).H(cx + 9).str(), line(pal::white, 4.5));
    };
}

Painter upgradeBullet(bool on) {
    return [on](Frame& f) {
        const double c = f.w / 2;
        // The radius comes from the width alone, so the frame is expected to be square. Stopping 2
        // units short of the edge leaves room for the outline.
        f.circle(c, c, c - 2, ink(on ? f.radial("#B6F08A", "#3E9A2E", 0.4, 0.3, 0.8) : f.linear("#BDB5A8", "#8A8275"), 1.8));
        if (on) f.shine(c - 3, c - 4, 3.5, 2, -30, 0.8);
        else f.circle(c, c, c - 6, flat("#6E675C", 0.5));
    };
}

}  // namespace art::paint
