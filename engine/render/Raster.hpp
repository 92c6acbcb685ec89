#pragma once
// The software renderer's textured triangles, drawn straight into 8-bit RGBA pixels: the fast
// path of offscreen pictures for turned and scaled images and sprites (an upright unscaled
// one is a blit). It follows SDL's software renderer rule for rule, so a picture comes out the
// same either way:
// - positions are truncated to whole pixels and texture coordinates to whole texels (times the
//   texture's size), the texel coordinates at a triangle's far edges pulled in by one;
// - a pixel is drawn when its centre lies inside the triangle, edges shared by two triangles
//   going to one of them (the top-left rule);
// - the texel is the nearest one, found by interpolating the corners' texel coordinates with
//   the pixel centre's barycentric weights and truncating;
// - the corners' colour (uniform) multiplies the texel, and the blend modes blend, add,
//   modulate and multiply combine it with the pixel in the same integer steps.
// Where SDL divides per pixel, this walks each row's span with a running quotient, and it
// computes each row's span instead of testing every pixel of the bounding box.
#include <cstdint>

namespace engine::render {

// Pixels bytes in the order red, green, blue, alpha, `pitch` bytes a row.
struct RgbaPixels {
    std::uint8_t* data = nullptr;
    int width = 0, height = 0, pitch = 0;
};
struct RgbaTexels {
    const std::uint8_t* data = nullptr;
    int width = 0, height = 0, pitch = 0;
};

// A corner: position in pixels, texture coordinate 0..1 across the texture, colour bytes.
struct RasterVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

enum class RasterBlend { Blend, Add, Modulate, Multiply };

// The part of the target drawn into (pixels outside are left alone).
struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Draws one textured triangle whose corners share one colour (a tinted image; the caller
// leaves other triangles to SDL), uses its first corner's.
void drawTexturedTriangle(const RgbaPixels& target, const ClipRect& clip, const RgbaTexels& texture,
                          const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, RasterBlend blend);

// An unscaled, unturned image mirrored on one axis or both: texels (srcX, srcY, w, h) one to one
// onto the pixels from (dstX, dstY), read right to left (flipX) and bottom to top (flipY), tinted
// by `colour` and blended as the triangles are. Each texel lands exactly once, as in an upright
// blit; the triangles of a mirrored quad would stretch all but one texel row and column over
// the quad and double one, at a place that depends on how the diagonal runs.
struct TexelRect {
    int x = 0, y = 0, w = 0, h = 0;
};
void blitMirrored(const RgbaPixels& target, const ClipRect& clip, const RgbaTexels& texture, const TexelRect& source,
                  int dstX, int dstY, bool flipX, bool flipY, const RasterVertex& colour, RasterBlend blend);

}  // namespace engine::render
