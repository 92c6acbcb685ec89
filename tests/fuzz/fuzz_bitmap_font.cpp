// Bitmap-font descriptors: arbitrary bytes read as a ".fnt" descriptor. Reading never crashes and
// refuses page files that leave the font's folder (or raises for another fault); a font that is
// read lays out a text with line feeds, spaces, missing and incomplete characters, wrapped and
// unwrapped, without crashing (its pages are never read, so its glyphs have no images).
#include <cstdint>
#include <string>

#include "engine/Value.hpp"
#include "tests/fuzz/FuzzSupport.hpp"
#include "vllibrary/bmf/bmf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string descriptor(fuzz::text(data, size));
    vl::BitmapFontPtr font;
    try {
        font = vl::parseBitmapFont(descriptor);
    } catch (const vl::Error&) {
        return 0;
    }
    if (!font) return 0;
    for (const auto& page : font->spritesheets) {
        if (page.file.empty()) continue;
        fuzz::check(page.file[0] != '/' && page.file[0] != '\\', "an absolute page file was taken");
        std::size_t from = 0;
        while (from <= page.file.size()) {
            std::size_t to = page.file.find_first_of("/\\", from);
            if (to == std::string::npos) to = page.file.size();
            fuzz::check(page.file.compare(from, to - from, "..") != 0, "a page file climbing out was taken");
            from = to + 1;
        }
    }
    for (double width : {0.0, 7.0}) {
        auto s = vl::BitmapString::create(fuzz::app(), {.font = font, .text = "Ab c\n\nd\xC3\xA9\xC3 fin", .width = width});
        s->setSize(font->base() * 2);
        s->setAlign("right");
    }
    return 0;
}
