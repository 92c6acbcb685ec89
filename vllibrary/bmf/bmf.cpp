/*
 * Reads a text font descriptor into lookup tables, loads the page images it names and lays strings
 * out as nested groups: string, line, word, glyph. Parsing fills the tables, loading hangs an
 * image sheet on each named page, and the layout finds a glyph by its sheet and frame numbers,
 * which both count from 1. The layout helpers share the pen, word and line positions as members,
 * so they work only in the order layout calls them. A change of text, font or size rebuilds the
 * whole tree, while alignment and colour only touch the groups already there.
 */
#include "vllibrary/bmf/bmf.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/Utf8.hpp"
#include "engine/display/Shapes.hpp"

namespace vl {

namespace {

// isalpha is undefined for negative values other than EOF, so the cast is needed for bytes above
// 127 where char is signed.
bool isKeyChar(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The tag and the pairs of one descriptor line; reading stops at the first text that is no pair.
struct Line {
    std::string tag;
    BitmapFont::Pairs pairs;
};

// One index moves through the text and is shared by the two lambdas. From `char id=65 letter="A
// B"` come the tag char and the pairs id = 65 and letter = A B; quotes let a value hold blanks. A
// repeated key keeps its last value.
Line parseLine(const std::string& text) {
    Line line;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i])) ++i;
    };
    auto word = [&] {
        const std::size_t from = i;
        while (i < text.size() && isKeyChar(text[i])) ++i;
        return text.substr(from, i - from);
    };
    skipBlanks();
    line.tag = word();
    // An empty line, or one that starts with a digit or a sign, has no tag; it matches no branch
    // of the parser and is passed over.
    if (line.tag.empty()) return line;
    while (true) {
        skipBlanks();
        const std::string key = word();
        // Keys hold letters and underscores only, so a digit in the key or a blank before the
        // equals sign also ends the reading. The pairs read so far are kept.
        if (key.empty() || i >= text.size() || text[i] != '=') break;
        ++i;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            // A quote that is never closed drops its own pair and ends the line.
            if (close == std::string::npos) break;
            value = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const std::size_t from = i;
            while (i < text.size() && !isBlank(text[i])) ++i;
            value = text.substr(from, i - from);
        }
        line.pairs[key] = value;
    }
    return line;
}

// Takes the number at the start of the text and ignores the rest: "12px" gives 12, "px" gives 0. A
// missing value and a written zero therefore look the same to callers.
double toNumber(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? 0 : v;
}

double pairNumber(const BitmapFont::Pairs& pairs, const std::string& key) {
    auto it = pairs.find(key);
    return it == pairs.end() ? 0 : toNumber(it->second);
}

// A whole code point of Unicode; nothing for a fraction, a negative, one beyond Unicode or a
// number that is none (the data's "inf" and "nan" read as numbers).
std::optional<char32_t> codePoint(double v) {
    // The range is tested as a negated "inside" so that nan, which fails both comparisons, is
    // refused too. The test must come before the cast, since converting a double that does not fit
    // the integer type is undefined.
    if (!(v >= 0 && v <= 0x10FFFF) || v != std::floor(v)) return std::nullopt;
    return static_cast<char32_t>(v);
}

Value pairsValue(const BitmapFont::Pairs& pairs) {
    Value out = Value::table();
    for (const auto& [k, v] : pairs) out.set(k, v);
    return out;
}

}  // namespace

// ---- fonts ----

double BitmapFont::number(const std::string& key) const { return pairNumber(info, key); }

// Nothing means that the font lacks the character; 0 can also mean that the character is there
// without this key.
std::optional<double> BitmapFont::charNumber(char32_t code, const std::string& key) const {
    auto it = chars.find(code);
    if (it == chars.end()) return std::nullopt;
    return pairNumber(it->second, key);
}

// Pairs are ordered: the amount for A then V says nothing about V then A. An unknown pair gives 0,
// so callers can add the result unchecked.
double BitmapFont::kerning(char32_t first, char32_t second) const {
    auto a = kernings.find(first);
    if (a == kernings.end()) return 0;
    auto b = a->second.find(second);
    return b == a->second.end() ? 0 : b->second;
}

void BitmapFont::bind(Binder<BitmapFont>& b) {
    using F = BitmapFont;
    // The getters build new tables on each read. Writing into a returned table does not change the
    // font, and reading one inside a loop repeats the copying; only the sheet objects are shared.
    b.name("bmf")
        .property("info", [](const F& f) { return pairsValue(f.info); })
        .property("chars",
                  [](const F& f) {
                      Value out = Value::table();
                      for (const auto& [code, pairs] : f.chars) {
                          Value entry = pairsValue(pairs);
                          // Set after the pairs are copied, so it replaces a descriptor pair that
                          // is itself named letter.
                          entry.set("letter", static_cast<double>(code));
                          out.set(static_cast<double>(code), entry);
                      }
                      return out;
                  })
        .property("sprites",
                  [](const F& f) {
                      Value out = Value::table();
                      for (const auto& [code, s] : f.sprites)
                          out.set(static_cast<double>(code),
                                  Value::record({{"spritesheet", static_cast<double>(s.spritesheet)},
                                                 {"frame", static_cast<double>(s.frame)}}));
                      return out;
                  })
        .property("kernings",
                  [](const F& f) {
                      Value out = Value::table();
                      for (const auto& [first, seconds] : f.kernings) {
                          Value row = Value::table();
                          for (const auto& [second, amount] : seconds) row.set(static_cast<double>(second), amount);
                          out.set(static_cast<double>(first), row);
                      }
                      return out;
                  })
        .property("spritesheets", [](const F& f) {
            Value out = Value::table();
            // Pages without a file are pushed as well, which keeps positions here equal to the
            // spritesheet numbers in the sprites table.
            for (const auto& p : f.spritesheets) {
                Value frames = Value::table();
                for (const auto& fr : p.frames)
                    frames.asTable()->push(Value::record({{"x", fr.x}, {"y", fr.y}, {"width", fr.width}, {"height", fr.height}}));
                out.asTable()->push(Value::record({{"file", p.file},
                                          {"frames", frames},
                                          {"sheetContentWidth", p.sheetContentWidth},
                                          {"sheetContentHeight", p.sheetContentHeight},
                                          {"sheet", p.sheet ? Value(std::static_pointer_cast<Object>(p.sheet)) : Value()}}));
            }
            return out;
        });
}

// Works through the lines once, in their order, so a line can only use what stands above it:
// common before page, page before the characters drawn from it. A descriptor without a single char
// line gives null, while bad page or character data raises an error.
BitmapFontPtr parseBitmapFont(const std::string& descriptor) {
    auto font = std::make_shared<BitmapFont>();
    bool anyChar = false;
    std::istringstream in(descriptor);
    std::string text;
    while (std::getline(in, text)) {
        Line line = parseLine(text);
        if (line.tag == "info" || line.tag == "common") {
            for (auto& [k, v] : line.pairs) font->info[k] = v;
        } else if (line.tag == "page") {
            // A missing id reads as 0, so a page line without one describes page 0.
            const double id = pairNumber(line.pairs, "id");
            const std::string file = line.pairs.count("file") ? line.pairs["file"] : "";
            // The name is later joined to the font's path, so one that is not inside the folder is
            // refused before an image is opened.
            if (!engine::Files::isContainedName(file))
                throw Error("ERROR : bmf : load - page file \"" + file + "\" is not a name inside the font's folder");
            // The id sets the length of the page list, so the upper limit also bounds the resize
            // below.
            if (!(id >= 0 && id <= 255) || id != std::floor(id))
                throw Error("ERROR : bmf : load - page id \"" + line.pairs["id"] + "\" is no page number");
            const auto index = static_cast<std::size_t>(id);
            // Ids may leave gaps or come out of order. If id 2 comes first the list gets three
            // entries, and pages 0 and 1 keep an empty file name, which marks them as not given.
            if (font->spritesheets.size() <= index) font->spritesheets.resize(index + 1);
            BitmapFontPage& page = font->spritesheets[index];
            page.file = file;
            page.frames.clear();
            // Read from the info gathered so far: if the common line comes later, 0 is stored
            // here.
            page.sheetContentWidth = font->number("scaleW");
            page.sheetContentHeight = font->number("scaleH");
        } else if (line.tag == "char") {
            anyChar = true;
            const auto id = codePoint(pairNumber(line.pairs, "id"));
            if (!id) throw Error("ERROR : bmf : load - char id \"" + line.pairs["id"] + "\" is no character code");
            const char32_t code = *id;
            const double w = pairNumber(line.pairs, "width"), h = pairNumber(line.pairs, "height");
            font->chars[code] = line.pairs;
            // A character without area, such as a space, keeps its metrics but gets no sprite, so
            // the layout only moves the pen for it.
            if (w > 0 && h > 0) {
                const double page = pairNumber(line.pairs, "page");
                // The range test also refuses nan, and the empty file name catches a gap in the
                // page list. Both must hold before the page is used as an index.
                if (!(page >= 0 && page < static_cast<double>(font->spritesheets.size())) ||
                    font->spritesheets[static_cast<std::size_t>(page)].file.empty())
                    throw Error("ERROR : bmf : load - char " + line.pairs["id"] + " names page " + line.pairs["page"] +
                                ", which no page line gave");
                auto& frames = font->spritesheets[static_cast<std::size_t>(page)].frames;
                frames.push_back({pairNumber(line.pairs, "x"), pairNumber(line.pairs, "y"), w, h});
                // Taken after the push, the frame count is the new frame's number. The first
                // character with an area on page 0 gets spritesheet 1, frame 1.
                font->sprites[code] = {static_cast<std::size_t>(page) + 1, frames.size()};
            }
        } else if (line.tag == "kerning") {
            // A pair that names no characters kerns nothing.
            const auto first = codePoint(pairNumber(line.pairs, "first"));
            const auto second = codePoint(pairNumber(line.pairs, "second"));
            if (first && second) font->kernings[*first][*second] = pairNumber(line.pairs, "amount");
        }
    }
    return anyChar ? font : nullptr;
}

// Gives null when the descriptor has no characters, but raises an error when the descriptor or a
// page image cannot be read. The path is put directly before the file name, so it must bring its
// own separator.
BitmapFontPtr BmfModule::load(const std::string& fntFile, const std::string& path) const {
    auto& files = app().files();
    const std::string file = files.pathFor(path + fntFile, engine::Directory::Resource);
    auto text = engine::Files::read(file);
    if (!text) throw Error("ERROR : bmf : load - cannot read \"" + path + fntFile + "\"");
    BitmapFontPtr font = parseBitmapFont(*text);
    if (!font) return nullptr;
    for (auto& page : font->spritesheets) {
        // Gaps keep a null sheet. No sprite points at them, because the parser refuses a character
        // with an area on such a page.
        if (page.file.empty()) continue;
        engine::ImageSheetOptions options;
        options.frames = page.frames;
        options.sheetContentWidth = page.sheetContentWidth;
        options.sheetContentHeight = page.sheetContentHeight;
        page.sheet = engine::ImageSheet::create(app(), path + page.file, std::move(options));
        if (!page.sheet) throw Error("ERROR : bmf : load - cannot read the page image \"" + path + page.file + "\"");
    }
    return font;
}

// ---- glyphs and strings ----

std::shared_ptr<BitmapGlyph> BitmapGlyph::create(const engine::ImageSheetPtr& sheet, std::size_t frame) {
    // The layout relies on null here: it then places no glyph but still moves the pen.
    if (!sheet || !sheet->hasFrame(frame)) return nullptr;
    const engine::SheetFrame& f = sheet->frame(frame);
    return std::shared_ptr<BitmapGlyph>(new BitmapGlyph(sheet, frame, f.width, f.height));
}

// Goes down through lines and words to the glyphs. Glyphs marked unchangeable keep their own
// colour; the filler and background rectangles match neither cast and are left alone.
void colorBitmapGlyphs(engine::Group& group, const engine::Color& c) {
    for (const auto& child : group.children()) {
        if (auto glyph = std::dynamic_pointer_cast<BitmapGlyph>(child)) {
            if (!glyph->unchangeableColor) glyph->setFillColor(c.r, c.g, c.b, c.a);
        } else if (auto inner = std::dynamic_pointer_cast<engine::Group>(child)) {
            colorBitmapGlyphs(*inner, c);
        }
    }
}

std::shared_ptr<BitmapString> BitmapString::create(engine::App&, BitmapStringParams p) {
    auto s = std::shared_ptr<BitmapString>(new BitmapString());
    s->setAnchorChildren(true);
    s->setAnchor(0.5, 0.5);
    // A width or height of 0 or less means no limit: the maximum stays unset and the measured size
    // is used.
    if (p.width > 0) s->maxWidth = p.width;
    if (p.height > 0) s->maxHeight = p.height;
    s->size_ = p.fontSize ? *p.fontSize : (p.font ? p.font->base() : 0);
    s->align_ = p.align.empty() ? "left" : p.align;
    s->colorForCharacter_ = std::move(p.colorForCharacter);
    s->font_ = std::move(p.font);
    s->text_ = std::move(p.text);
    s->layout();
    // The string joins its parent only once it is laid out, and a coordinate that was not given
    // leaves the position as it is.
    if (p.parent) p.parent->insert(s);
    if (p.x) s->setX(*p.x);
    if (p.y) s->setY(*p.y);
    return s;
}

// One is taken off the size before dividing: with a base of 32, size 33 gives 1 and size 32 gives
// 0.96875. Without a font, or with a base of 0, the scale is 1, which avoids dividing by zero.
double BitmapString::scale() const {
    const double base = font_ ? font_->base() : 0;
    return base == 0 ? 1 : (size_ - 1) / base;
}

// The same text keeps the present groups. Other text replaces them, so lines, words and glyphs
// fetched earlier are no longer part of the string.
void BitmapString::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void BitmapString::setFont(BitmapFontPtr font) {
    font_ = std::move(font);
    layout();
}

void BitmapString::setSize(double size) {
    size_ = size;
    layout();
}

// Where lines break does not depend on the alignment, so moving the line groups is enough.
void BitmapString::setAlign(const std::string& align) {
    align_ = align;
    alignLines();
}

void BitmapString::setFillColor(const engine::Color& c) {
    // Kept because a later layout makes new glyphs and has to colour them again.
    color_ = c;
    colorBitmapGlyphs(*this, c);
}

// Counts the lines already made, so it must be read before newLine raises the count. With a line
// height of 40 and a scale of 0.5, the third line starts at 2 * 40 * 0.5 = 40.
double BitmapString::lineTop() const { return font_->lineHeight() * static_cast<double>(lines_) * s_; }

// The hidden filler is the first child of each line, so a child count of 1 means that the line
// holds no word yet; the wrapping tests depend on this. Only the word position is reset here: the
// pen and the word being built stay as they are, so an unfinished word can move to the new line
// whole.
void BitmapString::newLine() {
    auto line = engine::Group::create();
    line->setAnchorChildren(true);
    line->setAnchor(0, 0);
    line->setPosition(0, lineTop());
    auto filler = engine::Rect::create(1, s_ * font_->number("size"));
    filler->setAnchor(0, 0);
    filler->setPosition(0, s_ * font_->number("lineFillerY"));
    filler->setVisible(false);
    line->insert(filler);
    insert(line);
    ++lines_;
    currentLine_ = line;
    wordX_ = 0;
}

// The new word belongs to no line until it is finished, which leaves open which line will take it.
void BitmapString::newWord() {
    currentWord_ = engine::Group::create();
    currentWord_->setAnchorChildren(true);
    currentWord_->setAnchor(0, 0);
}

void BitmapString::endWord(bool lineBreak) {
    // The word hangs by its top left corner, so its highest glyph decides y. With base 30, scale 1
    // and a smallest yoffset of 5, wordTop_ is 5 - 30 = -25 and the word stands at 30 - 25 = 5.
    currentWord_->setPosition(wordX_, font_->base() * s_ + wordTop_);
    currentLine_->insert(currentWord_);
    if (lineBreak) {
        newLine();
        wordX_ = 0;
        pen_ = 0;
    }
    newWord();
    wordTop_ = 0;
    // The pen is the finished word's advance including its blank: a word at 0 with a pen of 30
    // puts the next one at 30. After a line break the pen is already 0, so the next word starts at
    // the edge.
    wordX_ += pen_;
    pen_ = 0;
}

// Throws away all children and builds them again. Glyphs gather in a word, a blank or line feed
// ends the word, and a word too wide for the rest of its line goes to the next one. Without a font
// only the hidden background is made.
void BitmapString::layout() {
    while (numChildren() > 0) remove(std::size_t{0});
    lines_ = 0;
    if (font_) {
        s_ = scale();
        const double maxW = maxWidth.value_or(0);
        auto lineHoldsWord = [&] { return currentLine_->numChildren() > 1; };
        newLine();
        newWord();
        pen_ = 0, wordX_ = 0, wordTop_ = 0;
        std::optional<char32_t> previous;
        std::size_t bytes = 0;
        for (std::string_view ch : engine::utf8::characters(text_)) {
            // Counts bytes up to the end of the current character, so colours are keyed by its
            // last byte: in "aéb", with é as two bytes, the keys are 1, 3 and 4. Characters the
            // font lacks are counted too.
            bytes += ch.size();
            const char32_t code = engine::utf8::codePoint(ch).value_or(0);
            if (code == 32 || code == 10) {
                // Added before the word ends, so the blank widens the gap to the next word but not
                // the word's own group. A font without this character adds nothing.
                pen_ += font_->charNumber(code, "xadvance").value_or(0) * s_;
                // The new line must come before endWord, which then places the finished word on it
                // at 0. A word that is alone on its line stays there even when it is too wide.
                if (maxW > 0 && currentLine_->width() + currentWord_->width() > maxW && lineHoldsWord()) newLine();
                previous = code;
                endWord(code == 10);
                continue;
            }
            // A character the font lacks leaves no gap and does not become the previous one, so
            // its neighbours are kerned with each other.
            if (!font_->hasChar(code)) continue;
            auto sprite = font_->sprites.find(code);
            if (sprite != font_->sprites.end()) {
                const auto& page = font_->spritesheets[sprite->second.spritesheet - 1];
                auto glyph = BitmapGlyph::create(page.sheet, sprite->second.frame);
                if (glyph) {
                    glyph->setAnchor(0, 0);
                    glyph->setScale(s_, s_);
                    // With a maximum of 100, a line of 80, a word of 15 and a glyph of 10, 105 is
                    // too wide. If the line already holds a word, the unfinished word moves down
                    // whole; if not, it is split here. A word's first glyph skips the test, so a
                    // very small maximum still places one glyph per piece.
                    if (maxW > 0 && currentWord_->numChildren() > 0 &&
                        currentLine_->width() + currentWord_->width() + glyph->width() * s_ > maxW) {
                        if (!lineHoldsWord())
                            endWord(true);
                        else
                            newLine();
                    }
                    if (previous) pen_ += font_->kerning(*previous, code) * s_;
                    // Measured from the baseline, so glyphs that rise above it are negative and
                    // the smallest value becomes the word's top.
                    const double gy = (*font_->charNumber(code, "yoffset") - font_->base()) * s_;
                    glyph->setPosition(*font_->charNumber(code, "xoffset") * s_ + pen_, gy);
                    if (gy < wordTop_) wordTop_ = gy;
                    if (auto c = colorForCharacter_.find(bytes); c != colorForCharacter_.end()) {
                        glyph->setFillColor(c->second.r, c->second.g, c->second.b, c->second.a);
                        // Without this mark the colouring at the end of layout would replace the
                        // glyph's own colour.
                        glyph->unchangeableColor = true;
                    }
                    currentWord_->insert(glyph);
                    previous = code;
                }
            }
            // Also reached by characters without a glyph. An xadvance of 20, an outline of 2 and a
            // scale of 0.5 move the pen by (20 + 1) * 0.5 = 10.5.
            pen_ += (*font_->charNumber(code, "xadvance") + font_->number("outline") * 0.5) * s_;
        }
        // No blank need follow the last word, so the test for wrapping is made once more here
        // before the word is placed.
        if (maxW > 0 && currentLine_->width() + currentWord_->width() > maxW && lineHoldsWord()) {
            newLine();
            pen_ = 0;
        }
        currentWord_->setPosition(wordX_, font_->base() * s_ + wordTop_);
        currentLine_->insert(currentWord_);
        currentLine_.reset();
        currentWord_.reset();
    }
    // The background: the box of the lines (or the maximum sizes), centred on x = 0 and on the
    // middle of the block of lines.
    const engine::Bounds block = boundsIn(engine::Matrix{});
    const double w = maxWidth.value_or(block.width()), h = maxHeight.value_or(block.height());
    auto background = engine::Rect::create(w, h);
    background->setVisible(false);
    background->setPosition(0, block.empty() ? 0 : (block.yMin + block.yMax) / 2);
    insert(background);
    alignLines();
    colorBitmapGlyphs(*this, color_);
}

// Left puts a line's left edge at 0, right its right edge; an unknown name acts as left. Children
// that are not groups, such as the background, are skipped, and y is not touched.
void BitmapString::alignLines() {
    for (const auto& child : children()) {
        if (child->kind() != engine::DisplayObject::Kind::Group) continue;
        if (align_ == "center") {
            child->setAnchorX(0.5);
            child->setX(x());
        } else if (align_ == "right") {
            child->setAnchorX(1);
            child->setX(0);
        } else {
            child->setAnchorX(0);
            child->setX(0);
        }
    }
}

void BitmapString::bind(Binder<BitmapString>& b) {
    using S = BitmapString;
    b.name("bmf")
        .include<engine::Group>()
        .property("text", [](const S& s) { return s.text(); },
                  [](S& s, const Value& v) { s.setText(v.isString() ? v.asString() : v.toString()); })
        .property("font", [](const S& s) { return s.font(); }, [](S& s, const BitmapFontPtr& f) { s.setFont(f); })
        .property("size", [](const S& s) { return s.size(); }, [](S& s, double v) { s.setSize(v); })
        .property("align", [](const S& s) { return s.align(); }, [](S& s, const std::string& v) { s.setAlign(v); })
        .property("maxWidth", &S::maxWidth)
        .property("maxHeight", &S::maxHeight)
        .property("color", [](const S& s) {
            const auto& c = s.color();
            return Value::array({c.r, c.g, c.b, c.a});
        })
        .method("setFillColor", [](S& s, double r, std::optional<double> g, std::optional<double> bl,
                                   std::optional<double> a) {
            // A single number gives an opaque grey: 0.5 becomes 0.5, 0.5, 0.5, 1. Once green is
            // given, a missing blue counts as 0 and a missing alpha as 1.
            s.setFillColor(g ? engine::Color{r, *g, bl.value_or(0), a.value_or(1)} : engine::Color{r, r, r, 1});
        });
}

// ---- the module ----

std::map<std::size_t, engine::Color> colorForCharacterOf(const Value& record) {
    std::map<std::size_t, engine::Color> out;
    if (!record.isTable()) return out;
    for (const auto& [k, v] : record.asTable()->entries()) {
        // Positions count from 1; any other key colours nothing.
        if (!k.isNumber() || !v.isTable() || !(k.asNumber() >= 1) || k.asNumber() != std::floor(k.asNumber())) continue;
        // A missing component counts as 1, so an empty table means opaque white.
        engine::Color c{v.get(1).numberOr(1), v.get(2).numberOr(1), v.get(3).numberOr(1), v.get(4).numberOr(1)};
        out[static_cast<std::size_t>(k.asNumber())] = c;
    }
    return out;
}

namespace {
// Missing text becomes an empty string and a missing width or height 0, which create reads as no
// limit. The coordinates and font size stay optional, because there 0 is a real value and differs
// from none.
BitmapStringParams bitmapStringParams(const Value& r, const Where& where) {
    BitmapStringParams p;
    p.font = fromValue<BitmapFontPtr>(r.get("font"), where);
    const Value text = r.get("text");
    p.text = text.isNil() ? "" : (text.isString() ? text.asString() : text.toString());
    p.x = fromValue<std::optional<double>>(r.get("x"), where);
    p.y = fromValue<std::optional<double>>(r.get("y"), where);
    p.parent = fromValue<std::shared_ptr<engine::Group>>(r.get("parent"), where);
    p.width = fromValue<std::optional<double>>(r.get("width"), where).value_or(0);
    p.height = fromValue<std::optional<double>>(r.get("height"), where).value_or(0);
    p.fontSize = fromValue<std::optional<double>>(r.get("fontSize"), where);
    p.align = fromValue<std::optional<std::string>>(r.get("align"), where).value_or("left");
    p.colorForCharacter = colorForCharacterOf(r.get("colorForCharacter"));
    return p;
}
}  // namespace

void BmfModule::bind(Binder<BmfModule>& b) {
    using M = BmfModule;
    b.name("bmf")
        .method("load",
                  withDefaults(
                      [](M& m, const std::string& fntFile, const std::string& path) -> Value {
                          // A descriptor without characters answers false instead of nil; read
                          // errors are still raised. The path may be left out and is then empty.
                          auto font = m.load(fntFile, path);
                          return font ? Value(std::static_pointer_cast<Object>(font)) : Value(false);
                      },
                      ""))
        .method("newString",
                  [](M& m, const Value& params, const Where& where) {
                      return m.newString(bitmapStringParams(params, where));
                  })
        .method("destroy", [](M&) {});
}

// The module is registered by vllibrary/VLBitmapText.cpp, so that this folder includes nothing of
// the library's root, which includes it.

}  // namespace vl
