// Particle textures: white, so that an emitter tints them to its colours.
#include "tools/art/paint/Painters.hpp"

namespace art::paint {

Painter sparkParticle() {
    return [](Frame& f) {
        // A soft glow with a bright core, fading to nothing at the edge.
        const double c = f.w / 2;
        f.circle(c, c, c, flat(f.radialStops({{0, "#FFFFFF", 1}, {0.25, "#FFFFFF", 0.85}, {0.55, "#FFFFFF", 0.3}, {1, "#FFFFFF", 0}})));
    };
}

}  // namespace art::paint
