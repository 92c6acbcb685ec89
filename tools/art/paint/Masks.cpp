// Mask images: grey levels, white where the masked object shows and black where it is hidden.
#include <cmath>

#include "tools/art/paint/Painters.hpp"

namespace art::paint {

namespace {

// A six-armed frost crystal: arms with two pairs of barbs each.
void crystal(Frame& f, double cx, double cy, double r, double turn, const std::string& colour) {
    Path p;
    for (int arm = 0; arm < 6; ++arm) {
        const double a = (turn + arm * 60) * M_PI / 180;
        const double dx = std::sin(a), dy = -std::cos(a);
        p.M(cx, cy).L(cx + dx * r, cy + dy * r);
        for (double at : {0.45, 0.72}) {
            const double bx = cx + dx * r * at, by = cy + dy * r * at, barb = r * (at < 0.5 ? 0.32 : 0.22);
            for (double side : {-1.0, 1.0}) {
                const double b = a + side * 50 * M_PI / 180;
                p.M(bx, by).L(bx + std::sin(b) * barb, by - std::cos(b) * barb);
            }
        }
    }
    f.path(p, line(colour, std::max(1.2, r * 0.12)));
}

}  // namespace

Painter frostMask() {
    return [](Frame& f) {
        // Clear in the middle, frosting over toward the edges and thickest in the corners.
        f.rect(0, 0, f.w, f.h, 0, flat("#000000"));
        f.rect(0, 0, f.w, f.h, 0,
               flat(f.radialStops({{0, "#000000"}, {0.55, "#000000"}, {0.8, "#A0A0A0"}, {1, "#E6E6E6"}}, 0.5, 0.5,
                                  0.56)));
        // Icicles hanging from the top edge and rising from the bottom one.
        for (bool top : {true, false}) {
            Path p;
            const double edge = top ? 0 : f.h, dir = top ? 1 : -1;
            p.M(0, edge);
            const int teeth = 16;
            for (int i = 0; i < teeth; ++i) {
                const double x0 = f.w * i / teeth, x1 = f.w * (i + 1) / teeth;
                const double depth = 10 + 9 * std::fabs(std::sin(i * 1.7 + (top ? 0 : 0.9)));
                p.L((x0 + x1) / 2, edge + dir * depth).L(x1, edge);
            }
            p.Z();
            f.path(p, flat("#E6E6E6"));
        }
        // Crystals along the edges, larger in the corners; placed by a fixed rule.
        struct Spot {
            double x, y, r;
        };
        const Spot spots[] = {{0.04, 0.03, 26}, {0.96, 0.04, 24}, {0.05, 0.97, 25}, {0.95, 0.96, 27},
                              {0.03, 0.28, 14}, {0.97, 0.36, 15}, {0.02, 0.62, 13}, {0.98, 0.7, 14},
                              {0.3, 0.02, 12},  {0.7, 0.03, 13},  {0.36, 0.985, 12}, {0.66, 0.98, 13}};
        int n = 0;
        for (const Spot& s : spots) crystal(f, s.x * f.w, s.y * f.h, s.r, 15.0 * n++, "#FFFFFF");
    };
}

Painter barMask() {
    return [](Frame& f) {
        f.rect(0, 0, f.w, f.h, 0, flat("#000000"));
        const double inset = 1;
        f.rect(inset, inset, f.w - 2 * inset, f.h - 2 * inset, (f.h - 2 * inset) / 2, flat("#FFFFFF"));
    };
}

Painter panelMask() {
    return [](Frame& f) {
        f.rect(0, 0, f.w, f.h, 0, flat("#000000"));
        f.rect(1, 1, f.w - 2, f.h - 2, 14, flat("#FFFFFF"));
    };
}

}  // namespace art::paint
