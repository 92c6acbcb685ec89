#pragma once
// engine::Text: a text in a TTF font, laid out by the engine into lines that the renderer
// draws one by one.
//
// Without a wrapping width the text breaks only at "\n" and the box is as wide as its widest
// line; with one, lines also break between words (a word wider than the box is cut between
// characters) and the box has that width. The box is as tall as its lines unless a height is
// given. Each line is aligned within the box ("left", "center", "right"). The fill colour
// (white by default) colours the glyphs.
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.hpp"
#include "engine/display/Fonts.hpp"

namespace engine {

class App;

struct TextOptions {
    std::string text = "";
    std::string font = Fonts::kSystemFont;  // a font name (see Fonts)
    double fontSize = 14;                   // content units
    double width = 0;                       // wrapping width; 0 = no wrapping
    double height = 0;                      // box height; 0 = as tall as the lines
    std::string align = "left";             // "left", "center" or "right"
};

class Text : public DisplayObject {
public:
    static std::shared_ptr<Text> create(App& app, TextOptions options);
    Kind kind() const override { return Kind::Text; }
    std::string typeName() const override { return "text"; }

    const std::string& text() const { return options_.text; }
    void setText(std::string text);
    const std::string& font() const { return options_.font; }
    // The font file the name resolved to.
    const std::string& fontFile() const { return file_; }
    void setFont(std::string name);
    double fontSize() const { return options_.fontSize; }
    void setFontSize(double size);
    const std::string& align() const { return options_.align; }
    void setAlign(std::string align) { options_.align = std::move(align); }
    double wrapWidth() const { return options_.width; }
    void setWrapWidth(double width);

    struct Line {
        std::string text;
        double width;  // content units
    };
    const std::vector<Line>& lines() const { return lines_; }
    // Distance between the tops of consecutive lines, content units.
    double lineHeight() const { return lineHeight_; }
    // Where a line starts in local space (its top-left corner), alignment applied.
    Point lineOrigin(std::size_t index) const;

    double width() const override { return boxWidth_; }
    double height() const override { return boxHeight_; }

private:
    Text(std::shared_ptr<Fonts::Library> fonts, TextOptions options);
    void layout();
    std::shared_ptr<Fonts::Library> fonts_;
    TextOptions options_;
    std::string file_;
    std::vector<Line> lines_;
    double lineHeight_ = 0, boxWidth_ = 0, boxHeight_ = 0;
};

using TextPtr = std::shared_ptr<Text>;

}  // namespace engine
