#pragma once
// bmf (the module "vllibrary.bmf.bmf"): bitmap fonts in the text form of the
// ".fnt" descriptor, and strings laid out in them as display groups of glyph images.
//
// A descriptor is one entry a line: a tag word, then key=value pairs ("quoted values" may hold
// blanks); a line is read up to the first text that is no such pair, and every value is kept as
// text. "info" and "common" merge into the font's info; "page" names a page image (relative to
// the font's folder: a name that is absolute or climbs out with ".." is refused, so font data
// cannot reach other files); "char" is a glyph; "kerning" a pair's extra advance.
//
// A string (`BitmapString`) is a children-anchored group (anchor 0.5, 0.5): its lines, then one
// undrawn background rectangle. A line is a group anchored at its top-left holding an undrawn
// filler rectangle and its words; a word is a group anchored at its top-left holding glyph
// images. With scale s = (size − 1) ÷ base, glyphs advance by (xadvance + outline ÷ 2) × s,
// spaces and line feeds by xadvance × s; lines break at line feeds and, with a maximum width,
// before the word that would pass it (a word wider than an empty line is split between glyphs).
// Colouring the string colours every glyph but those given their own colour per character.
// Kerning applies by the pair (the previous drawn code point, or a space); characters the font
// lacks are skipped. "right" lines end at x = 0, the mirror of "left". Writing the same text
// does nothing; a new text, font or size lays everything out again. A page image that cannot be
// read raises. The module is registered by VLBitmapText.cpp, so this folder includes nothing of
// the library's root.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Geometry.hpp"
#include "engine/display/Image.hpp"

namespace engine {
class App;
}

namespace vl {

// One page of a font: its image, the glyph rectangles in the order of their "char" lines
// (pixels of the page), and the image sheet cut from it.
struct BitmapFontPage {
    std::string file;
    std::vector<engine::SheetFrame> frames;
    double sheetContentWidth = 0, sheetContentHeight = 0;
    engine::ImageSheetPtr sheet;
};

// A loaded font (the font record).
class BitmapFont : public Object {
public:
    using Pairs = std::map<std::string, std::string>;
    struct Sprite {
        std::size_t spritesheet = 0;  // page position, from 1
        std::size_t frame = 0;        // frame number in that page, from 1
    };
    std::string typeName() const override { return "bitmapFont"; }
    VL_BOUND(BitmapFont);

    Pairs info;                                      // "info" and "common", merged
    std::vector<BitmapFontPage> spritesheets;        // the page with id n at index n
    std::map<char32_t, Sprite> sprites;              // glyphs that have a width and a height
    std::map<char32_t, Pairs> chars;                 // every "char" line's pairs
    std::map<char32_t, std::map<char32_t, double>> kernings;

    // A value of the info as a number (0 when absent or not a number).
    double number(const std::string& key) const;
    double base() const { return number("base"); }
    double lineHeight() const { return number("lineHeight"); }
    // A glyph's pair as a number; nothing when the font lacks the character.
    std::optional<double> charNumber(char32_t code, const std::string& key) const;
    double kerning(char32_t first, char32_t second) const;
    bool hasChar(char32_t code) const { return chars.count(code) != 0; }
};
using BitmapFontPtr = std::shared_ptr<BitmapFont>;

// Reads a descriptor's text into a font, without its page images (the pages' sheets stay
// unset); nullptr when it holds no "char" line. Raises "ERROR : bmf : load - ..." for a page
// file that is absolute or contains "..".
BitmapFontPtr parseBitmapFont(const std::string& descriptor);

// The string parameters: the keys of the display layer's text constructor.
struct BitmapStringParams {
    BitmapFontPtr font{};
    std::string text{};
    std::optional<double> x{}, y{};
    std::shared_ptr<engine::Group> parent{};
    double width = 0;   // maximum line width; 0 = no wrapping
    double height = 0;  // height of the string's box; 0 = none
    std::optional<double> fontSize{};  // else the font's base
    std::string align = "left";        // "left", "center" or "right"
    // Colours by the 1-based position of a character's last byte in the UTF-8 text.
    std::map<std::size_t, engine::Color> colorForCharacter{};
};

// A record's `colorForCharacter`: position -> colour components 0..1 (entries that are no
// position and list are left out).
std::map<std::size_t, engine::Color> colorForCharacterOf(const Value& record);

// A glyph image; `unchangeableColor` once it received a colour of its own.
class BitmapGlyph : public engine::Image {
public:
    static std::shared_ptr<BitmapGlyph> create(const engine::ImageSheetPtr& sheet, std::size_t frame);
    std::string typeName() const override { return "bitmapGlyph"; }
    bool unchangeableColor = false;

private:
    using engine::Image::Image;
};

class BitmapString : public engine::Group {
public:
    static std::shared_ptr<BitmapString> create(engine::App& app, BitmapStringParams params);
    std::string typeName() const override { return "bitmapString"; }
    VL_BOUND(BitmapString);

    const std::string& text() const { return text_; }
    // Lays the string out again when the text differs.
    void setText(const std::string& text);
    const BitmapFontPtr& font() const { return font_; }
    void setFont(BitmapFontPtr font);
    double size() const { return size_; }
    void setSize(double size);
    const std::string& align() const { return align_; }
    void setAlign(const std::string& align);
    std::optional<double> maxWidth, maxHeight;
    const engine::Color& color() const { return color_; }
    // Stores the colour and gives it to every glyph without a colour of its own.
    void setFillColor(const engine::Color& color);
    // The scale of the glyphs: (size − 1) ÷ base.
    double scale() const;

private:
    BitmapString() = default;
    void layout();
    void alignLines();
    void newLine();
    void newWord();
    void endWord(bool lineBreak);
    double lineTop() const;
    std::string text_;
    BitmapFontPtr font_;
    double size_ = 0;
    std::string align_ = "left";
    engine::Color color_{1, 1, 1, 1};
    std::map<std::size_t, engine::Color> colorForCharacter_;
    // Layout state.
    std::shared_ptr<engine::Group> currentLine_, currentWord_;
    std::size_t lines_ = 0;
    double pen_ = 0, wordX_ = 0, wordTop_ = 0, s_ = 1;
};

// Colours every glyph under `group` that has no colour of its own.
void colorBitmapGlyphs(engine::Group& group, const engine::Color& color);

// The module: load and newString.
class BmfModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(BmfModule);
    // Reads `path` + `fntFile` from the resources (`path` ends in "/"; empty: the resource root)
    // and cuts its pages; nullptr when it holds no "char" line. Raises for a descriptor that
    // cannot be read, a refused page file or a page image that cannot be read.
    BitmapFontPtr load(const std::string& fntFile, const std::string& path = "") const;
    std::shared_ptr<BitmapString> newString(BitmapStringParams params) const {
        return BitmapString::create(app(), std::move(params));
    }
};

}  // namespace vl
