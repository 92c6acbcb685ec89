/*
 * Gives the vector shapes their sizes, their bounds under a matrix and their hit tests in local
 * coordinates. Circle works from a centre and radius, Polygon from vertices shifted by the anchor
 * on each call, and Line from points kept relative to its first one. Setters and Line::append
 * write their data before calling geometryChanged.
 */
#include "engine/display/Shapes.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// ---- Rect ----

std::shared_ptr<Rect> Rect::create(double w, double h) { return std::shared_ptr<Rect>(new Rect(w, h)); }

bool Rect::setWidth(double w) {
    width_ = w;
    geometryChanged();
    return true;
}

bool Rect::setHeight(double h) {
    height_ = h;
    geometryChanged();
    return true;
}

// ---- RoundedRect ----

std::shared_ptr<RoundedRect> RoundedRect::create(double w, double h, double r) {
    return std::shared_ptr<RoundedRect>(new RoundedRect(w, h, r));
}

double RoundedRect::effectiveRadius() const {
    // At most half the shorter side, so opposite corners cannot overlap: 100 x 30 with radius 40
    // gives 15. Absolute values allow for negative sizes.
    return std::min(radius_, std::min(std::fabs(width()), std::fabs(height())) / 2);
}

bool RoundedRect::containsLocal(double x, double y) const {
    const Bounds b = localBox();
    if (!b.contains(x, y)) return false;
    const double r = effectiveRadius();
    if (r <= 0) return true;
    // Outside the corner circles' quadrants the box decides.
    const double cx = std::clamp(x, b.xMin + r, b.xMax - r);
    // (cx, cy) is the nearest point of the box shrunk by r. In a box from 0 to 100 with r 10, the
    // point (2, 2) is measured from (10, 10); 128 exceeds 100, so it is outside.
    const double cy = std::clamp(y, b.yMin + r, b.yMax - r);
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

// ---- Circle ----

std::shared_ptr<Circle> Circle::create(double r) { return std::shared_ptr<Circle>(new Circle(r)); }

// Offset of the centre from the anchor: width 20 and anchorX 0 put it at x 10.
Point Circle::centre() const { return {(0.5 - anchorX()) * width(), (0.5 - anchorY()) * height()}; }

Bounds Circle::boundsIn(const Matrix& m) const {
    const Point c = m.apply(centre());
    // The image of a circle under an affine map is an ellipse with these half-extents.
    const double hx = radius_ * std::sqrt(m.a * m.a + m.c * m.c);
    // Tighter than transforming the corners of the box: a 45 degree turn leaves the half-extents
    // at the radius instead of about 1.41 times it.
    const double hy = radius_ * std::sqrt(m.b * m.b + m.d * m.d);
    return Bounds::of(c.x - hx, c.y - hy, c.x + hx, c.y + hy);
}

bool Circle::containsLocal(double x, double y) const {
    const Point c = centre();
    const double dx = x - c.x, dy = y - c.y;
    return dx * dx + dy * dy <= radius_ * radius_;
}

// ---- Line ----

std::shared_ptr<Line> Line::create(double x1, double y1, double x2, double y2) {
    return std::shared_ptr<Line>(new Line(x1, y1, x2, y2));
}

// From (10, 20) to (40, 60) the position is (10, 20) and the stored points are (0, 0) and (30,
// 40).
Line::Line(double x1, double y1, double x2, double y2) : origin_{x1, y1} {
    setPosition(x1, y1);
    points_.push_back({0, 0});
    points_.push_back({x2 - x1, y2 - y1});
    setFill(std::monostate{});
    setStrokeColor(1, 1, 1, 1);
    setStrokeWidth(1);
}

void Line::append(double x, double y) {
    // Relative to the original start, not the current position, so moving the line does not shift
    // points appended later against the earlier ones.
    points_.push_back({x - origin_.x, y - origin_.y});
    geometryChanged();
}

// Measured from the points alone, without the stroke width.
double Line::width() const { return boundsIn(Matrix{}).width(); }
double Line::height() const { return boundsIn(Matrix{}).height(); }

Bounds Line::boundsIn(const Matrix& m) const {
    Bounds b;
    for (const auto& p : points_) b.add(m.apply(p));
    return b;
}

bool Line::containsLocal(double x, double y) const {
    // At least half a unit, so that very thin lines can still be hit.
    const double reach = std::max(strokeWidth() / 2, 0.5);
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const Point a = points_[i - 1], b = points_[i];
        const double vx = b.x - a.x, vy = b.y - a.y;
        const double len2 = vx * vx + vy * vy;
        // Position along the segment, clamped below to its ends: for (0, 0) to (10, 0) the point
        // (4, 0.3) gives 0.4 and a distance of 0.3. Two equal points would divide by zero, hence
        // the 0.
        double t = len2 > 0 ? ((x - a.x) * vx + (y - a.y) * vy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = x - (a.x + t * vx), dy = y - (a.y + t * vy);
        if (dx * dx + dy * dy <= reach * reach) return true;
    }
    return false;
}

// ---- Polygon ----

std::shared_ptr<Polygon> Polygon::create(std::vector<Point> v) {
    return std::shared_ptr<Polygon>(new Polygon(std::move(v)));
}

Polygon::Polygon(std::vector<Point> v) : vertices_(std::move(v)) {
    for (const auto& p : vertices_) box_.add(p);
}

std::vector<Point> Polygon::localVertices() const {
    std::vector<Point> out;
    out.reserve(vertices_.size());
    if (box_.empty()) return out;
    // Vertices spanning x 10 to 30 with anchorX 0.5 give ox 20 and local x from -10 to 10.
    const double ox = box_.xMin + anchorX() * box_.width();
    const double oy = box_.yMin + anchorY() * box_.height();
    for (const auto& p : vertices_) out.push_back({p.x - ox, p.y - oy});
    return out;
}

Bounds Polygon::boundsIn(const Matrix& m) const {
    Bounds b;
    for (const auto& p : localVertices()) b.add(m.apply(p));
    return b;
}

bool Polygon::containsLocal(double x, double y) const {
    const auto v = localVertices();
    bool inside = false;
    for (std::size_t i = 0, j = v.size() ? v.size() - 1 : 0; i < v.size(); j = i++) {
        // Counts the edges crossed to the right of the point; an odd number means inside. The
        // first test skips horizontal edges, so the division is never by zero, and counts a vertex
        // shared by two edges consistently.
        if (((v[i].y > y) != (v[j].y > y)) && (x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x))
            inside = !inside;
    }
    return inside;
}

}  // namespace engine
