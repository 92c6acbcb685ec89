// Obstacles: the grumpy boulder, the coiled snake, the smoke puffs of a smashed block and the
// spikes rising out of their floor slab.
#include "tools/art/paint/Painters.hpp"

namespace art::paint {

// The rock, moss and crack use fixed heights, while the shadow and the face follow f.h. A change
// of frame height therefore moves the face against the rock.
Painter boulder() {
    return [](Frame& f) {
        const double cx = f.w / 2, cy = f.h / 2 + 4;
        f.ellipse(cx, f.h - 3, 22, 3, flat(pal::outline, 0.3));
        Path rock;
        rock.smooth({{cx - 4, 5}, {cx + 16, 9}, {cx + 25, 26}, {cx + 24, 46}, {cx + 12, 58}, {cx - 10, 58},
                     {cx - 24, 47}, {cx - 25, 27}, {cx - 18, 11}});
        f.path(rock, ink(f.radial("#B9B9C0", pal::rockDark, 0.38, 0.3, 0.85)));
        // The moss is drawn with square upper corners that stick out past the rock; the clip trims
        // them to its silhouette. The group must end before the highlight and the face, which are
        // not clipped.
        f.begin({}, 1, f.clip(rock.str()));
        // Moss on the crown and a crack on the side.
        Path moss;
        moss.M(cx - 22, 4).H(cx + 22).V(14).Q(cx + 14, 20, cx + 8, 14).Q(cx + 2, 21, cx - 5, 15).Q(cx - 12, 21, cx - 16, 15)
            .Q(cx - 20, 19, cx - 22, 14).Z();
        f.path(moss, ink(f.linear("#9BD65E", pal::moss), 1.6));
        f.path(Path().M(cx + 24, 34).L(cx + 17, 37).L(cx + 20, 42).L(cx + 13, 46).str(), line("#4A4A52", 1.6));
        f.end();
        f.shine(cx - 12, 22, 5, 2.5, -35, 0.6);
        // The grumpy face.
        for (double side : {-1.0, 1.0}) {
            const double ex = cx + side * 9, ey = cy - 2;
            f.ellipse(ex, ey, 6, 6.5, ink(pal::white, 1.6));
            // Multiplying by side moves both pupils towards the nose, to cx - 7.8 and cx + 7.8.
            // The glint's offset of 1 has no side, so the light falls from the same direction in
            // both eyes.
            f.circle(ex - side * 1.2, ey + 1.2, 3, flat(pal::outline));
            f.circle(ex - side * 1.2 + 1, ey, 1, flat(pal::white));
            f.path(Path().M(ex - side * 8, ey - 9).L(ex + side * 6, ey - 5).str(), line(pal::outline, 3.2));
        }
        Path m;
        m.M(cx - 8, cy + 14).Q(cx, cy + 9, cx + 8, cy + 14);
        f.path(m, line(pal::outline, 2.2));
        f.path(Path().M(cx + 2, cy + 11.3).L(cx + 3.5, cy + 14.5).L(cx + 5, cy + 12).str(), ink(pal::white, 1));
    };
}

// Every position is a fixed number and the frame's size is not read. The order carries the depth:
// the upper coil covers the lower, the neck's foot covers the upper coil, and the head hides the
// neck's top.
Painter snake() {
    return [](Frame& f) {
        const std::string skin = f.linear("#A6E26A", "#3E8A2E");
        const std::string belly = "#F4E68A";
        // Coils, bottom first.
        f.ellipse(24, 40, 21, 6.5, ink(skin));
        f.path(Path().M(8, 42).Q(24, 47, 40, 42).str(), line(belly, 2.2, 0.9));
        f.ellipse(22, 31, 16, 6, ink(skin));
        f.path(Path().M(10, 33).Q(22, 37.5, 34, 33).str(), line(belly, 2, 0.9));
        // The neck rising to the head.
        Path neck;
        neck.M(30, 30).Q(38, 26, 36, 16).L(28, 17).Q(29, 24, 22, 27).Z();
        f.path(neck, ink(skin));
        f.path(Path().M(33, 26).Q(34, 22, 33, 18).str(), line(belly, 2.4, 0.9));
        // Spots.
        for (auto [x, y] : {std::pair{14.0, 38.0}, {30.0, 38.5}, {18.0, 29.0}, {28.0, 30.0}})
            f.ellipse(x, y, 2.2, 1.3, flat("#2F6E23", 0.8));
        // Head.
        f.ellipse(36, 12, 12, 9, ink(f.radial("#B4EA7A", "#3E8A2E", 0.4, 0.3, 0.8)), -8);
        f.shine(31, 7.5, 4, 1.8, -20, 0.6);
        for (double side : {-1.0, 1.0}) {
            const double ex = 36 + side * 5, ey = 9;
            f.ellipse(ex, ey, 3.4, 3.8, ink(pal::white, 1.3));
            f.ellipse(ex + 0.6, ey + 0.5, 1.1, 2.4, flat(pal::outline));
        }
        // Forked tongue.
        f.path(Path().M(43, 17).L(48, 20).L(51, 18.5).M(48, 20).L(50.5, 22.5).str(), line(pal::red, 1.6));
        f.path(Path().M(39, 15.5).Q(43, 17.5, 46, 15).str(), line(pal::outline, 1.4));
    };
}

// The step must be 0, 1 or 2, as it indexes both tables; a later step is wider and fainter.
Painter smoke(int step) {
    return [step](Frame& f) {
        const double grow[] = {0.62, 0.84, 1.0};
        const double fade[] = {0.95, 0.8, 0.6};
        const double cx = f.w / 2, cy = f.h / 2 + 4, k = grow[step];
        // Each row is an offset from the centre and a radius, scaled by k. The row {-17, 4, 13} at
        // step 0 lies 13.7 units left with radius 9.27, at step 2 22.1 units left with radius
        // 14.95.
        const double puffs[][3] = {{0, -6, 16}, {-17, 4, 13}, {16, 5, 14}, {-8, 15, 12}, {9, 16, 11}, {-20, -10, 9},
                                   {19, -11, 10}, {2, -22, 10}};
        // The opacity sits on the group, so the overlapping circles fade as one picture and do not
        // show through each other.
        f.begin({}, fade[step]);
        const std::string fill = f.radial("#FFFFFF", "#C5C5CE", 0.4, 0.3, 0.8);
        for (const auto& p : puffs)
            f.circle(cx + p[0] * k * 1.3, cy + p[1] * k * 1.3, p[2] * k * 1.15, ink(fill, 1.8));
        // The inside of the cloud, without the outlines between the puffs.
        for (const auto& p : puffs)
            f.circle(cx + p[0] * k * 1.3, cy + p[1] * k * 1.3, p[2] * k * 1.15 - 1.6, flat(fill));
        f.shine(cx - 8 * k, cy - 14 * k, 6 * k, 3 * k, -25, 0.8);
        f.end();
    };
}

// The step must be 0 to 4, the index into the heights above the slab's top edge.
Painter spikes(int step) {
    return [step](Frame& f) {
        const double heights[] = {5, 15, 27, 38, 48};
        const double floorY = f.h - 14, h = heights[step];
        const std::string metal = f.linear("#F2F5F9", "#7D8694", 0, 0, 1, 0);
        for (int i = 0; i < 4; ++i) {
            const double x = 11 + i * 15.5;
            Path s;
            // The foot reaches 2 units below the slab's top edge; the slab and slots, drawn later,
            // cover it, so the spike seems to come out of the floor.
            s.M(x - 6, floorY + 2).L(x, floorY - h).L(x + 6, floorY + 2).Z();
            f.path(s, ink(metal, 1.8));
            f.path(Path().M(x - 1.5, floorY).L(x, floorY - h + 3).str(), line(pal::white, 1.2, 0.7));
        }
        // The floor slab with a slot under each spike.
        f.rect(2, floorY, f.w - 4, 12, 4, ink(f.linear(pal::stone, pal::stoneDark)));
        f.path(Path().M(6, floorY + 3).H(f.w - 6).str(), line(lighter(pal::stone, 0.3), 1.4, 0.8));
        // The spacing repeats that of the spikes and must change with it. Each slot is 13 wide
        // round a foot of 12, half a unit more on either side.
        for (int i = 0; i < 4; ++i) f.rect(11 + i * 15.5 - 6.5, floorY - 1, 13, 3.5, 1.5, ink("#3E3328", 1.4));
        if (step == 4) {
            for (double x : {7.0, 61.0})
                f.path(starPath(x, 14, 4, 1.5, 4), flat(pal::white, 0.9));
        }
    };
}

}  // namespace art::paint
