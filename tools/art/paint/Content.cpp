// The library's content screens, in the library's own blue: the rating box and buttons, the
// stars, the loading dots, the parental gate's keys and answer box, a small generic logo,
// the border tiles of the popup boxes, and the year picker's wheel and mask.
#include <cmath>

#include "tools/art/paint/Painters.hpp"
#include "tools/art/paint/Shared.hpp"

namespace art::paint {

namespace {

constexpr const char* kBlue = "#2F80D1";
constexpr const char* kBlueLight = "#6CB6F5";
constexpr const char* kPaper = "#F7FBFF";

void libraryPill(Frame& f, double x, double y, double w, double h, bool pressed, double r) {
    // A light face in the library's blue, so that the contents' black labels read on it; the
    // rim below it is the deep blue, and a press sinks the face onto the rim.
    const double down = pressed ? 2 : 0;
    const std::string top = pressed ? "#A9D6FA" : "#D2ECFF", bottom = pressed ? "#5EA8EC" : kBlueLight;
    f.rect(x, y + 3, w, h, r, ink(darker(kBlue, 0.2)));
    f.rect(x, y + down, w, h, r, ink(f.linear(top, bottom)));
    f.rect(x + r * 0.6, y + down + 3, w - r * 1.2, h * 0.32, r * 0.5, flat(pal::white, pressed ? 0.25 : 0.55));
}

}  // namespace

Painter ratingBox() {
    return [](Frame& f) {
        f.rect(2, 4, f.w - 4, f.h - 6, 20, ink(darker(kBlue, 0.4)));
        f.rect(2, 2, f.w - 4, f.h - 8, 20, ink(f.linear(kBlueLight, kBlue)));
        f.rect(10, 10, f.w - 20, f.h - 24, 14, ink(f.linear(pal::white, "#E4F1FD"), 1.8));
        f.rect(18, 13, f.w - 36, 10, 5, flat(pal::white, 0.8));
    };
}

Painter libraryButton(bool pressed) {
    return [pressed](Frame& f) { libraryPill(f, 2, 2, f.w - 4, f.h - 7, pressed, 14); };
}

Painter ratingStar(bool on) {
    return [on](Frame& f) {
        const double c = f.w / 2;
        const std::string d = starPath(c, c + 1.5, 18, 8.5, 5);
        if (on) {
            f.path(d, ink(f.radial("#FFF08A", pal::goldDark, 0.45, 0.35, 0.7), 2));
            f.shine(c - 4, c - 4, 3.5, 2, -30, 0.8);
        } else {
            f.path(d, ink(f.linear("#E2E6EC", "#AEB6C2"), 2));
        }
    };
}

Painter loadingDots(int step) {
    return [step](Frame& f) {
        for (int i = 0; i < 4; ++i) {
            const bool lit = i <= step;
            const double x = 13 + i * 20, r = lit ? 8.5 : 7;
            f.circle(x, f.h / 2, r, ink(lit ? f.radial(lighter(kBlueLight, 0.3), kBlue, 0.4, 0.3, 0.8) : "#D5DCE6", 1.8));
            if (lit) f.shine(x - 2.5, f.h / 2 - 3, 2.5, 1.4, -30, 0.8);
        }
    };
}

Painter closeButton(bool pressed) {
    return [pressed](Frame& f) {
        const double c = f.w / 2, down = pressed ? 2 : 0;
        f.circle(c, c + 3, c - 2, ink(darker(kBlue, 0.45)));
        f.circle(c, c + down, c - 2, ink(f.linear(lighter(pressed ? darker(kBlue, 0.18) : kBlue, 0.3), kBlue)));
        const double d = 6.5;
        const std::string x = Path().M(c - d, c + down - d).L(c + d, c + down + d).M(c + d, c + down - d)
                                  .L(c - d, c + down + d).str();
        f.path(x, line(pal::outline, 6));
        f.path(x, line(pal::white, 3.4));
    };
}

Painter webViewClose() {
    return [](Frame& f) {
        // Drawn for the dark header of the web view: a ring of white light keeps it readable.
        const double c = f.w / 2, r = 15;
        f.circle(c, c + 2, r + 1, flat(pal::outline, 0.5));
        f.circle(c, c, r, ink(f.linear(lighter(kBlue, 0.3), kBlue), 2));
        f.circle(c, c, r - 2.5, {"none", pal::white, 1.2, 0.35, {}});
        const double d = 5.5;
        const std::string x = Path().M(c - d, c - d).L(c + d, c + d).M(c + d, c - d).L(c - d, c + d).str();
        f.path(x, line(pal::outline, 5.5));
        f.path(x, line(pal::white, 3));
        f.shine(c - 5, c - 7, 5, 2, -25, 0.55);
    };
}

Painter keyButton(bool pressed) {
    return [pressed](Frame& f) {
        const double down = pressed ? 2 : 0;
        f.rect(2, 5, f.w - 4, f.h - 7, 9, ink("#9AA6B6"));
        f.rect(2, 2 + down, f.w - 4, f.h - 7, 9, ink(f.linear(pressed ? "#DCE3EC" : pal::white, "#C9D3E0")));
        f.rect(6, 5 + down, f.w - 12, 8, 4, flat(pal::white, 0.7));
    };
}

Painter eraseMark() {
    return [](Frame& f) {
        Path p;
        p.M(1.5, 10).L(6, 4).H(14.5).V(16).H(6).Z();
        f.path(p, ink("#4A5568", 1.4));
        f.path(Path().M(8, 7.5).L(12, 12.5).M(12, 7.5).L(8, 12.5).str(), line(pal::white, 1.6));
    };
}

Painter resultHolder() {
    return [](Frame& f) {
        f.rect(2, 2, f.w - 4, f.h - 4, 8, ink(f.linear(kBlueLight, kBlue), 2));
        f.rect(6, 6, f.w - 12, f.h - 12, 5, ink(f.linear("#E4F1FD", pal::white), 1.4));
    };
}

Painter libraryLogo() {
    return [](Frame& f) {
        f.rect(3, 5, f.w - 6, f.h - 7, 14, ink(darker(kBlue, 0.4)));
        f.rect(3, 3, f.w - 6, f.h - 8, 14, ink(f.linear(kBlueLight, kBlue)));
        f.path(starPath(f.w / 2, f.h / 2 - 1, 17, 7.5, 5), ink(f.linear("#FFF3B0", pal::gold), 2));
        f.shine(16, 12, 8, 3, -20, 0.5);
    };
}

Painter libraryFramePiece(FramePiece piece, const char* inside) {
    const std::string paper = inside ? inside : kPaper;
    return [piece, paper](Frame& f) {
        // Pieces of a box whose blue frame is 12 units wide round a pale inside; each piece is
        // drawn as the top edge or top-left corner and turned into place.
        const double band = 12;
        switch (piece) {
            case FramePiece::Top:
            case FramePiece::Left: {
                if (piece == FramePiece::Left) f.begin(translate(0, f.h) + " " + rotate(-90));
                const double w = piece == FramePiece::Left ? f.h : f.w;
                f.rect(-4, 2, w + 8, band, 0, flat(f.linear(kBlueLight, kBlue)));
                f.rect(-4, 2 + band, w + 8, 40, 0, flat(paper));
                f.path(Path().M(-4, 2).H(w + 4).str(), line(pal::outline, 2));
                f.path(Path().M(-4, 2 + band).H(w + 4).str(), line(pal::outline, 1.4));
                f.path(Path().M(-4, 5).H(w + 4).str(), line(pal::white, 1.4, 0.5));
                if (piece == FramePiece::Left) f.end();
                break;
            }
            case FramePiece::TopLeft: {
                const std::string outer = Path().M(2, f.h + 4).V(16).A(14, 14, 0, false, true, 16, 2).H(f.w + 4)
                                              .V(f.h + 4).Z().str();
                f.path(outer, flat(f.linear(kBlueLight, kBlue)));
                const double in = 2 + band;
                f.path(Path().M(in, f.h + 4).V(in + 6).A(6, 6, 0, false, true, in + 6, in).H(f.w + 4).V(f.h + 4).Z().str(),
                       flat(paper));
                f.path(Path().M(2, f.h + 4).V(16).A(14, 14, 0, false, true, 16, 2).H(f.w + 4).str(), line(pal::outline, 2));
                f.path(Path().M(in, f.h + 4).V(in + 6).A(6, 6, 0, false, true, in + 6, in).H(f.w + 4).str(),
                       line(pal::outline, 1.4));
                break;
            }
            case FramePiece::HeaderCentre:
            case FramePiece::HeaderLeft: {
                const bool left = piece == FramePiece::HeaderLeft;
                const std::string shape = left ? Path().M(2, f.h - 8).V(18).A(16, 16, 0, false, true, 18, 2).H(f.w + 4)
                                                     .V(f.h - 8).Z().str()
                                               : roundRectPath(-4, 2, f.w + 8, f.h - 10, 0);
                f.path(shape, flat(f.linear(kBlueLight, kBlue)));
                f.rect(left ? 8 : -4, 8, left ? f.w - 4 : f.w + 8, 10, left ? 5 : 0, flat(pal::white, 0.3));
                f.path(left ? Path().M(2, f.h - 8).V(18).A(16, 16, 0, false, true, 18, 2).H(f.w + 4).str()
                            : Path().M(-4, 2).H(f.w + 4).str(),
                       line(pal::outline, 2));
                f.path(Path().M(left ? 2 : -4, f.h - 8).H(f.w + 4).str(), line(pal::outline, 2));
                f.rect(left ? 3 : -4, f.h - 7, left ? f.w + 1 : f.w + 8, 5, 0, flat(pal::outline, 0.25));
                break;
            }
            case FramePiece::SimpleCentre:
            case FramePiece::SimpleLeft: {
                // The rating prompt's box, whole height: a slice of the feedback box's look (the
                // shadow, the blue frame, the pale inside with its shine), its rounded left end
                // on the left piece (mirrored, the right end); the centre is tiled between them.
                const bool left = piece == FramePiece::SimpleLeft;
                const double x = left ? 2 : -40, w = left ? f.w + 40 : f.w + 80;
                // A thin frame: the popup's three lines of text and its button row fill the box.
                f.rect(x, 3, w, f.h - 5, 16, ink(darker(kBlue, 0.4)));
                f.rect(x, 1, w, f.h - 6, 16, ink(f.linear(kBlueLight, kBlue)));
                f.rect(x + 5, 5, w, f.h - 15, 11, ink(f.linear(pal::white, "#E4F1FD"), 1.8));
                f.rect(x + 12, 7, w, 5, 2.5, flat(pal::white, 0.8));
                break;
            }
        }
    };
}

Painter miniArrow(bool pressed) {
    return [pressed](Frame& f) {
        libraryPill(f, 2, 2, f.w - 4, f.h - 6, pressed, 7);
        const double down = pressed ? 2 : 0, cx = f.w / 2, cy = f.h / 2 - 1 + down;
        const std::string a = Path().M(cx - 5, cy + 3).L(cx, cy - 3).L(cx + 5, cy + 3).str();
        f.path(a, line(pal::outline, 5));
        f.path(a, line(pal::white, 2.6));
    };
}

Painter wheelBase() {
    return [](Frame& f) {
        f.rect(2, 2, f.w - 4, f.h - 4, 12, ink(f.linear(kBlueLight, kBlue)));
        f.rect(9, 9, f.w - 18, f.h - 18, 6,
               ink(f.linearStops({{0, "#B9C4D2"}, {0.3, pal::white}, {0.7, pal::white}, {1, "#B9C4D2"}}), 1.4));
        for (int i = 1; i < 5; ++i) f.path(Path().M(14, 9 + i * 20.4).H(f.w - 14).str(), line("#D5DCE6", 1));
    };
}

Painter wheelTop() {
    return [](Frame& f) {
        // Glass over the wheel: shade at the top and bottom, a band round the chosen year.
        f.rect(9, 9, f.w - 18, 34, 6, flat(f.linearStops({{0, "#1C2B3C", 0.55}, {1, "#1C2B3C", 0}})));
        f.rect(9, f.h - 43, f.w - 18, 34, 6, flat(f.linearStops({{0, "#1C2B3C", 0}, {1, "#1C2B3C", 0.55}})));
        f.rect(6, f.h / 2 - 15, f.w - 12, 30, 6, {"none", kBlue, 3, 1, {}});
        f.rect(6, f.h / 2 - 15, f.w - 12, 30, 6, line(pal::outline, 1.2));
        f.path(roundRectPath(2, 2, f.w - 4, f.h - 4, 12), {"none", darker(kBlue, 0.2), 8, 1, {}});
        f.path(roundRectPath(1, 1, f.w - 2, f.h - 2, 13), line(pal::outline, 2));
        f.shine(f.w / 2, 16, f.w * 0.3, 3, 0, 0.5);
    };
}

Painter wheelMask() {
    return [](Frame& f) {
        // White shows the wheel, black hides it; the edge fades at the top and bottom and
        // leaves a black border all round.
        const double border = f.w * 0.08;
        f.rect(0, 0, f.w, f.h, 0, flat("#000000"));
        f.rect(border, border, f.w - 2 * border, f.h - 2 * border, border / 2,
               flat(f.linearStops({{0, "#000000"}, {0.22, "#FFFFFF"}, {0.78, "#FFFFFF"}, {1, "#000000"}})));
    };
}

}  // namespace art::paint
