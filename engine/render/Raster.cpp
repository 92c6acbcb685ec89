#include "engine/render/Raster.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace engine::render {

namespace {

// Positions carry one bit of fraction, so a pixel's centre is a whole number.
constexpr int kFractionBits = 1;

struct RasterPoint {
    std::int64_t x, y;
};

// (b - a) x (c - a).
std::int64_t cross(const RasterPoint& a, const RasterPoint& b, std::int64_t cx, std::int64_t cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// Whether the edge a -> b is a top or a left edge, whose pixels the triangle keeps.
bool topLeft(const RasterPoint& a, const RasterPoint& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// Floor of a / b for b > 0. Through doubles while both are exact in one (far faster
// than an integer division, and exact: a quotient that is not whole lies at least 1 / b from
// the next whole number, far more than the rounding of one division).
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t kExact = std::int64_t{1} << 52;
    if (a > -kExact && a < kExact && b < kExact) {
        const auto q = static_cast<std::int64_t>(static_cast<double>(a) / static_cast<double>(b));
        return q * b > a ? q - 1 : q;  // truncated towards zero: one down for negative quotients
    }
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// floor(a / b) for b > 0 through b's reciprocal `inverse`, put right by one where the rounding
// of the product lands on the wrong side of a whole quotient; exact while a and b are exact
// in a double.
struct Divisor {
    std::int64_t b = 1;
    double inverse = 1;
    bool fast = true;
    explicit Divisor(std::int64_t divisor)
        : b(divisor), inverse(1.0 / static_cast<double>(divisor)), fast(divisor < (std::int64_t{1} << 40)) {}
    std::int64_t floorOf(std::int64_t a) const {
        constexpr std::int64_t kExact = std::int64_t{1} << 52;
        if (!fast || a <= -kExact || a >= kExact) return floorDiv(a, b);
        std::int64_t q = static_cast<std::int64_t>(static_cast<double>(a) * inverse);
        if (q * b > a)
            --q;
        else if ((q + 1) * b <= a)
            ++q;
        return q;
    }
    std::int64_t ceilOf(std::int64_t a) const { return -floorOf(-a); }
};

inline std::uint32_t div255(std::uint32_t v) { return v / 255; }

// One texel onto one pixel, in the software renderer's integer steps.
template <RasterBlend Mode>
inline __attribute__((always_inline)) void put(std::uint8_t* d, const std::uint8_t* s, bool modColour, bool modAlpha, std::uint32_t mr,
                std::uint32_t mg, std::uint32_t mb, std::uint32_t ma) {
    std::uint32_t sr = s[0], sg = s[1], sb = s[2], sa = s[3];
    if (modAlpha) sa = div255(sa * ma);
    if constexpr (Mode == RasterBlend::Blend || Mode == RasterBlend::Add) {
        if (sa == 0) return;  // adds nothing
    }
    if (modColour) {
        sr = div255(sr * mr);
        sg = div255(sg * mg);
        sb = div255(sb * mb);
    }
    if constexpr (Mode == RasterBlend::Blend || Mode == RasterBlend::Add) {
        if (sa < 255) {
            sr = div255(sr * sa);
            sg = div255(sg * sa);
            sb = div255(sb * sa);
        }
    }
    if constexpr (Mode == RasterBlend::Blend) {
        if (sa == 255 && !modColour) {
            std::memcpy(d, s, 4);
            return;
        }
        if (sa == 255) {
            d[0] = static_cast<std::uint8_t>(sr);
            d[1] = static_cast<std::uint8_t>(sg);
            d[2] = static_cast<std::uint8_t>(sb);
            d[3] = 255;
            return;
        }
        const std::uint32_t k = 255 - sa;
        d[0] = static_cast<std::uint8_t>(sr + div255(k * d[0]));
        d[1] = static_cast<std::uint8_t>(sg + div255(k * d[1]));
        d[2] = static_cast<std::uint8_t>(sb + div255(k * d[2]));
        d[3] = static_cast<std::uint8_t>(sa + div255(k * d[3]));
    } else if constexpr (Mode == RasterBlend::Add) {
        d[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, sr + d[0]));
        d[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, sg + d[1]));
        d[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, sb + d[2]));
    } else if constexpr (Mode == RasterBlend::Modulate) {
        d[0] = static_cast<std::uint8_t>(div255(sr * d[0]));
        d[1] = static_cast<std::uint8_t>(div255(sg * d[1]));
        d[2] = static_cast<std::uint8_t>(div255(sb * d[2]));
    } else {
        const std::uint32_t k = 255 - sa;
        d[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, div255(sr * d[0] + d[0] * k)));
        d[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, div255(sg * d[1] + d[1] * k)));
        d[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, div255(sb * d[2] + d[2] * k)));
    }
}

// ceil(a * 2^32 / b) for b > 0: a quotient in 32.32 fixed point, rounded up.
__extension__ typedef __int128 Wide;
std::int64_t ceilFixed(std::int64_t a, std::int64_t b) {
    const Wide n = static_cast<Wide>(a) * (Wide{1} << 32);
    Wide q = n / b;
    if (q * b < n) ++q;
    return static_cast<std::int64_t>(q);
}
// floor(a * 2^32 / b) for b > 0.
std::int64_t floorFixed(std::int64_t a, std::int64_t b) {
    const Wide n = static_cast<Wide>(a) * (Wide{1} << 32);
    Wide q = n / b;
    if (q * b > n) --q;
    return static_cast<std::int64_t>(q);
}
constexpr std::int64_t kOne = std::int64_t{1} << 32;

// A quotient n / area and its remainder, and the step of both as n grows by a fixed step (n >= 0
// wherever it is read); the row loop steps them without a branch.
struct Quotient {
    std::int64_t q = 0, r = 0, stepQ = 0, stepR = 0, area = 1;
    void start(std::int64_t n, const Divisor& byArea) {
        q = byArea.floorOf(n);
        r = n - q * area;
    }
    void setStep(std::int64_t step) {
        stepQ = floorDiv(step, area);
        stepR = step - stepQ * area;
    }
};

// A triangle made ready to fill: its clipped bounding box, its edge functions at the box's
// first pixel centre with their steps and least values, its corners' texels and its area.
struct Setup {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::int64_t row[3] = {}, dx[3] = {}, dy[3] = {}, least[3] = {};
    RasterPoint s[3] = {};
    std::int64_t area = 1;
};

template <RasterBlend Mode, bool ModColour, bool ModAlpha>
void fill(const RgbaPixels& target, const RgbaTexels& texture, const RasterVertex& colour, const Setup& t) {
    const int x0 = t.x0, y0 = t.y0, w = t.w, h = t.h;
    const auto& row = t.row;
    const auto& dx = t.dx;
    const auto& dy = t.dy;
    const auto& least = t.least;
    const auto& s = t.s;
    const std::int64_t area = t.area;
    const std::uint32_t mr = colour.r, mg = colour.g, mb = colour.b, ma = colour.a;
    const std::int64_t s20x = s[0].x - s[2].x, s21x = s[1].x - s[2].x;
    const std::int64_t s20y = s[0].y - s[2].y, s21y = s[1].y - s[2].y;
    // Locals, so that the pixel writes cannot be taken to change them.
    const std::uint8_t* const texels = texture.data;
    const std::ptrdiff_t texelPitch = texture.pitch;
    std::uint8_t* const pixels = target.data;
    const std::ptrdiff_t pixelPitch = target.pitch;
    Quotient u, v;
    u.area = v.area = area;
    u.setStep(dx[0] * s20x + dx[1] * s21x);
    v.setStep(dx[0] * s20y + dx[1] * s21y);

    const Divisor byArea(area);
    const Divisor byDx[3] = {Divisor(dx[0] != 0 ? std::abs(dx[0]) : 1), Divisor(dx[1] != 0 ? std::abs(dx[1]) : 1),
                             Divisor(dx[2] != 0 ? std::abs(dx[2]) : 1)};
    // Small triangles step their texel coordinates in 32.32 fixed point, rounded up at every
    // step. A coordinate that is not whole lies at least 1 / area below the next whole one, and
    // the fixed point gains less than (steps + 1) / 2^32 on it; while that stays below 1 / area,
    // truncating the fixed point gives the exact texel.
    const std::int64_t steps = static_cast<std::int64_t>(w) + h + 4;
    bool fixedPoint = area < (std::int64_t{1} << 31) && area * steps < kOne;
    const std::int64_t kx = dx[0] * s20x + dx[1] * s21x, ky = dy[0] * s20x + dy[1] * s21x;
    const std::int64_t lx = dx[0] * s20y + dx[1] * s21y, ly = dy[0] * s20y + dy[1] * s21y;
    std::int64_t uRow = 0, vRow = 0, uDx = 0, uDy = 0, vDx = 0, vDy = 0;
    if (fixedPoint) {
        uRow = ceilFixed(row[0] * s20x + row[1] * s21x + s[2].x * area, area);
        vRow = ceilFixed(row[0] * s20y + row[1] * s21y + s[2].y * area, area);
        uDx = ceilFixed(kx, area);
        uDy = ceilFixed(ky, area);
        vDx = ceilFixed(lx, area);
        vDy = ceilFixed(ly, area);
    }
    // The span ends in fixed point too: an edge going right starts the span at the ceiling of
    // (least - w) / dx, kept rounded down; one going left ends it at the floor of
    // (w - least) / -dx, kept rounded up; exact while |dx| (h + 2) < 2^32 by the same reasoning.
    std::int64_t bound[3] = {0, 0, 0}, boundStep[3] = {0, 0, 0};
    if (fixedPoint) {
        for (int e = 0; e < 3; ++e) {
            if (std::abs(dx[e]) * (h + 2) >= kOne) {
                fixedPoint = false;
                break;
            }
            if (dx[e] > 0) {
                bound[e] = floorFixed(least[e] - row[e], dx[e]);
                boundStep[e] = floorFixed(-dy[e], dx[e]);
            } else if (dx[e] < 0) {
                bound[e] = ceilFixed(row[e] - least[e], -dx[e]);
                boundStep[e] = ceilFixed(dy[e], -dx[e]);
            }
        }
    }
    std::int64_t w0 = row[0], w1 = row[1], w2 = row[2];
    for (int y = 0; y < h; ++y, w0 += dy[0], w1 += dy[1], w2 += dy[2], uRow += uDy, vRow += vDy) {
        // The span of this row where every edge function reaches its least value.
        std::int64_t from = 0, to = w - 1;
        const std::int64_t base[3] = {w0, w1, w2};
        for (int e = 0; e < 3; ++e) {
            if (dx[e] > 0)
                from = std::max(from, fixedPoint ? (bound[e] + kOne - 1) >> 32 : byDx[e].ceilOf(least[e] - base[e]));
            else if (dx[e] < 0)
                to = std::min(to, fixedPoint ? bound[e] >> 32 : byDx[e].floorOf(base[e] - least[e]));
            else if (base[e] < least[e])
                to = -1;
            bound[e] += boundStep[e];
        }
        if (from > to) continue;
        std::uint8_t* d = pixels + static_cast<std::ptrdiff_t>(y0 + y) * pixelPitch + (x0 + from) * 4;
        if (fixedPoint) {
            std::int64_t fu = uRow + from * uDx, fv = vRow + from * vDx;
            for (std::int64_t n = to - from; n >= 0; --n, d += 4, fu += uDx, fv += vDx)
                put<Mode>(d, texels + (fv >> 32) * texelPitch + (fu >> 32) * 4, ModColour, ModAlpha, mr, mg, mb, ma);
            continue;
        }
        // Larger ones step an exact quotient and remainder, and carry the remainders over.
        const std::int64_t a0 = w0 + from * dx[0], a1 = w1 + from * dx[1];
        u.start(a0 * s20x + a1 * s21x + s[2].x * area, byArea);
        v.start(a0 * s20y + a1 * s21y + s[2].y * area, byArea);
        std::int64_t ur = u.r, vr = v.r;
        const std::uint8_t* t = texels + v.q * texelPitch + u.q * 4;
        const std::int64_t uStepR = u.stepR, vStepR = v.stepR;
        const std::ptrdiff_t step = v.stepQ * texelPitch + u.stepQ * 4;
        for (std::int64_t x = from; x <= to; ++x, d += 4) {
            put<Mode>(d, t, ModColour, ModAlpha, mr, mg, mb, ma);
            ur += uStepR;
            vr += vStepR;
            const std::int64_t uc = ur >= area, vc = vr >= area;
            ur -= area & -uc;
            vr -= area & -vc;
            t += step + (uc << 2) + (texelPitch & -vc);
        }
    }
}

template <RasterBlend Mode>
void fillTinted(const RgbaPixels& target, const RgbaTexels& texture, const RasterVertex& colour, const Setup& t) {
    const bool modColour = colour.r != 255 || colour.g != 255 || colour.b != 255;
    const bool modAlpha = colour.a != 255;
    if (modColour && modAlpha)
        fill<Mode, true, true>(target, texture, colour, t);
    else if (modColour)
        fill<Mode, true, false>(target, texture, colour, t);
    else if (modAlpha)
        fill<Mode, false, true>(target, texture, colour, t);
    else
        fill<Mode, false, false>(target, texture, colour, t);
}

}  // namespace

void drawTexturedTriangle(const RgbaPixels& target, const ClipRect& clip, const RgbaTexels& texture,
                          const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, RasterBlend blend) {
    if (!target.data || !texture.data || texture.width <= 0 || texture.height <= 0) return;
    const RasterVertex* corner[3] = {&a, &b, &c};
    RasterPoint d[3], s[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = {static_cast<std::int64_t>(static_cast<int>(corner[i]->x)) * (1 << kFractionBits),
                static_cast<std::int64_t>(static_cast<int>(corner[i]->y)) * (1 << kFractionBits)};
        s[i] = {static_cast<int>(corner[i]->u * static_cast<float>(texture.width)),
                static_cast<int>(corner[i]->v * static_cast<float>(texture.height))};
    }
    std::int64_t area = cross(d[0], d[1], d[2].x, d[2].y);
    if (area == 0) return;

    // The bounding box in pixels, clipped.
    const std::int64_t minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
    const std::int64_t minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
    std::int64_t bx0 = minX >> kFractionBits, by0 = minY >> kFractionBits;
    std::int64_t bx1 = bx0 + ((maxX - minX) >> kFractionBits), by1 = by0 + ((maxY - minY) >> kFractionBits);
    const std::int64_t cx0 = std::max(0, clip.x), cy0 = std::max(0, clip.y);
    const std::int64_t cx1 = std::min(target.width, clip.x + clip.w), cy1 = std::min(target.height, clip.y + clip.h);
    bx0 = std::max(bx0, cx0);
    by0 = std::max(by0, cy0);
    bx1 = std::min(bx1, cx1);
    by1 = std::min(by1, cy1);
    if (bx1 <= bx0 || by1 <= by0) return;

    // Texel coordinates at the far edges come in by one, so the last texel is the edge's.
    {
        const std::int64_t sMaxX = std::max({s[0].x, s[1].x, s[2].x}), sMinX = std::min({s[0].x, s[1].x, s[2].x});
        const std::int64_t sMaxY = std::max({s[0].y, s[1].y, s[2].y}), sMinY = std::min({s[0].y, s[1].y, s[2].y});
        for (RasterPoint& p : s) {
            if (sMaxX > sMinX && p.x == sMaxX) --p.x;
            if (sMaxY > sMinY && p.y == sMaxY) --p.y;
        }
    }
    // Coordinates outside 0..1 hold the edge texel.
    for (RasterPoint& p : s) {
        p.x = std::clamp<std::int64_t>(p.x, 0, texture.width - 1);
        p.y = std::clamp<std::int64_t>(p.y, 0, texture.height - 1);
    }

    const bool clockwise = area > 0;
    const std::int64_t sign = clockwise ? 1 : -1;
    area *= sign;
    // Edge functions of the pixel centres: w[e] at the box's first pixel, and their steps.
    const std::int64_t px = (bx0 << kFractionBits) + (1 << kFractionBits) / 2;
    const std::int64_t py = (by0 << kFractionBits) + (1 << kFractionBits) / 2;
    const int edges[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    Setup t;
    for (int e = 0; e < 3; ++e) {
        const RasterPoint& p = d[edges[e][0]];
        const RasterPoint& q = d[edges[e][1]];
        t.row[e] = sign * cross(p, q, px, py);
        t.dx[e] = sign * (p.y - q.y) * (1 << kFractionBits);
        t.dy[e] = sign * (q.x - p.x) * (1 << kFractionBits);
        t.least[e] = topLeft(p, q, clockwise) ? 0 : 1;
        t.s[e] = s[e];
    }
    t.x0 = static_cast<int>(bx0);
    t.y0 = static_cast<int>(by0);
    t.w = static_cast<int>(bx1 - bx0);
    t.h = static_cast<int>(by1 - by0);
    t.area = area;
    using Fill = void (*)(const RgbaPixels&, const RgbaTexels&, const RasterVertex&, const Setup&);
    static constexpr Fill kFills[] = {fillTinted<RasterBlend::Blend>, fillTinted<RasterBlend::Add>,
                                      fillTinted<RasterBlend::Modulate>, fillTinted<RasterBlend::Multiply>};
    kFills[static_cast<int>(blend)](target, texture, a, t);
}

namespace {

template <RasterBlend Mode, bool ModColour, bool ModAlpha>
void blitRows(const RgbaPixels& target, const RgbaTexels& texture, const TexelRect& s, int x0, int x1, int y0, int y1,
              int dstX, int dstY, bool flipX, bool flipY, const RasterVertex& colour) {
    const std::uint32_t mr = colour.r, mg = colour.g, mb = colour.b, ma = colour.a;
    const std::ptrdiff_t step = flipX ? -4 : 4;
    for (int y = y0; y < y1; ++y) {
        const int row = s.y + (flipY ? s.h - 1 - (y - dstY) : y - dstY);
        const int column = s.x + (flipX ? s.w - 1 - (x0 - dstX) : x0 - dstX);
        const std::uint8_t* t = texture.data + static_cast<std::ptrdiff_t>(row) * texture.pitch + column * 4;
        std::uint8_t* d = target.data + static_cast<std::ptrdiff_t>(y) * target.pitch + x0 * 4;
        for (int x = x0; x < x1; ++x, d += 4, t += step) put<Mode>(d, t, ModColour, ModAlpha, mr, mg, mb, ma);
    }
}

template <RasterBlend Mode>
void blitTinted(const RgbaPixels& target, const RgbaTexels& texture, const TexelRect& s, int x0, int x1, int y0, int y1,
                int dstX, int dstY, bool flipX, bool flipY, const RasterVertex& colour) {
    const bool modColour = colour.r != 255 || colour.g != 255 || colour.b != 255;
    const bool modAlpha = colour.a != 255;
    if (modColour && modAlpha)
        blitRows<Mode, true, true>(target, texture, s, x0, x1, y0, y1, dstX, dstY, flipX, flipY, colour);
    else if (modColour)
        blitRows<Mode, true, false>(target, texture, s, x0, x1, y0, y1, dstX, dstY, flipX, flipY, colour);
    else if (modAlpha)
        blitRows<Mode, false, true>(target, texture, s, x0, x1, y0, y1, dstX, dstY, flipX, flipY, colour);
    else
        blitRows<Mode, false, false>(target, texture, s, x0, x1, y0, y1, dstX, dstY, flipX, flipY, colour);
}

}  // namespace

void blitMirrored(const RgbaPixels& target, const ClipRect& clip, const RgbaTexels& texture, const TexelRect& source,
                  int dstX, int dstY, bool flipX, bool flipY, const RasterVertex& colour, RasterBlend blend) {
    if (!target.data || !texture.data || source.w <= 0 || source.h <= 0) return;
    // Only texels of the texture are read.
    if (source.x < 0 || source.y < 0 || source.x + source.w > texture.width || source.y + source.h > texture.height)
        return;
    const int x0 = std::max({dstX, clip.x, 0}), y0 = std::max({dstY, clip.y, 0});
    const int x1 = std::min({dstX + source.w, clip.x + clip.w, target.width});
    const int y1 = std::min({dstY + source.h, clip.y + clip.h, target.height});
    if (x1 <= x0 || y1 <= y0) return;
    using Blit = void (*)(const RgbaPixels&, const RgbaTexels&, const TexelRect&, int, int, int, int, int, int, bool,
                          bool, const RasterVertex&);
    static constexpr Blit kBlits[] = {blitTinted<RasterBlend::Blend>, blitTinted<RasterBlend::Add>,
                                      blitTinted<RasterBlend::Modulate>, blitTinted<RasterBlend::Multiply>};
    kBlits[static_cast<int>(blend)](target, texture, source, x0, x1, y0, y1, dstX, dstY, flipX, flipY, colour);
}

}  // namespace engine::render
