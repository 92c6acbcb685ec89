/*
 * Turns outlines measured in pixels into triangle meshes with soft edges, and cuts textured
 * triangles at the borders of texture repeats. An outline is cleaned, each point gets an offset
 * direction, and rows of vertices are laid along it whose alpha fades to 0 across one pixel; the
 * Shader fills in the other vertex values. Fills triangulate an inner ring and add a fading rim,
 * strokes join rows across the line. These functions append to the mesh they are given, so their
 * indices start from its current vertex count. cutIntoTextureCells instead builds a new mesh from
 * one whose u and v still count in repeats.
 */
#include "engine/render/Mesh.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::render {

namespace {

constexpr double kEpsilon = 1e-9;
// Longest a miter may grow at a sharp corner, in offset widths.
constexpr double kMiterLimit = 4;
// Most texture cells one paint may be cut into before it is drawn clamped instead.
constexpr std::size_t kMaxCells = 4096;

// Twice the signed area of the triangle o, a, b: the sign tells on which side of the line from o
// to a the point b lies, and 0 means all three are in line.
double cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Positive for an outline that runs clockwise on screen, where y grows downwards: (0,0), (1,0),
// (1,1), (0,1) gives 1.
double signedArea(const std::vector<Point>& p) {
    double s = 0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) s += p[j].x * p[i].y - p[i].x * p[j].y;
    return s / 2;
}

bool isConvex(const std::vector<Point>& p) {
    int sign = 0;
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double c = cross(p[i], p[(i + 1) % n], p[(i + 2) % n]);
        // Points along a straight edge turn neither way and must not decide the sign.
        if (std::fabs(c) < kEpsilon) continue;
        const int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

Point unit(double x, double y) {
    const double len = std::hypot(x, y);
    return len > kEpsilon ? Point{x / len, y / len} : Point{0, 0};
}

// Per point: the offset direction whose multiple by d moves the outline d pixels outwards
// (for an open line: to its left-hand side), with limited miters at the corners.
std::vector<Point> offsetDirections(const std::vector<Point>& p, bool closed) {
    const std::size_t n = p.size();
    // The sign makes the normals of a closed outline point outwards whichever way it runs. An open
    // line needs at least two points, and neighbours must differ or an edge has no normal;
    // cleanOutline and the callers' size checks see to both.
    const double sign = closed && signedArea(p) < 0 ? -1 : 1;
    const std::size_t edges = closed ? n : n - 1;
    std::vector<Point> normal(edges);
    for (std::size_t i = 0; i < edges; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % n];
        const Point d = unit(b.x - a.x, b.y - a.y);
        // For a top edge running right, d is (1, 0) and the normal (0, -1), which is up on screen.
        normal[i] = {sign * d.y, -sign * d.x};
    }
    std::vector<Point> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const bool hasPrev = closed || i > 0;
        const bool hasNext = closed || i + 1 < n;
        // The ends of an open line have one edge only and take its normal, so the line is cut off
        // square.
        if (!hasPrev) {
            out[i] = normal[0];
            continue;
        }
        if (!hasNext) {
            out[i] = normal[edges - 1];
            continue;
        }
        // In a closed outline, point 0 wraps round to the last edge as its previous one.
        const Point& np = normal[(i + edges - 1) % edges];
        const Point& nn = normal[i % edges];
        Point m = unit(np.x + nn.x, np.y + nn.y);
        if (m.x == 0 && m.y == 0) m = nn;  // the outline turns back on itself
        const double cosHalf = m.x * nn.x + m.y * nn.y;
        // Lengthening by 1/cos of half the turn moves both edges by the full offset: normals (0,
        // -1) and (1, 0) give a cosine of 0.707, a length of 1.414 and the direction (1, -1). The
        // limit takes over below a cosine of 0.25, where the tip would become a long spike.
        const double len = std::min(1 / std::max(cosHalf, kEpsilon), kMiterLimit);
        out[i] = {m.x * len, m.y * len};
    }
    return out;
}

Vertex shaded(const Shader& shade, double x, double y, double coverage) {
    Vertex v;
    v.x = static_cast<float>(x);
    v.y = static_cast<float>(y);
    if (shade) shade(v);
    // Coverage is applied after the shader has run, which would otherwise overwrite it.
    v.a *= static_cast<float>(coverage);
    return v;
}

Vertex lerp(const Vertex& a, const Vertex& b, double t) {
    auto mix = [t](float p, float q) { return static_cast<float>(p + (q - p) * t); };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.u, b.u), mix(a.v, b.v),
            mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// Keeps the part of a convex polygon where coord(v) * side >= limit * side.
std::vector<Vertex> clipHalf(const std::vector<Vertex>& in, bool useU, double limit, double side) {
    std::vector<Vertex> out;
    if (in.empty()) return out;
    // The signed distance from the limit, positive on the side that is kept.
    auto value = [&](const Vertex& v) { return ((useU ? v.u : v.v) - limit) * side; };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Vertex& a = in[i];
        const Vertex& b = in[(i + 1) % in.size()];
        const double va = value(a), vb = value(b);
        if (va >= 0) out.push_back(a);
        // The edge crosses the limit, so the crossing point is added: distances 1 and -3 give t =
        // 0.25. The two distances lie on different sides, so the divisor is not 0.
        if ((va >= 0) != (vb >= 0)) out.push_back(lerp(a, b, va / (va - vb)));
    }
    return out;
}

// The borders between the wrap cells that fall strictly inside (lo, hi).
std::vector<double> cellCuts(double lo, double hi, WrapMode mode) {
    std::vector<double> cuts;
    // Clamped paint changes only at 0 and 1: it is constant beyond them.
    if (mode == WrapMode::ClampToEdge) {
        for (double c : {0.0, 1.0})
            if (c > lo && c < hi) cuts.push_back(c);
        return cuts;
    }
    // From 0.25 to 2.5 this cuts at 1 and 2; a low end of exactly 1 starts at 2, as no cut may lie
    // on an end.
    for (double c = std::floor(lo) + 1; c < hi; c += 1) cuts.push_back(c);
    return cuts;
}

// Maps a coordinate of the paint's region into 0..1 of the texture window, for the cell
// around `mid`.
float wrapCoord(float c, double mid, WrapMode mode) {
    if (mode == WrapMode::ClampToEdge) return std::clamp(c, 0.0f, 1.0f);
    // The cell comes from its middle, not from c, because a vertex on a border belongs to both
    // neighbours: c = 2 becomes 1 for the cell around 1.5 and 0 for the one around 2.5.
    const double k = std::floor(mid);
    double local = std::clamp(c - k, 0.0, 1.0);
    // Odd cells run backwards: c = 1.25 has the local value 0.25 and becomes 0.75. Testing against
    // 0 also catches negative odd cells, whose remainder is -1.
    if (mode == WrapMode::MirroredRepeat && static_cast<long long>(k) % 2 != 0) local = 1 - local;
    return static_cast<float>(local);
}

}  // namespace

void Mesh::append(const Mesh& other) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (int i : other.indices) indices.push_back(base + i);
}

// ---- outlines ----

int circleSegments(double pixelRadius) {
    // Aims at pieces about 6 pixels long: radius 100 gives 105 segments, while radius 10 would
    // give 11 and is raised to 16.
    const double n = std::ceil(2 * std::numbers::pi * std::fabs(pixelRadius) / 6);
    return static_cast<int>(std::clamp(n, 16.0, 256.0));
}

std::vector<Point> rectOutline(const Bounds& b) {
    return {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}};
}

std::vector<Point> roundedRectOutline(const Bounds& b, double r, int perCorner) {
    // The radius is held to half the shorter side: a 40 by 20 box asked for 15 gets 10, and its
    // short sides become half circles.
    r = std::min(r, std::min(b.width(), b.height()) / 2);
    if (r <= 0) return rectOutline(b);
    perCorner = std::max(perCorner, 2);
    std::vector<Point> out;
    out.reserve(static_cast<std::size_t>(4 * (perCorner + 1)));
    // Corners clockwise on screen from the top right, each a quarter turn of its circle.
    const Point centres[4] = {{b.xMax - r, b.yMin + r}, {b.xMax - r, b.yMax - r}, {b.xMin + r, b.yMax - r},
                              {b.xMin + r, b.yMin + r}};
    for (int c = 0; c < 4; ++c) {
        const double start = -std::numbers::pi / 2 + c * std::numbers::pi / 2;
        // Both ends of the quarter turn are included, giving perCorner + 1 points. Where two arcs
        // meet, this can repeat a point, which cleanOutline drops.
        for (int i = 0; i <= perCorner; ++i) {
            const double t = start + (std::numbers::pi / 2) * i / perCorner;
            out.push_back({centres[c].x + r * std::cos(t), centres[c].y + r * std::sin(t)});
        }
    }
    return out;
}

std::vector<Point> circleOutline(const Point& c, double r, int segments) {
    std::vector<Point> out;
    out.reserve(static_cast<std::size_t>(segments));
    // The first point is not repeated at the end; a closed outline joins last to first by itself.
    for (int i = 0; i < segments; ++i) {
        const double t = 2 * std::numbers::pi * i / segments;
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    return out;
}

std::vector<Point> cleanOutline(std::vector<Point> p, bool closed) {
    std::vector<Point> out;
    out.reserve(p.size());
    for (const auto& q : p) {
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
        // Compared with the last point kept, not the last one read, so a run of tiny steps still
        // yields a point once it has moved far enough.
        if (!out.empty() && std::fabs(out.back().x - q.x) < 1e-6 && std::fabs(out.back().y - q.y) < 1e-6) continue;
        out.push_back(q);
    }
    // A closing point equal to the first would form an edge of no length, which has no normal.
    if (closed && out.size() > 1 && std::fabs(out.front().x - out.back().x) < 1e-6 &&
        std::fabs(out.front().y - out.back().y) < 1e-6)
        out.pop_back();
    return out;
}

// ---- fills and strokes ----

std::vector<int> triangulate(const std::vector<Point>& p) {
    std::vector<int> tris;
    const int n = static_cast<int>(p.size());
    if (n < 3) return tris;
    auto fan = [&] {
        // Drops the ears found so far, since the fan covers the whole outline again: five points
        // give (0,1,2), (0,2,3), (0,3,4).
        tris.clear();
        for (int i = 1; i + 1 < n; ++i) tris.insert(tris.end(), {0, i, i + 1});
        return tris;
    };
    if (isConvex(p)) return fan();
    // Ear clipping over the remaining vertices, counter-clockwise in the maths sense of the
    // signed area.
    std::vector<int> idx(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) idx[static_cast<std::size_t>(i)] = i;
    // Multiplying by this makes the corner and inside tests work for either direction of the
    // outline.
    const double orient = signedArea(p) > 0 ? 1 : -1;
    auto inside = [&](const Point& q, const Point& a, const Point& b, const Point& c) {
        const double d1 = cross(a, b, q) * orient, d2 = cross(b, c, q) * orient, d3 = cross(c, a, q) * orient;
        // A point on the border counts as inside and blocks the ear.
        return d1 >= 0 && d2 >= 0 && d3 >= 0;
    };
    std::size_t guard = 0;
    // Each pass cuts one ear or returns, so the guard is only a second bound on the loop.
    while (idx.size() > 3 && guard < static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) {
        bool clipped = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            const Point &a = p[static_cast<std::size_t>(ia)], &b = p[static_cast<std::size_t>(ib)],
                        &c = p[static_cast<std::size_t>(ic)];
            if (cross(a, b, c) * orient <= kEpsilon) continue;  // reflex or flat
            bool ear = true;
            for (int j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                if (inside(p[static_cast<std::size_t>(j)], a, b, c)) {
                    ear = false;
                    break;
                }
            }
            if (!ear) continue;
            tris.insert(tris.end(), {ia, ib, ic});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            // The neighbours have changed and idx is shorter, so the search starts afresh.
            break;
        }
        ++guard;
        if (!clipped) return fan();  // not a simple polygon: the fan is the best guess
    }
    if (idx.size() == 3) tris.insert(tris.end(), {idx[0], idx[1], idx[2]});
    return tris;
}

// True when the four corners lie on whole pixels and each side is horizontal or vertical, within a
// thousandth of a pixel.
bool isPixelAlignedRect(const std::vector<Point>& p) {
    if (p.size() != 4) return false;
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-3; };
    for (std::size_t i = 0; i < 4; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % 4];
        if (!whole(a.x) || !whole(a.y)) return false;
        if (std::fabs(a.x - b.x) > 1e-3 && std::fabs(a.y - b.y) > 1e-3) return false;  // not upright
    }
    return true;
}

void fillOutline(const std::vector<Point>& outline, const Shader& shade, Mesh& out) {
    const auto p = cleanOutline(outline, true);
    // Fewer than three points, or no area to speak of, adds nothing to the mesh.
    if (p.size() < 3 || std::fabs(signedArea(p)) < 1e-6) return;
    Bounds box;
    for (const auto& q : p) box.add(q);
    const int base = static_cast<int>(out.vertices.size());
    const int n = static_cast<int>(p.size());
    if (box.width() < 1 || box.height() < 1 || isPixelAlignedRect(p)) {
        // Thinner than a pixel, feathering would turn it inside out; on whole pixels it would
        // only blur the edge.
        for (const auto& q : p) out.vertices.push_back(shaded(shade, q.x, q.y, 1));
        for (int i : triangulate(p)) out.indices.push_back(base + i);
        return;
    }
    // The fade is centred on the true edge: an edge at x = 10 has full coverage at 9.5 and none at
    // 10.5. The inner ring takes the first n vertices and the outer ring the next n, on which the
    // indices below rely.
    const auto dir = offsetDirections(p, true);
    std::vector<Point> inner(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) inner[i] = {p[i].x - 0.5 * dir[i].x, p[i].y - 0.5 * dir[i].y};
    for (const auto& q : inner) out.vertices.push_back(shaded(shade, q.x, q.y, 1));
    for (std::size_t i = 0; i < p.size(); ++i)
        out.vertices.push_back(shaded(shade, p[i].x + 0.5 * dir[i].x, p[i].y + 0.5 * dir[i].y, 0));
    for (int i : triangulate(inner)) out.indices.push_back(base + i);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // Two triangles per edge join the inner ring to the outer one.
        out.indices.insert(out.indices.end(), {base + i, base + n + i, base + n + j, base + i, base + n + j, base + j});
    }
}

void strokeOutline(const std::vector<Point>& outline, bool closed, double width, const Shader& shade, Mesh& out) {
    auto p = cleanOutline(outline, closed);
    // Two points cannot enclose anything, so they are stroked as an open line. The negated width
    // test also turns away NaN.
    if (closed && p.size() < 3) closed = false;
    if (p.size() < 2 || !(width > 0)) return;
    const auto dir = offsetDirections(p, closed);
    // Rows of the band across the outline: offsets (pixels) and coverage.
    std::vector<std::pair<double, double>> rows;
    if (width >= 1) {
        // Width 5 gives a core of 2: full coverage from -2 to 2, fading to 0 at 3, so half
        // coverage falls at 2.5, the line's true edge. At width 1 the two core rows would
        // coincide, hence the three-row form.
        const double core = (width - 1) / 2;
        if (core > 1e-6)
            rows = {{-core - 1, 0}, {-core, 1}, {core, 1}, {core + 1, 0}};
        else
            rows = {{-1, 0}, {0, 1}, {1, 0}};
    } else {
        // A line thinner than a pixel keeps its two-pixel band and gets fainter instead: width 0.3
        // peaks at 0.3 coverage.
        rows = {{-1, 0}, {0, width}, {1, 0}};
    }
    const int n = static_cast<int>(p.size());
    const int base = static_cast<int>(out.vertices.size());
    for (const auto& [d, cover] : rows)
        for (std::size_t i = 0; i < p.size(); ++i)
            out.vertices.push_back(shaded(shade, p[i].x + d * dir[i].x, p[i].y + d * dir[i].y, cover));
    const int segments = closed ? n : n - 1;
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        // Vertices lie row after row with n in each, so the same point in the next row is n
        // further on.
        const int a = base + static_cast<int>(r) * n, b = a + n;
        for (int i = 0; i < segments; ++i) {
            const int j = (i + 1) % n;
            out.indices.insert(out.indices.end(), {a + i, b + i, b + j, a + i, b + j, a + j});
        }
    }
}

void addQuad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d, Mesh& out) {
    // The corners must follow one another round the quad, as both triangles share the diagonal
    // from a to c.
    const int base = static_cast<int>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), {a, b, c, d});
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// ---- texture cells ----

Mesh cutIntoTextureCells(const Mesh& in, WrapMode wrapX, WrapMode wrapY, const TextureWindow& w) {
    Mesh out;
    auto toWindow = [&](Vertex v, double midU, double midV) {
        const float lu = wrapCoord(v.u, midU, wrapX), lv = wrapCoord(v.v, midV, wrapY);
        v.u = static_cast<float>(w.u0 + lu * (w.u1 - w.u0));
        v.v = static_cast<float>(w.v0 + lv * (w.v1 - w.v0));
        return v;
    };
    // Counted over the whole mesh, so all its triangles draw on one budget.
    std::size_t cells = 0;
    for (std::size_t t = 0; t + 2 < in.indices.size(); t += 3) {
        const std::vector<Vertex> tri = {in.vertices[static_cast<std::size_t>(in.indices[t])],
                                         in.vertices[static_cast<std::size_t>(in.indices[t + 1])],
                                         in.vertices[static_cast<std::size_t>(in.indices[t + 2])]};
        double u0 = tri[0].u, u1 = tri[0].u, v0 = tri[0].v, v1 = tri[0].v;
        for (const auto& v : tri) {
            u0 = std::min<double>(u0, v.u);
            u1 = std::max<double>(u1, v.u);
            v0 = std::min<double>(v0, v.v);
            v1 = std::max<double>(v1, v.v);
        }
        auto cu = cellCuts(u0, u1, wrapX), cv = cellCuts(v0, v1, wrapY);
        // Without cuts the triangle is a single cell, and wrapCoord clamps it to the repeat around
        // its middle.
        if (cells + (cu.size() + 1) * (cv.size() + 1) > kMaxCells) {
            // Too many repeats to cut: clamp this triangle.
            cu.clear();
            cv.clear();
        }
        // With the triangle's own extent at both ends, each neighbouring pair is a cell: 0.25, 1,
        // 2, 2.5 makes three.
        cu.insert(cu.begin(), u0);
        cu.push_back(u1);
        cv.insert(cv.begin(), v0);
        cv.push_back(v1);
        for (std::size_t i = 0; i + 1 < cu.size(); ++i) {
            for (std::size_t j = 0; j + 1 < cv.size(); ++j) {
                std::vector<Vertex> poly = tri;
                // The first and last cells are not clipped on their outer side, where the triangle
                // ends anyway.
                if (i > 0) poly = clipHalf(poly, true, cu[i], 1);
                if (i + 2 < cu.size()) poly = clipHalf(poly, true, cu[i + 1], -1);
                if (j > 0) poly = clipHalf(poly, false, cv[j], 1);
                if (j + 2 < cv.size()) poly = clipHalf(poly, false, cv[j + 1], -1);
                // The cells fill the triangle's bounding box, so some miss the triangle; those are
                // not counted.
                if (poly.size() < 3) continue;
                ++cells;
                const double midU = (cu[i] + cu[i + 1]) / 2, midV = (cv[j] + cv[j + 1]) / 2;
                const int base = static_cast<int>(out.vertices.size());
                // Each cell gets its own vertices, because a point on a border needs a different
                // texture coordinate on either side.
                for (const auto& v : poly) out.vertices.push_back(toWindow(v, midU, midV));
                // Clipping a triangle by straight lines leaves a convex piece, so a fan covers it.
                for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k)
                    out.indices.insert(out.indices.end(), {base, base + k, base + k + 1});
            }
        }
    }
    return out;
}

}  // namespace engine::render
