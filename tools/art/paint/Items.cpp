// Pickups and their effects: the spinning seed-coin, the five power-ups (in a soft glow so
// they read as things to catch), the collect burst, the flying golden melon, the magnet's
// rings, sparkles and the shield's orbiting stars.
#include <cmath>

#include "tools/art/paint/Painters.hpp"
#include "tools/art/paint/Shared.hpp"

namespace art::paint {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Every angle below is worked out in degrees and converted here just before std::cos or std::sin.
// As y grows downwards in these pictures, a growing angle runs clockwise on screen.
double rad(double deg) { return deg * kPi / 180; }

void glow(Frame& f, double cx, double cy, double r) {
    // The last stop keeps the colour of the one before and only drops its alpha to 0, so the disc
    // melts away at radius r with no visible rim. It must be drawn before the picture it
    // surrounds.
    f.circle(cx, cy, r, flat(f.radialStops({{0, "#FFFFFF", 0.85}, {0.6, "#FFF6C8", 0.45}, {1, "#FFF6C8", 0}})));
}

// As in the other pictures here, s is the nominal size and the offsets are fractions of it around
// (cx, cy). Stroke widths are plain numbers, so outlines look heavier when s is small.
void cornucopiaPicture(Frame& f, double cx, double cy, double s) {
    // Coins spilling out of the mouth first, so the horn's rim lies over them.
    goldCoin(f, cx + s * 0.36, cy + s * 0.28, s * 0.13, 1);
    goldCoin(f, cx + s * 0.42, cy - s * 0.02, s * 0.13, 0.55);
    goldCoin(f, cx + s * 0.22, cy + s * 0.36, s * 0.12, 1);
    Path horn;
    horn.M(cx - s * 0.42, cy - s * 0.36)
        .C(cx - s * 0.52, cy - s * 0.1, cx - s * 0.3, cy + s * 0.3, cx + s * 0.08, cy + s * 0.3)
        .L(cx + s * 0.2, cy - s * 0.28)
        .C(cx - s * 0.05, cy - s * 0.18, cx - s * 0.3, cy - s * 0.2, cx - s * 0.42, cy - s * 0.36)
        .Z();
    f.path(horn, ink(f.linear("#F2B45A", "#A8621E"), 1.8));
    // Wicker bands.
    for (int i = 1; i <= 3; ++i) {
        const double t = i / 4.0;
        // With t at 0.25, 0.5 and 0.75, the bands start near cx - 0.28 s, cx - 0.15 s and cx -
        // 0.01 s, which keeps them short of the mouth.
        const double x = cx - s * 0.42 + t * s * 0.55;
        f.path(Path().M(x - s * 0.02, cy - s * 0.34 + t * s * 0.08).Q(x - s * 0.1, cy, x + s * 0.02, cy + s * 0.12 + t * s * 0.15).str(),
               line("#8A4E1A", 1.3, 0.8));
    }
    // The mouth is centred on the midpoint of the horn's straight right edge, (0.08, 0.3) to (0.2,
    // -0.28) in units of s, and is about as long. Changing that edge means moving this ellipse
    // too.
    f.ellipse(cx + s * 0.14, cy + s * 0.01, s * 0.1, s * 0.3, ink(f.linear("#7A4016", "#4E2509"), 1.8), -12);
    f.circle(cx - s * 0.42, cy - s * 0.36, s * 0.05, ink("#F2B45A", 1.2));
    f.shine(cx - s * 0.2, cy - s * 0.1, s * 0.12, s * 0.05, 30, 0.6);
}

void hourglassPicture(Frame& f, double cx, double cy, double s) {
    // Both are half extents: the glass spans 2w by 2h and narrows to 0.12 w either side of the
    // centre at the waist.
    const double w = s * 0.34, h = s * 0.42;
    Path glass;
    glass.M(cx - w, cy - h).C(cx - w, cy - h * 0.2, cx - w * 0.15, cy - h * 0.15, cx - w * 0.12, cy)
        .C(cx - w * 0.15, cy + h * 0.15, cx - w, cy + h * 0.2, cx - w, cy + h).H(cx + w)
        .C(cx + w, cy + h * 0.2, cx + w * 0.15, cy + h * 0.15, cx + w * 0.12, cy)
        .C(cx + w * 0.15, cy - h * 0.15, cx + w, cy - h * 0.2, cx + w, cy - h).Z();
    f.path(glass, ink(f.linearStops({{0, "#E8FBFF", 0.9}, {1, "#9EDCF2", 0.9}}, 0, 0, 1, 0), 1.6));
    // Sand: some left above, a heap below, a thin stream.
    Path top;
    top.M(cx - w * 0.7, cy - h * 0.45).Q(cx, cy - h * 0.35, cx + w * 0.7, cy - h * 0.45).Q(cx + w * 0.4, cy - h * 0.1, cx,
                                                                                         cy - h * 0.02)
        .Q(cx - w * 0.4, cy - h * 0.1, cx - w * 0.7, cy - h * 0.45).Z();
    f.path(top, flat(f.linear(pal::gold, pal::goldDark)));
    Path heap;
    heap.M(cx - w * 0.85, cy + h * 0.95).Q(cx, cy + h * 0.2, cx + w * 0.85, cy + h * 0.95).Z();
    f.path(heap, flat(f.linear(pal::gold, pal::goldDark)));
    // The stream is drawn after the heap and ends at cy + 0.6 h, just inside the heap, whose curve
    // peaks at about cy + 0.575 h. A shorter stream would hang in the air.
    f.path(Path().M(cx, cy).V(cy + h * 0.6).str(), line(pal::goldDark, 1.2));
    f.shine(cx - w * 0.55, cy - h * 0.55, w * 0.12, h * 0.22, 10, 0.8);
    // Each plate's centre lies half its height beyond the glass, so its inner edge meets the glass
    // end exactly. The plates bring the whole picture to 1.08 s in height, slightly more than s.
    for (double y : {cy - h - s * 0.06, cy + h + s * 0.06}) {
        f.rect(cx - w * 1.3, y - s * 0.06, w * 2.6, s * 0.12, s * 0.04, ink(f.linear("#D08A45", pal::woodDark), 1.6));
    }
}

void magnetPicture(Frame& f, double cx, double cy, double s) {
    // R and r are the outer and inner radii of the bend, so each leg is R - r = 0.22 s wide; top
    // is the height of the arcs' shared centre, not of the highest point.
    const double R = s * 0.38, r = s * 0.16, top = cy - s * 0.08;
    // A horseshoe opening downwards.
    Path u;
    // One closed outline: up the left leg, over the outer arc, down the right leg, then back along
    // the inner arc. The inner arc sweeps the opposite way because it is travelled from right to
    // left.
    u.M(cx - R, top + s * 0.36).V(top).A(R, R, 0, false, true, cx + R, top).V(top + s * 0.36).H(cx + r).V(top)
        .A(r, r, 0, false, false, cx - r, top).V(top + s * 0.36).Z();
    f.path(u, ink(f.linear("#FF7468", "#B8231A"), 1.8));
    for (double side : {-1.0, 1.0}) {
        // The rectangle is placed by its left edge, so the left tip starts at the outer radius and
        // the right tip at the inner one. Both then cover their leg's full width.
        const double x = side < 0 ? cx - R : cx + r;
        f.rect(x, top + s * 0.28, R - r, s * 0.16, 1.5, ink(f.linear("#FFFFFF", "#A9B2C0"), 1.6));
    }
    f.shine(cx - R * 0.55, top - R * 0.45, R * 0.3, R * 0.1, -40, 0.7);
    // Pull lines.
    for (double side : {-1.0, 1.0}) {
        const double x = cx + side * (R + r) / 2;
        f.path(Path().M(x - s * 0.05, top + s * 0.52).L(x, top + s * 0.6).L(x + s * 0.05, top + s * 0.52).str(),
               line(pal::outline, 1.3, 0.7));
    }
}

void piePicture(Frame& f, double cx, double cy, double s) {
    const double w = s * 0.46;
    Path tin;
    tin.M(cx - w, cy).L(cx - w * 0.8, cy + s * 0.3).H(cx + w * 0.8).L(cx + w, cy).Z();
    f.path(tin, ink(f.linear("#F0B762", "#B8741F"), 1.8));
    for (int i = 0; i < 5; ++i) {
        const double x = cx - w * 0.7 + i * w * 0.35;
        f.path(Path().M(x, cy + s * 0.05).L(x - s * 0.02, cy + s * 0.25).str(), line("#9A5A18", 1.2, 0.7));
    }
    // Cream, puffed up like a cloud.
    Path cream;
    cream.M(cx - w * 1.05, cy + s * 0.02);
    const double bumpsX[] = {-0.75, -0.35, 0.05, 0.45, 0.85};
    // Each puff ends 0.2 w past its centre, and the centres are 0.4 w apart, so the next control
    // point stands right above that end. The last puff ends at 0.85 + 0.2 = 1.05 w, from where the
    // outline drops straight to the rim.
    for (double b : bumpsX) cream.Q(cx + (b - 0.2) * w, cy - s * 0.32, cx + (b + 0.2) * w, cy - s * 0.04);
    cream.L(cx + w * 1.05, cy + s * 0.02).Z();
    f.path(cream, ink(f.linear("#FFFFFF", "#F3E4D2"), 1.8));
    // A cherry on top.
    f.path(Path().M(cx + s * 0.02, cy - s * 0.3).Q(cx + s * 0.06, cy - s * 0.42, cx + s * 0.14, cy - s * 0.46).str(),
           line("#3E7A2A", 1.4));
    // Drawn after the stalk, so the cherry hides the stalk's lower end.
    f.circle(cx, cy - s * 0.24, s * 0.1, ink(f.radial("#FF6A6A", "#C01818"), 1.5));
    f.shine(cx - s * 0.03, cy - s * 0.27, s * 0.03, s * 0.02, 0, 0.9);
}

void shieldPicture(Frame& f, double cx, double cy, double s) {
    const double r = s * 0.44;
    f.circle(cx, cy, r, ink(f.linear(pal::gold, pal::goldDark), 1.8));
    f.circle(cx, cy, r * 0.8, ink(f.radial("#7CC0FF", "#1F5FB8", 0.4, 0.3, 0.8), 1.4));
    f.path(starPath(cx, cy + r * 0.04, r * 0.5, r * 0.22, 5), ink(pal::white, 1.4));
    for (int i = 0; i < 8; ++i) {
        // The half-step of 22.5 degrees puts no stud straight up, down or sideways. At 0.9 r they
        // sit midway across the gold rim, which runs from 0.8 r to r.
        const double a = rad(i * 45 + 22.5);
        f.circle(cx + std::cos(a) * r * 0.9, cy + std::sin(a) * r * 0.9, r * 0.05, flat("#FFF3B0"));
    }
    f.shine(cx - r * 0.35, cy - r * 0.45, r * 0.3, r * 0.14, -35, 0.6);
}

}  // namespace

// Draws the bare picture without a glow, and can be called from other files because it lies
// outside the unnamed namespaces. A value that matches no case draws nothing.
void powerUpPicture(Frame& f, PowerUp p, double cx, double cy, double size) {
    switch (p) {
        case PowerUp::Cornucopia: cornucopiaPicture(f, cx, cy, size); break;
        case PowerUp::Hourglass: hourglassPicture(f, cx, cy, size); break;
        case PowerUp::Magnet: magnetPicture(f, cx, cy, size); break;
        case PowerUp::Pie: piePicture(f, cx, cy, size); break;
        case PowerUp::Shield: shieldPicture(f, cx, cy, size); break;
    }
}

namespace {
Painter pickup(PowerUp p) {
    // The painter runs after this function has returned, so p is captured by value; the other
    // painters do the same with their arguments.
    return [p](Frame& f) {
        glow(f, f.w / 2, f.h / 2, f.w / 2);
        // The 0.86 leaves a margin for the glow. Even the hourglass, 1.08 times its size in
        // height, takes only about 0.93 of the frame's width.
        powerUpPicture(f, p, f.w / 2, f.h / 2, f.w * 0.86);
    };
}
}  // namespace

Painter coin(int step) {
    return [step](Frame& f) {
        // Five steps of 72 degrees make one full turn, so step 5 repeats step 0. The cosine is
        // about 0.95 at step 0, practically 0 at step 1 (90 degrees) and negative at steps 2 and
        // 3.
        const double turn = std::cos(rad(18 + step * 72));
        goldCoin(f, f.w / 2 - 1.5, f.h / 2, f.h * 0.42, turn);
    };
}

Painter seed(int step) {
    return [step](Frame& f) {
        // Six steps of 60 degrees make a full turn. Starting at 15 keeps every step off 90 and
        // 270, so the cosine never gets closer to 0 than about 0.26.
        const double turn = std::cos(rad(15 + step * 60));
        goldCoin(f, f.w / 2 - 0.8, f.h / 2, f.h * 0.42, turn);
    };
}

Painter cornucopia() { return pickup(PowerUp::Cornucopia); }
Painter hourglass() { return pickup(PowerUp::Hourglass); }
Painter magnet() { return pickup(PowerUp::Magnet); }
Painter pie() { return pickup(PowerUp::Pie); }
Painter shield() { return pickup(PowerUp::Shield); }

// The step must be 0, 1 or 2, since it indexes the tables below unchecked, and only when the
// painter runs. Sizes are fixed units and do not follow the frame: R is 28.6, 44.2, then 52.
Painter explosion(int step) {
    return [step](Frame& f) {
        const double cx = f.w / 2, cy = f.h / 2;
        const double grow[] = {0.55, 0.85, 1.0};
        const double fade[] = {1.0, 0.9, 0.6};
        const double R = 52 * grow[step];
        f.begin({}, fade[step]);
        // A ring that runs ahead of the burst.
        if (step > 0) f.circle(cx, cy, R * 1.02, line(pal::white, step == 1 ? 4 : 2.5, 0.8));
        f.path(starPath(cx, cy, R, R * 0.55, 12, step * 10), ink(f.radial("#FFF6B0", pal::orange, 0.5, 0.5, 0.6), 2));
        // Twelve points lie 30 degrees apart, so the extra 15 turns the inner star's points into
        // the gaps of the outer one.
        f.path(starPath(cx, cy, R * 0.66, R * 0.38, 12, step * 10 + 15), flat(f.radial("#FFFFFF", pal::gold, 0.5, 0.5, 0.6)));
        f.circle(cx, cy, R * 0.28, flat(pal::white, 0.95));
        // Little stars flying out.
        for (int i = 0; i < 6; ++i) {
            const double a = rad(i * 60 + 30);
            // The distance grows faster than the burst: about 26, 51 and 73 units over the three
            // steps, while the stars shrink from 6 to 4.
            const double d = R * (0.9 + 0.25 * step);
            f.path(starPath(cx + std::cos(a) * d, cy + std::sin(a) * d, 6 - step, 2.6 - step * 0.5, 5, i * 12),
                   ink(pal::gold, 1.2));
        }
        // Closes the group opened with the fade, so everything drawn since then fades together.
        f.end();
    };
}

Painter goldenMelon(int step) {
    return [step](Frame& f) {
        const double cx = f.w / 2, cy = f.h / 2 + 5;
        // The wing angle runs 0, 27.7, 27.7, 0, -27.7, -27.7 degrees and repeats after six steps.
        const double flap = std::sin(rad(step * 60)) * 32;
        // Wings first, behind the melon.
        for (double side : {-1.0, 1.0}) {
            const double sx = cx + side * 10, sy = cy - 8;
            // The wing turns about its root, and the sign of side mirrors the angle so both wings
            // beat together. The matching end inside the loop keeps the turn off the other wing
            // and the melon.
            f.begin(rotate(-side * flap, sx, sy));
            Path w;
            w.M(sx, sy).Q(sx + side * 12, sy - 20, sx + side * 30, sy - 16).Q(sx + side * 26, sy - 10, sx + side * 28, sy - 7)
                .Q(sx + side * 22, sy - 4, sx + side * 23, sy - 1).Q(sx + side * 12, sy + 2, sx, sy).Z();
            f.path(w, ink(f.linear("#FFFFFF", "#DDEBFF"), 1.6));
            f.path(Path().M(sx + side * 6, sy - 4).Q(sx + side * 14, sy - 10, sx + side * 24, sy - 12).str(),
                   line("#B8CDE8", 1, 0.9));
            f.end();
        }
        f.ellipse(cx, cy, 24, 16, ink(f.radial("#FFF0A0", pal::goldDark, 0.4, 0.3, 0.8), 2));
        for (double k : {-0.55, 0.0, 0.55}) {
            Path stripe;
            stripe.M(cx + k * 24 - 3, cy - 15).Q(cx + k * 30, cy, cx + k * 24 - 3, cy + 15);
            f.path(stripe, line("#C98A00", 2, 0.75));
        }
        f.shine(cx - 9, cy - 8, 7, 3.5, -20, 0.85);
        f.path(Path().M(cx + 22, cy - 5).Q(cx + 27, cy - 9, cx + 26, cy - 13).str(), line("#3E7A2A", 1.8));
        // A four-pointed star looks the same after 90 degrees, which is six steps of 15, so the
        // twinkles loop together with the wings.
        f.path(starPath(cx - 28, cy - 12, 4, 1.6, 4, step * 15), flat(pal::white, 0.9));
        f.path(starPath(cx + 30, cy + 8, 3, 1.2, 4, step * 15), flat(pal::white, 0.8));
    };
}

Painter magnetRings(int step) {
    return [step](Frame& f) {
        const double cx = f.w / 2, cy = f.h / 2;
        // Broken rings of pull, widening and fading outwards, turned a little each step.
        for (int k = 0; k < 3; ++k) {
            // Three steps widen a ring by 12, the spacing between rings, so at step 3 each has
            // reached the radius and strength the next one had at step 0.
            const double r = 14 + k * 12 + step * 4;
            const double a = 1 - (k * 12 + step * 4) / 70.0;
            for (int seg = 0; seg < 4; ++seg) {
                // Each arc covers 62 of its 90 degrees and leaves a gap of 28. Being under 180, it
                // needs the large-arc flag off.
                const double a0 = rad(seg * 90 + 12 + step * 15 + k * 30), a1 = a0 + rad(62);
                const std::string arc = Path()
                                            .M(cx + r * std::cos(a0), cy + r * std::sin(a0))
                                            .A(r, r, 0, false, true, cx + r * std::cos(a1), cy + r * std::sin(a1))
                                            .str();
                // The same arc is stroked three times, widest first, so the dark stroke shows as
                // an edge around the blue and the white as a core.
                f.path(arc, line(pal::outline, 6, a * 0.7));
                f.path(arc, line("#6FD3FF", 3.6, a));
                f.path(arc, line(pal::white, 1.2, a * 0.9));
            }
        }
    };
}

Painter sparkle(int step) {
    return [step](Frame& f) {
        // Each row holds x, y and a phase in steps; the positions are fixed units, whatever the
        // frame's size.
        const double at[][3] = {{28, 24, 0}, {76, 18, 2}, {54, 46, 4}, {20, 66, 3},
                                {84, 62, 1}, {48, 80, 5}, {92, 38, 3.5}, {10, 42, 1.5}};
        for (const auto& s : at) {
            // The cycle takes six steps, and the clamp holds a sparkle at its smallest for the
            // negative half of the sine. At step 0, phase 0 gives k = 0.2 and r = 7, while phase
            // 1.5 is at its peak with k = 1 and r = 15.
            const double k = 0.2 + 0.8 * std::max(0.0, std::sin(rad((step + s[2]) * 60)));
            const double r = 5 + 10 * k;
            f.path(starPath(s[0], s[1], r * 1.2, r * 0.3, 4, 0), flat(pal::white, 0.4));
            f.path(starPath(s[0], s[1], r, r * 0.24, 4, 0), ink(f.radial("#FFFFFF", pal::gold, 0.5, 0.5, 0.6), 1.2));
            f.circle(s[0], s[1], r * 0.2, flat(pal::white));
        }
    };
}

// The colour picks a light and dark pair and must be 0, 1 or 2, as it is not checked.
Painter orbitStar(int colour, int step) {
    return [colour, step](Frame& f) {
        const char* light[] = {"#FFF08A", "#BDEBFF", "#FFC2E6"};
        const char* dark[] = {pal::goldDark, "#2F8FE0", "#D0459A"};
        // The size dips from 1 to 0.84 at step 5 and is back at step 10. Over those ten steps the
        // star turns 10 * 7.2 = 72 degrees, one fifth of a circle, so the five-pointed shape loops
        // without a jump.
        const double pulse = 1 - 0.08 * (1 - std::cos(rad(step * 36)));
        const double cx = f.w / 2, cy = f.h / 2 + 0.8, r = 11 * pulse;
        f.circle(cx, cy, r * 1.05, flat(light[colour], 0.3));
        f.path(starPath(cx, cy, r, r * 0.48, 5, step * 7.2), ink(f.radial(light[colour], dark[colour], 0.45, 0.35, 0.7), 1.6));
        f.shine(cx - r * 0.2, cy - r * 0.3, r * 0.2, r * 0.1, -30, 0.8);
    };
}

}  // namespace art::paint
