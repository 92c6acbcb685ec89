#pragma once
// Triangle meshes for the renderer, built in framebuffer pixels: filled outlines and strokes
// with a one-pixel feathered edge (the cheap antialiasing of shapes), the outlines of the
// vector shapes, and the cutting of textured triangles into texture-repeat cells.
//
// Sections: vertices and meshes · outlines of shapes · fills and strokes · texture cells.
// Nothing here knows SDL; StageRenderer turns meshes into SDL_RenderGeometry calls.
#include <functional>
#include <vector>

#include "engine/display/DisplayObject.hpp"
#include "engine/display/Geometry.hpp"

namespace engine::render {

// ---- vertices and meshes ----

// One vertex: position in pixels, texture coordinate, colour and alpha as fractions 0..1.
// Before cutting into texture cells (cutIntoTextureCells), u and v are coordinates of the
// paint's own region (0..1 across it once); afterwards they are normalised texture coordinates.
struct Vertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    float r = 1, g = 1, b = 1, a = 1;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;  // three per triangle
    void clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
    // Appends another mesh's triangles.
    void append(const Mesh& other);
};

// Sets a vertex's texture coordinate and colour from its position (pixels); the mesh
// builders then multiply its alpha by the edge coverage.
using Shader = std::function<void(Vertex&)>;

// ---- outlines of shapes (local space, content units; closed unless said) ----

// How many segments a full circle of `pixelRadius` needs to look round.
int circleSegments(double pixelRadius);
std::vector<Point> rectOutline(const Bounds& box);
std::vector<Point> roundedRectOutline(const Bounds& box, double radius, int segmentsPerCorner);
std::vector<Point> circleOutline(const Point& centre, double radius, int segments);
// Drops consecutive duplicates (and a closing point equal to the first when `closed`).
std::vector<Point> cleanOutline(std::vector<Point> points, bool closed);

// ---- fills and strokes (pixel space) ----

// Triangles of a simple polygon (ear clipping; a fan when it fails), as vertex indices.
std::vector<int> triangulate(const std::vector<Point>& polygon);
// Fills a closed outline, feathered over one pixel across its edge; an upright rectangle on
// whole pixels is filled crisp instead (its edges already fall between pixels).
void fillOutline(const std::vector<Point>& outline, const Shader& shade, Mesh& out);
// True for four points that make an upright rectangle with corners on whole pixels.
bool isPixelAlignedRect(const std::vector<Point>& outline);
// Strokes an outline (closed or open) with a band `width` pixels wide centred on it,
// feathered on both sides; bands under one pixel fade instead of thinning.
void strokeOutline(const std::vector<Point>& outline, bool closed, double width, const Shader& shade, Mesh& out);
// A textured quad without feathering: four corners in order with their vertices.
void addQuad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d, Mesh& out);

// ---- texture cells ----

// The region of a texture a paint samples, in normalised texture coordinates.
struct TextureWindow {
    double u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
// Cuts triangles whose u, v run beyond 0..1 at the cell borders of the wrap modes (every
// whole number when repeating, 0 and 1 when clamping), then maps each piece into `window`:
// repeated cells restart, mirrored ones flip, clamped ones hold the edge texel.
Mesh cutIntoTextureCells(const Mesh& in, WrapMode wrapX, WrapMode wrapY, const TextureWindow& window);

}  // namespace engine::render
