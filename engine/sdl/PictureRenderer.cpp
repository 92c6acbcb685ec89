/*
 * Renders the stage offscreen into a memory surface through SDL's software renderer, and moves
 * RGBA pictures to and from image files. Impl owns the surface, the renderer and the
 * StageRenderer, built in that order; when a step fails the object remains usable but has no
 * stage, and draw and read then do nothing. Read copies whatever the surface holds, so draw has to
 * run first. Pictures are tightly packed, four bytes a pixel, and every path here keeps to that.
 */
#include <cmath>
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/render/Picture.hpp"
#include "engine/sdl/StageRenderer.hpp"

namespace engine {

namespace {
// Copies an RGBA32 surface's rows into a picture (the surface's pitch may pad each row).
Picture pictureOf(SDL_Surface* s) {
    Picture p;
    p.width = s->w;
    p.height = s->h;
    // Needs a surface of four bytes a pixel: a width of 3 gives packed rows of 12 bytes.
    const std::size_t row = static_cast<std::size_t>(s->w) * 4;
    p.rgba.resize(row * static_cast<std::size_t>(s->h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(p.rgba.data() + static_cast<std::size_t>(y) * row,
                    static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch, row);
    SDL_UnlockSurface(s);
    return p;
}
}  // namespace

// ---- PNG files ----

bool writePng(const Picture& picture, const std::string& path, std::string* error) {
    // The size must match exactly, because SDL reads the buffer in place and would run past the
    // end of a short one. A 2 x 3 picture needs 24 bytes.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4) {
        if (error) *error = "no picture to write";
        return false;
    }
    // The surface borrows the picture's pixels, so freeing it leaves them alone. The const_cast
    // only satisfies SDL's signature; saving just reads them.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.rgba.data()), picture.width,
                                                        picture.height, 32, picture.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok && error) *error = std::string("cannot write ") + path + ": " + IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

std::optional<Picture> readPicture(const std::string& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error) *error = std::string("cannot read ") + path + ": " + IMG_GetError();
        return std::nullopt;
    }
    // Files load in various pixel formats; the conversion gives pictureOf the four-byte layout it
    // needs. The result is a new surface, so the loaded one can go before the check.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    Picture p = pictureOf(s);
    SDL_FreeSurface(s);
    return p;
}

// ---- PictureRenderer ----

struct PictureRenderer::Impl {
    App& app;
    double scale;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<StageRenderer> stage;
    std::string error;

    // A scale of zero or less becomes 1. A failed step leaves its message in error and returns
    // early, without throwing.
    Impl(App& a, double s) : app(a), scale(s > 0 ? s : 1) {
        const int w = static_cast<int>(std::lround(Display::kContentWidth * scale));
        const int h = static_cast<int>(std::lround(Display::kContentHeight * scale));
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface) {
            error = SDL_GetError();
            return;
        }
        renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) {
            error = SDL_GetError();
            return;
        }
        stage = std::make_unique<StageRenderer>(app, renderer, surface);
    }
    ~Impl() {
        stage.reset();  // its textures go before the renderer
        if (renderer) SDL_DestroyRenderer(renderer);
        // The renderer draws into this surface, so it has to be destroyed first.
        if (surface) SDL_FreeSurface(surface);
    }
};

PictureRenderer::PictureRenderer(App& app, double pixelScale) : impl_(std::make_unique<Impl>(app, pixelScale)) {}
PictureRenderer::~PictureRenderer() = default;

// The stage is created last, so having it means that the surface and the renderer exist too.
bool PictureRenderer::ok() const { return impl_->stage != nullptr; }
const std::string& PictureRenderer::error() const { return impl_->error; }
int PictureRenderer::width() const { return impl_->surface ? impl_->surface->w : 0; }
int PictureRenderer::height() const { return impl_->surface ? impl_->surface->h : 0; }

void PictureRenderer::draw() {
    if (!ok()) return;
    SDL_Renderer* r = impl_->renderer;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, kStageBackground[0], kStageBackground[1], kStageBackground[2], 255);
    SDL_RenderClear(r);
    // The surface is exactly the scaled content, so there are no bars and no offset.
    impl_->stage->draw(impl_->scale, 0, 0);
    // SDL may queue drawing commands; without the flush, read could copy a surface that lacks
    // them.
    SDL_RenderFlush(r);
}

const RenderStats& PictureRenderer::stats() const {
    // Static, so the returned reference stays valid when there is no stage to ask.
    static const RenderStats none;
    return ok() ? impl_->stage->stats() : none;
}

Picture PictureRenderer::read() const {
    // The empty picture returned here is one that writePng refuses.
    if (!ok()) return {};
    return pictureOf(impl_->surface);
}

bool writeStagePicture(App& app, const std::string& path, std::string* error, double pixelScale) {
    PictureRenderer renderer(app, pixelScale);
    if (!renderer.ok()) {
        if (error) *error = "no offscreen renderer: " + renderer.error();
        return false;
    }
    return writePng(renderer.render(), path, error);
}

}  // namespace engine
