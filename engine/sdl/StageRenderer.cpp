// The stage renderer. Sections: textures · batching · paints · shapes and images · texts ·
// objects · masks · drawing.
#include "engine/sdl/StageRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/DrawOrder.hpp"
#include "engine/display/Fonts.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Text.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/Raster.hpp"

namespace engine {

namespace {

using render::Mesh;
using render::Vertex;

// Masks nest at most this deep; deeper masks are ignored.
constexpr int kMaxMaskDepth = 4;
// Every this many frames, SDL textures of engine textures that are gone, and text lines not
// drawn since the last sweep, are released.
constexpr std::uint64_t kSweepEvery = 120;

Uint8 toByte(double f) { return static_cast<Uint8>(std::lround(std::clamp(f, 0.0, 1.0) * 255)); }

// The pixel-space size of one content unit under `m` (for segment counts and font sizes).
double unitScale(const Matrix& m) { return std::sqrt(std::fabs(m.determinant())); }

struct TextureEntry {
    std::weak_ptr<Texture> owner;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    // The image's pixels as RGBA32 for the direct drawing (made on its first use there);
    // `pixelsTried` once an attempt failed.
    SDL_Surface* pixels = nullptr;
    bool pixelsTried = false;
};

struct MaskEntry {
    std::weak_ptr<Texture> owner;
    int width = 0, height = 0;
    std::vector<float> value;  // 0..1 per pixel: brightness times opacity
};

// One offscreen layer per mask depth: a render target and the composed result.
struct Layer {
    SDL_Texture* target = nullptr;
    SDL_Texture* result = nullptr;
    int width = 0, height = 0;
};

}  // namespace

struct StageRenderer::Impl {
    App& app;
    SDL_Renderer* r;
    std::unordered_map<std::uint64_t, TextureEntry> textures;
    std::unordered_map<std::uint64_t, MaskEntry> masks;
    std::vector<Layer> layers;
    // The current target's size in pixels.
    int targetWidth = 0, targetHeight = 0;
    // Added to every vertex position: SDL's software renderer truncates positions to whole
    // pixels, so half a pixel more makes it cover the pixels whose centres a shape covers, as
    // the OpenGL renderer does.
    float pixelOffset = 0;
    SDL_BlendMode screenMode = SDL_BLENDMODE_ADD;
    bool screenExact = false;
    RenderStats stats;
    std::uint64_t frames = 0;
    // The batch of triangles waiting for one SDL_RenderGeometry call.
    SDL_Texture* batchTexture = nullptr;
    SDL_BlendMode batchMode = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> batchVertices;
    std::vector<int> batchIndices;
    std::vector<Uint8> pixels;  // read-back buffer of the masks

    // The surface under a software renderer, drawn into directly (nullptr: never).
    SDL_Surface* softwareTarget = nullptr;
    std::vector<render::RasterVertex> directCorners;

    Impl(App& a, SDL_Renderer* renderer, SDL_Surface* target) : app(a), r(renderer) {
        if (target && target->format->format == SDL_PIXELFORMAT_RGBA32) softwareTarget = target;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) pixelOffset = 0.5f;
        // "screen": result = src + dst - src * dst, where the renderer can compose it.
        const SDL_BlendMode screen =
            SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR, SDL_BLENDFACTOR_ONE,
                                       SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                       SDL_BLENDOPERATION_ADD);
        if (SDL_SetRenderDrawBlendMode(r, screen) == 0) {
            screenMode = screen;
            screenExact = true;
        }
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    }

    ~Impl() {
        for (auto& [key, lt] : lineTextures)
            if (lt.texture) SDL_DestroyTexture(lt.texture);
        for (auto& [id, e] : textures) {
            if (e.texture) SDL_DestroyTexture(e.texture);
            if (e.pixels) SDL_FreeSurface(e.pixels);
        }
        for (auto& l : layers) {
            if (l.target) SDL_DestroyTexture(l.target);
            if (l.result) SDL_DestroyTexture(l.result);
        }
    }

    // ---- textures ----

    TextureEntry* textureFor(const std::shared_ptr<Texture>& t) {
        if (!t) return nullptr;
        auto it = textures.find(t->id());
        if (it != textures.end()) return it->second.texture ? &it->second : nullptr;
        TextureEntry e;
        e.owner = t;
        e.texture = IMG_LoadTexture(r, t->path().c_str());
        if (e.texture) SDL_QueryTexture(e.texture, nullptr, nullptr, &e.width, &e.height);
        // A file that cannot be decoded is remembered as such, not retried every frame.
        auto& slot = textures[t->id()] = e;
        return slot.texture ? &slot : nullptr;
    }

    MaskEntry* maskFor(const std::shared_ptr<Texture>& t) {
        if (!t) return nullptr;
        auto it = masks.find(t->id());
        if (it != masks.end()) return it->second.value.empty() ? nullptr : &it->second;
        MaskEntry e;
        e.owner = t;
        if (SDL_Surface* loaded = IMG_Load(t->path().c_str())) {
            if (SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0)) {
                e.width = s->w;
                e.height = s->h;
                e.value.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
                SDL_LockSurface(s);
                for (int y = 0; y < s->h; ++y) {
                    const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
                    for (int x = 0; x < s->w; ++x) {
                        const Uint8* p = row + 4 * x;
                        const double lum = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
                        e.value[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w) +
                                static_cast<std::size_t>(x)] = static_cast<float>(lum * p[3] / 255.0);
                    }
                }
                SDL_UnlockSurface(s);
                SDL_FreeSurface(s);
            }
            SDL_FreeSurface(loaded);
        }
        auto& slot = masks[t->id()] = std::move(e);
        return slot.value.empty() ? nullptr : &slot;
    }

    void sweep() {
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.owner.expired()) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                if (it->second.pixels) SDL_FreeSurface(it->second.pixels);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(masks, [](const auto& kv) { return kv.second.owner.expired(); });
    }

    // ---- batching ----

    SDL_BlendMode sdlBlend(BlendMode m) const {
        switch (m) {
            case BlendMode::Normal: return SDL_BLENDMODE_BLEND;
            case BlendMode::Add: return SDL_BLENDMODE_ADD;
            case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
            case BlendMode::Screen: return screenMode;
        }
        return SDL_BLENDMODE_BLEND;
    }

    void flush() {
        if (batchIndices.empty()) return;
        if (batchTexture)
            SDL_SetTextureBlendMode(batchTexture, batchMode);
        else
            SDL_SetRenderDrawBlendMode(r, batchMode);
        SDL_RenderGeometry(r, batchTexture, batchVertices.data(), static_cast<int>(batchVertices.size()),
                           batchIndices.data(), static_cast<int>(batchIndices.size()));
        ++stats.drawCalls;
        batchVertices.clear();
        batchIndices.clear();
    }

    void submit(const Mesh& mesh, SDL_Texture* texture, BlendMode blend) {
        if (mesh.empty()) return;
        const SDL_BlendMode mode = sdlBlend(blend);
        if (texture != batchTexture || mode != batchMode) {
            flush();
            batchTexture = texture;
            batchMode = mode;
        }
        // The exact screen blend ignores source alpha: the colour carries it instead.
        const bool premultiply = blend == BlendMode::Screen && screenExact;
        const int base = static_cast<int>(batchVertices.size());
        for (const Vertex& v : mesh.vertices) {
            SDL_Vertex s;
            s.position = {v.x + pixelOffset, v.y + pixelOffset};
            s.tex_coord = {v.u, v.v};
            const double k = premultiply ? v.a : 1.0;
            s.color = {toByte(v.r * k), toByte(v.g * k), toByte(v.b * k), toByte(v.a)};
            batchVertices.push_back(s);
        }
        if (texture || mode == SDL_BLENDMODE_BLEND) {
            for (int i : mesh.indices) batchIndices.push_back(base + i);
            return;
        }
        // SDL's software renderer draws an untextured pair of triangles that forms an upright
        // one-colour rectangle as a filled rectangle, which always blends normally. A
        // zero-area triangle after each triangle keeps such pairs apart (it draws nothing).
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            batchIndices.insert(batchIndices.end(),
                                {base + mesh.indices[t], base + mesh.indices[t + 1], base + mesh.indices[t + 2]});
            batchIndices.insert(batchIndices.end(), 3, base + mesh.indices[t]);
        }
    }

    // ---- paints ----

    // Builds the shader of a paint over `box` (local space) for an object drawn by `m`;
    // nothing when the paint draws nothing. `texture` receives the SDL texture of an image
    // paint, `fill` its wrap modes and window.
    std::optional<render::Shader> shaderFor(const Paint& paint, const Matrix& m, const Bounds& box, double alpha,
                                            SDL_Texture** texture, const ImageFill** fill) {
        *texture = nullptr;
        *fill = nullptr;
        if (std::holds_alternative<std::monostate>(paint)) return std::nullopt;
        if (const auto* c = std::get_if<Color>(&paint)) {
            if (c->a * alpha <= 0) return std::nullopt;
            const float cr = static_cast<float>(c->r), cg = static_cast<float>(c->g), cb = static_cast<float>(c->b);
            const float ca = static_cast<float>(c->a * alpha);
            return render::Shader([=](Vertex& v) {
                v.r = cr;
                v.g = cg;
                v.b = cb;
                v.a = ca;
            });
        }
        auto inv = m.inverse();
        if (!inv) return std::nullopt;
        const Matrix toLocal = *inv;
        if (const auto* g = std::get_if<Gradient>(&paint)) {
            const Gradient grad = *g;
            const Bounds b = box;
            return render::Shader([=](Vertex& v) {
                const Point p = toLocal.apply(v.x, v.y);
                double t = 0;
                const double w = b.width() > 0 ? b.width() : 1, h = b.height() > 0 ? b.height() : 1;
                if (grad.direction == "down")
                    t = (p.y - b.yMin) / h;
                else if (grad.direction == "left")
                    t = (b.xMax - p.x) / w;
                else if (grad.direction == "right")
                    t = (p.x - b.xMin) / w;
                else
                    t = (b.yMax - p.y) / h;  // "up"
                t = std::clamp(t, 0.0, 1.0);
                v.r = static_cast<float>(grad.from.r + (grad.to.r - grad.from.r) * t);
                v.g = static_cast<float>(grad.from.g + (grad.to.g - grad.from.g) * t);
                v.b = static_cast<float>(grad.from.b + (grad.to.b - grad.from.b) * t);
                v.a = static_cast<float>((grad.from.a + (grad.to.a - grad.from.a) * t) * alpha);
            });
        }
        const auto* f = std::get_if<ImageFill>(&paint);
        if (!f) return std::nullopt;
        TextureEntry* te = textureFor(f->texture);
        if (!te) return std::nullopt;
        *texture = te->texture;
        *fill = f;
        const double w = box.width(), h = box.height();
        if (w <= 0 || h <= 0) return std::nullopt;
        const double sx = f->scaleX != 0 ? f->scaleX : 1, sy = f->scaleY != 0 ? f->scaleY : 1;
        const double cx = (box.xMin + box.xMax) / 2 + f->x * w, cy = (box.yMin + box.yMax) / 2 + f->y * h;
        const Matrix unrotate = Matrix::rotation(-f->rotation);
        const float fa = static_cast<float>(alpha);
        return render::Shader([=](Vertex& v) {
            const Point p = toLocal.apply(v.x, v.y);
            const Point d = unrotate.apply(p.x - cx, p.y - cy);
            v.u = static_cast<float>(d.x / (w * sx) + 0.5);
            v.v = static_cast<float>(d.y / (h * sy) + 0.5);
            v.r = v.g = v.b = 1;
            v.a = fa;
        });
    }

    // Fills or strokes one outline (local space) with a paint.
    void paintOutline(const std::vector<Point>& local, bool closed, bool stroke, double strokeWidthPx,
                      const Paint& paint, const Matrix& m, const Bounds& box, double alpha, BlendMode blend) {
        SDL_Texture* texture = nullptr;
        const ImageFill* fill = nullptr;
        auto shader = shaderFor(paint, m, box, alpha, &texture, &fill);
        if (!shader) return;
        std::vector<Point> px;
        px.reserve(local.size());
        for (const auto& p : local) px.push_back(m.apply(p));
        Mesh mesh;
        if (stroke)
            render::strokeOutline(px, closed, strokeWidthPx, *shader, mesh);
        else
            render::fillOutline(px, *shader, mesh);
        if (fill) {
            const auto* te = textureFor(fill->texture);
            const double tw = te->width, th = te->height;
            render::TextureWindow win{fill->source.x / tw, fill->source.y / th,
                                      (fill->source.x + fill->source.width) / tw,
                                      (fill->source.y + fill->source.height) / th};
            submit(render::cutIntoTextureCells(mesh, fill->wrapX, fill->wrapY, win), texture, blend);
        } else {
            submit(mesh, nullptr, blend);
        }
    }

    // ---- shapes and images ----

    // The outline of a shape in local space (nothing for another kind); `closed` false for a
    // line, whose `box` is its bounds.
    std::optional<std::vector<Point>> outlineOf(const DisplayObject& o, double unit, bool& closed, Bounds& box) {
        closed = true;
        box = o.localBox();
        switch (o.kind()) {
            case DisplayObject::Kind::Rect: return render::rectOutline(box);
            case DisplayObject::Kind::RoundedRect: {
                const auto& rr = static_cast<const RoundedRect&>(o);
                const double radius = rr.effectiveRadius();
                return render::roundedRectOutline(box, radius, render::circleSegments(radius * unit) / 4);
            }
            case DisplayObject::Kind::Circle: {
                const auto& c = static_cast<const Circle&>(o);
                return render::circleOutline(c.centre(), c.radius(), render::circleSegments(c.radius() * unit));
            }
            case DisplayObject::Kind::Polygon: return static_cast<const Polygon&>(o).localVertices();
            case DisplayObject::Kind::Line:
                box = o.boundsIn(Matrix{});
                closed = false;
                return static_cast<const Line&>(o).points();
            default: return std::nullopt;
        }
    }

    void drawShape(const DisplayObject& o, const Matrix& m, double alpha, BlendMode blend) {
        const double unit = unitScale(m);
        bool closed = true;
        Bounds box;
        auto outline = outlineOf(o, unit, closed, box);
        if (!outline) return;
        if (closed) paintOutline(*outline, true, false, 0, o.fill(), m, box, alpha, blend);
        if (o.strokeWidth() > 0)
            paintOutline(*outline, closed, true, o.strokeWidth() * unit, o.stroke(), m, box, alpha, blend);
    }

    // The wireframe of one object: its shape's outline, or its box for images and texts.
    void drawWire(const DisplayObject& o, const Matrix& m) {
        if (o.kind() == DisplayObject::Kind::Group) return;
        bool closed = true;
        Bounds box;
        auto outline = outlineOf(o, unitScale(m), closed, box);
        if (!outline) outline = render::rectOutline(o.localBox());
        paintOutline(*outline, closed, true, 1, Color{0.85, 0.9, 1, 1}, m, box, 1, BlendMode::Normal);
    }

    // The physics bodies over the scene: translucent fixtures with a bright edge, green when
    // static, orange when dynamic, blue for sensors, greyed while asleep.
    void drawBodies() {
        if (!app.has<PhysicsWorld>()) return;
        for (const DebugShape& s : app.get<PhysicsWorld>().debugShapes()) {
            Color c = s.isSensor ? Color{0.3, 0.6, 1, 1}
                      : s.type == BodyType::Static ? Color{0.3, 0.9, 0.4, 1}
                                                   : Color{1, 0.6, 0.2, 1};
            if (!s.isAwake || !s.isBodyActive) c = {0.6, 0.6, 0.6, 1};
            Matrix m = views.front();
            if (const auto* host = dynamic_cast<const DisplayObject*>(s.host); host && host->parent())
                m = m * host->parent()->worldMatrix();
            std::vector<Point> outline;
            if (s.isCircle)
                outline = render::circleOutline({s.centre.x, s.centre.y}, s.radius, render::circleSegments(s.radius * unitScale(m)));
            else
                for (const auto& v : s.vertices) outline.push_back({v.x, v.y});
            if (outline.size() < 2) continue;
            Bounds box;
            for (const auto& p : outline) box.add(p.x, p.y);
            paintOutline(outline, true, false, 0, Color{c.r, c.g, c.b, 0.3}, m, box, 1, BlendMode::Normal);
            paintOutline(outline, true, true, 1.5, c, m, box, 1, BlendMode::Normal);
        }
    }

    // Upright and unscaled on the software renderer, a blit is faster than two triangles and
    // gives the same pixels (the corners rounded as the triangles' are); false when it does
    // not apply.
    bool blitUpright(const TextureEntry& te, const Box& s, const Box& d, const Matrix& m, const Color& tint, double a,
                     BlendMode blend) {
        if (m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0) return false;
        const Point p0 = m.apply(d.x, d.y), p1 = m.apply(d.x + d.width, d.y + d.height);
        const SDL_Rect dst{static_cast<int>(std::lround(p0.x)), static_cast<int>(std::lround(p0.y)),
                           static_cast<int>(std::lround(p1.x) - std::lround(p0.x)),
                           static_cast<int>(std::lround(p1.y) - std::lround(p0.y))};
        const SDL_Rect src{static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)),
                           static_cast<int>(std::lround(s.width)), static_cast<int>(std::lround(s.height))};
        if (src.w <= 0 || src.h <= 0 || dst.w != src.w || dst.h != src.h) return false;  // scaled blits are slower
        flush();
        SDL_SetTextureColorMod(te.texture, toByte(tint.r), toByte(tint.g), toByte(tint.b));
        SDL_SetTextureAlphaMod(te.texture, toByte(a));
        SDL_SetTextureBlendMode(te.texture, sdlBlend(blend));
        SDL_RenderCopy(r, te.texture, &src, &dst);
        SDL_SetTextureColorMod(te.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(te.texture, 255);
        ++stats.drawCalls;
        return true;
    }

    void drawTextured(const DisplayObject& o, const TextureRegion& region, const Matrix& m, double alpha,
                      BlendMode blend) {
        TextureEntry* te = textureFor(region.texture);
        if (!te) return;
        Color tint{1, 1, 1, 1};
        if (const auto* c = std::get_if<Color>(&o.fill())) tint = *c;
        const double a = tint.a * alpha;
        if (a <= 0) return;
        const Box& s = region.source;
        const Box& d = region.dest;
        if (pixelOffset != 0 && (blitUpright(*te, s, d, m, tint, a, blend) || blitMirrored(*te, s, d, m, tint, a, blend)))
            return;
        const double tw = te->width, th = te->height;
        auto corner = [&](double x, double y, double u, double v) {
            const Point p = m.apply(x, y);
            Vertex vx;
            vx.x = static_cast<float>(p.x);
            vx.y = static_cast<float>(p.y);
            vx.u = static_cast<float>(u / tw);
            vx.v = static_cast<float>(v / th);
            vx.r = static_cast<float>(tint.r);
            vx.g = static_cast<float>(tint.g);
            vx.b = static_cast<float>(tint.b);
            vx.a = static_cast<float>(a);
            return vx;
        };
        Mesh mesh;
        render::addQuad(corner(d.x, d.y, s.x, s.y), corner(d.x + d.width, d.y, s.x + s.width, s.y),
                        corner(d.x + d.width, d.y + d.height, s.x + s.width, s.y + s.height),
                        corner(d.x, d.y + d.height, s.x, s.y + s.height), mesh);
        if (drawDirect(*te, mesh, blend)) return;
        submit(mesh, te->texture, blend);
    }

    // The RGBA32 pixels of a texture's image for the direct drawing, or nullptr.
    SDL_Surface* pixelsOf(TextureEntry& te) {
        if (te.pixels || te.pixelsTried) return te.pixels;
        te.pixelsTried = true;
        auto owner = te.owner.lock();
        if (!owner) return nullptr;
        if (SDL_Surface* loaded = IMG_Load(owner->path().c_str())) {
            te.pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
        if (te.pixels && (te.pixels->w != te.width || te.pixels->h != te.height)) {
            SDL_FreeSurface(te.pixels);
            te.pixels = nullptr;
        }
        return te.pixels;
    }

    // What drawing straight into the software target needs: the target, its clip, the texels
    // and the blend mode.
    struct Direct {
        render::RgbaPixels target;
        render::ClipRect clip;
        render::RgbaTexels source;
        render::RasterBlend mode = render::RasterBlend::Blend;
    };
    // Makes the target ready for drawing into it straight (what SDL holds queued is drawn
    // first); false when that does not apply: no such target, drawing into a mask's layer, no
    // pixels of the image, or a blend mode of SDL's own.
    bool beginDirect(TextureEntry& te, BlendMode blend, Direct& direct) {
        if (!softwareTarget || !maskLayers.empty()) return false;
        SDL_Surface* texels = pixelsOf(te);
        if (!texels || SDL_MUSTLOCK(softwareTarget) || SDL_MUSTLOCK(texels)) return false;
        switch (sdlBlend(blend)) {
            case SDL_BLENDMODE_BLEND: direct.mode = render::RasterBlend::Blend; break;
            case SDL_BLENDMODE_ADD: direct.mode = render::RasterBlend::Add; break;
            case SDL_BLENDMODE_MOD: direct.mode = render::RasterBlend::Modulate; break;
            case SDL_BLENDMODE_MUL: direct.mode = render::RasterBlend::Multiply; break;
            default: return false;
        }
        flush();
        SDL_RenderFlush(r);
        direct.clip = {0, 0, softwareTarget->w, softwareTarget->h};
        if (SDL_RenderIsClipEnabled(r)) {
            SDL_Rect c;
            SDL_RenderGetClipRect(r, &c);
            direct.clip = {c.x, c.y, c.w, c.h};
        }
        direct.target = {static_cast<std::uint8_t*>(softwareTarget->pixels), softwareTarget->w, softwareTarget->h,
                         softwareTarget->pitch};
        direct.source = {static_cast<const std::uint8_t*>(texels->pixels), texels->w, texels->h, texels->pitch};
        return true;
    }

    // Mirrored and unscaled on the software renderer: texel for texel into the target, like the
    // upright blit (the corners rounded as the triangles' are); false when it does not apply.
    bool blitMirrored(TextureEntry& te, const Box& s, const Box& d, const Matrix& m, const Color& tint, double a,
                      BlendMode blend) {
        if (m.b != 0 || m.c != 0 || m.a == 0 || m.d == 0 || (m.a > 0 && m.d > 0)) return false;
        const Point p0 = m.apply(d.x, d.y), p1 = m.apply(d.x + d.width, d.y + d.height);
        const long left = std::lround(std::min(p0.x, p1.x)), right = std::lround(std::max(p0.x, p1.x));
        const long top = std::lround(std::min(p0.y, p1.y)), bottom = std::lround(std::max(p0.y, p1.y));
        const render::TexelRect src{static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)),
                                    static_cast<int>(std::lround(s.width)), static_cast<int>(std::lround(s.height))};
        if (src.w <= 0 || src.h <= 0 || right - left != src.w || bottom - top != src.h) return false;
        Direct direct;
        if (!beginDirect(te, blend, direct)) return false;
        render::RasterVertex colour;
        colour.r = toByte(tint.r);
        colour.g = toByte(tint.g);
        colour.b = toByte(tint.b);
        colour.a = toByte(a);
        render::blitMirrored(direct.target, direct.clip, direct.source, src, static_cast<int>(left),
                             static_cast<int>(top), m.a < 0, m.d < 0, colour, direct.mode);
        ++stats.drawCalls;
        ++stats.direct;
        return true;
    }

    // Draws a textured mesh of one tint straight into the software target, in draw order
    // (what SDL holds queued is drawn first); false when it does not apply: no such target,
    // drawing into a mask's layer, or no pixels of the image.
    bool drawDirect(TextureEntry& te, const Mesh& mesh, BlendMode blend) {
        if (mesh.empty()) return false;
        // SDL takes two triangles that make an upright rectangle as a scaled blit, not as
        // triangles: those stay SDL's, so the pixels stay its own.
        float xs[2] = {mesh.vertices[0].x, mesh.vertices[0].x}, ys[2] = {mesh.vertices[0].y, mesh.vertices[0].y};
        bool upright = true;
        for (const Vertex& v : mesh.vertices) {
            if (v.x != xs[0] && v.x != xs[1]) {
                if (xs[0] != xs[1]) upright = false;
                xs[1] = v.x;
            }
            if (v.y != ys[0] && v.y != ys[1]) {
                if (ys[0] != ys[1]) upright = false;
                ys[1] = v.y;
            }
        }
        if (upright) return false;
        Direct direct;
        if (!beginDirect(te, blend, direct)) return false;
        const auto& [target, clip, source, mode] = direct;
        // The colours as SDL is given them.
        auto& corners = directCorners;
        corners.clear();
        for (const Vertex& v : mesh.vertices)
            corners.push_back({v.x + pixelOffset, v.y + pixelOffset, v.u, v.v, toByte(v.r), toByte(v.g), toByte(v.b),
                               toByte(v.a)});
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
            render::drawTexturedTriangle(target, clip, source, corners[static_cast<std::size_t>(mesh.indices[t])],
                                         corners[static_cast<std::size_t>(mesh.indices[t + 1])],
                                         corners[static_cast<std::size_t>(mesh.indices[t + 2])], mode);
        ++stats.drawCalls;
        ++stats.direct;
        return true;
    }

    // ---- texts ----

    // One texture per laid-out line, font file and pixel size, rendered white (the vertex
    // colour tints it) and kept while it is drawn.
    struct LineKey {
        std::string text, file;
        int pixelSize;
        bool operator==(const LineKey&) const = default;
    };
    struct LineKeyHash {
        std::size_t operator()(const LineKey& k) const {
            return std::hash<std::string>()(k.text) ^ (std::hash<std::string>()(k.file) << 1) ^
                   (static_cast<std::size_t>(k.pixelSize) << 7);
        }
    };
    struct LineTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<LineKey, LineTexture, LineKeyHash> lineTextures;

    LineTexture* lineTexture(const std::string& text, const std::string& file, int pixelSize) {
        LineKey key{text, file, pixelSize};
        auto it = lineTextures.find(key);
        if (it == lineTextures.end()) {
            LineTexture lt;
            if (TTF_Font* font = app.get<Fonts>().handle(file, pixelSize)) {
                if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255})) {
                    lt.texture = SDL_CreateTextureFromSurface(r, s);
                    lt.width = s->w;
                    lt.height = s->h;
                    SDL_FreeSurface(s);
                }
            }
            it = lineTextures.emplace(std::move(key), lt).first;
        }
        it->second.lastUsed = frames;
        return it->second.texture ? &it->second : nullptr;
    }

    void sweepLines() {
        for (auto it = lineTextures.begin(); it != lineTextures.end();) {
            if (frames - it->second.lastUsed > kSweepEvery) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = lineTextures.erase(it);
            } else {
                ++it;
            }
        }
    }

    void drawText(const Text& t, const Matrix& m, double alpha, BlendMode blend) {
        Color colour{1, 1, 1, 1};
        if (const auto* c = std::get_if<Color>(&t.fill()))
            colour = *c;
        else if (const auto* g = std::get_if<Gradient>(&t.fill()))
            colour = g->from;
        const double a = colour.a * alpha;
        if (a <= 0 || t.fontSize() <= 0) return;
        // Glyphs are rendered at the size they take on screen, so they stay sharp.
        const int pixelSize = std::max(1, static_cast<int>(std::lround(t.fontSize() * unitScale(m))));
        const double unitsPerPixel = t.fontSize() / pixelSize;
        // Unturned and scaled alike on both axes, by the scale the glyphs were rendered at.
        const bool upright = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0 && std::fabs(m.a - m.d) < 1e-9;
        for (std::size_t i = 0; i < t.lines().size(); ++i) {
            const auto& line = t.lines()[i];
            if (line.text.empty()) continue;
            LineTexture* lt = lineTexture(line.text, t.fontFile(), pixelSize);
            if (!lt) continue;
            const Point o = t.lineOrigin(i);
            const double w = lt->width * unitsPerPixel, h = lt->height * unitsPerPixel;
            auto vertex = [&](const Point& p, float u, float v) {
                return Vertex{static_cast<float>(p.x), static_cast<float>(p.y), u, v, static_cast<float>(colour.r),
                              static_cast<float>(colour.g), static_cast<float>(colour.b), static_cast<float>(a)};
            };
            Mesh mesh;
            if (upright) {
                // Glyph pixels land on whole pixels: sharp, and no texel is sampled on its edge.
                const Point p = m.apply(o.x, o.y);
                const double x0 = std::round(p.x), y0 = std::round(p.y);
                const double x1 = x0 + lt->width, y1 = y0 + lt->height;
                render::addQuad(vertex({x0, y0}, 0, 0), vertex({x1, y0}, 1, 0), vertex({x1, y1}, 1, 1),
                                vertex({x0, y1}, 0, 1), mesh);
            } else {
                auto corner = [&](double x, double y, float u, float v) { return vertex(m.apply(o.x + x, o.y + y), u, v); };
                render::addQuad(corner(0, 0, 0, 0), corner(w, 0, 1, 0), corner(w, h, 1, 1), corner(0, h, 0, 1), mesh);
            }
            submit(mesh, lt->texture, blend);
        }
    }

    // ---- objects ----

    // Draws one object's own content (a group has none).
    void drawOwn(const DisplayObject& o, const Matrix& m, double alpha, BlendMode blend) {
        if (alpha <= 0) return;
        if (wireframe) return drawWire(o, m);
        switch (o.kind()) {
            case DisplayObject::Kind::Group: return;
            case DisplayObject::Kind::Text: drawText(static_cast<const Text&>(o), m, alpha, blend); return;
            default: break;
        }
        if (auto region = o.textureRegion()) {
            drawTextured(o, *region, m, alpha, blend);
            return;
        }
        drawShape(o, m, alpha, blend);
    }

    // The walk's enter call: content units to pixels of the current target, then the object.
    bool enter(const DisplayObject& o, const Matrix& world, double alpha) {
        if (alpha <= 0) return false;  // alpha multiplies down: nothing below can show
        ++stats.objects;
        const Matrix m = views.back() * world;
        if (o.mask() && static_cast<int>(maskLayers.size()) < kMaxMaskDepth) {
            switch (beginMask(o, m)) {
                case MaskStart::Layer:
                    drawOwn(o, views.back() * world, alpha, BlendMode::Normal);
                    return true;
                case MaskStart::Nothing: return false;  // the mask shows none of it
                case MaskStart::Unmasked: break;
            }
        }
        drawOwn(o, m, alpha, o.blendMode());
        return true;
    }

    void leave(const DisplayObject& o) {
        if (!maskLayers.empty() && maskLayers.back().object == &o) endMask();
    }

    // ---- masks ----

    // A masked object being drawn into its layer.
    struct MaskLayer {
        const DisplayObject* object;
        MaskEntry* mask;
        Matrix pixelToMask;  // target pixels to mask image texels
        int x0, y0, width, height;
        SDL_Texture* previousTarget;
        int previousWidth, previousHeight;
    };
    std::vector<MaskLayer> maskLayers;
    // Content units to pixels of the current target (the layers shift it).
    std::vector<Matrix> views;
    bool wireframe = false;  // this draw's mode

    Layer& layerAt(std::size_t index, int w, int h) {
        if (layers.size() <= index) layers.resize(index + 1);
        Layer& l = layers[index];
        if (l.width < w || l.height < h) {
            if (l.target) SDL_DestroyTexture(l.target);
            if (l.result) SDL_DestroyTexture(l.result);
            l.width = std::max(l.width, w);
            l.height = std::max(l.height, h);
            l.target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, l.width, l.height);
            l.result = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, l.width, l.height);
        }
        return l;
    }

    enum class MaskStart { Layer, Nothing, Unmasked };

    // Starts drawing a masked object into a cleared layer covering the mask's rectangle on the
    // target, shifted so that the rectangle's corner is the layer's origin.
    MaskStart beginMask(const DisplayObject& o, const Matrix& m) {
        const auto& mask = o.mask();
        MaskEntry* me = maskFor(mask->texture());
        if (!me) return MaskStart::Unmasked;
        const double art = mask->texture()->artScale();
        // Mask image texels to target pixels.
        Matrix q = m * Matrix::translation(o.maskX(), o.maskY());
        if (o.maskRotation() != 0) q = q * Matrix::rotation(o.maskRotation());
        q = q * Matrix::scaling(o.maskScaleX(), o.maskScaleY()) * Matrix::scaling(1 / art, 1 / art) *
            Matrix::translation(-me->width / 2.0, -me->height / 2.0);
        auto inv = q.inverse();
        if (!inv) return MaskStart::Nothing;  // a zero mask scale shows nothing
        const Bounds quad = Bounds::of(0, 0, me->width, me->height).transformed(q);
        int x0 = static_cast<int>(std::floor(std::max(quad.xMin, 0.0)));
        int y0 = static_cast<int>(std::floor(std::max(quad.yMin, 0.0)));
        int x1 = static_cast<int>(std::ceil(std::min(quad.xMax, static_cast<double>(targetWidth))));
        int y1 = static_cast<int>(std::ceil(std::min(quad.yMax, static_cast<double>(targetHeight))));
        if (maskLayers.empty() && SDL_RenderIsClipEnabled(r)) {
            SDL_Rect clip;
            SDL_RenderGetClipRect(r, &clip);
            x0 = std::max(x0, clip.x);
            y0 = std::max(y0, clip.y);
            x1 = std::min(x1, clip.x + clip.w);
            y1 = std::min(y1, clip.y + clip.h);
        }
        if (x1 <= x0 || y1 <= y0) return MaskStart::Nothing;
        const int w = x1 - x0, h = y1 - y0;
        flush();
        Layer& layer = layerAt(maskLayers.size(), w, h);
        if (!layer.target || !layer.result) return MaskStart::Unmasked;
        ++stats.masked;
        maskLayers.push_back({&o, me, *inv, x0, y0, w, h, SDL_GetRenderTarget(r), targetWidth, targetHeight});
        SDL_SetRenderTarget(r, layer.target);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        views.push_back(Matrix::translation(-x0, -y0) * views.back());
        targetWidth = w;
        targetHeight = h;
        return MaskStart::Layer;
    }

    // Reads the layer back, multiplies its coverage by the mask and lays it on the target.
    void endMask() {
        flush();
        const MaskLayer ml = maskLayers.back();
        Layer& layer = layers[maskLayers.size() - 1];
        maskLayers.pop_back();
        views.pop_back();
        const int w = ml.width, h = ml.height;
        pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        SDL_Rect area{0, 0, w, h};
        const bool read = SDL_RenderReadPixels(r, &area, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) == 0;
        SDL_SetRenderTarget(r, ml.previousTarget);
        targetWidth = ml.previousWidth;
        targetHeight = ml.previousHeight;
        if (!read) return;
        // The layer holds premultiplied colour (drawn over transparent black): straighten it and
        // multiply its coverage by the mask.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Uint8* p = pixels.data() +
                           (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
                if (p[3] == 0) continue;
                const Point mp = ml.pixelToMask.apply(ml.x0 + x + 0.5, ml.y0 + y + 0.5);
                const double k = sampleMask(*ml.mask, mp.x - 0.5, mp.y - 0.5);
                const double a = p[3] / 255.0;
                for (int c = 0; c < 3; ++c) p[c] = toByte(p[c] / 255.0 / a);
                p[3] = toByte(a * k);
            }
        }
        SDL_UpdateTexture(layer.result, &area, pixels.data(), w * 4);
        SDL_SetTextureBlendMode(layer.result, sdlBlend(ml.object->blendMode()));
        SDL_Rect dest{ml.x0, ml.y0, w, h};
        SDL_RenderCopy(r, layer.result, &area, &dest);
        ++stats.drawCalls;
    }

    // Bilinear sample at texel coordinates (texel centres on whole numbers); 0 outside.
    static double sampleMask(const MaskEntry& me, double u, double v) {
        const double fu = std::floor(u), fv = std::floor(v);
        const int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
        const double tu = u - fu, tv = v - fv;
        auto at = [&](int x, int y) -> double {
            if (x < 0 || y < 0 || x >= me.width || y >= me.height) return 0;
            return me.value[static_cast<std::size_t>(y) * static_cast<std::size_t>(me.width) +
                            static_cast<std::size_t>(x)];
        };
        const double top = at(iu, iv) * (1 - tu) + at(iu + 1, iv) * tu;
        const double bottom = at(iu, iv + 1) * (1 - tu) + at(iu + 1, iv + 1) * tu;
        return top * (1 - tv) + bottom * tv;
    }

    // ---- drawing ----

    void draw(double scale, double offsetX, double offsetY) {
        stats = {};
        ++frames;
        views.assign(1, Matrix::translation(offsetX, offsetY) * Matrix::scaling(scale, scale));
        wireframe = app.get<Display>().drawMode() == DrawMode::Wireframe;
        maskLayers.clear();
        SDL_GetRendererOutputSize(r, &targetWidth, &targetHeight);
        if (SDL_Texture* t = SDL_GetRenderTarget(r)) SDL_QueryTexture(t, nullptr, nullptr, &targetWidth, &targetHeight);
        visitDrawOrder(
            *app.get<Display>().stage(),
            [this](const DisplayObject& o, const Matrix& world, double alpha) { return enter(o, world, alpha); },
            [this](const DisplayObject& o) { leave(o); });
        flush();
        if (app.get<Display>().drawMode() == DrawMode::Hybrid) {
            drawBodies();
            flush();
        }
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        if (frames % kSweepEvery == 0) {
            sweep();
            sweepLines();
        }
        stats.textures = textures.size() + lineTextures.size();
        std::size_t bytes = 0;
        for (const auto& [id, e] : textures) bytes += static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height) * 4;
        for (const auto& [key, l] : lineTextures) bytes += static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height) * 4;
        stats.textureBytes = bytes;
        app.get<FrameReport>().textureBytes = bytes;
    }
};

StageRenderer::StageRenderer(App& app, SDL_Renderer* renderer, SDL_Surface* softwareTarget)
    : impl_(std::make_unique<Impl>(app, renderer, softwareTarget)) {}

StageRenderer::~StageRenderer() = default;

void StageRenderer::draw(double scale, double offsetX, double offsetY) { impl_->draw(scale, offsetX, offsetY); }

const RenderStats& StageRenderer::stats() const { return impl_->stats; }

}  // namespace engine
