/*
 * Turns font names into file paths and measures text through SDL_ttf. A name goes through fileFor
 * to a path; measure and lineHeight take that path with a size, round the size to whole pixels,
 * fetch a handle and scale the result back to the size asked for. Handles, failed opens included,
 * stay in one map until the Library is destroyed. Without a handle, both methods return an
 * estimate from the size alone or the size and text.
 */
#include "engine/display/Fonts.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/App.hpp"

namespace engine {

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kComicNeueBold = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf";

const std::map<std::string, std::string, std::less<>>& nameTable() {
    static const std::map<std::string, std::string, std::less<>> table = {
        {"cartwheel", kComicNeueBold},
        {"VLkomikatitle", kComicNeueBold},
        {"", kDejaVu},
        {Fonts::kSystemFont, kDejaVu},
        {"Helvetica", kDejaVu},
        {"helvetica", kDejaVu},
        {"HelveticaNeue", kDejaVu},
        {"HelveticaNeue-Light", kDejaVu},
        {Fonts::kSystemFontBold, kDejaVuBold},
        {"Helvetica-Bold", kDejaVuBold},
        {"HelveticaNeue-Bold", kDejaVuBold},
    };
    return table;
}

// SDL_ttf is initialised once for the process and never shut down, so that handles closed
// late (by texts outliving their App) stay valid.
bool ttfReady() {
    static const bool ready = TTF_WasInit() > 0 || TTF_Init() == 0;
    return ready;
}

// At least 1, because measure and lineHeight divide by it: 0.3 gives 1, 12.5 gives 13.
int pixelSizeOf(double size) { return std::max(1, static_cast<int>(std::lround(size))); }

// Code points of a UTF-8 text (for the estimate used when no font can be opened).
std::size_t codePoints(std::string_view s) {
    std::size_t n = 0;
    // Continuation bytes (10xxxxxx) are not counted, so a two-byte letter adds one.
    for (unsigned char c : s)
        if ((c & 0xc0) != 0x80) ++n;
    return n;
}

}  // namespace

Fonts::Fonts(App& app)
    : library_(std::make_shared<Library>(app.files().directory(Directory::Resource))) {}

Fonts::Library::~Library() {
    for (auto& [key, h] : handles_)
        if (h) TTF_CloseFont(h);
}

std::string Fonts::Library::fileFor(const std::string& name) const {
    const auto& table = nameTable();
    if (auto it = table.find(name); it != table.end()) return it->second;
    const std::string base = name[0] == '/' ? name : resourceDir_ + "/" + name;
    for (const char* ext : {"", ".ttf", ".otf"}) {
        // With an error_code, a failed lookup yields false instead of throwing, and the next
        // extension is tried.
        std::error_code ec;
        if (std::filesystem::is_regular_file(base + ext, ec)) return base + ext;
    }
    return kDejaVu;
}

_TTF_Font* Fonts::Library::handle(const std::string& file, int pixelSize) const {
    if (auto it = handles_.find(HandleOrder::Key(file, pixelSize)); it != handles_.end()) return it->second;
    TTF_Font* h = ttfReady() ? TTF_OpenFont(file.c_str(), pixelSize) : nullptr;
    handles_.emplace(std::make_pair(file, pixelSize), h);  // a failure is remembered too
    return h;
}

double Fonts::Library::measure(const std::string& file, double size, std::string_view text) const {
    if (text.empty()) return 0;
    if (TTF_Font* h = handle(file, pixelSizeOf(size))) {
        int w = 0, hgt = 0;
        // The call wants a terminated text: short ones are copied on the stack.
        char small[64];
        std::string large;
        const char* terminated = small;
        // Up to 63 bytes fit beside the terminator; longer texts go to the string.
        if (text.size() < sizeof small) {
            std::memcpy(small, text.data(), text.size());
            small[text.size()] = '\0';
        } else {
            large.assign(text);
            terminated = large.c_str();
        }
        // At size 12.5 the handle has 13 pixels, so a measured 130 becomes 130 * 12.5 / 13 = 125.
        if (TTF_SizeUTF8(h, terminated, &w, &hgt) == 0) return w * size / pixelSizeOf(size);
    }
    // Also reached when TTF_SizeUTF8 fails; 10 code points at size 20 give 110.
    return 0.55 * size * static_cast<double>(codePoints(text));
}

double Fonts::Library::lineHeight(const std::string& file, double size) const {
    if (TTF_Font* h = handle(file, pixelSizeOf(size))) return TTF_FontLineSkip(h) * size / pixelSizeOf(size);
    return std::ceil(1.2 * size);
}

}  // namespace engine
