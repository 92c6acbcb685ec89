// The renderer's meshes: triangles cover exactly the outline they fill, and cutting at the
// texture-repeat cells keeps the area while folding every piece into the texture's window.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/Mesh.hpp"

namespace {

using namespace engine;
using namespace engine::render;

double triangleArea(const Vertex& a, const Vertex& b, const Vertex& c) {
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

double meshArea(const Mesh& m) {
    double s = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        s += triangleArea(m.vertices[m.indices[i]], m.vertices[m.indices[i + 1]], m.vertices[m.indices[i + 2]]);
    return s;
}

double polygonArea(const std::vector<Point>& p) {
    double s = 0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) s += p[j].x * p[i].y - p[i].x * p[j].y;
    return std::fabs(s) / 2;
}

std::vector<Point> star(double outer, double inner) {
    std::vector<Point> v;
    for (int i = 0; i < 10; ++i) {
        const double a = i * std::numbers::pi / 5, r = i % 2 ? inner : outer;
        v.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
    }
    return v;
}

TEST(MeshTest, TrianglesCoverTheOutlineExactlyConvexOrNot) {
    struct Case {
        const char* name;
        std::vector<Point> outline;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"L shape", {{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}}},
        {"star", star(40, 15)},
        {"star the other way round", [] {
             auto s = star(40, 15);
             return std::vector<Point>(s.rbegin(), s.rend());
         }()},
        {"circle", circleOutline({0, 0}, 30, 64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tris = triangulate(c.outline);
        ASSERT_EQ(tris.size() % 3, 0u);
        EXPECT_EQ(tris.size(), 3 * (c.outline.size() - 2));
        Mesh m;
        for (const auto& p : c.outline) m.vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
        m.indices = tris;
        EXPECT_NEAR(meshArea(m), polygonArea(c.outline), 1e-3 * polygonArea(c.outline));
    }
}

TEST(MeshTest, AFeatheredFillCoversItsOutlineAndFadesOverOnePixel) {
    Mesh m;
    fillOutline(rectOutline(Bounds::of(10.5, 10.5, 30.5, 20.5)), {}, m);
    // Full inside the inner outline, half a pixel in from the edge; the fringe adds half of
    // its one-pixel band: the coverage integrates to the rectangle's own area.
    double covered = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
        covered += triangleArea(a, b, c) * (a.a + b.a + c.a) / 3;
    }
    EXPECT_NEAR(covered, 200, 0.5);
    // On whole pixels the same rectangle is crisp: two triangles, no fringe.
    Mesh crisp;
    fillOutline(rectOutline(Bounds::of(10, 10, 30, 20)), {}, crisp);
    EXPECT_EQ(crisp.indices.size(), 6u);
    EXPECT_NEAR(meshArea(crisp), 200, 1e-6);
}

TEST(MeshTest, StrokesCoverTheirWidthAlongTheOutline) {
    Mesh m;
    strokeOutline({{0, 0}, {100, 0}}, false, 4, {}, m);
    double covered = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
        covered += triangleArea(a, b, c) * (a.a + b.a + c.a) / 3;
    }
    EXPECT_NEAR(covered, 400, 1);
    // A hair line fades rather than thins: a quarter-pixel line covers a quarter of a pixel.
    Mesh hair;
    strokeOutline({{0, 0}, {100, 0}}, false, 0.25, {}, hair);
    covered = 0;
    for (std::size_t i = 0; i + 2 < hair.indices.size(); i += 3) {
        const auto &a = hair.vertices[hair.indices[i]], &b = hair.vertices[hair.indices[i + 1]],
                   &c = hair.vertices[hair.indices[i + 2]];
        covered += triangleArea(a, b, c) * (a.a + b.a + c.a) / 3;
    }
    EXPECT_NEAR(covered, 25, 0.5);
}

TEST(MeshTest, TextureCellsKeepTheAreaAndFoldIntoTheWindow) {
    // A 30 x 10 quad whose u runs 0..3 and v 0..1: three repeats across.
    Mesh quad;
    addQuad({0, 0, 0, 0}, {30, 0, 3, 0}, {30, 10, 3, 1}, {0, 10, 0, 1}, quad);
    const TextureWindow window{0.25, 0.5, 0.75, 1};
    struct Case {
        WrapMode mode;
        float uFirst, uSecond;  // texture u a quarter into the first and the second repeat
    };
    const Case cases[] = {{WrapMode::Repeat, 0.375f, 0.375f},
                          {WrapMode::MirroredRepeat, 0.375f, 0.625f},
                          {WrapMode::ClampToEdge, 0.375f, 0.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(wrapModeName(c.mode));
        const Mesh cut = cutIntoTextureCells(quad, c.mode, WrapMode::ClampToEdge, window);
        EXPECT_NEAR(meshArea(cut), 300, 1e-3);
        for (const auto& v : cut.vertices) {
            EXPECT_GE(v.u, 0.25f - 1e-6f);
            EXPECT_LE(v.u, 0.75f + 1e-6f);
            EXPECT_GE(v.v, 0.5f - 1e-6f);
            EXPECT_LE(v.v, 1.0f + 1e-6f);
        }
        // The texture coordinate at a point: interpolate inside the piece that holds it.
        auto uAt = [&](float x, float y) -> float {
            for (std::size_t i = 0; i + 2 < cut.indices.size(); i += 3) {
                const auto &a = cut.vertices[cut.indices[i]], &b = cut.vertices[cut.indices[i + 1]],
                           &d = cut.vertices[cut.indices[i + 2]];
                const float det = (b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y);
                const float l1 = ((x - a.x) * (d.y - a.y) - (d.x - a.x) * (y - a.y)) / det;
                const float l2 = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / det;
                if (l1 >= -1e-5f && l2 >= -1e-5f && l1 + l2 <= 1 + 1e-5f) return a.u + l1 * (b.u - a.u) + l2 * (d.u - a.u);
            }
            return -1;
        };
        EXPECT_NEAR(uAt(2.5f, 5), c.uFirst, 1e-4);
        EXPECT_NEAR(uAt(12.5f, 5), c.uSecond, 1e-4);
    }
}

}  // namespace
