// The renderer: a golden picture of a small scene with every kind of display object, drawn by
// the software renderer, and a few exact pixel checks of what the golden picture hides.
//
// The golden picture is tests/data/golden/scene.png. After an intended change to the drawing,
// look at the new picture and regenerate it with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_engine --gtest_filter='RenderFixture.*'
// (only the software picture rewrites it; the OpenGL one is compared, never kept). A failing
// comparison leaves the picture it drew as scene.actual.png in the test's working directory.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/display/Display.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/display/Text.hpp"
#include "engine/render/Picture.hpp"
#include "engine/sdl/StageRenderer.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/Png.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using namespace engine;
using testing_support::TestApp;

std::uint32_t rgba(int r, int g, int b, int a = 255) {
    return (static_cast<std::uint32_t>(r) << 24) | (static_cast<std::uint32_t>(g) << 16) |
           (static_cast<std::uint32_t>(b) << 8) | static_cast<std::uint32_t>(a);
}

// Test art, drawn pixel by pixel so that it is the same on every machine.
struct Art {
    explicit Art(const testing_support::TempDir& dir) : dir_(dir) {}
    std::string checker() {  // 16 x 16, four 8 x 8 squares, orange and cream
        std::vector<std::uint32_t> px(16 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) px[y * 16 + x] = ((x / 8 + y / 8) % 2) ? rgba(255, 154, 31) : rgba(255, 240, 200);
        return write("checker.png", 16, 16, px);
    }
    std::string ball() {  // 24 x 24, a blue disc with a highlight on transparent
        std::vector<std::uint32_t> px(24 * 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const double dx = x + 0.5 - 12, dy = y + 0.5 - 12;
                const double d = std::sqrt(dx * dx + dy * dy);
                const bool light = std::hypot(dx + 4, dy + 4) < 3.5;
                px[y * 24 + x] = d > 11 ? rgba(0, 0, 0, 0) : light ? rgba(255, 255, 255) : rgba(58, 141, 222);
            }
        return write("ball.png", 24, 24, px);
    }
    std::string sheet() {  // 64 x 32: frame 1 a green square, frame 2 a red diamond on transparent
        std::vector<std::uint32_t> px(64 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                if (x < 32) {
                    const bool border = x < 3 || y < 3 || x > 28 || y > 28;
                    px[y * 64 + x] = border ? rgba(43, 27, 23) : rgba(91, 194, 54);
                } else {
                    const int d = std::abs(x - 48) + std::abs(y - 16);
                    px[y * 64 + x] = d < 14 ? rgba(226, 72, 61) : rgba(0, 0, 0, 0);
                }
            }
        return write("sheet.png", 64, 32, px);
    }
    std::string mask() {  // 64 x 64: a white disc fading to black at its rim
        std::vector<std::uint32_t> px(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
                const int v = static_cast<int>(std::clamp((28 - d) / 4, 0.0, 1.0) * 255);
                px[y * 64 + x] = rgba(v, v, v);
            }
        return write("mask.png", 64, 64, px);
    }

private:
    std::string write(const std::string& name, int w, int h, const std::vector<std::uint32_t>& px) {
        const std::string path = dir_.file(name);
        EXPECT_TRUE(testing_support::writePng(path, w, h, px));
        return path;
    }
    const testing_support::TempDir& dir_;
};

struct RenderFixture : ::testing::Test {
    TestApp t;
    Art art{t.dir};
    Display& display = t->get<Display>();
    const StagePtr& stage = display.stage();

    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> o, double x, double y, Group* into = nullptr) {
        o->setPosition(x, y);
        (into ? *into : static_cast<Group&>(*stage)).insert(o);
        return o;
    }
    Picture render() {
        PictureRenderer renderer(*t);
        EXPECT_TRUE(renderer.ok()) << renderer.error();
        return renderer.render();
    }
};

// Builds the scene of the golden picture: every kind of object, fills, strokes, transforms,
// alpha, a hidden object, blend modes and a mask.
void buildScene(RenderFixture& f) {
    App& app = *f.t;
    // Sky: a gradient behind everything.
    auto sky = f.add(Rect::create(320, 480), 160, 240);
    sky->setFill(Gradient{{0.81, 0.94, 1, 1}, {0.49, 0.78, 0.95, 1}, "up"});

    // Top row: rectangle with a stroke, rounded rectangle, circle.
    auto rect = f.add(Rect::create(70, 40), 50, 40);
    rect->setFillColor(0.9, 0.28, 0.24);
    rect->setStrokeColor(0.17, 0.11, 0.09);
    rect->setStrokeWidth(3);
    auto rounded = f.add(RoundedRect::create(80, 44, 12), 150, 40);
    rounded->setFillColor(0.36, 0.76, 0.21);
    rounded->setStrokeColor(1, 1, 1);
    rounded->setStrokeWidth(2);
    auto circle = f.add(Circle::create(26), 260, 42);
    circle->setFillColor(1, 0.83, 0.28);
    circle->setStrokeColor(0.88, 0.63, 0);
    circle->setStrokeWidth(4);

    // Second row: a concave polygon (a star), a polyline, a tiled image fill.
    std::vector<Point> star;
    for (int i = 0; i < 10; ++i) {
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5, r = i % 2 ? 14 : 34;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    auto poly = f.add(Polygon::create(star), 55, 130);
    poly->setFillColor(0.23, 0.55, 0.87);
    poly->setStrokeColor(0.17, 0.11, 0.09);
    poly->setStrokeWidth(2);
    auto line = Line::create(105, 150, 130, 105);
    line->append(155, 150);
    line->append(180, 105);
    line->setStrokeColor(0.48, 0.29, 0.13);
    line->setStrokeWidth(5);
    f.stage->insert(line);
    auto tiled = f.add(Rect::create(96, 64), 255, 130);
    auto fill = makeImageFill(app, f.art.checker());
    ASSERT_TRUE(fill);
    fill->wrapX = fill->wrapY = WrapMode::Repeat;
    fill->scaleX = fill->scaleY = 1.0 / 3;
    tiled->setFill(*fill);

    // Third row: an image at natural size, sheet frames (one mirrored), a tinted image.
    auto ball = Image::create(app, f.art.ball());
    ASSERT_TRUE(ball);
    f.add(ball, 30, 210);
    ImageSheetOptions so;
    so.frames.push_back(SheetFrame{.x = 0, .y = 0, .width = 32, .height = 32});
    so.frames.push_back(SheetFrame{.x = 32, .y = 0, .width = 32, .height = 32});
    auto sheet = ImageSheet::create(app, f.art.sheet(), so);
    ASSERT_TRUE(sheet);
    f.add(Image::fromFrame(sheet, 1), 80, 210);
    auto mirrored = f.add(Image::fromFrame(sheet, 2, 48, 32), 135, 210);
    mirrored->setXScale(-1);
    auto tinted = f.add(Image::create(app, f.art.ball(), 36, 36), 190, 210);
    tinted->setFillColor(1, 0.5, 0.5);

    // A rotated, scaled group holding a rectangle and a sheet frame.
    auto turned = f.add(Group::create(), 265, 215);
    turned->setRotation(30);
    turned->setScale(1.2, 0.8);
    auto inner = f.add(Rect::create(50, 50), 0, 0, turned.get());
    inner->setFillColor(0.49, 0.8, 0.91);
    f.add(Image::fromFrame(sheet, 2), 0, 0, turned.get());

    // Fourth row: alpha, a hidden object, blend modes.
    auto back = f.add(Rect::create(90, 60), 60, 300);
    back->setFillColor(0.23, 0.2, 0.3);
    auto faded = f.add(Rect::create(60, 60), 80, 310);
    faded->setFillColor(1, 1, 1);
    faded->setAlpha(0.5);
    auto hidden = f.add(Rect::create(300, 300), 160, 240);
    hidden->setFillColor(1, 0, 1);
    hidden->setVisible(false);
    auto dark = f.add(Rect::create(130, 60), 220, 300);
    dark->setFillColor(0.2, 0.2, 0.25);
    auto added = f.add(Circle::create(22), 190, 300);
    added->setFillColor(0.6, 0.3, 0.1);
    added->setBlendMode(BlendMode::Add);
    // "screen" is exact on OpenGL and drawn as "add" by the software renderer.
    auto screened = f.add(Rect::create(12, 12), 163, 322);
    screened->setFillColor(0.5, 0.5, 0.5);
    screened->setBlendMode(BlendMode::Screen);
    auto multiplied = f.add(Rect::create(40, 40), 250, 300);
    multiplied->setFillColor(1, 0.5, 0.2);
    multiplied->setBlendMode(BlendMode::Multiply);
    f.add(Rect::create(40, 40), 250, 340)->setFillColor(1, 1, 1);
    auto multiplied2 = f.add(Rect::create(30, 30), 250, 350);
    multiplied2->setFillColor(0.2, 0.6, 1);
    multiplied2->setBlendMode(BlendMode::Multiply);

    // Bottom: a masked group (a tiled rectangle and a circle seen through a soft disc).
    auto masked = f.add(Group::create(), 90, 410);
    auto under = f.add(Rect::create(120, 90), 0, 0, masked.get());
    auto fill2 = makeImageFill(app, f.art.checker());
    ASSERT_TRUE(fill2);
    fill2->wrapX = fill2->wrapY = WrapMode::Repeat;
    fill2->scaleX = fill2->scaleY = 0.25;
    under->setFill(*fill2);
    f.add(Circle::create(20), 20, 10, masked.get())->setFillColor(0.23, 0.55, 0.87);
    auto mask = Mask::create(app, f.art.mask());
    ASSERT_TRUE(mask);
    masked->setMask(mask);
    masked->setMaskX(10);
    masked->setMaskScaleX(1.4);
    masked->setMaskScaleY(1.2);

    // A gradient circle and a gradient stroke beside it.
    auto ring = f.add(Circle::create(36), 240, 410);
    ring->setFill(Gradient{{1, 0.83, 0.28, 1}, {0.89, 0.28, 0.24, 1}, "right"});
    ring->setStroke(Gradient{{0.17, 0.11, 0.09, 1}, {0.23, 0.55, 0.87, 1}, "down"});
    ring->setStrokeWidth(6);

    // Texts: one line in the game's font, and a wrapped, centred block in the system font.
    auto title = Text::create(app, {.text = "Hop & fly!", .font = "cartwheel", .fontSize = 20});
    title->setFillColor(0.17, 0.11, 0.09);
    f.add(title, 75, 352);
    auto block = Text::create(app, {.text = "Tilt to steer, tap to start", .fontSize = 11, .width = 110, .align = "center"});
    block->setFillColor(1, 1, 1);
    f.add(block, 160, 463);

    // A sprite of the sheet, played on the virtual clock into its second frame.
    SpriteSequence seq{.name = "turn", .frames = {1, 2}, .time = 200};
    auto sprite = Sprite::create(app, sheet, {seq});
    ASSERT_TRUE(sprite);
    f.add(sprite, 296, 458)->setScale(0.8, 0.8);
    sprite->play();
    app.runtime().advanceFrames(20);  // 333 ms: the second pass, its second frame
    ASSERT_EQ(sprite->sheetFrame(), 2u);
}

TEST_F(RenderFixture, SceneWithEveryKindOfObjectMatchesTheGoldenPicture) {
    buildScene(*this);
    const Picture p = render();
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 480);
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(p, "scene", 0.02, &message)) << message;
    // The software renderer has no custom blend modes: "screen" falls back to "add".
    const auto screen = p.at(163, 322);
    EXPECT_NEAR(screen[0], 178, 3);
    EXPECT_NEAR(screen[2], 191, 3);
}

// The window's renderer (OpenGL, under an X server of the test's own) draws the same scene
// through its own paths (render targets for the mask, the GPU's rasterisation and filtering):
// it must agree with the software picture, within the looser tolerance of two renderers.
TEST_F(RenderFixture, TheWindowsOpenGLRendererDrawsTheSameScene) {
    auto x = testing_support::XServer::start();
    if (!x) GTEST_SKIP() << "no X server could be started (Xvfb is missing or failed): OpenGL is not tested";
    ::setenv("DISPLAY", x->display.c_str(), 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // as the window driver has it
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 320, 480, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    SDL_Renderer* gl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    ASSERT_TRUE(gl) << SDL_GetError();
    SDL_RendererInfo info;
    SDL_GetRendererInfo(gl, &info);
    EXPECT_STREQ(info.name, "opengl");
    SDL_Texture* target = SDL_CreateTexture(gl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 320, 480);
    ASSERT_TRUE(target) << SDL_GetError();
    buildScene(*this);
    Picture p;
    p.width = 320;
    p.height = 480;
    p.rgba.resize(320 * 480 * 4);
    {
        StageRenderer renderer(*t, gl);
        SDL_SetRenderTarget(gl, target);
        SDL_SetRenderDrawColor(gl, kStageBackground[0], kStageBackground[1], kStageBackground[2], 255);
        SDL_RenderClear(gl);
        renderer.draw(1, 0, 0);
        EXPECT_EQ(renderer.stats().masked, 1u);
        ASSERT_EQ(SDL_RenderReadPixels(gl, nullptr, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), 320 * 4), 0);
    }
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(gl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Filtering (linear on the window, nearest in software) and edge rules differ: a looser
    // tolerance over the picture, and exact places where the paths must agree.
    std::string message;
    EXPECT_TRUE(testing_support::matchesGolden(p, "scene", 0.03, &message, testing_support::GoldenUpdate::Never))
        << message;
    auto golden = readPicture(std::string(SKYHOPPER_TEST_DATA) + "/golden/scene.png");
    ASSERT_TRUE(golden);
    struct Spot {
        int x, y;
        const char* what;
    };
    const Spot spots[] = {{35, 370, "outside the mask's disc"}, {100, 405, "inside the mask's disc"},
                          {190, 300, "the added circle"},       {250, 300, "the multiplied square"},
                          {250, 355, "the multiplied square over white"}, {80, 320, "the half-transparent square"},
                          {265, 215, "the rotated group"},      {296, 458, "the sprite's frame"},
                          {55, 130, "the star"},                {240, 410, "the gradient circle"}};
    for (const auto& spot : spots) {
        const auto a = p.at(spot.x, spot.y), b = golden->at(spot.x, spot.y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 8) << spot.what << ", channel " << c;
    }
    // The screened square over the dark panel: 1 - (1 - 0.5) * (1 - dark).
    const auto screen = p.at(163, 322);
    EXPECT_NEAR(screen[0], 153, 3);
    EXPECT_NEAR(screen[1], 153, 3);
    EXPECT_NEAR(screen[2], 159, 3);
}

// ---- exact pixels ----

struct Rgb {
    int r, g, b;
};

void expectPixel(const Picture& p, int x, int y, Rgb want, int tolerance = 3) {
    const auto px = p.at(x, y);
    EXPECT_NEAR(px[0], want.r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(px[1], want.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(px[2], want.b, tolerance) << "blue at " << x << "," << y;
}

struct PixelFixture : RenderFixture {
    PixelFixture() {
        auto black = add(Rect::create(320, 480), 160, 240);
        black->setFillColor(0, 0, 0);
    }
    std::shared_ptr<Rect> square(double x, double y, double size, Color c, Group* into = nullptr) {
        auto r = add(Rect::create(size, size), x, y, into);
        r->setFill(c);
        return r;
    }
};

TEST_F(PixelFixture, AlphaMultipliesDownTheTreeAndBlendModesCompose) {
    square(40, 40, 20, {1, 1, 1, 0.5});  // white at half alpha over black
    auto group = add(Group::create(), 0, 0);
    group->setAlpha(0.5);
    square(100, 40, 20, {1, 1, 1, 0.5}, group.get());  // a quarter in all
    square(160, 40, 20, {0.2, 0.2, 0.2, 1});
    square(160, 40, 20, {0.4, 0.2, 0, 1})->setBlendMode(BlendMode::Add);
    square(220, 40, 20, {0.8, 0.8, 0.8, 1});
    square(220, 40, 20, {0.5, 1, 0.5, 1})->setBlendMode(BlendMode::Multiply);
    const Picture p = render();
    expectPixel(p, 40, 40, {128, 128, 128});
    expectPixel(p, 100, 40, {64, 64, 64});
    expectPixel(p, 160, 40, {153, 102, 51});
    expectPixel(p, 220, 40, {102, 204, 102});
}

TEST_F(PixelFixture, HiddenObjectsAndTheirChildrenAreNotDrawnAndTheLastChildIsOnTop) {
    auto hidden = square(40, 100, 20, {1, 1, 1, 1});
    hidden->setVisible(false);
    auto touchable = square(100, 100, 20, {1, 1, 1, 1});
    touchable->setVisible(false);
    touchable->setHitTestable(true);  // touched, not drawn
    auto group = add(Group::create(), 0, 0);
    square(160, 100, 20, {1, 1, 1, 1}, group.get());
    group->setVisible(false);
    auto red = square(220, 100, 20, {1, 0, 0, 1});
    square(220, 100, 20, {0, 0, 1, 1});
    red->toFront();
    const Picture p = render();
    expectPixel(p, 40, 100, {0, 0, 0});
    expectPixel(p, 100, 100, {0, 0, 0});
    expectPixel(p, 160, 100, {0, 0, 0});
    expectPixel(p, 220, 100, {255, 0, 0});
}

TEST_F(PixelFixture, ImagesAtWholeUnitsKeepTheirPixelsAndShareOneTexture) {
    std::vector<std::uint32_t> px(4 * 4);
    for (int i = 0; i < 16; ++i) px[i] = rgba(i * 16, 255 - i * 16, (i % 4) * 80);
    ASSERT_TRUE(testing_support::writePng(t.dir.file("grid.png"), 4, 4, px));
    auto a = Image::create(*t, t.dir.file("grid.png"));
    auto b = Image::create(*t, t.dir.file("grid.png"), 8, 8);
    ASSERT_TRUE(a && b);
    a->setAnchor(0, 0);
    add(a, 10, 10);
    add(b, 40, 10);
    PictureRenderer renderer(*t);
    const Picture p = renderer.render();
    for (int i = 0; i < 16; ++i) expectPixel(p, 10 + i % 4, 10 + i / 4, {i * 16, 255 - i * 16, (i % 4) * 80}, 0);
    EXPECT_EQ(renderer.stats().textures, 1u);
}

// A mirrored image at natural size is its texels mirrored one for one: every texel once, none
// doubled, on either axis and on both (the popups' flipped end tiles must meet their
// neighbours without a step), tinted and see-through as an upright one is.
TEST_F(PixelFixture, MirroredImagesAtWholeUnitsShowEveryTexelOnceMirrored) {
    constexpr int kW = 5, kH = 3;
    std::vector<std::uint32_t> px(kW * kH);
    for (int i = 0; i < kW * kH; ++i) px[i] = rgba(i * 16, 255 - i * 16, (i % kW) * 60);
    ASSERT_TRUE(testing_support::writePng(t.dir.file("strip.png"), kW, kH, px));
    struct Case {
        double xScale, yScale;
        bool flipX, flipY;
    };
    const Case cases[] = {{-1, 1, true, false}, {1, -1, false, true}, {-1, -1, true, true}};
    int n = 0;
    for (const Case& c : cases) {
        auto image = Image::create(*t, t.dir.file("strip.png"));
        ASSERT_TRUE(image);
        image->setAnchor(0, 0);
        image->setXScale(c.xScale);
        image->setYScale(c.yScale);
        // Anchored at its top left, a mirrored image extends left of and above its position.
        add(image, 20 + n * 20 + (c.flipX ? kW : 0), 20 + (c.flipY ? kH : 0));
        ++n;
    }
    auto faded = Image::create(*t, t.dir.file("strip.png"));
    faded->setAnchor(0, 0);
    faded->setXScale(-1);
    faded->setAlpha(0.5);
    faded->setFillColor(1, 0.5, 1);
    add(faded, 100 + kW, 20);
    PictureRenderer renderer(*t);
    const Picture p = renderer.render();
    n = 0;
    for (const Case& c : cases) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int i = (c.flipY ? kH - 1 - y : y) * kW + (c.flipX ? kW - 1 - x : x);
                expectPixel(p, 20 + n * 20 + x, 20 + y, {i * 16, 255 - i * 16, (i % kW) * 60}, 0);
            }
        expectPixel(p, 20 + n * 20 + kW, 20, {0, 0, 0}, 0);  // nothing beyond its last column
        ++n;
    }
    for (int x = 0; x < kW; ++x) {
        const int i = kW - 1 - x;
        expectPixel(p, 100 + x, 20, {i * 16 / 2, (255 - i * 16) / 4, (i % kW) * 60 / 2}, 2);
    }
}

TEST_F(PixelFixture, MaskShowsWhereItsImageIsWhiteAndNothingOutsideIt) {
    // A 16 x 16 mask, white on its left half, black on its right.
    std::vector<std::uint32_t> px(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px[y * 16 + x] = x < 8 ? rgba(255, 255, 255) : rgba(0, 0, 0);
    ASSERT_TRUE(testing_support::writePng(t.dir.file("half.png"), 16, 16, px));
    auto mask = Mask::create(*t, t.dir.file("half.png"));
    ASSERT_TRUE(mask);
    auto red = square(100, 100, 60, {1, 0, 0, 1});
    red->setMask(mask);
    red->setMaskScaleX(2);  // 32 x 16 units: x 84..116, y 92..108
    PictureRenderer renderer(*t);
    const Picture p = renderer.render();
    EXPECT_EQ(renderer.stats().masked, 1u);
    expectPixel(p, 90, 100, {255, 0, 0});  // white half
    expectPixel(p, 110, 100, {0, 0, 0});   // black half
    expectPixel(p, 75, 100, {0, 0, 0});    // beside the mask image
    expectPixel(p, 90, 80, {0, 0, 0});     // above it
    // The mask moves with maskX.
    red->setMaskX(20);
    const Picture moved = renderer.render();
    expectPixel(moved, 110, 100, {255, 0, 0});
    expectPixel(moved, 90, 100, {0, 0, 0});
}

TEST_F(PixelFixture, TransformsAndThePixelScalePlaceShapes) {
    auto bar = square(100, 100, 10, {1, 1, 1, 1});
    bar->setWidth(40);
    bar->setRotation(90);  // now 10 wide and 40 tall
    auto group = add(Group::create(), 200, 100);
    group->setScale(2, 2);
    square(5, 0, 10, {0, 1, 0, 1}, group.get());  // content x 200..220, y 90..110
    PictureRenderer renderer(*t, 2);
    ASSERT_EQ(renderer.width(), 640);
    ASSERT_EQ(renderer.height(), 960);
    const Picture p = renderer.render();
    expectPixel(p, 200, 200 + 30, {255, 255, 255});  // (100, 115) in content units
    expectPixel(p, 200 + 30, 200, {0, 0, 0});        // (115, 100)
    expectPixel(p, 420, 200, {0, 255, 0});           // (210, 100)
    expectPixel(p, 395, 200, {0, 0, 0});             // (197.5, 100)
}

// Turned and scaled images are drawn straight into an offscreen picture's pixels rather than
// through SDL's triangles: the two give the very same pixels, at every angle and scale, tinted,
// see-through, in each blend mode, partly off the picture and turned the other way round.
TEST_F(RenderFixture, TurnedImagesDrawnDirectlyMatchSdlsTrianglesExactly) {
    App& app = *t;
    ImageSheetOptions options;
    options.frames.push_back(SheetFrame{.x = 0, .y = 0, .width = 32, .height = 32});
    options.frames.push_back(SheetFrame{.x = 32, .y = 0, .width = 32, .height = 32});
    auto sheet = ImageSheet::create(app, art.sheet(), options);
    ASSERT_TRUE(sheet);
    auto backdrop = add(Rect::create(320, 480), 160, 240);
    backdrop->setFill(Gradient{{0.2, 0.3, 0.5, 1}, {0.9, 0.8, 0.6, 0.6}, "down"});
    // One far larger than the picture, half see-through (large triangles take the exact path).
    auto huge = add(Image::fromFrame(sheet, 1), 150, 260);
    huge->setRotation(20);
    huge->setScale(40, 40);
    huge->setAlpha(0.4);
    const BlendMode modes[] = {BlendMode::Normal, BlendMode::Add, BlendMode::Multiply, BlendMode::Screen};
    int n = 0;
    for (double angle : {0.0, 7.5, 30.0, 45.0, 90.0, 133.0, 180.0, 271.0, 333.3}) {
        for (double scale : {0.6, 1.0, 1.5, 2.3}) {
            auto image = Image::fromFrame(sheet, 1 + n % 2);
            image->setRotation(angle);
            image->setScale(n % 3 == 0 ? -scale : scale, scale * (n % 5 == 0 ? 0.7 : 1));
            image->setAlpha(n % 4 == 1 ? 0.55 : 1);
            if (n % 3 == 2) image->setFillColor(1, 0.6, 0.3);
            image->setBlendMode(modes[n % 4]);
            // A grid over the picture, the last column and row hanging off its edges.
            add(image, 10.3 + (n % 6) * 61.7, 12.9 + (n / 6) * 79.1);
            ++n;
        }
    }
    std::uint64_t drawnDirectly = 0;
    auto render = [&](bool direct) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 480, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
        std::vector<std::uint8_t> out;
        {
            StageRenderer stage(app, r, direct ? surface : nullptr);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderClear(r);
            stage.draw(1, 0, 0);
            SDL_RenderFlush(r);
            if (direct) drawnDirectly = stage.stats().direct;
            const auto* px = static_cast<const std::uint8_t*>(surface->pixels);
            for (int y = 0; y < surface->h; ++y) out.insert(out.end(), px + y * surface->pitch, px + y * surface->pitch + 320 * 4);
        }
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(surface);
        return out;
    };
    const auto viaSdl = render(false), direct = render(true);
    ASSERT_EQ(viaSdl.size(), direct.size());
    std::size_t differing = 0, first = viaSdl.size();
    for (std::size_t i = 0; i < viaSdl.size(); ++i)
        if (viaSdl[i] != direct[i]) {
            ++differing;
            first = std::min(first, i);
        }
    EXPECT_EQ(differing, 0u) << "first at pixel (" << first / 4 % 320 << ", " << first / 4 / 320 << ")";
    // All but the upright rectangles (at 0, 90 and 180 degrees: SDL blits those) went directly.
    EXPECT_EQ(drawnDirectly, 25u);
}

}  // namespace
