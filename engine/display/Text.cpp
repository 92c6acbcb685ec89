/*
 * Breaks a text into measured lines and sizes its box from them. The constructor and the setters
 * for text, font, size and wrap width finish in layout(), which rebuilds the lines from the
 * options and the resolved font file, so the file must be resolved before it runs. Alignment takes
 * no part in that: lineOrigin() works it out on request from the stored line widths.
 */
#include "engine/display/Text.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/App.hpp"

namespace engine {

namespace {

// Length of the UTF-8 sequence that starts with byte `c` (1 for a stray byte).
std::size_t sequenceLength(unsigned char c) {
    if (c >= 0xf0) return 4;
    if (c >= 0xe0) return 3;
    if (c >= 0xc0) return 2;
    return 1;
}

// Calls `f` with each run of characters between spaces, in order (none for only spaces).
template <class F>
void forEachWord(std::string_view paragraph, F&& f) {
    std::size_t i = 0;
    while (i < paragraph.size()) {
        if (paragraph[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t end = std::min(paragraph.find(' ', i), paragraph.size());
        f(paragraph.substr(i, end - i));
        i = end;
    }
}

}  // namespace

std::shared_ptr<Text> Text::create(App& app, TextOptions options) {
    return std::shared_ptr<Text>(new Text(app.get<Fonts>().library(), std::move(options)));
}

Text::Text(std::shared_ptr<Fonts::Library> fonts, TextOptions options)
    : fonts_(std::move(fonts)), options_(std::move(options)) {
    file_ = fonts_->fileFor(options_.font);
    layout();
}

void Text::setText(std::string text) {
    options_.text = std::move(text);
    layout();
}

void Text::setFont(std::string name) {
    options_.font = std::move(name);
    file_ = fonts_->fileFor(options_.font);
    layout();
}

void Text::setFontSize(double size) {
    options_.fontSize = size > 0 ? size : options_.fontSize;
    layout();
}

void Text::setWrapWidth(double width) {
    options_.width = width > 0 ? width : 0;
    layout();
}

void Text::layout() {
    lines_.clear();
    const double size = options_.fontSize;
    const double wrap = options_.width;
    auto measure = [&](std::string_view s) { return fonts_->measure(file_, size, s); };
    auto push = [&](std::string_view s) { lines_.push_back({std::string(s), measure(s)}); };

    std::size_t begin = 0;
    const std::string_view all = options_.text;
    while (true) {
        const std::size_t end = all.find('\n', begin);
        const std::string_view paragraph = all.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (wrap <= 0) {
            push(paragraph);
        } else {
            // Words are packed greedily and joined by one space, so runs of spaces shrink to one
            // here while unwrapped text keeps them. With a wrap of 50 and characters 10 wide, "abc
            // defg" measures 80, so "abc" is pushed and "defg" starts the next line.
            std::string line, candidate;
            forEachWord(paragraph, [&](std::string_view word) {
                candidate = line;
                if (!candidate.empty()) candidate += ' ';
                candidate += word;
                if (measure(candidate) <= wrap) {
                    line = candidate;
                    return;
                }
                if (!line.empty()) push(line);
                line.clear();
                // A word wider than the box is cut between characters.
                if (measure(word) <= wrap) {
                    line = word;
                    return;
                }
                for (std::size_t i = 0; i < word.size();) {
                    const std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(word[i])), word.size() - i);
                    const std::string_view ch = word.substr(i, n);
                    candidate = line;
                    candidate += ch;
                    // The test for an empty line lets one character stand alone even when it is
                    // wider than the box, and avoids pushing an empty line before it.
                    if (!line.empty() && measure(candidate) > wrap) {
                        push(line);
                        line.clear();
                    }
                    line += ch;
                    i += n;
                }
            });
            // Also runs when the line is empty, so a blank paragraph still takes up one line.
            push(line);
        }
        if (end == std::string::npos) break;
        // After a final "\n" this equals the text's length, which gives one more, empty paragraph:
        // "a\n" makes two lines.
        begin = end + 1;
    }
    lineHeight_ = fonts_->lineHeight(file_, size);
    double widest = 0;
    for (const auto& l : lines_) widest = std::max(widest, l.width);
    boxWidth_ = wrap > 0 ? wrap : widest;
    boxHeight_ = options_.height > 0 ? options_.height : lineHeight_ * static_cast<double>(lines_.size());
    geometryChanged();
}

Point Text::lineOrigin(std::size_t index) const {
    const Bounds box = localBox();
    // An index past the last line counts as a line of width 0. In a box 100 wide, a line of 40
    // starts 30 from the left edge when centred and 60 when right-aligned.
    const double w = index < lines_.size() ? lines_[index].width : 0;
    double x = box.xMin;
    if (options_.align == "center") x += (boxWidth_ - w) / 2;
    else if (options_.align == "right") x += boxWidth_ - w;
    return {x, box.yMin + lineHeight_ * static_cast<double>(index)};
}

}  // namespace engine
