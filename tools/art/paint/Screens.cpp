// Whole screens: the launch image, drawn for any content size (portrait or landscape) from
// the menus' sky, clouds and floor with the title and the hero.
#include <algorithm>

#include "tools/art/paint/Painters.hpp"
#include "tools/art/paint/Shared.hpp"

namespace art::paint {

Painter launchScreen() {
    return [](Frame& f) {
        f.rect(0, 0, f.w, f.h, 0, flat(f.linearStops({{0, "#5FB2EA"}, {0.6, pal::skyTop}, {1, pal::skyBottom}})));
        // Clouds drawn by the menus' own painters, placed in nested frames.
        struct Placed {
            int kind;
            double x, y, w, h;
        };
        const Placed clouds[] = {{0, f.w * 0.55, f.h * 0.08, 152, 69}, {1, -f.w * 0.08, f.h * 0.3, 144, 52},
                                 {2, f.w * 0.62, f.h * 0.52, 108, 47}};
        for (const Placed& c : clouds) {
            Frame s = f.sub(c.w, c.h);
            cloud(c.kind)(s);
            f.place(s, translate(c.x, c.y));
        }
        // The floor along the bottom.
        const double floorTop = f.h - 70;
        for (double x = 0; x < f.w; x += 70) {
            Frame s = f.sub(70, 102);
            floorStrip()(s);
            f.place(s, translate(x, floorTop));
        }
        // The title in the upper half and the hero standing on the floor.
        const double k = std::min(f.w / 320.0, f.h / 480.0);
        Frame title = f.sub(309, 180);
        gameTitle()(title);
        f.place(title, translate((f.w - 309 * k) / 2, f.h * 0.16) + " " + scale(k, k));
        heroFigure(f, Hero::Nimbo, f.w / 2 - 40 * k, floorTop - 78 * k + 10, 80 * k, 80 * k);
    };
}

}  // namespace art::paint
