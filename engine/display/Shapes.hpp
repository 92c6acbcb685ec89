#pragma once
// Vector shapes: rectangles, rounded rectangles, circles, lines and polygons. Each fills with
// its fill paint (white by default) and strokes with its stroke paint when strokeWidth > 0.
#include <memory>
#include <vector>

#include "engine/display/DisplayObject.hpp"

namespace engine {

// A width x height box around its anchor (the centre by default).
class Rect : public DisplayObject {
public:
    static std::shared_ptr<Rect> create(double width, double height);
    Kind kind() const override { return Kind::Rect; }
    std::string typeName() const override { return "rect"; }
    double width() const override { return width_; }
    double height() const override { return height_; }
    bool setWidth(double w) override;
    bool setHeight(double h) override;

protected:
    Rect(double w, double h) : width_(w), height_(h) {}

private:
    double width_, height_;
};

// A rectangle with rounded corners of `cornerRadius` (clamped to half the shorter side).
class RoundedRect : public Rect {
public:
    static std::shared_ptr<RoundedRect> create(double width, double height, double cornerRadius);
    Kind kind() const override { return Kind::RoundedRect; }
    std::string typeName() const override { return "roundedRect"; }
    double cornerRadius() const { return radius_; }
    // The radius as drawn: at most half the shorter side.
    double effectiveRadius() const;
    void setCornerRadius(double r) { radius_ = r < 0 ? 0 : r; }
    bool containsLocal(double x, double y) const override;

protected:
    RoundedRect(double w, double h, double r) : Rect(w, h), radius_(r < 0 ? 0 : r) {}

private:
    double radius_;
};

// A circle of `radius` around its anchor (the centre by default); width = height = 2 radius.
class Circle : public DisplayObject {
public:
    static std::shared_ptr<Circle> create(double radius);
    Kind kind() const override { return Kind::Circle; }
    std::string typeName() const override { return "circle"; }
    double radius() const { return radius_; }
    void setRadius(double r) {
        radius_ = r < 0 ? 0 : r;
        geometryChanged();
    }
    double width() const override { return 2 * radius_; }
    double height() const override { return 2 * radius_; }
    // The centre in local space (the origin when the anchor is the centre).
    Point centre() const;
    Bounds boundsIn(const Matrix& toTarget) const override;
    bool containsLocal(double x, double y) const override;

protected:
    explicit Circle(double r) : radius_(r < 0 ? 0 : r) {}

private:
    double radius_;
};

// An open polyline stroked with its stroke paint (white, width 1 by default). The object's
// position is the first point; points() are relative to it. Anchors do not apply.
class Line : public DisplayObject {
public:
    // A segment from (x1, y1) to (x2, y2) in the parent's space.
    static std::shared_ptr<Line> create(double x1, double y1, double x2, double y2);
    Kind kind() const override { return Kind::Line; }
    std::string typeName() const override { return "line"; }
    // Appends a point given in the same space as the first two (the parent's, relative to the
    // line's position when it was made).
    void append(double x, double y);
    // Points in local space; the first is (0, 0).
    const std::vector<Point>& points() const { return points_; }
    double width() const override;
    double height() const override;
    Bounds boundsIn(const Matrix& toTarget) const override;
    bool containsLocal(double x, double y) const override;

protected:
    Line(double x1, double y1, double x2, double y2);

private:
    Point origin_;
    std::vector<Point> points_;
};

// A closed polygon. Its vertices are given in any space; the polygon is centred on their
// bounding box, and the anchor places that box (the centre by default).
class Polygon : public DisplayObject {
public:
    static std::shared_ptr<Polygon> create(std::vector<Point> vertices);
    Kind kind() const override { return Kind::Polygon; }
    std::string typeName() const override { return "polygon"; }
    // Vertices in local space (the anchor at the origin).
    std::vector<Point> localVertices() const;
    double width() const override { return box_.width(); }
    double height() const override { return box_.height(); }
    Bounds boundsIn(const Matrix& toTarget) const override;
    bool containsLocal(double x, double y) const override;

protected:
    explicit Polygon(std::vector<Point> v);

private:
    std::vector<Point> vertices_;  // as given
    Bounds box_;                   // their bounding box
};

}  // namespace engine
