#pragma once
// Small value types of the display tree: the 2D affine matrix, axis-aligned bounds and colours.
// Coordinates are content units with y growing downwards; angles are degrees, and a positive
// rotation turns clockwise on screen.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "engine/Letterbox.hpp"  // engine::Point

namespace engine {

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise on screen for positive degrees (y down).
    static Matrix rotation(double degrees) {
        if (degrees == 0) return {};
        const double r = degrees * std::numbers::pi / 180.0;
        const double cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // This matrix applied after `m`: (this * m)(p) = this(m(p)).
    Matrix operator*(const Matrix& m) const {
        return {a * m.a + c * m.b,         b * m.a + d * m.b,         a * m.c + c * m.d,
                b * m.c + d * m.d,         a * m.tx + c * m.ty + tx,  b * m.tx + d * m.ty + ty};
    }
    Point apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    Point apply(const Point& p) const { return apply(p.x, p.y); }
    double determinant() const { return a * d - b * c; }
    // The inverse; nothing when the matrix is singular (a zero scale).
    std::optional<Matrix> inverse() const {
        const double det = determinant();
        if (det == 0 || !std::isfinite(det)) return std::nullopt;
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return Matrix{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

// Axis-aligned bounds; `empty()` until a point is added.
struct Bounds {
    double xMin = std::numeric_limits<double>::infinity();
    double yMin = std::numeric_limits<double>::infinity();
    double xMax = -std::numeric_limits<double>::infinity();
    double yMax = -std::numeric_limits<double>::infinity();

    static Bounds of(double x0, double y0, double x1, double y1) {
        Bounds b;
        b.add(x0, y0);
        b.add(x1, y1);
        return b;
    }
    bool empty() const { return xMin > xMax || yMin > yMax; }
    double width() const { return empty() ? 0 : xMax - xMin; }
    double height() const { return empty() ? 0 : yMax - yMin; }
    void add(double x, double y) {
        xMin = std::min(xMin, x);
        yMin = std::min(yMin, y);
        xMax = std::max(xMax, x);
        yMax = std::max(yMax, y);
    }
    void add(const Point& p) { add(p.x, p.y); }
    void add(const Bounds& o) {
        if (o.empty()) return;
        add(o.xMin, o.yMin);
        add(o.xMax, o.yMax);
    }
    bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
    // The bounds of this box's four corners after `m`.
    Bounds transformed(const Matrix& m) const {
        Bounds out;
        if (empty()) return out;
        out.add(m.apply(xMin, yMin));
        out.add(m.apply(xMax, yMin));
        out.add(m.apply(xMax, yMax));
        out.add(m.apply(xMin, yMax));
        return out;
    }
};

// Bounds mapped by `m` as one box hold what their parts give mapped one by one through products
// taken in another order, up to the rounding of those products: this margin (target units, from
// the box's reach and the map's translation) covers that rounding.
inline double roundingMargin(const Bounds& mapped, const Matrix& m) {
    const double reach = std::max(std::max(std::fabs(mapped.xMin), std::fabs(mapped.xMax)),
                                  std::max(std::fabs(mapped.yMin), std::fabs(mapped.yMax))) +
                         std::fabs(m.tx) + std::fabs(m.ty);
    return 1e-3 + 1e-9 * reach;
}

// A rectangle by corner and size (texture pixels or local content units).
struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

// Red, green, blue, alpha as fractions 0..1.
struct Color {
    double r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color& x, const Color& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

}  // namespace engine
