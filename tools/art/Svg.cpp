/*
 * Turns drawing calls into SVG text held in strings. Coordinates pass through num() and attributes
 * through attr(); outlines and transforms are built as text first and then handed to a Frame. A
 * Frame grows two strings: gradients and clip paths go into defs_ and give back a reference for a
 * Style or a group, while shapes, text and groups go into body_ in painting order, later ones on
 * top. sub() and place() bring in a separately drawn Frame, both strings together.
 */
#include "tools/art/Svg.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace art {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("bad colour digit");
}

struct Rgb {
    double r, g, b;
};

// A short form such as #FFF, a word such as none or a gradient reference throws, so none of these
// can go through mix().
Rgb parse(std::string_view c) {
    if (c.size() != 7 || c[0] != '#') throw std::invalid_argument("colour must be #RRGGBB: " + std::string(c));
    auto byte = [&](int at) { return hexDigit(c[at]) * 16 + hexDigit(c[at + 1]); };
    return {double(byte(1)), double(byte(3)), double(byte(5))};
}

// The leading space lets attributes follow a tag name directly. The value goes in unescaped, so it
// must hold no double quote, ampersand or less-than sign.
std::string attr(std::string_view name, std::string_view value) {
    std::string s = " ";
    s += name;
    s += "=\"";
    s += value;
    s += '"';
    return s;
}

std::string attr(std::string_view name, double value) { return attr(name, num(value)); }

}  // namespace

// Moves each channel from a towards b by the share t. With #B8A58A, #FFFFFF and t = 0.3, red goes
// from 184 by 0.3 of 71 to 205.3, rounded to 205 (CD), and the whole colour becomes #CDC0AD.
std::string mix(std::string_view a, std::string_view b, double t) {
    const Rgb x = parse(a), y = parse(b);
    auto channel = [&](double p, double q) {
        // A t outside 0..1 overshoots; the clamp holds each channel to two hex digits, which the
        // eight bytes of out rely on.
        return std::clamp(static_cast<int>(std::lround(p + (q - p) * t)), 0, 255);
    };
    char out[8];
    std::snprintf(out, sizeof out, "#%02X%02X%02X", channel(x.r, y.r), channel(x.g, y.g), channel(x.b, y.b));
    return out;
}

std::string num(double v) {
    double rounded = std::round(v * 100) / 100;
    if (rounded == 0) rounded = 0;  // no "-0"
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 2);
    // Two decimals are written for whole numbers too, so the loop below stops at the point and
    // spares the zeros before it: 100.00 loses two zeros, then the point, and stays 100.
    std::string s(buf, end);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string translate(double x, double y) { return "translate(" + num(x) + " " + num(y) + ")"; }
std::string rotate(double degrees, double cx, double cy) {
    return "rotate(" + num(degrees) + " " + num(cx) + " " + num(cy) + ")";
}
std::string scale(double sx, double sy) { return "scale(" + num(sx) + " " + num(sy) + ")"; }

// ---- Path

Path& Path::M(double x, double y) {
    d_ += "M" + num(x) + " " + num(y);
    return *this;
}
Path& Path::L(double x, double y) {
    d_ += "L" + num(x) + " " + num(y);
    return *this;
}
Path& Path::H(double x) {
    d_ += "H" + num(x);
    return *this;
}
Path& Path::V(double y) {
    d_ += "V" + num(y);
    return *this;
}
Path& Path::Q(double cx, double cy, double x, double y) {
    d_ += "Q" + num(cx) + " " + num(cy) + " " + num(x) + " " + num(y);
    return *this;
}
Path& Path::C(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    d_ += "C" + num(c1x) + " " + num(c1y) + " " + num(c2x) + " " + num(c2y) + " " + num(x) + " " + num(y);
    return *this;
}
Path& Path::A(double rx, double ry, double rotation, bool large, bool sweep, double x, double y) {
    d_ += "A" + num(rx) + " " + num(ry) + " " + num(rotation) + " " + (large ? "1 " : "0 ") + (sweep ? "1 " : "0 ") +
          num(x) + " " + num(y);
    return *this;
}
Path& Path::Z() {
    d_ += "Z";
    return *this;
}

// Each span from p1 to p2 is one cubic; its handles lie a sixth of the way between the neighbours'
// positions. For p0 = (0, 0), p1 = (6, 0), p2 = (12, 6) the first handle is (6 + 12/6, 0 + 6/6) =
// (8, 1). The span ending at p1 uses the same direction, so no corner shows.
Path& Path::smooth(const std::vector<std::pair<double, double>>& p) {
    const std::size_t n = p.size();
    if (n < 3) return poly(p, true);
    M(p[0].first, p[0].second);
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n first keeps the unsigned index from wrapping at i = 0, where the neighbour is
        // the last point.
        const auto& p0 = p[(i + n - 1) % n];
        const auto& p1 = p[i];
        const auto& p2 = p[(i + 1) % n];
        const auto& p3 = p[(i + 2) % n];
        C(p1.first + (p2.first - p0.first) / 6, p1.second + (p2.second - p0.second) / 6,
          p2.first - (p3.first - p1.first) / 6, p2.second - (p3.second - p1.second) / 6, p2.first, p2.second);
    }
    return Z();
}

Path& Path::poly(const std::vector<std::pair<double, double>>& points, bool close) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            M(points[i].first, points[i].second);
        else
            L(points[i].first, points[i].second);
    }
    if (close) Z();
    return *this;
}

// Tips and valleys alternate every 180 / points degrees, clockwise on screen, as y points down.
// With centre (7, 14), radii 4 and 1.5 and 4 points, the step is 45 degrees: the first tip is (7,
// 10), the first valley about (8.06, 12.94).
std::string starPath(double cx, double cy, double outer, double inner, int points, double rotation) {
    Path p;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = (rotation + 180.0 * i / points) * pi / 180;
        const double x = cx + r * std::sin(a), y = cy - r * std::cos(a);
        if (i == 0)
            p.M(x, y);
        else
            p.L(x, y);
    }
    return p.Z().str();
}

std::string roundRectPath(double x, double y, double w, double h, double r) {
    // A larger radius would make the straight runs go backwards; w = 10, h = 6 and r = 5 give r =
    // 3.
    r = std::min({r, w / 2, h / 2});
    Path p;
    p.M(x + r, y).H(x + w - r).A(r, r, 0, false, true, x + w, y + r).V(y + h - r);
    p.A(r, r, 0, false, true, x + w - r, y + h).H(x + r).A(r, r, 0, false, true, x, y + h - r).V(y + r);
    p.A(r, r, 0, false, true, x + r, y).Z();
    return p.str();
}

// ---- Frame

std::string Frame::nextId() { return id_ + "_" + std::to_string(++count_); }

std::string Frame::linear(std::string_view from, std::string_view to, double x1, double y1, double x2, double y2) {
    return linearStops({{0, std::string(from)}, {1, std::string(to)}}, x1, y1, x2, y2);
}

std::string Frame::radial(std::string_view inner, std::string_view outer, double cx, double cy, double r) {
    return radialStops({{0, std::string(inner)}, {1, std::string(outer)}}, cx, cy, r);
}

namespace {
std::string stopsText(const std::vector<Frame::Stop>& stops) {
    std::string s;
    for (const auto& st : stops) {
        s += "<stop" + attr("offset", st.offset) + attr("stop-color", st.colour);
        if (st.opacity != 1) s += attr("stop-opacity", st.opacity);
        s += "/>";
    }
    return s;
}
}  // namespace

// Several shapes may share the returned reference: each shows the full run of stops across its own
// bounding box, SVG's default for gradients.
std::string Frame::linearStops(const std::vector<Stop>& stops, double x1, double y1, double x2, double y2) {
    const std::string id = nextId();
    defs_ += "<linearGradient" + attr("id", id) + attr("x1", x1) + attr("y1", y1) + attr("x2", x2) +
             attr("y2", y2) + ">" + stopsText(stops) + "</linearGradient>";
    return "url(#" + id + ")";
}

std::string Frame::radialStops(const std::vector<Stop>& stops, double cx, double cy, double r) {
    const std::string id = nextId();
    defs_ += "<radialGradient" + attr("id", id) + attr("cx", cx) + attr("cy", cy) + attr("r", r) + ">" +
             stopsText(stops) + "</radialGradient>";
    return "url(#" + id + ")";
}

// Unlike a gradient, the outline is measured in the user's coordinates, not in 0..1 of a box. The
// result is a whole attribute for begin() or Style::extra, not a fill.
std::string Frame::clip(std::string_view d) {
    const std::string id = nextId();
    defs_ += "<clipPath" + attr("id", id) + "><path" + attr("d", d) + "/></clipPath>";
    return "clip-path=\"url(#" + id + ")\"";
}

void Frame::shape(std::string_view tag, const std::string& geometry, const Style& s) {
    body_ += "<";
    body_ += tag;
    body_ += geometry;
    body_ += attr("fill", s.fill);
    if (!s.stroke.empty()) {
        body_ += attr("stroke", s.stroke) + attr("stroke-width", s.width) +
                 " stroke-linejoin=\"round\" stroke-linecap=\"round\"";
    }
    if (s.opacity != 1) body_ += attr("opacity", s.opacity);
    if (!s.extra.empty()) body_ += " " + s.extra;
    body_ += "/>";
}

void Frame::circle(double cx, double cy, double r, const Style& s) {
    shape("circle", attr("cx", cx) + attr("cy", cy) + attr("r", r), s);
}

void Frame::ellipse(double cx, double cy, double rx, double ry, const Style& s, double rotation) {
    std::string g = attr("cx", cx) + attr("cy", cy) + attr("rx", rx) + attr("ry", ry);
    if (rotation != 0) g += attr("transform", rotate(rotation, cx, cy));
    shape("ellipse", g, s);
}

void Frame::rect(double x, double y, double w, double h, double r, const Style& s) {
    std::string g = attr("x", x) + attr("y", y) + attr("width", w) + attr("height", h);
    if (r > 0) g += attr("rx", r);
    shape("rect", g, s);
}

void Frame::path(std::string_view d, const Style& s) { shape("path", attr("d", d), s); }

void Frame::text(double x, double y, double size, std::string_view words, std::string_view fill,
                 double outlineWidth, std::string_view anchor, double letterSpacing) {
    body_ += "<text" + attr("x", x) + attr("y", y) + attr("font-size", size) +
             " font-family=\"Comic Neue\" font-weight=\"bold\"" + attr("text-anchor", anchor) + attr("fill", fill);
    if (letterSpacing != 0) body_ += attr("letter-spacing", letterSpacing);
    if (outlineWidth > 0) {
        // The fill covers the inner half of the stroke, so a width of 3 adds 1.5 units round the
        // letters without thinning them.
        body_ += attr("stroke", pal::outline) + attr("stroke-width", outlineWidth) +
                 " stroke-linejoin=\"round\" paint-order=\"stroke\"";
    }
    body_ += ">";
    body_ += words;
    body_ += "</text>";
}

void Frame::shine(double cx, double cy, double rx, double ry, double rotation, double opacity) {
    ellipse(cx, cy, rx, ry, flat(pal::white, opacity), rotation);
}

void Frame::begin(std::string_view transform, double opacity, std::string_view extra) {
    body_ += "<g";
    if (!transform.empty()) body_ += attr("transform", transform);
    if (opacity != 1) body_ += attr("opacity", opacity);
    if (!extra.empty()) {
        body_ += " ";
        body_ += extra;
    }
    body_ += ">";
}

void Frame::end() { body_ += "</g>"; }

// Uses up one number of this frame, so two subs differ: from the id "a" the first becomes "a_1s",
// and its first gradient "a_1s_1".
Frame Frame::sub(double w, double h) { return Frame(nextId() + "s", w, h); }

// Copies the text as it stands, so the other frame must be finished first. Its definitions come
// along to keep its references valid; its width and height play no part.
void Frame::place(const Frame& other, std::string_view transform) {
    defs_ += other.defs_;
    begin(transform);
    body_ += other.body_;
    end();
}

}  // namespace art
