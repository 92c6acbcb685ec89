#pragma once
// The drawing vocabulary of the art generator: one Frame collects the SVG text of one sheet
// frame in content units (gradients in its own defs, shapes in its body), a Path builder for
// outlines, and the palette. Every painter of tools/art/paint draws through these, so the
// look (dark outline, two-stop gradients, one highlight per shape) is made in one place.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace art {

// The palette.
namespace pal {
inline constexpr const char* outline = "#2B1B17";
inline constexpr const char* skyTop = "#7EC8F2";
inline constexpr const char* skyBottom = "#CFEFFF";
inline constexpr const char* stone = "#B8A58A";
inline constexpr const char* stoneDark = "#8C7A62";
inline constexpr const char* moss = "#6FAF3F";
inline constexpr const char* wood = "#B7773B";
inline constexpr const char* woodDark = "#7A4A21";
inline constexpr const char* ice = "#BFEFFF";
inline constexpr const char* iceDark = "#7CCBE8";
inline constexpr const char* rock = "#8F8F96";
inline constexpr const char* rockDark = "#5E5E66";
inline constexpr const char* gold = "#FFD447";
inline constexpr const char* goldDark = "#E0A100";
inline constexpr const char* red = "#E2483D";
inline constexpr const char* green = "#5BC236";
inline constexpr const char* orange = "#FF9A1F";
inline constexpr const char* blue = "#3A8DDE";
inline constexpr const char* white = "#FFFFFF";
}  // namespace pal

// Outline width in content units at the base resolution.
inline constexpr double kLine = 2;

// "#RRGGBB" arithmetic.
std::string mix(std::string_view a, std::string_view b, double t);
inline std::string darker(std::string_view c, double t) { return mix(c, "#000000", t); }
inline std::string lighter(std::string_view c, double t) { return mix(c, "#FFFFFF", t); }

// A number as SVG text: at most two decimals, no trailing zeros, locale-free.
std::string num(double v);

// How a shape is painted.
struct Style {
    std::string fill = "none";
    std::string stroke;  // empty: no stroke
    double width = kLine;
    double opacity = 1;
    std::string extra;  // further attributes, written as given
};
// Filled and outlined with the dark line (the house look).
inline Style ink(std::string fill, double width = kLine) { return {std::move(fill), pal::outline, width, 1, {}}; }
// Filled, no outline.
inline Style flat(std::string fill, double opacity = 1) { return {std::move(fill), {}, 0, opacity, {}}; }
// A stroke only, with round caps and joins.
inline Style line(std::string colour, double width = kLine, double opacity = 1) {
    return {"none", std::move(colour), width, opacity, {}};
}

// An SVG path's "d" text, built step by step.
class Path {
public:
    Path& M(double x, double y);
    Path& L(double x, double y);
    Path& H(double x);
    Path& V(double y);
    Path& Q(double cx, double cy, double x, double y);
    Path& C(double c1x, double c1y, double c2x, double c2y, double x, double y);
    Path& A(double rx, double ry, double rotation, bool large, bool sweep, double x, double y);
    Path& Z();
    // A closed smooth curve through the points (Catmull-Rom turned into cubic curves).
    Path& smooth(const std::vector<std::pair<double, double>>& points);
    // An open polyline.
    Path& poly(const std::vector<std::pair<double, double>>& points, bool close = false);
    const std::string& str() const { return d_; }
    operator std::string_view() const { return d_; }

private:
    std::string d_;
};

// A star or burst outline: `points` tips at radius `outer`, valleys at `inner`, the first tip
// at `rotation` degrees from straight up.
std::string starPath(double cx, double cy, double outer, double inner, int points, double rotation = 0);
// A rounded rectangle outline.
std::string roundRectPath(double x, double y, double w, double h, double r);

// Transform texts for Frame::begin.
std::string translate(double x, double y);
std::string rotate(double degrees, double cx = 0, double cy = 0);
std::string scale(double sx, double sy);
// Left and right swapped inside a box of width w.
inline std::string mirrorX(double w) { return translate(w, 0) + " " + scale(-1, 1); }

// The SVG of one frame, in content units: (0, 0) is its top-left corner, (w, h) the other.
class Frame {
public:
    Frame(std::string id, double w, double h) : w(w), h(h), id_(std::move(id)) {}
    const double w, h;

    // Gradient paints ("url(#...)"), in the shape's bounding box (0..1): linear from (x1, y1)
    // to (x2, y2), straight down by default; radial from a light centre.
    std::string linear(std::string_view from, std::string_view to, double x1 = 0, double y1 = 0, double x2 = 0,
                       double y2 = 1);
    std::string radial(std::string_view inner, std::string_view outer, double cx = 0.4, double cy = 0.35,
                       double r = 0.75);
    // A gradient through several stops {offset, colour, opacity}.
    struct Stop {
        double offset;
        std::string colour;
        double opacity = 1;
    };
    std::string linearStops(const std::vector<Stop>& stops, double x1 = 0, double y1 = 0, double x2 = 0,
                            double y2 = 1);
    std::string radialStops(const std::vector<Stop>& stops, double cx = 0.5, double cy = 0.5, double r = 0.5);
    // A clip path from an outline; returns the attribute text `clip-path="url(#...)"`.
    std::string clip(std::string_view d);

    void circle(double cx, double cy, double r, const Style& s);
    void ellipse(double cx, double cy, double rx, double ry, const Style& s, double rotation = 0);
    void rect(double x, double y, double w, double h, double r, const Style& s);
    void path(std::string_view d, const Style& s);
    // Text in Comic Neue Bold, white with the dark outline unless told otherwise.
    void text(double x, double y, double size, std::string_view words, std::string_view fill = pal::white,
              double outlineWidth = 3, std::string_view anchor = "middle", double letterSpacing = 0);
    // The house highlight: a soft white ellipse.
    void shine(double cx, double cy, double rx, double ry, double rotation = 0, double opacity = 0.55);
    // Groups: every shape until the matching end() takes the transform, opacity and extra
    // attributes.
    void begin(std::string_view transform = {}, double opacity = 1, std::string_view extra = {});
    void end();
    // Raw SVG text for the body.
    void raw(std::string_view svg) { body_ += svg; }
    // A frame of its own size whose ids cannot clash with this one's; place() draws it here.
    Frame sub(double w, double h);
    void place(const Frame& other, std::string_view transform);

    const std::string& defs() const { return defs_; }
    const std::string& body() const { return body_; }

private:
    std::string nextId();
    void shape(std::string_view tag, const std::string& geometry, const Style& s);
    std::string id_;
    int count_ = 0;
    std::string defs_, body_;
};

}  // namespace art
