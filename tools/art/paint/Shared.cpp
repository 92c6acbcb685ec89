/*
 * Paints shared motifs straight into the caller's frame, at the position and size the caller
 * gives. Shapes are laid down back to front, so the order of the calls decides what covers what.
 * Measurements are mostly fractions of one size, and several line widths have a lower limit so
 * that small copies keep a visible outline. A chest heaps its coins through goldCoin, which in
 * turn calls seedMark when a coin shows enough of its front.
 */
#include "tools/art/paint/Shared.hpp"

#include <cmath>

namespace art::paint {

void letters(Frame& f, double x, double y, double size, std::string_view text, std::string_view top,
             std::string_view bottom) {
    // A fifth of the size but at least 2.5: size 10 gets 2.5, size 30 gets 6. The shadow and the
    // face share this width so that their shapes match.
    const double outlineWidth = std::max(2.5, size * 0.2);
    f.begin(translate(0, size * 0.08));
    f.text(x, y, size, text, pal::outline, outlineWidth);
    f.end();
    f.text(x, y, size, text, f.linear(top, bottom), outlineWidth);
}

void ribbon(Frame& f, double x, double y, double w, double h, const std::string& colour) {
    const double tail = h * 0.7, drop = h * 0.22, bow = h * 0.12;
    const std::string back = f.linear(darker(colour, 0.25), darker(colour, 0.45));
    for (double side : {-1.0, 1.0}) {
        // A tail behind each end, with a V cut.
        const double edge = side < 0 ? x : x + w;
        // The tail ends 1.05h inside the ribbon's end while the band starts at 0.7h, so 0.35h of
        // it is tucked under the band. With h = 40 that is 42 against 28.
        const double inner = edge - side * tail * 1.5;
        Path p;
        p.M(inner, y + drop).L(edge, y + drop).L(edge - side * tail * 0.45, y + drop + h * 0.5).L(edge, y + h + drop)
            .L(inner, y + h + drop).Z();
        f.path(p, ink(back));
    }
    // The band needs w above 1.4h; below that x0 passes x1.
    const double x0 = x + tail, x1 = x + w - tail, cx = x + w / 2;
    Path band;
    band.M(x0, y).Q(cx, y - bow, x1, y).V(y + h).Q(cx, y + h - bow, x0, y + h).Z();
    f.path(band, ink(f.linear(lighter(colour, 0.25), darker(colour, 0.1))));
    f.path(Path().M(x0 + 4, y + 4).Q(cx, y + 4 - bow, x1 - 4, y + 4).str(), line(pal::white, 1.6, 0.45));
}

void heart(Frame& f, double cx, double cy, double s) {
    Path p;
    // Both halves run between the lower point and the notch at cy - 0.32s, with mirrored control
    // points, so a change to one curve needs the same change in the other.
    p.M(cx, cy + s * 0.5)
        .C(cx - s * 1.05, cy - s * 0.1, cx - s * 0.5, cy - s * 0.85, cx, cy - s * 0.32)
        .C(cx + s * 0.5, cy - s * 0.85, cx + s * 1.05, cy - s * 0.1, cx, cy + s * 0.5)
        .Z();
    f.path(p, ink(f.linear("#FF7A6E", "#C8281E"), std::max(1.4, s * 0.11)));
    f.shine(cx - s * 0.38, cy - s * 0.3, s * 0.2, s * 0.12, -35, 0.7);
}

void seedMark(Frame& f, double cx, double cy, double r) {
    Path seed;
    seed.M(cx, cy - r).Q(cx + r * 0.85, cy - r * 0.1, cx, cy + r).Q(cx - r * 0.85, cy - r * 0.1, cx, cy - r).Z();
    f.path(seed, {"#D18E00", "#A86F00", std::max(0.8, r * 0.14), 1, {}});
    f.path(Path().M(cx, cy - r * 0.6).Q(cx + r * 0.2, cy, cx, cy + r * 0.6).str(), line("#FFE58A", std::max(0.7, r * 0.12)));
}

void goldCoin(Frame& f, double cx, double cy, double r, double turn) {
    const double k = std::abs(turn);
    // Edge-on, the coin keeps a half-width of 0.16r instead of vanishing.
    const double rx = std::max(r * 0.16, r * k);
    // The rim's sideways shift grows as the coin turns: with r = 10 it is 0.5 at full face and 2.1
    // edge-on. The inner max keeps the square root valid if turn goes beyond 1 or -1.
    const double thick = r * 0.16 * std::sqrt(std::max(0.0, 1 - k * k)) + r * 0.05;
    const double lw = std::max(1.2, r * 0.09);
    // The rim seen beside the face.
    f.ellipse(cx + thick, cy, rx, r, ink(f.linear("#C98A00", "#8F5E00"), lw));
    if (k < 0.3) {
        f.rect(cx - thick * 0.2, cy - r, thick * 1.2, r * 2, thick * 0.5, flat("#B27800"));
    }
    f.ellipse(cx, cy, rx, r, ink(f.linear(pal::gold, pal::goldDark), lw));
    if (k > 0.25) {
        f.ellipse(cx, cy, rx * 0.72, r * 0.72, line("#C98A00", lw * 0.8, 0.8));
        if (turn > 0) {
            // Narrows the seed about the coin's own centre: move it to the origin, scale by k,
            // move it back.
            f.begin(translate(cx, cy) + " " + scale(k, 1) + " " + translate(-cx, -cy));
            seedMark(f, cx, cy, r * 0.45);
            f.end();
        } else {
            f.circle(cx, cy, std::min(rx, r) * 0.2, flat("#C98A00", 0.8));
        }
    }
    f.shine(cx - rx * 0.4, cy - r * 0.48, std::max(0.8, rx * 0.3), r * 0.16, -25, 0.8);
}

void chest(Frame& f, double cx, double bottom, double w) {
    const double h = w * 0.5, x = cx - w / 2, top = bottom - h;
    // The open lid behind.
    Path lid;
    lid.M(x + w * 0.04, top + 2).L(x + w * 0.12, top - h * 0.62).Q(cx, top - h * 0.9, x + w * 0.88, top - h * 0.62)
        .L(x + w * 0.96, top + 2).Z();
    f.path(lid, ink(f.linear("#8A4E22", "#5A2F12"), 2));
    f.path(Path().M(x + w * 0.12, top - h * 0.62).Q(cx, top - h * 0.9, x + w * 0.88, top - h * 0.62).str(),
           line(pal::goldDark, 3));
    // Coins heaped above the rim.
    const int n = 7;
    for (int i = 0; i < n; ++i) {
        // t runs from 0.07 to 0.93, and the sine lifts the middle coin highest, by 0.32h. The box
        // is painted later and hides the lower parts of the outermost coins.
        const double t = (i + 0.5) / n;
        const double px = x + w * (0.12 + 0.76 * t), py = top - std::sin(t * 3.14159) * h * 0.32;
        goldCoin(f, px, py, w * 0.075, i % 3 == 1 ? 0.5 : 1);
    }
    f.path(starPath(cx + w * 0.18, top - h * 0.3, w * 0.06, w * 0.025, 4), flat(pal::white, 0.9));
    // The box with gold bands and a lock.
    f.rect(x, top, w, h, w * 0.06, ink(f.linear("#B0682C", "#6E3A15"), 2));
    f.rect(x, top + h * 0.08, w, h * 0.16, 0, ink(f.linear(pal::gold, pal::goldDark), 1.4));
    // The right band starts its own width before 0.88w, which mirrors the left one: 0.12 to 0.22
    // and 0.78 to 0.88 of the width.
    for (double bx : {x + w * 0.12, x + w * 0.88 - w * 0.1})
        f.rect(bx, top, w * 0.1, h, 0, ink(f.linear(pal::gold, pal::goldDark), 1.4));
    f.rect(cx - w * 0.07, top + h * 0.18, w * 0.14, h * 0.28, 2, ink(f.linear(pal::gold, pal::goldDark), 1.4));
    f.circle(cx, top + h * 0.3, w * 0.022, flat(pal::outline));
    f.shine(x + w * 0.25, top + h * 0.45, w * 0.1, h * 0.06, 0, 0.35);
}

}  // namespace art::paint
