#pragma once
// engine::Display: the display context of one App (app.get<engine::Display>()): the stage,
// the content area, the framebuffer scale that picks the art variant, the texture cache and
// the default texture wrap modes. The cache is weak and keyed by the resolved path: one texture
// per image file, shared by every image and sprite of it while any holds it.
//
// Art variants: at a pixel scale (framebuffer pixels per content unit) of 4 or more an image
// "name.png" is looked up first as "name-ipadhd.png" (4 pixels per unit), at 1.5 or more as
// "name-ipad.png" (2 pixels per unit), then as itself; the first file that exists is used.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Files.hpp"
#include "engine/Letterbox.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"

namespace engine {

class App;

// How the renderer draws the tree: as it is, as outlines only (every object's shape or box,
// one pixel wide), or as it is with the physics bodies' fixtures drawn over it.
enum class DrawMode { Normal, Wireframe, Hybrid };

class Display {
public:
    static constexpr double kContentWidth = 320;
    static constexpr double kContentHeight = 480;

    explicit Display(App& app);
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    App& app() { return app_; }
    // The root of the display tree (identity transform: its space is content space).
    const StagePtr& stage() const { return stage_; }

    // Framebuffer pixels per content unit (1 until the window driver sets it).
    double pixelScale() const { return pixelScale_; }
    void setPixelScale(double scale) { pixelScale_ = scale > 0 ? scale : 1; }

    struct ArtVariant {
        std::string suffix;  // "", "-ipad", "-ipadhd"
        double artScale;     // pixels per content unit of that art: 1, 2, 4
    };
    // The variants to try at the current pixel scale, best first; the base one last.
    std::vector<ArtVariant> artVariants() const;
    struct ResolvedImage {
        std::string path;  // the file to read
        double artScale;   // its pixels per content unit
    };
    // The file of an image at the current scale; nothing when no variant exists.
    std::optional<ResolvedImage> resolveImage(const std::string& file, Directory dir = Directory::Resource) const;
    // The shared texture of an image file at the current scale; nullptr when missing.
    std::shared_ptr<Texture> texture(const std::string& file, Directory dir = Directory::Resource);
    TextureCache& textures() { return textures_; }

    // The fit of the content into the screen (the window driver sets it at start and on every
    // resize; headless, the content fills the screen exactly). The screen's visible area in
    // content units follows from it: its top-left corner (the screen origin, negative where
    // the screen shows more than the content) and its size.
    const Letterbox& letterbox() const { return letterbox_; }
    // A fit of zero scale (a window minimised to nothing) keeps the previous one.
    void setLetterbox(const Letterbox& fit) {
        if (fit.scale > 0) letterbox_ = fit;
    }
    double screenOriginX() const { return letterbox_.visibleLeft(); }
    double screenOriginY() const { return letterbox_.visibleTop(); }
    double contentWidth() const { return letterbox_.contentWidth; }
    double contentHeight() const { return letterbox_.contentHeight; }
    double contentCenterX() const { return letterbox_.contentWidth / 2; }
    double contentCenterY() const { return letterbox_.contentHeight / 2; }

    // Wrap modes given to image fills made from now on ("clampToEdge" by default).
    WrapMode textureWrapX() const { return wrapX_; }
    WrapMode textureWrapY() const { return wrapY_; }
    void setTextureWrapX(WrapMode m) { wrapX_ = m; }
    void setTextureWrapY(WrapMode m) { wrapY_ = m; }

    DrawMode drawMode() const { return drawMode_; }
    void setDrawMode(DrawMode mode) { drawMode_ = mode; }

private:
    App& app_;
    StagePtr stage_;
    DrawMode drawMode_ = DrawMode::Normal;
    double pixelScale_ = 1;
    Letterbox letterbox_ = Letterbox::fit(kContentWidth, kContentHeight);
    TextureCache textures_;
    WrapMode wrapX_ = WrapMode::ClampToEdge, wrapY_ = WrapMode::ClampToEdge;
};

}  // namespace engine
