// skyhopper_fontgen: draws the library's bitmap font "VLkomikatitle" from Comic Neue Bold into
// the build's asset folder: one page image of white glyphs with the dark outline of the art
// (so a fill colour tints the glyphs and keeps the outline), its "-ipad" and "-ipadhd" twins at
// two and four times the pixels (the same layout scaled, so one descriptor serves all three), and
// the descriptor in the text form the bitmap-font reader takes.
//   skyhopper_fontgen --out ASSET_ROOT --font FONT_FILE [--stamp FILE]
// The same inputs give the same bytes: glyphs are drawn in code-point order and packed in rows.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace {

constexpr int kSize = 40;     // pixels of the em
constexpr int kOutline = 3;   // pixels of the dark outline round each glyph
constexpr int kPadding = 2;   // between packed glyphs
constexpr int kPageWidth = 512;
constexpr SDL_Color kInk{0x2B, 0x1B, 0x17, 255};

struct Glyph {
    std::uint32_t code = 0;
    SDL_Surface* cell = nullptr;  // the trimmed glyph, RGBA
    int trimX = 0, trimY = 0;     // where the trimmed part lies in the untrimmed cell
    int advance = 0;
    int x = 0, y = 0;             // in the page
};

// The outline drawn first, then the glyph over it with a light top-to-bottom shade, in a cell
// whose top-left is the pen position less the outline, at the line's top. Null for a glyph that
// cannot be drawn.
SDL_Surface* drawCell(TTF_Font* fill, TTF_Font* outline, std::uint32_t code, int outlinePx) {
    SDL_Surface* back = TTF_RenderGlyph32_Blended(outline, code, kInk);
    SDL_Surface* front = TTF_RenderGlyph32_Blended(fill, code, SDL_Color{255, 255, 255, 255});
    if (!back || !front) {
        if (back) SDL_FreeSurface(back);
        if (front) SDL_FreeSurface(front);
        return nullptr;
    }
    SDL_Surface* cell = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* top = SDL_ConvertSurfaceFormat(front, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(back);
    SDL_FreeSurface(front);
    // Shade the glyph from white at the top to a pale sky blue at the bottom.
    for (int y = 0; y < top->h; ++y) {
        auto* row = static_cast<std::uint8_t*>(top->pixels) + y * top->pitch;
        const double t = top->h > 1 ? static_cast<double>(y) / (top->h - 1) : 0;
        for (int x = 0; x < top->w; ++x) {
            row[x * 4 + 0] = static_cast<std::uint8_t>(255 - 40 * t);
            row[x * 4 + 1] = static_cast<std::uint8_t>(255 - 16 * t);
        }
    }
    SDL_SetSurfaceBlendMode(top, SDL_BLENDMODE_BLEND);
    SDL_Rect at{outlinePx, outlinePx, top->w, top->h};
    SDL_BlitSurface(top, nullptr, cell, &at);
    SDL_FreeSurface(top);
    SDL_SetSurfaceBlendMode(cell, SDL_BLENDMODE_NONE);
    return cell;
}

// The glyph at the base size, trimmed to the pixels that show; no cell for a glyph without ink,
// such as the space.
Glyph drawGlyph(TTF_Font* fill, TTF_Font* outline, std::uint32_t code) {
    Glyph g;
    g.code = code;
    int minx = 0, maxx = 0, miny = 0, maxy = 0;
    TTF_GlyphMetrics32(fill, code, &minx, &maxx, &miny, &maxy, &g.advance);
    SDL_Surface* cell = drawCell(fill, outline, code, kOutline);
    if (!cell) return g;
    int x0 = cell->w, y0 = cell->h, x1 = -1, y1 = -1;
    for (int y = 0; y < cell->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(cell->pixels) + y * cell->pitch;
        for (int x = 0; x < cell->w; ++x)
            if (row[x * 4 + 3] > 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) {
        SDL_FreeSurface(cell);
        return g;
    }
    SDL_Surface* trimmed = SDL_CreateRGBSurfaceWithFormat(0, x1 - x0 + 1, y1 - y0 + 1, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect from{x0, y0, trimmed->w, trimmed->h};
    SDL_BlitSurface(cell, &from, trimmed, nullptr);
    SDL_FreeSurface(cell);
    g.cell = trimmed;
    g.trimX = x0;
    g.trimY = y0;
    return g;
}

// The page at `scale` times the base pixels: each glyph drawn at that size and cut to its base
// rectangle scaled, so that every frame of the descriptor maps onto the twin.
SDL_Surface* drawPage(const std::string& fontFile, const std::vector<Glyph>& glyphs, int scale, int pageHeight) {
    TTF_Font* fill = TTF_OpenFont(fontFile.c_str(), kSize * scale);
    TTF_Font* outline = TTF_OpenFont(fontFile.c_str(), kSize * scale);
    if (!fill || !outline) return nullptr;
    TTF_SetFontOutline(outline, kOutline * scale);
    TTF_SetFontHinting(fill, TTF_HINTING_LIGHT);
    TTF_SetFontHinting(outline, TTF_HINTING_LIGHT);
    SDL_Surface* page =
        SDL_CreateRGBSurfaceWithFormat(0, kPageWidth * scale, pageHeight * scale, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(page, nullptr, 0);
    for (const auto& g : glyphs) {
        if (!g.cell) continue;
        SDL_Surface* src = scale == 1 ? g.cell : drawCell(fill, outline, g.code, kOutline * scale);
        if (!src) continue;
        SDL_Rect from = scale == 1 ? SDL_Rect{0, 0, g.cell->w, g.cell->h}
                                   : SDL_Rect{g.trimX * scale, g.trimY * scale, g.cell->w * scale, g.cell->h * scale};
        SDL_Rect at{g.x * scale, g.y * scale, g.cell->w * scale, g.cell->h * scale};
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(src, &from, page, &at);
        if (src != g.cell) SDL_FreeSurface(src);
    }
    TTF_CloseFont(fill);
    TTF_CloseFont(outline);
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, fontFile, stamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--out") out = argv[i + 1];
        else if (a == "--font") fontFile = argv[i + 1];
        else if (a == "--stamp") stamp = argv[i + 1];
        else {
            std::cerr << "unknown option " << a << "\n";
            return 2;
        }
    }
    if (out.empty() || fontFile.empty()) {
        std::cerr << "usage: skyhopper_fontgen --out DIR --font FONT_FILE [--stamp FILE]\n";
        return 2;
    }
    if (TTF_Init() != 0) {
        std::cerr << "fontgen: " << TTF_GetError() << "\n";
        return 1;
    }
    TTF_Font* fill = TTF_OpenFont(fontFile.c_str(), kSize);
    TTF_Font* outline = TTF_OpenFont(fontFile.c_str(), kSize);
    if (!fill || !outline) {
        std::cerr << "fontgen: " << TTF_GetError() << "\n";
        return 1;
    }
    TTF_SetFontOutline(outline, kOutline);
    TTF_SetFontHinting(fill, TTF_HINTING_LIGHT);
    TTF_SetFontHinting(outline, TTF_HINTING_LIGHT);

    // Printable ASCII and the Latin-1 letters and signs (the library's texts are English and
    // Portuguese).
    std::vector<std::uint32_t> codes;
    for (std::uint32_t c = 32; c < 127; ++c) codes.push_back(c);
    for (std::uint32_t c = 161; c < 256; ++c)
        if (c != 173) codes.push_back(c);
    std::vector<Glyph> glyphs;
    for (auto c : codes)
        if (TTF_GlyphIsProvided32(fill, c)) glyphs.push_back(drawGlyph(fill, outline, c));

    // Rows, in code-point order.
    int x = kPadding, y = kPadding, rowHeight = 0;
    for (auto& g : glyphs) {
        if (!g.cell) continue;
        if (x + g.cell->w + kPadding > kPageWidth) {
            x = kPadding;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        g.x = x, g.y = y;
        x += g.cell->w + kPadding;
        rowHeight = std::max(rowHeight, g.cell->h);
    }
    int pageHeight = 64;
    while (pageHeight < y + rowHeight + kPadding) pageHeight *= 2;
    const std::string dir = out + "/vllibrary/VLAssets/Fonts";
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    for (const auto& [scale, suffix] : {std::pair{1, ""}, std::pair{2, "-ipad"}, std::pair{4, "-ipadhd"}}) {
        const std::string image = dir + "/VLkomikatitle" + suffix + ".png";
        SDL_Surface* page = drawPage(fontFile, glyphs, scale, pageHeight);
        if (made || !page || IMG_SavePNG(page, image.c_str()) != 0) {
            std::cerr << "fontgen: cannot write " << image << "\n";
            return 1;
        }
        SDL_FreeSurface(page);
    }

    const int ascent = TTF_FontAscent(fill);
    std::ostringstream fnt;
    fnt << "info face=\"Comic Neue\" size=" << kSize << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1"
        << " padding=0,0,0,0 spacing=" << kPadding << "," << kPadding << " outline=" << kOutline << "\n";
    fnt << "common lineHeight=" << TTF_FontLineSkip(fill) + kOutline << " base=" << ascent + kOutline
        << " scaleW=" << kPageWidth << " scaleH=" << pageHeight << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"VLkomikatitle.png\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (const auto& g : glyphs) {
        const int w = g.cell ? g.cell->w : 0, h = g.cell ? g.cell->h : 0;
        // The untrimmed cell's top-left is the pen position less the outline, at the line's top.
        fnt << "char id=" << g.code << " x=" << (g.cell ? g.x : 0) << " y=" << (g.cell ? g.y : 0) << " width=" << w
            << " height=" << h << " xoffset=" << (g.cell ? g.trimX - kOutline : 0)
            << " yoffset=" << (g.cell ? g.trimY : 0) << " xadvance=" << g.advance << " page=0 chnl=15\n";
    }
    std::vector<std::string> pairs;
    for (const auto& a : glyphs)
        for (const auto& b : glyphs) {
            if (a.code > 126 || b.code > 126) continue;
            const int k = TTF_GetFontKerningSizeGlyphs32(fill, a.code, b.code);
            if (k != 0)
                pairs.push_back("kerning first=" + std::to_string(a.code) + " second=" + std::to_string(b.code) +
                                " amount=" + std::to_string(k) + "\n");
        }
    fnt << "kernings count=" << pairs.size() << "\n";
    for (const auto& p : pairs) fnt << p;
    std::ofstream(dir + "/VLkomikatitle.fnt", std::ios::binary) << fnt.str();

    for (auto& g : glyphs)
        if (g.cell) SDL_FreeSurface(g.cell);
    TTF_CloseFont(fill);
    TTF_CloseFont(outline);
    TTF_Quit();
    if (!stamp.empty()) std::ofstream(stamp) << "font\n";
    return 0;
}
