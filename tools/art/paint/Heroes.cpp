// The six heroes: one round, big-eyed body template (body, belly, feet, arms, face) and one
// feature per hero (cloud puffs, leaf wings and pointed ears, a swim ring, a long bill and
// crest, badger stripes and ears, bat wings), posed for the run cycle, standing, falling,
// hurt, curled into a ball and as a small head marker.
#include <algorithm>
#include <cmath>

#include "tools/art/paint/Painters.hpp"
#include "tools/art/paint/Shared.hpp"

namespace art::paint {

namespace {

// Layers filled and outlined shapes into a Frame to build the hero pictures. The lambda returned
// by hero() keeps the hero, pose and step, and when run it picks a pose function, which sizes a
// Body from the frame and takes its colours from a Look. The pieces place themselves in multiples
// of the body's radius R, so a new R scales the hero as a whole. Shapes have no depth, so the call
// order is the layering: in the upright poses feet, behind(), bodyShape(), the front of Floater's
// ring, front(), then arms(). y grows downwards, so a smaller y is higher up.
constexpr double kPi = 3.14159265358979323846;
double rad(double deg) { return deg * kPi / 180; }

// The colours one hero is drawn with. An empty belly is a real value that tells bodyShape() to
// leave the belly patch out, which is how Nimbo and Floater go without one and how the ball and
// marker poses drop it for the others.
struct Look {
    std::string light, dark, belly, feet, limb;
    bool stone = false;  // carved: stone eyes, no blush
};

Look lookOf(Hero h) {
    switch (h) {
        case Hero::Nimbo:
        case Hero::Floater: return {"#FFFFFF", "#9FD2F4", "", "#7FB8E6", "#EAF6FF"};
        case Hero::Roruv: return {"#B4EE78", "#3F9B35", "#E2F9BF", "#2E7A2A", "#86D458"};
        case Hero::Zuvi: return {"#FFF27E", "#F2B000", "#FFF9D6", "#FF8A1F", "#F7C51A"};
        case Hero::Badger: return {"#C4C4CC", "#6C6C78", "#FFFFFF", "#3C3C46", "#8E8E99"};
        case Hero::Bat: return {"#CFA6F5", "#7244BE", "#EBD9FB", "#4B2888", "#A06DDD"};
    }
    // Reached only for a value outside the enum, since each listed hero returns above. The colours
    // are then empty strings.
    return {};
}

// Takes the Look by value, so the caller's colours stay as they were. Parts with fixed colours of
// their own, such as the bill, the crest and the leaf and bat wings, don't read the Look and so
// are not tinted.
Look hurtLook(Look l) {
    for (std::string* c : {&l.light, &l.dark, &l.belly, &l.feet, &l.limb})
        if (!c->empty()) *c = mix(*c, pal::red, 0.38);
    return l;
}

enum class Eyes { Open, Up, Cross, Closed, Happy };
enum class Mouth { Smile, Open, O, Wavy, Grin };

// Where the body sits and how big it is. bodyShape() multiplies R by sx and sy, while the face
// pieces use plain R, so eyes and mouth keep their shape when the body squashes. Pieces that grow
// from the crown, such as the tuft, sprout and crest, multiply by sy to stay attached to it.
struct Body {
    double cx, cy, R;
    double sx = 1.0, sy = 1.0;  // squash of the body
};

// ---- pieces

void scallopPath(Path& p, double cx, double cy, double rx, double ry, int bumps, double depth) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < bumps * 2; ++i) {
        // Starts at -90 degrees, the top, so an outward bump sits at the crown and the left and
        // right halves mirror each other.
        const double a = rad(-90 + 180.0 * i / bumps);
        const double k = i % 2 == 0 ? 1 + depth : 1 - depth * 0.4;
        pts.push_back({cx + rx * k * std::cos(a), cy + ry * k * std::sin(a)});
    }
    p.smooth(pts);
}

// Draws the outline that suits the hero, then the belly, then the highlight, so the highlight lies
// over both. The hero argument only selects the outline and the colours come from the Look, so a
// caller may pass another hero to borrow its shape, as ballPose() does.
void bodyShape(Frame& f, Hero h, const Body& b, const Look& l) {
    const double rx = b.R * b.sx, ry = b.R * b.sy;
    // The gradient's light centre is up and to the left, on the same side as the highlight drawn
    // at the end.
    const std::string fill = f.radial(l.light, l.dark, 0.36, 0.28, 0.85);
    if (h == Hero::Nimbo || h == Hero::Floater) {
        Path p;
        scallopPath(p, b.cx, b.cy, rx, ry, 9, 0.07);
        f.path(p, ink(fill));
    } else if (h == Hero::Zuvi) {
        // A little egg: wider below.
        Path p;
        p.M(b.cx, b.cy - ry)
            .C(b.cx + rx * 0.75, b.cy - ry, b.cx + rx * 1.05, b.cy - ry * 0.1, b.cx + rx, b.cy + ry * 0.25)
            .C(b.cx + rx * 0.9, b.cy + ry * 0.95, b.cx + rx * 0.4, b.cy + ry, b.cx, b.cy + ry)
            .C(b.cx - rx * 0.4, b.cy + ry, b.cx - rx * 0.9, b.cy + ry * 0.95, b.cx - rx, b.cy + ry * 0.25)
            .C(b.cx - rx * 1.05, b.cy - ry * 0.1, b.cx - rx * 0.75, b.cy - ry, b.cx, b.cy - ry)
            .Z();
        f.path(p, ink(fill));
    } else {
        f.ellipse(b.cx, b.cy, rx, ry, ink(fill));
    }
    if (!l.belly.empty()) {
        Path belly;
        belly.M(b.cx - rx * 0.62, b.cy + ry * 0.2)
            .C(b.cx - rx * 0.55, b.cy + ry * 0.95, b.cx + rx * 0.55, b.cy + ry * 0.95, b.cx + rx * 0.62, b.cy + ry * 0.2)
            .C(b.cx + rx * 0.4, b.cy + ry * 0.02, b.cx - rx * 0.4, b.cy + ry * 0.02, b.cx - rx * 0.62, b.cy + ry * 0.2)
            .Z();
        f.path(belly, flat(l.belly, 0.9));
    }
    f.shine(b.cx - rx * 0.42, b.cy - ry * 0.52, rx * 0.26, ry * 0.14, -35, 0.7);
}

// The half height is 0.2 R, so a caller that wants the sole on a line puts y 0.2 R above it, as
// runPose() and standPose() do with their footY.
void foot(Frame& f, double x, double y, double R, const std::string& colour, double rotation = 0) {
    f.ellipse(x, y, R * 0.34, R * 0.2, ink(f.linear(lighter(colour, 0.25), colour)), rotation);
}

// An arm from the shoulder (x, y), `angle` degrees from hanging straight down (positive turns
// it towards +x).
void arm(Frame& f, double x, double y, double R, double angle, const std::string& colour) {
    const double len = R * 0.5;
    const double a = rad(angle);
    // The ellipse is placed by its centre, so it moves half the arm's length away from the
    // shoulder. At 90 degrees that is 0.25 R straight towards +x, with y unchanged.
    const double ex = x + std::sin(a) * len * 0.5, ey = y + std::cos(a) * len * 0.5;
    // The sign is flipped because a positive rotation turns clockwise on screen, which would swing
    // a hanging arm towards -x.
    f.ellipse(ex, ey, R * 0.15, len * 0.55, ink(colour, 1.6), -angle);
}

// The shift of 0.22 R per unit of look is the same one that eyes() and badgerFace() use, so the
// parts of the face turn together; change it in all three. At look 1 the cheeks sit at -0.30 R and
// 0.74 R from the centre.
void cheeks(Frame& f, const Body& b, double look, bool stone = false) {
    if (stone) return;
    const double y = b.cy + b.R * 0.16;
    for (double side : {-1.0, 1.0})
        f.ellipse(b.cx + look * b.R * 0.22 + side * b.R * 0.52, y, b.R * 0.14, b.R * 0.08, flat("#FF8FA3", 0.6));
}

// Here look runs from 0, facing the viewer, to 1, turned towards +x. It moves both eyes across the
// body and also moves the pupils inside them. Carved eyes ignore the kind of expression, so a
// stone figure has the same eyes in whatever mood it is drawn.
void eyes(Frame& f, const Body& b, Eyes kind, double look, double size = 1, bool stone = false) {
    if (stone) {
        // Carved: a hollow under a lit brow.
        for (double side : {-1.0, 1.0}) {
            const double ex = b.cx + look * b.R * 0.22 + side * b.R * 0.3, ey = b.cy - b.R * 0.2;
            f.ellipse(ex, ey, b.R * 0.2 * size, b.R * 0.26 * size, ink("#9C8A70", 1.5));
            f.ellipse(ex, ey + b.R * 0.04, b.R * 0.1, b.R * 0.13, flat("#6E5E48"));
        }
        return;
    }
    const double ey = b.cy - b.R * 0.2;
    const double rx = b.R * 0.21 * size, ry = b.R * 0.28 * size;
    for (double side : {-1.0, 1.0}) {
        const double ex = b.cx + look * b.R * 0.22 + side * b.R * 0.3;
        switch (kind) {
            case Eyes::Open:
            case Eyes::Up: {
                f.ellipse(ex, ey, rx, ry, ink(pal::white, 1.5));
                // The offsets keep the pupil inside the white: sideways at look 1 it reaches 0.35
                // + 0.62 = 0.97 of the half width, and looking up it reaches 0.35 + 0.6 = 0.95 of
                // the half height. A larger look or pupil would spill over the rim.
                const double px = ex + look * rx * 0.35, py = kind == Eyes::Up ? ey - ry * 0.35 : ey + ry * 0.1;
                f.ellipse(px, py, rx * 0.62, ry * 0.6, flat(pal::outline));
                f.circle(px + rx * 0.22, py - ry * 0.25, rx * 0.26, flat(pal::white));
                f.circle(px - rx * 0.2, py + ry * 0.25, rx * 0.11, flat(pal::white, 0.8));
                break;
            }
            case Eyes::Cross: {
                const double d = rx * 0.75;
                Path p;
                p.M(ex - d, ey - d).L(ex + d, ey + d).M(ex + d, ey - d).L(ex - d, ey + d);
                f.path(p, line(pal::outline, 2.2));
                break;
            }
            case Eyes::Closed: {
                Path p;
                p.M(ex - rx, ey).Q(ex, ey + ry * 0.7, ex + rx, ey);
                f.path(p, line(pal::outline, 2));
                break;
            }
            case Eyes::Happy: {
                Path p;
                p.M(ex - rx, ey + ry * 0.2).Q(ex, ey - ry * 0.9, ex + rx, ey + ry * 0.2);
                f.path(p, line(pal::outline, 2.2));
                break;
            }
        }
    }
}

// Shifts by 0.24 R per unit of look, slightly more than the eyes. front() repeats this anchor to
// hang the bat's fangs, so the two must be changed together.
void mouth(Frame& f, const Body& b, Mouth kind, double look) {
    const double mx = b.cx + look * b.R * 0.24, my = b.cy + b.R * 0.2;
    const double w = b.R * 0.2;
    switch (kind) {
        case Mouth::Smile: {
            Path p;
            p.M(mx - w, my).Q(mx, my + w * 0.9, mx + w, my);
            f.path(p, line(pal::outline, 1.6));
            break;
        }
        case Mouth::Open:
        case Mouth::Grin: {
            // A grin is the open mouth enlarged by 1.35, with the tongue scaled by the same factor
            // so that it keeps its place.
            const double k = kind == Mouth::Grin ? 1.35 : 1;
            Path p;
            p.M(mx - w * k, my - w * 0.1).Q(mx, my + w * 1.5 * k, mx + w * k, my - w * 0.1).Z();
            f.path(p, ink("#7A1F2B", 1.4));
            f.ellipse(mx, my + w * 0.62 * k, w * 0.5 * k, w * 0.25 * k, flat("#FF7A8A"));
            break;
        }
        case Mouth::O:
            f.ellipse(mx, my + w * 0.3, w * 0.45, w * 0.6, ink("#7A1F2B", 1.4));
            break;
        case Mouth::Wavy: {
            Path p;
            p.M(mx - w * 1.1, my + w * 0.3).Q(mx - w * 0.55, my - w * 0.3, mx, my + w * 0.3).Q(mx + w * 0.55, my + w * 0.9,
                                                                                               mx + w * 1.1, my + w * 0.3);
            f.path(p, line(pal::outline, 1.6));
            break;
        }
    }
}

// ---- features

void cloudTuft(Frame& f, const Body& b, const Look& l) {
    const std::string fill = f.radial(l.light, l.dark, 0.4, 0.3, 0.9);
    f.circle(b.cx - b.R * 0.18, b.cy - b.R * b.sy * 0.98, b.R * 0.24, ink(fill));
    f.circle(b.cx + b.R * 0.14, b.cy - b.R * b.sy * 1.08, b.R * 0.3, ink(fill));
}

// The spread is the angle of each ear from straight up, in degrees, and the length is how far the
// tip goes past the base, in multiples of R. The base lies at 0.8 R, inside the body's outline, so
// a body drawn afterwards hides the open end. For Roruv's 72 and 0.42 the tip is 1.22 R from the
// centre and points mostly sideways.
void pointedEars(Frame& f, const Body& b, const Look& l, double spread, double length, const std::string& inner) {
    for (double side : {-1.0, 1.0}) {
        const double a = rad(side * spread);
        const double bx = b.cx + std::sin(a) * b.R * 0.8, by = b.cy - std::cos(a) * b.R * 0.8;
        const double tx = b.cx + std::sin(a) * b.R * (0.8 + length), ty = b.cy - std::cos(a) * b.R * (0.8 + length);
        // This vector is square to the ear's direction and 0.3 R long, so stepping along it both
        // ways from the base gives the two corners.
        const double nx = std::cos(a) * b.R * 0.3, ny = std::sin(a) * b.R * 0.3;
        Path p;
        p.M(bx - nx, by - ny).Q(tx - nx * 0.3, ty - ny * 0.3, tx, ty).Q(tx + nx * 0.3, ty + ny * 0.3, bx + nx, by + ny).Z();
        f.path(p, ink(f.linear(l.light, l.dark)));
        if (!inner.empty()) {
            Path q;
            const double mx = (bx + tx) / 2, my = (by + ty) / 2;
            // The inner patch stops 20% short of the tip, leaving a rim of the outer colour. An
            // empty inner colour skips it altogether, as the small marker does.
            q.M(bx - nx * 0.5, by - ny * 0.5).Q(mx, my, tx - (tx - bx) * 0.2, ty - (ty - by) * 0.2).Q(mx, my, bx + nx * 0.5,
                                                                                                    by + ny * 0.5).Z();
            f.path(q, flat(inner, 0.9));
        }
    }
}

void roundEars(Frame& f, const Body& b, const Look& l) {
    for (double side : {-1.0, 1.0}) {
        // The centre is about 0.97 R from the body's centre, almost on its edge, so a body drawn
        // afterwards covers roughly the inner half of each ear.
        const double x = b.cx + side * b.R * 0.62, y = b.cy - b.R * 0.74;
        f.circle(x, y, b.R * 0.27, ink(f.linear(l.light, l.dark)));
        f.circle(x, y + b.R * 0.03, b.R * 0.14, flat("#44444E"));
    }
}

// The badger's white blaze with the dark bands around the eyes.
void badgerFace(Frame& f, const Body& b, double look) {
    const double x = b.cx + look * b.R * 0.22;
    for (double side : {-1.0, 1.0}) {
        f.ellipse(x + side * b.R * 0.34, b.cy - b.R * 0.16, b.R * 0.3, b.R * 0.36, flat("#45454F"), side * -20);
    }
    // Drawn after the dark patches because it covers their inner edges: a patch reaches in to
    // about 0.04 R from the middle, while the blaze is 0.14 R wide on each side at its top.
    Path blaze;
    blaze.M(x - b.R * 0.14, b.cy - b.R * 0.98)
        .Q(x, b.cy - b.R * 1.02, x + b.R * 0.14, b.cy - b.R * 0.98)
        .L(x + b.R * 0.1, b.cy + b.R * 0.05)
        .Q(x, b.cy + b.R * 0.14, x - b.R * 0.1, b.cy + b.R * 0.05)
        .Z();
    f.path(blaze, flat(pal::white));
    f.ellipse(x, b.cy + b.R * 0.08, b.R * 0.1, b.R * 0.07, flat(pal::outline));
}

void leafSprout(Frame& f, const Body& b) {
    const double x = b.cx + b.R * 0.05, y = b.cy - b.R * b.sy * 0.96;
    Path stem;
    // The stem starts a little below the crown. Unlike the ears and the tuft the sprout is drawn
    // over the body, so its root shows and must land on the head.
    stem.M(x, y + b.R * 0.08).Q(x - b.R * 0.05, y - b.R * 0.2, x + b.R * 0.02, y - b.R * 0.34);
    f.path(stem, line("#2E7A2A", 1.8));
    const std::string leaf = f.linear("#9BE564", "#3F9B35");
    for (double side : {-1.0, 1.0}) {
        const double tx = x + side * b.R * 0.46, ty = y - b.R * 0.46;
        Path p;
        p.M(x + b.R * 0.02, y - b.R * 0.3)
            .Q(x + side * b.R * 0.12, ty - b.R * 0.22, tx, ty)
            .Q(x + side * b.R * 0.3, y - b.R * 0.16, x + b.R * 0.02, y - b.R * 0.3)
            .Z();
        f.path(p, ink(leaf, 1.6));
    }
}

// Two pale leaf wings behind the shoulders, fluttering by `flutter` degrees.
void leafWings(Frame& f, const Body& b, double flutter) {
    const std::string fill = f.linearStops({{0, "#F4FFE0", 0.95}, {1, "#A6E274", 0.95}}, 0, 0, 0, 1);
    for (double side : {-1.0, 1.0}) {
        const double sx = b.cx + side * b.R * 0.4, sy = b.cy - b.R * 0.1;
        // The leaf is drawn standing straight up and then turned outwards about the shoulder. Only
        // 0.6 of the flutter reaches the angle: the run's swing of 12 each way gives 28.8 to 43.2
        // degrees.
        f.begin(rotate(side * (36 + flutter * 0.6), sx, sy));
        const double len = b.R * 1.35, half = b.R * 0.34;
        Path p;
        p.M(sx, sy).C(sx - half * 1.3, sy - len * 0.35, sx - half * 0.6, sy - len * 0.85, sx, sy - len);
        p.C(sx + half * 0.6, sy - len * 0.85, sx + half * 1.3, sy - len * 0.35, sx, sy).Z();
        f.path(p, ink(fill, 1.6));
        Path vein;
        vein.M(sx, sy - len * 0.1).L(sx, sy - len * 0.85);
        // A pair of side veins leaves the middle one at each of these heights. Their ends are 0.12
        // higher, so the top pair ends at 0.84 of the length, just under the middle vein's end at
        // 0.85.
        for (double t : {0.35, 0.55, 0.72}) vein.M(sx, sy - len * t).L(sx + half * 0.55, sy - len * (t + 0.12)).M(sx, sy - len * t).L(sx - half * 0.55, sy - len * (t + 0.12));
        f.path(vein, line("#6DB544", 1, 0.8));
        f.end();
    }
}

// Bat wings from the shoulders: spread to `span` (half width) and lifted by `lift` degrees.
void batWings(Frame& f, const Body& b, double span, double lift, bool folded) {
    const std::string fill = f.linear("#7A4CC4", "#3E1D70");
    for (double side : {-1.0, 1.0}) {
        const double sx = b.cx + side * b.R * 0.55, sy = b.cy - b.R * 0.25;
        // The sign follows the side so that a positive lift raises both tips; a negative one, as
        // in hurtPose(), lets them droop.
        f.begin(rotate(-side * lift, sx, sy));
        Path p;
        if (folded) {
            // Hanging down the side like a cape.
            const double ox = sx + side * b.R * 0.55;
            p.M(sx, sy - b.R * 0.2)
                .Q(ox + side * b.R * 0.2, sy - b.R * 0.15, ox, sy + b.R * 0.2)
                .L(ox + side * b.R * 0.05, sy + b.R * 1.05)
                .Q(ox - side * b.R * 0.15, sy + b.R * 0.85, sx + side * b.R * 0.3, sy + b.R * 1.05)
                .Q(sx + side * b.R * 0.1, sy + b.R * 0.8, sx, sy + b.R * 0.9)
                .Z();
        } else {
            const double tx = sx + side * span, ty = sy - b.R * 0.5;
            const double bottom = sy + b.R * 0.55;
            p.M(sx, sy - b.R * 0.15).Q(sx + side * span * 0.5, ty - b.R * 0.35, tx, ty);
            // The scalloped trailing edge, three bites from the tip back to the body.
            const double x1 = sx + side * span * 0.68, x2 = sx + side * span * 0.36;
            p.Q(tx - side * span * 0.08, bottom - b.R * 0.15, x1, bottom - b.R * 0.05);
            p.Q(x1 - side * span * 0.1, bottom - b.R * 0.45, x2, bottom + b.R * 0.05);
            p.Q(x2 - side * span * 0.12, bottom - b.R * 0.35, sx, sy + b.R * 0.6);
            p.Z();
        }
        f.path(p, ink(fill, 1.8));
        if (!folded) {
            Path bones;
            bones.M(sx, sy - b.R * 0.1).L(sx + side * span * 0.68, sy + b.R * 0.4);
            bones.M(sx, sy - b.R * 0.1).L(sx + side * span * 0.36, sy + b.R * 0.55);
            f.path(bones, line("#B48BEB", 1.1, 0.7));
        }
        f.end();
    }
}

void crest(Frame& f, const Body& b) {
    const std::string fill = f.linear("#FFB03A", "#F07A00");
    const double baseY = b.cy - b.R * b.sy * 0.9;
    // The three feathers lean -30, -5 and 20 degrees, fanning from back to front. Their lower ends
    // go below the crown line, so the crest has to be drawn before the body that hides them.
    for (int i = 0; i < 3; ++i) {
        const double x = b.cx - b.R * 0.2 + i * b.R * 0.16;
        const double tilt = -30 + i * 25;
        f.ellipse(x, baseY - b.R * 0.22, b.R * 0.1, b.R * 0.3, ink(fill, 1.5), tilt);
    }
}

// The long bill, pointing along +x from the face.
void bill(Frame& f, const Body& b, double look, bool open) {
    const double x = b.cx + b.R * (0.5 + look * 0.22), y = b.cy + b.R * 0.16;
    const double len = b.R * 1.05;
    const std::string fill = f.linear("#FFB347", "#E8740C");
    Path upper;
    upper.M(x - b.R * 0.1, y - b.R * 0.2)
        .Q(x + len * 0.5, y - b.R * 0.22, x + len, y + b.R * 0.02)
        .Q(x + len * 0.5, y + b.R * 0.02, x - b.R * 0.05, y + b.R * 0.06)
        .Z();
    Path lower;
    // Opening moves only the outer part of the lower half. Its root stays where it is, so the bill
    // seems to hinge at the face.
    const double drop = open ? b.R * 0.22 : 0;
    lower.M(x - b.R * 0.05, y + b.R * 0.06)
        .Q(x + len * 0.45, y + b.R * 0.06 + drop * 0.5, x + len * 0.85, y + b.R * 0.06 + drop)
        .Q(x + len * 0.4, y + b.R * 0.22 + drop, x - b.R * 0.08, y + b.R * 0.22)
        .Z();
    // The lower half goes first so that the upper one covers the seam where they meet.
    f.path(lower, ink(fill, 1.6));
    f.path(upper, ink(fill, 1.6));
    f.shine(x + len * 0.35, y - b.R * 0.1, len * 0.18, b.R * 0.04, 4, 0.6);
}

// A small wing on the bird's side instead of an arm.
void birdWing(Frame& f, const Body& b, double angle, const Look& l) {
    const double x = b.cx - b.R * 0.55, y = b.cy + b.R * 0.05;
    // The wing is drawn hanging down and to the left, so a positive angle lifts it. It exists on
    // the -x side only; a caller that wants a pair mirrors it, as fallPose() does.
    f.begin(rotate(angle, x, y));
    Path p;
    p.M(x, y - b.R * 0.2).Q(x - b.R * 0.5, y - b.R * 0.1, x - b.R * 0.6, y + b.R * 0.45).Q(x - b.R * 0.2, y + b.R * 0.4,
                                                                                          x + b.R * 0.1, y + b.R * 0.2)
        .Z();
    f.path(p, ink(f.linear(l.limb, darker(l.dark, 0.1)), 1.6));
    f.end();
}

// The swim ring around the waist: back half before the body, front half after it.
void swimRing(Frame& f, const Body& b, bool front) {
    const double cx = b.cx, cy = b.cy + b.R * 0.42;
    const double orx = b.R * 1.3, ory = b.R * 0.52, irx = b.R * 0.88, iry = b.R * 0.27;
    Path ring;
    ring.M(cx - orx, cy).A(orx, ory, 0, true, true, cx + orx, cy).A(orx, ory, 0, true, true, cx - orx, cy).Z();
    // The hole is traced in the opposite direction to the outer edge, so a nonzero fill leaves it
    // empty.
    ring.M(cx - irx, cy).A(irx, iry, 0, true, false, cx + irx, cy).A(irx, iry, 0, true, false, cx - irx, cy).Z();
    const std::string fill = f.linear("#FFB24D", "#E0650A");
    if (!front) {
        f.path(ring, ink(fill));
        return;
    }
    const std::string clip = f.clip(roundRectPath(cx - orx - 3, cy, orx * 2 + 6, ory + 3, 0));
    f.begin({}, 1, clip);
    f.path(ring, ink(fill));
    // White bands.
    for (double t : {-0.62, 0.0, 0.62}) {
        // On these ellipses 90 degrees is the lowest point, nearest the viewer. The bands fall at
        // 52.8, 90 and 127.2 degrees, evenly about the middle.
        const double a = rad(90 + t * 60);
        const double x1 = cx + std::cos(a) * irx, y1 = cy + std::sin(a) * iry;
        const double x2 = cx + std::cos(a) * orx, y2 = cy + std::sin(a) * ory;
        f.path(Path().M(x1, y1).L(x2, y2).str(), line(pal::white, b.R * 0.22));
    }
    f.shine(cx + orx * 0.45, cy + ory * 0.55, orx * 0.2, ory * 0.12, -10, 0.6);
    f.end();
    // The outline over the bands.
    f.begin({}, 1, clip);
    f.path(ring, line(pal::outline));
    f.end();
}

// ---- whole poses

struct Draw {
    Frame& f;
    Hero h;
    Look l;
};

// Draws what the body must partly cover, so it has to run before bodyShape(). The flap matters
// only to Roruv and the bat, and the folding only to the bat. For Floater this is just the back of
// the ring: the caller must draw the front after the body, or the ring will look as if it lay
// wholly behind.
void behind(Draw& d, const Body& b, double flap, bool wingsFolded) {
    switch (d.h) {
        case Hero::Nimbo:
        case Hero::Floater: cloudTuft(d.f, b, d.l); break;
        case Hero::Roruv:
            leafWings(d.f, b, flap);
            pointedEars(d.f, b, d.l, 72, 0.42, "#E2F9BF");
            break;
        case Hero::Zuvi: crest(d.f, b); break;
        case Hero::Badger: roundEars(d.f, b, d.l); break;
        case Hero::Bat:
            batWings(d.f, b, b.R * 1.75, flap, wingsFolded);
            pointedEars(d.f, b, d.l, 32, 0.5, "#F4B6D8");
            break;
    }
    if (d.h == Hero::Floater) swimRing(d.f, b, false);
}

// Draws the face and runs after bodyShape(). The badger's patches come before the eyes, which
// would otherwise be covered.
void front(Draw& d, const Body& b, Eyes e, Mouth m, double look) {
    if (d.h == Hero::Badger) badgerFace(d.f, b, look);
    if (d.h == Hero::Roruv) leafSprout(d.f, b);
    cheeks(d.f, b, look, d.l.stone);
    // The bill comes first so that the eyes sit over its root.
    if (d.h == Hero::Zuvi) bill(d.f, b, look, m == Mouth::Open || m == Mouth::O || m == Mouth::Grin);
    eyes(d.f, b, e, look, d.h == Hero::Zuvi ? 1.08 : 1, d.l.stone);
    if (d.h != Hero::Zuvi) mouth(d.f, b, m, look);
    if (d.h == Hero::Bat && (m == Mouth::Smile || m == Mouth::Grin)) {
        const double mx = b.cx + look * b.R * 0.24, my = b.cy + b.R * 0.2;
        for (double s : {-1.0, 1.0}) {
            Path fang;
            fang.M(mx + s * b.R * 0.12 - b.R * 0.05, my + b.R * 0.04).L(mx + s * b.R * 0.12, my + b.R * 0.16).L(
                mx + s * b.R * 0.12 + b.R * 0.05, my + b.R * 0.06);
            d.f.path(fang, ink(pal::white, 1));
        }
    }
}

// The angles are swings, not final directions. Taking the absolute value and adding 10 keeps each
// arm on its own outer side, and the signed 0.3 part makes forward and backward swings differ. A
// front angle of 40 gives 62 degrees and -40 gives 38. The bird has a single visible wing, which
// follows the front angle alone.
void arms(Draw& d, const Body& b, double backAngle, double frontAngle) {
    if (d.h == Hero::Zuvi) {
        birdWing(d.f, b, frontAngle * 0.6, d.l);
        return;
    }
    if (d.h == Hero::Bat) return;  // the wings are its arms
    const double y = b.cy + b.R * 0.2;
    arm(d.f, b.cx - b.R * 0.86, y, b.R, -std::abs(backAngle) - 10 + backAngle * 0.3, d.l.limb);
    arm(d.f, b.cx + b.R * 0.86, y, b.R, std::abs(frontAngle) + 10 + frontAngle * 0.3, d.l.limb);
}

// Body size and place for the upright poses; `wide` leaves room for what sticks out sideways.
Body upright(Hero h, double w, double ht, double topRoom) {
    double widthShare = 0.34;
    if (h == Hero::Floater) widthShare = 0.27;
    if (h == Hero::Zuvi) widthShare = 0.27;
    // A bat wider than 70 units gets a small body so that its spread wings fit: 2.3 R at a share
    // of 0.2 is 0.46 of the width on each side. standPose() folds the wings below the same width,
    // so keep the two limits in step.
    if (h == Hero::Bat) widthShare = w > 70 ? 0.2 : 0.27;
    if (h == Hero::Roruv) widthShare = 0.3;
    // The radius is the smaller of what the width and the height allow. Nimbo in a 66 by 66 frame
    // gets 22.44 from the width and 62 / 2.8 = 22.14 from the height, so 22.14 wins. The frame
    // must be taller than 4 units, or the radius is not positive.
    const double R = std::min(w * widthShare, (ht - 4) / (2.0 + 0.45 + topRoom));
    Body b{w / 2, 0, R};
    // The soles stand 1.5 units above the frame's bottom edge and the body ends 0.22 R above them.
    b.cy = ht - 1.5 - R * 0.22 - R;
    // Moves the bird left to make room for the bill on the right.
    if (h == Hero::Zuvi) b.cx = w / 2 - R * 0.42;
    return b;
}

// Space kept above the head for ears, sprout, tuft or crest, in multiples of R. A larger value
// makes the hero smaller whenever the height is what limits it.
double topRoomOf(Hero h) {
    switch (h) {
        case Hero::Nimbo:
        case Hero::Floater: return 0.35;
        case Hero::Roruv: return 0.7;
        case Hero::Zuvi: return 0.45;
        case Hero::Badger: return 0.12;
        case Hero::Bat: return 0.5;
    }
    return 0.3;
}

// Each step advances 60 degrees, so six steps make a full cycle and step 6 looks like step 0.
void runPose(Frame& f, Hero h, int step) {
    Draw d{f, h, lookOf(h)};
    const double phi = rad(step * 60.0);
    Body b = upright(h, f.w, f.h, topRoomOf(h));
    const double ground = f.h - 1.5;
    // The body rises and stretches twice per cycle. At step 0 there is no lift and the height
    // factor is 0.96; at step 1 the lift is about 0.10 R and the factor 1.02.
    b.cy -= std::abs(std::sin(phi)) * b.R * 0.12;
    b.sy = 1 - 0.04 * std::cos(2 * phi);
    const double footY = ground - b.R * 0.2;
    // Feet: the far one first.
    for (double off : {kPi, 0.0}) {
        const double a = phi + off;
        const double x = b.cx + std::cos(a) * b.R * 0.55;
        const double lift = std::max(0.0, std::sin(a)) * b.R * 0.32;
        foot(f, x, footY - lift, b.R, off == 0 ? d.l.feet : darker(d.l.feet, 0.15), std::sin(a) * 15);
    }
    const double flap = h == Hero::Bat ? 18 * std::sin(phi) : 12 * std::sin(phi * 2);
    // Leans the body forward about its lowest point. The feet are drawn before this group opens,
    // so they stay level with the ground.
    f.begin(rotate(7, b.cx, b.cy + b.R));
    behind(d, b, flap, false);
    bodyShape(f, h, b, d.l);
    if (h == Hero::Floater) swimRing(f, b, true);
    front(d, b, Eyes::Open, Mouth::Open, 1);
    arms(d, b, -40 * std::cos(phi), 40 * std::cos(phi));
    f.end();
}

// Takes the Look from the caller rather than from the hero, which is what lets heroFigure() reuse
// the pose for carved figures.
void standPose(Frame& f, Hero h, const Look& look) {
    Draw d{f, h, look};
    Body b = upright(h, f.w, f.h, topRoomOf(h));
    const double footY = f.h - 1.5 - b.R * 0.2;
    foot(f, b.cx - b.R * 0.4, footY, b.R, d.l.feet, -6);
    foot(f, b.cx + b.R * 0.4, footY, b.R, d.l.feet, 6);
    behind(d, b, 0, h == Hero::Bat && f.w < 70);
    bodyShape(f, h, b, d.l);
    if (h == Hero::Floater) swimRing(f, b, true);
    front(d, b, Eyes::Open, Mouth::Smile, 0.35);
    arms(d, b, -12, 12);
}

// The radius comes from the width alone, so the frame must be tall enough for the body, the feet
// and the streaks.
void fallPose(Frame& f, Hero h) {
    Draw d{f, h, lookOf(h)};
    double widthShare = h == Hero::Bat ? 0.2 : (h == Hero::Floater || h == Hero::Zuvi ? 0.27 : 0.31);
    const double R = f.w * widthShare;
    Body b{f.w / 2, f.h - 2 - R * 0.55 - R * 1.04, R, 0.97, 1.05};
    if (h == Hero::Zuvi) b.cx = f.w / 2 - R * 0.42;
    // Wind streaks above.
    for (int i = 0; i < 3; ++i) {
        const double x = b.cx + (i - 1) * R * 0.7;
        f.path(Path().M(x, 3 + i % 2 * 4).L(x, 3 + i % 2 * 4 + R * 0.55).str(), line(pal::white, 2, 0.55));
    }
    // Dangling feet.
    foot(f, b.cx - R * 0.32, b.cy + R * 1.08, R, d.l.feet, 20);
    foot(f, b.cx + R * 0.32, b.cy + R * 1.1, R, d.l.feet, -20);
    behind(d, b, h == Hero::Bat ? 28 : 20, false);
    bodyShape(f, h, b, d.l);
    if (h == Hero::Floater) swimRing(f, b, true);
    front(d, b, Eyes::Up, Mouth::O, 0.1);
    // Arms thrown up from the sides.
    if (h != Hero::Zuvi && h != Hero::Bat) {
        for (double side : {-1.0, 1.0}) {
            const double sx = b.cx + side * R * 0.92, sy = b.cy - R * 0.05;
            f.ellipse(sx + side * R * 0.2, sy - R * 0.4, R * 0.15, R * 0.42, ink(d.l.limb, 1.6), side * 28);
        }
    }
    if (h == Hero::Zuvi) {
        birdWing(f, b, 95, d.l);
        // Mirroring across twice the centre's x leaves the centre in place, so the second wing
        // lands on the opposite side of the same body.
        f.begin(mirrorX(2 * b.cx));
        birdWing(f, b, 95, d.l);
        f.end();
    }
}

void hurtPose(Frame& f, Hero h) {
    Draw d{f, h, hurtLook(lookOf(h))};
    // The extra 0.25 makes the hero smaller, leaving room for the tilt and the stars.
    Body b = upright(h, f.w, f.h, topRoomOf(h) + 0.25);
    const double footY = f.h - 1.5 - b.R * 0.2;
    foot(f, b.cx - b.R * 0.5, footY, b.R, d.l.feet, -20);
    foot(f, b.cx + b.R * 0.45, footY + 0.5, b.R, d.l.feet, 25);
    f.begin(rotate(-10, b.cx, b.cy + b.R));
    behind(d, b, -10, false);
    bodyShape(f, h, b, d.l);
    if (h == Hero::Floater) swimRing(f, b, true);
    front(d, b, Eyes::Cross, Mouth::Wavy, 0);
    arms(d, b, -60, 60);
    f.end();
    // Dizzy stars over the head.
    for (int i = 0; i < 3; ++i) {
        // The stars sit at 200, 270 and 340 degrees on a flat ellipse, so they arch over the head
        // with the middle one highest. They come after the tilted group has closed and so stay
        // upright with the frame.
        const double a = rad(200 + i * 70);
        const double x = b.cx + std::cos(a) * b.R * 0.9, y = b.cy - b.R * 1.05 + std::sin(a) * b.R * 0.18;
        f.path(starPath(x, y, b.R * 0.2, b.R * 0.09, 5, i * 20), ink(pal::gold, 1.2));
    }
}

void ballPose(Frame& f, Hero h) {
    Look l = lookOf(h);
    // A fixed size that doesn't follow the frame, unlike the other poses: a different frame only
    // moves the centre. The cloud's puffs reach 1.07 R, so those heroes need a little over 48
    // units each way.
    const double R = 22.5;
    Body b{f.w / 2, f.h / 2, R};
    // Bits of the hero that stay outside the ball.
    switch (h) {
        case Hero::Roruv: pointedEars(f, b, l, 60, 0.22, "#E2F9BF"); break;
        case Hero::Badger: roundEars(f, b, l); break;
        case Hero::Bat: pointedEars(f, b, l, 35, 0.18, "#F4B6D8"); break;
        default: break;
    }
    // Asking for the badger's outline gives the bird a plain round ball in its own colours instead
    // of the egg.
    bodyShape(f, h == Hero::Zuvi ? Hero::Badger : h, b, {l.light, l.dark, "", l.feet, l.limb});
    // The curl.
    Path curl;
    curl.M(b.cx + R * 0.55, b.cy + R * 0.45)
        .A(R * 0.62, R * 0.62, 0, false, true, b.cx - R * 0.6, b.cy + R * 0.2)
        .A(R * 0.42, R * 0.42, 0, false, true, b.cx + R * 0.15, b.cy - R * 0.25);
    f.path(curl, line(darker(l.dark, 0.35), 2.2, 0.7));
    if (h == Hero::Badger) {
        Path stripe;
        stripe.M(b.cx - R * 0.2, b.cy - R * 0.96).Q(b.cx + R * 0.7, b.cy - R * 0.6, b.cx + R * 0.9, b.cy + R * 0.2);
        f.path(stripe, line(pal::white, 4));
    }
    if (h == Hero::Floater) {
        Path band;
        band.M(b.cx - R * 0.98, b.cy + R * 0.1).Q(b.cx, b.cy + R * 0.55, b.cx + R * 0.98, b.cy + R * 0.1);
        f.path(band, line(pal::outline, 7.5));
        f.path(band, line(pal::orange, 5));
    }
    // Eyes squeezed shut, peeking out of the curl.
    Body face{b.cx + R * 0.18, b.cy - R * 0.1, R * 0.72};
    for (double side : {-1.0, 1.0}) {
        const double ex = face.cx + side * face.R * 0.32, ey = face.cy - face.R * 0.1;
        Path p;
        p.M(ex + side * face.R * 0.18, ey - face.R * 0.12).L(ex - side * face.R * 0.1, ey).L(ex + side * face.R * 0.18,
                                                                                          ey + face.R * 0.12);
        f.path(p, line(pal::outline, 2));
    }
    cheeks(f, face, 0);
    f.path(Path().M(face.cx - face.R * 0.12, face.cy + face.R * 0.3).Q(face.cx, face.cy + face.R * 0.42, face.cx + face.R * 0.12,
                                                                       face.cy + face.R * 0.3).str(),
           line(pal::outline, 1.5));
    if (h == Hero::Zuvi) {
        Path tip;
        tip.M(b.cx + R * 0.75, b.cy + R * 0.02).L(b.cx + R * 1.12, b.cy + R * 0.18).L(b.cx + R * 0.72, b.cy + R * 0.32).Z();
        f.path(tip, ink(f.linear("#FFB347", "#E8740C"), 1.5));
    }
    f.shine(b.cx - R * 0.45, b.cy - R * 0.5, R * 0.25, R * 0.13, -35, 0.75);
}

// A head without feet or arms, sized by the shorter side of the frame. Floater gets a simple band
// instead of the ring, drawn as a wide dark stroke with a narrower orange one on top, which leaves
// a 1 unit outline on each side.
void markerPose(Frame& f, Hero h) {
    Draw d{f, h, lookOf(h)};
    const double R = std::min(f.w, f.h) * 0.36;
    Body b{f.w / 2, f.h - 1.5 - R * 1.02, R};
    if (h == Hero::Zuvi) b.cx -= R * 0.25;
    switch (h) {
        case Hero::Roruv: pointedEars(f, b, d.l, 70, 0.35, {}); break;
        case Hero::Badger: roundEars(f, b, d.l); break;
        case Hero::Bat: pointedEars(f, b, d.l, 35, 0.4, {}); break;
        case Hero::Zuvi: crest(f, b); break;
        default: break;
    }
    bodyShape(f, h == Hero::Floater ? Hero::Nimbo : h, b, {d.l.light, d.l.dark, "", d.l.feet, d.l.limb});
    if (h == Hero::Floater) {
        Path band;
        band.M(b.cx - R * 0.96, b.cy + R * 0.5).Q(b.cx, b.cy + R * 1.05, b.cx + R * 0.96, b.cy + R * 0.5);
        f.path(band, line(pal::outline, 5));
        f.path(band, line(pal::orange, 3));
    }
    if (h == Hero::Badger) badgerFace(f, b, 0);
    // A face kept simple at this size.
    for (double side : {-1.0, 1.0}) {
        const double ex = b.cx + side * R * 0.33, ey = b.cy - R * 0.12;
        f.ellipse(ex, ey, R * 0.2, R * 0.27, ink(pal::white, 1));
        f.ellipse(ex + R * 0.05, ey + R * 0.03, R * 0.12, R * 0.16, flat(pal::outline));
    }
    if (h == Hero::Zuvi) {
        Path tip;
        tip.M(b.cx + R * 0.6, b.cy + R * 0.05).L(b.cx + R * 1.45, b.cy + R * 0.3).L(b.cx + R * 0.6, b.cy + R * 0.45).Z();
        f.path(tip, ink("#FF9A1F", 1.2));
    } else {
        f.path(Path().M(b.cx - R * 0.2, b.cy + R * 0.3).Q(b.cx, b.cy + R * 0.5, b.cx + R * 0.2, b.cy + R * 0.3).str(),
               line(pal::outline, 1.2));
    }
}

}  // namespace

Painter hero(Hero who, Pose pose, int step) {
    // The choices are captured by value, so the painter can be run after hero() has returned. The
    // step affects the run pose only.
    return [who, pose, step](Frame& f) {
        switch (pose) {
            case Pose::Run: runPose(f, who, step); break;
            case Pose::Stand: standPose(f, who, lookOf(who)); break;
            case Pose::Fall: fallPose(f, who); break;
            case Pose::Hurt: hurtPose(f, who); break;
            case Pose::Ball: ballPose(f, who); break;
            case Pose::Marker: markerPose(f, who); break;
        }
    };
}

Painter heroIcon(Hero who) { return [who](Frame& f) { standPose(f, who, lookOf(who)); }; }

void heroFigure(Frame& f, Hero who, double x, double y, double w, double h, bool stone) {
    // Drawn in a frame of the standing pose's proportions, then scaled into the box.
    const double fw = who == Hero::Bat ? 60 : 66, fh = who == Hero::Bat ? 72 : 66;
    Frame s = f.sub(fw, fh);
    Look l = lookOf(who);
    if (stone) l = {"#D2C4AC", "#7E6D56", "#C9BA9F", "#7E6D56", "#B3A285", true};
    standPose(s, who, l);
    // One scale for both directions keeps the proportions. A 66 by 66 figure in a box 100 wide and
    // 132 high is scaled by about 1.515 to 100 by 100.
    const double k = std::min(w / fw, h / fh);
    // Spare width is split evenly and spare height is left above, so the feet stand on the box's
    // bottom edge; in that example the figure starts 32 units down. The scale is written last
    // because transforms apply from right to left, so the offset itself is not scaled.
    f.place(s, translate(x + (w - fw * k) / 2, y + h - fh * k) + " " + scale(k, k));
}

// Mood 0 jumps for joy, 1 waves, and other values stand and smile. It puts the pieces together
// itself instead of calling standPose(), so it must keep the same order: feet, tuft, body, face,
// arms.
Painter mascot(int mood) {
    return [mood](Frame& f) {
        Draw d{f, Hero::Nimbo, lookOf(Hero::Nimbo)};
        const double R = f.w * 0.36;
        const double jump = mood == 0 ? R * 0.55 : 0;
        Body b{f.w / 2, f.h - 4 - R * 0.45 - R - jump, R};
        // A shadow on the ground.
        f.ellipse(f.w / 2, f.h - 4, R * (mood == 0 ? 0.7 : 0.95), R * 0.12, flat(pal::outline, 0.25));
        // Measured from the body and not from the ground, so the feet leave the ground with the
        // jump.
        const double footY = b.cy + R * 1.12;
        foot(f, b.cx - R * 0.4, footY, R, d.l.feet, mood == 0 ? -25 : -6);
        foot(f, b.cx + R * 0.4, footY, R, d.l.feet, mood == 0 ? 25 : 6);
        if (mood == 0) {
            // Arms thrown up for joy.
            for (double side : {-1.0, 1.0})
                f.ellipse(b.cx + side * R * 0.88, b.cy - R * 0.42, R * 0.15, R * 0.38, ink(d.l.limb, 1.6), side * 35);
        }
        cloudTuft(f, b, d.l);
        bodyShape(f, Hero::Nimbo, b, d.l);
        const Eyes e = mood == 0 ? Eyes::Happy : Eyes::Open;
        const Mouth m = mood == 0 ? Mouth::Grin : (mood == 1 ? Mouth::Open : Mouth::Smile);
        cheeks(f, b, 0);
        eyes(f, b, e, 0);
        mouth(f, b, m, 0);
        // For the wave, 150 becomes 150 + 10 + 45 = 205 degrees in arms(), just past straight up.
        // The jumping mood has already drawn its raised arms behind the body.
        if (mood != 0) arms(d, b, mood == 1 ? -70 : -12, mood == 1 ? 150 : 12);
        if (mood == 0) {
            for (int i = 0; i < 4; ++i) {
                // Gives -150, -110, -70 and -30 degrees, a fan of stars above the head that is
                // even on both sides.
                const double a = rad(-150 + i * 40);
                f.path(starPath(b.cx + std::cos(a) * R * 1.45, b.cy - R * 0.2 + std::sin(a) * R * 1.45, 6, 2.6, 4),
                       ink(pal::gold, 1.2));
            }
        }
    };
}

}  // namespace art::paint
