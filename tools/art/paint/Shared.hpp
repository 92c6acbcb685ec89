#pragma once
// Motifs that several families draw: lettering, ribbons, hearts, the seed-coin and the
// power-up pictures (the pickups and the shop show the same ones at different sizes).
#include <string>
#include <string_view>

#include "tools/art/paint/Painters.hpp"

namespace art::paint {

// Big rounded letters (Comic Neue Bold) centred at x on the baseline y: a gradient face, the
// dark outline and a drop shadow.
void letters(Frame& f, double x, double y, double size, std::string_view text, std::string_view top = "#FFFFFF",
             std::string_view bottom = "#FFE7A0");
// A banner with folded ends.
void ribbon(Frame& f, double x, double y, double w, double h, const std::string& colour);
void heart(Frame& f, double cx, double cy, double size);
// The seed on a coin's face.
void seedMark(Frame& f, double cx, double cy, double r);
// A gold seed-coin turned so that its face is `turn` (1 full face, 0 edge-on, negative the
// back) of its width.
void goldCoin(Frame& f, double cx, double cy, double r, double turn);
// A power-up picture centred at (cx, cy), about `size` units across.
void powerUpPicture(Frame& f, PowerUp p, double cx, double cy, double size);
// A hero standing, fitted into the box (x, y, w, h) with its feet on the box's bottom; in
// carved stone when `stone`.
void heroFigure(Frame& f, Hero who, double x, double y, double w, double h, bool stone = false);
// A treasure chest, open and full of coins, `w` units wide with its bottom at y.
void chest(Frame& f, double cx, double bottom, double w);

}  // namespace art::paint
