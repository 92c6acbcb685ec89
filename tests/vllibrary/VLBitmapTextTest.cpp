// Bitmap fonts: reading the descriptor, laying strings out (advances, kerning, line breaks and
// word splits, scale, colours per character) and the text constructor that picks a bitmap
// string or an ordinary text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Text.hpp"
#include "tests/support/Png.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/bmf/bmf.hpp"
#include "vllibrary/VLBitmapText.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace {

using vl::BitmapString;
using vl::Value;

// base 10, line height 12: "a" 4 x 6 (advance 5), "b" 4 x 8 (advance 5), "c", "é" and a wide
// "W" 20 x 8; the space advances 3; kerning a -> b is -1.
constexpr const char* kFont =
    "info face=\"Test Font\" size=10 bold=0 outline=0\n"
    "common lineHeight=12 base=10 scaleW=64 scaleH=64 pages=1\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=6\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0\n"
    "char id=97 x=0 y=0 width=4 height=6 xoffset=0 yoffset=4 xadvance=5 page=0\n"
    "char id=98 x=5 y=0 width=4 height=8 xoffset=0 yoffset=2 xadvance=5 page=0\n"
    "char id=99 x=10 y=0 width=4 height=6 xoffset=0 yoffset=4 xadvance=5 page=0\n"
    "char id=233 x=15 y=0 width=4 height=8 xoffset=0 yoffset=2 xadvance=5 page=0\n"
    "char id=87 x=20 y=0 width=20 height=8 xoffset=0 yoffset=2 xadvance=21 page=0\n"
    "kernings count=1\n"
    "kerning first=97 second=98 amount=-1\n";

struct Fonts {
    testing_support::TestApp t;
    std::string folder = t.dir.path() + "/";
    explicit Fonts(const std::string& descriptor = kFont) {
        write("test.fnt", descriptor);
        EXPECT_TRUE(testing_support::writePng(t.dir.file("page.png"), 64, 64));
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(t.dir.file(name)) << text; }
    vl::BitmapFontPtr font() { return t->get<vl::BmfModule>().load("test.fnt", folder); }
    std::shared_ptr<BitmapString> string(vl::BitmapStringParams p) {
        if (!p.font) p.font = font();
        if (!p.fontSize) p.fontSize = 11;  // scale 1
        return t->get<vl::BmfModule>().newString(std::move(p));
    }
};

// The lines of a string (its children but the background rectangle).
std::vector<std::shared_ptr<engine::Group>> linesOf(const BitmapString& s) {
    std::vector<std::shared_ptr<engine::Group>> out;
    for (const auto& c : s.children())
        if (auto g = std::dynamic_pointer_cast<engine::Group>(c)) out.push_back(g);
    return out;
}

// The glyphs of a line, in order, and their left edges in content space.
std::vector<std::shared_ptr<vl::BitmapGlyph>> glyphsOf(const engine::Group& line) {
    std::vector<std::shared_ptr<vl::BitmapGlyph>> out;
    for (const auto& w : line.children())
        if (auto word = std::dynamic_pointer_cast<engine::Group>(w))
            for (const auto& g : word->children()) out.push_back(std::dynamic_pointer_cast<vl::BitmapGlyph>(g));
    return out;
}

std::vector<double> lefts(const engine::Group& line) {
    std::vector<double> out;
    for (const auto& g : glyphsOf(line)) out.push_back(g->contentBounds().xMin);
    double first = out.empty() ? 0 : out.front();
    for (auto& x : out) x -= first;
    return out;
}

std::size_t glyphCount(const engine::Group& line) { return glyphsOf(line).size(); }

TEST(BitmapFont, TheDescriptorIsReadIntoInfoPagesGlyphsAndKerning) {
    Fonts f;
    auto font = f.font();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->info.at("face"), "Test Font");  // quoted, with its blank
    EXPECT_EQ(font->base(), 10);
    EXPECT_EQ(font->lineHeight(), 12);
    ASSERT_EQ(font->spritesheets.size(), 1u);
    EXPECT_EQ(font->spritesheets[0].frames.size(), 5u) << "the space has no rectangle";
    EXPECT_TRUE(font->hasChar(32));
    EXPECT_FALSE(font->sprites.count(32));
    EXPECT_EQ(font->sprites.at(98).frame, 2u);
    EXPECT_EQ(font->kerning(97, 98), -1);
    ASSERT_TRUE(font->spritesheets[0].sheet);

    // A line is read up to the first text that is no pair; a descriptor without glyphs is no font.
    auto partial = vl::parseBitmapFont("common base=7 lineHeight=9 oops size=3\nchar id=65 width=0 height=0\n");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->base(), 7);
    EXPECT_FALSE(partial->info.count("size"));
    EXPECT_EQ(vl::parseBitmapFont("info size=10\ncommon base=9\n"), nullptr);

    // The dynamic face: the font record's tables.
    Value v(std::static_pointer_cast<vl::Object>(font));
    EXPECT_EQ(v.path("info.lineHeight").stringOr(""), "12");
    EXPECT_EQ(v.get("chars").get(97).get("letter").numberOr(0), 97);
    EXPECT_EQ(v.get("kernings").get(97).get(98).numberOr(0), -1);
}

TEST(BitmapFont, PageFilesThatLeaveTheFontsFolderAreRefused) {
    for (const char* file : {"../secret.png", "/etc/page.png", "pages/../../x.png", "..\\x.png"}) {
        SCOPED_TRACE(file);
        Fonts f(std::string("common base=10 lineHeight=12\npage id=0 file=\"") + file +
                "\"\nchar id=97 x=0 y=0 width=4 height=6 xoffset=0 yoffset=4 xadvance=5 page=0\n");
        EXPECT_NE(testing_support::errorOf([&] { f.font(); }), "no error");
        // Through the font map: the font fails, and texts in it are ordinary texts.
        auto& texts = f.t->get<vl::VLBitmapText>();
        EXPECT_EQ(texts.loadFont("test", f.folder), nullptr);
        EXPECT_TRUE(std::dynamic_pointer_cast<engine::Text>(texts.newText({.text = "a", .font = "test"})));
    }
    Fonts nested("common base=10\npage id=0 file=\"sub/page.png\"\nchar id=97 width=0 height=0\n");
    EXPECT_EQ(testing_support::errorOf([&] { (void)vl::parseBitmapFont("page id=0 file=\"sub/page.png\"\n"); }),
              "no error");
}

// Numbers in the data that name no character, page or pair are refused or skipped, never
// converted as they stand (a fuzzed descriptor found "inf" as a character id).
TEST(BitmapFont, NumbersThatNameNothingAreRefusedOrSkipped) {
    const std::string page = "common base=10\npage id=0 file=\"p.png\"\n";
    for (const char* id : {"inf", "-1", "nan", "1114112", "97.5"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(testing_support::errorOf([&] {
                      (void)vl::parseBitmapFont(page + "char id=" + id + " x=0 y=0 width=4 height=6 page=0\n");
                  }),
                  std::string("ERROR : bmf : load - char id \"") + id + "\" is no character code");
    }
    for (const char* pageId : {"nan", "inf", "-0.5"})
        EXPECT_NE(testing_support::errorOf([&] {
                      (void)vl::parseBitmapFont(page + "char id=97 x=0 y=0 width=4 height=6 page=" + pageId + "\n");
                  }),
                  "no error")
            << pageId;
    EXPECT_NE(testing_support::errorOf([&] { (void)vl::parseBitmapFont("page id=nan file=\"p.png\"\n"); }), "no error");
    auto font = vl::parseBitmapFont(page + "char id=97 x=0 y=0 width=4 height=6 page=0\nkerning first=inf second=97 amount=2\n");
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->kernings.empty());
}

TEST(BitmapFont, GlyphsAdvanceSpacesAdvanceAndKerningApplies) {
    Fonts f;
    struct Case {
        const char* text;
        std::vector<double> lefts;
    } cases[] = {
        {"ac", {0, 5}},          // advance 5
        {"ab", {0, 4}},          // kerning -1
        {"a?b", {0, 4}},         // a character the font lacks is skipped and keeps the pair
        {"a c", {0, 8}},         // the space advances 3
        {"c\xC3\xA9", {0, 5}},   // a two-byte character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto s = f.string({.text = c.text});
        auto lines = linesOf(*s);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lefts(*lines[0]), c.lefts);
    }
    // A glyph stands yoffset below the line's top, whatever the other glyphs of its word.
    auto s = f.string({.text = "ab"});
    auto glyphs = glyphsOf(*linesOf(*s)[0]);
    EXPECT_DOUBLE_EQ(glyphs[0]->contentBounds().yMin - glyphs[1]->contentBounds().yMin, 2);
}

TEST(BitmapFont, LinesBreakAtLineFeedsAndAtTheMaximumWidth) {
    Fonts f;
    struct Case {
        const char* text;
        double width;
        std::vector<std::size_t> glyphsPerLine;
    } cases[] = {
        {"ab\n\nc", 0, {2, 0, 1}},  // an empty line keeps its place
        {"aa aa", 0, {4}},
        {"aa aa", 12, {2, 2}},  // the word that would pass the width moves down
        {"aaaa", 12, {2, 2}},   // a word wider than the line is split between glyphs
        {"W", 10, {1}},         // a glyph wider than the width stands alone, no empty line first
        {"aW", 10, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + std::to_string(c.width));
        auto s = f.string({.text = c.text, .width = c.width});
        std::vector<std::size_t> counts;
        for (const auto& line : linesOf(*s)) counts.push_back(glyphCount(*line));
        EXPECT_EQ(counts, c.glyphsPerLine);
    }
    // Lines stand lineHeight x s apart, an empty one included.
    auto s = f.string({.text = "a\n\na"});
    auto lines = linesOf(*s);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[2]->contentBounds().yMin - lines[0]->contentBounds().yMin, 24);
    // The background rectangle takes the maximum sizes when given.
    auto boxed = f.string({.text = "a", .width = 100, .height = 40});
    EXPECT_DOUBLE_EQ(boxed->contentWidth(), 100);
    EXPECT_DOUBLE_EQ(boxed->contentHeight(), 40);
}

TEST(BitmapFont, TheScaleIsTheSizeLessOneOverTheBase) {
    Fonts f;
    auto font = f.font();
    auto byDefault = f.t->get<vl::BmfModule>().newString({.font = font, .text = "a"});
    EXPECT_DOUBLE_EQ(byDefault->scale(), 0.9);
    EXPECT_DOUBLE_EQ(glyphsOf(*linesOf(*byDefault)[0])[0]->xScale(), 0.9);
    auto s = f.string({.text = "a", .fontSize = 21});
    EXPECT_DOUBLE_EQ(s->scale(), 2);
    EXPECT_DOUBLE_EQ(glyphsOf(*linesOf(*s)[0])[0]->contentWidth(), 8);

    // Writing the same text does nothing; writing the size lays the text out again.
    auto before = s->child(0);
    s->setText("a");
    EXPECT_EQ(s->child(0), before);
    s->setSize(11);
    EXPECT_NE(s->child(0), before);
    EXPECT_DOUBLE_EQ(glyphsOf(*linesOf(*s)[0])[0]->contentWidth(), 4);
}

TEST(BitmapFont, ColoursPerCharacterSurviveColouringTheString) {
    Fonts f;
    const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    auto s = f.string({.text = "abc", .colorForCharacter = {{3, red}}});
    s->setFillColor(blue);
    auto glyphs = glyphsOf(*linesOf(*s)[0]);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(std::get<engine::Color>(glyphs[0]->fill()), blue);
    EXPECT_EQ(std::get<engine::Color>(glyphs[2]->fill()), red);
    EXPECT_TRUE(glyphs[2]->unchangeableColor);
    // Positions count bytes: the entry under 2 is a first character of two bytes.
    auto accented = f.string({.text = "\xC3\xA9" "ab", .colorForCharacter = {{2, red}}});
    EXPECT_EQ(std::get<engine::Color>(glyphsOf(*linesOf(*accented)[0])[0]->fill()), red);
}

TEST(BitmapText, TheTextConstructorMakesBitmapStringsForLoadedFonts) {
    Fonts f;
    auto& texts = f.t->get<vl::VLBitmapText>();
    ASSERT_TRUE(texts.loadFont("test", f.folder));
    texts.overwriteDisplayNewText();
    auto& display = f.t->get<vl::DisplayTextConstructor>();
    auto group = engine::Group::create();
    Value g(std::static_pointer_cast<vl::Object>(group));
    struct Case {
        vl::Args args;
        std::optional<double> maxWidth, maxHeight;
    } cases[] = {
        {{g, "ab", 10, 20, "test", 18}, {}, {}},
        {{g, "ab", 10, 20, 100, 40, "test", 18}, 100, 40},
        {{"ab", 10, 20, 100, "test", 18}, 100, {}},
    };
    for (const auto& c : cases) {
        auto made = display.newText(vl::DisplayTextParams::fromArguments(c.args, {}));
        auto s = std::dynamic_pointer_cast<BitmapString>(made);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->text(), "ab");
        EXPECT_EQ(s->size(), 18);
        EXPECT_EQ(s->x(), 10);
        EXPECT_EQ(s->y(), 20);
        EXPECT_EQ(s->maxWidth, c.maxWidth);
        EXPECT_EQ(s->maxHeight, c.maxHeight);
        EXPECT_EQ(s->parent() == group.get(), c.args[0] == g);
    }
    // Another font name is an ordinary text.
    auto plain = display.newText(vl::DisplayTextParams::fromArguments({"ab", 0, 0, "SystemFont", 12}, {}));
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::Text>(plain));
}

TEST(BitmapText, AFontThatFailsIsNotReadAgainUntilLoadedExplicitly) {
    Fonts f;
    auto& texts = f.t->get<vl::VLBitmapText>();
    const std::string name = "later";  // not in the resources' root
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::Text>(texts.newText({.text = "a", .font = name})));
    f.write("later.fnt", kFont);
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::Text>(texts.newText({.text = "a", .font = name})))
        << "newText does not try the failed font again";
    EXPECT_FALSE(texts.isStringInFont(name, "a"));
    EXPECT_TRUE(texts.loadFont(name, f.folder));
    EXPECT_TRUE(std::dynamic_pointer_cast<BitmapString>(texts.newText({.text = "a", .font = name})));
    EXPECT_TRUE(texts.isStringInFont(name, "ab \xC3\xA9"));
    EXPECT_FALSE(texts.isStringInFont(name, "abz"));
    EXPECT_FALSE(texts.isStringInFont(name, "a\xC3")) << "an incomplete sequence";
}

TEST(BitmapText, TheLibrarysFontIsBuiltIntoTheAssets) {
    testing_support::TestApp t;
    // On a high-resolution screen the page's twin of twice the pixels is cut by the same frames.
    t->get<engine::Display>().setPixelScale(2);
    auto& texts = t->get<vl::VLBitmapText>();
    auto font = texts.loadFont("VLkomikatitle", "vllibrary/VLAssets/Fonts/");
    ASSERT_TRUE(font);
    EXPECT_DOUBLE_EQ(font->spritesheets.at(0).sheet->pixelsPerUnitX(), 2);
    EXPECT_TRUE(texts.isStringInFont("VLkomikatitle", "Parental Gate: 1234 ação"));
    // Through the module's dynamic face.
    Value module = t->modules().load(std::string(vl::modules::VLBitmapText)).value;
    Value made = module.get("newText")(Value::record({{"text", "Hi"}, {"font", "VLkomikatitle"}, {"fontSize", 30}}));
    auto s = made.asObjectOf<BitmapString>();
    ASSERT_TRUE(s);
    EXPECT_EQ(Value(made).get("text").stringOr(""), "Hi");
    Value(made).set("text", 42);
    EXPECT_EQ(s->text(), "42");
}

}  // namespace
