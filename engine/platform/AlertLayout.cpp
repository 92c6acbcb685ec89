/*
 * Turns an alert into rectangles and lines of text by estimate, without measuring a font.
 * layoutAlert derives a character limit from the box width and font size, has wrapText split title
 * and message, trims the message to the height left, then places everything downwards with one
 * running y. Buttons keep the alert's order, which alertButtonAt relies on to turn a point into a
 * button number.
 */
#include "engine/platform/AlertLayout.hpp"

#include <algorithm>

namespace engine {

namespace {
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::size_t codePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if (!isContinuation(c)) ++n;
    return n;
}

// Byte offset after `count` code points of `s` from `from`.
std::size_t advance(const std::string& s, std::size_t from, std::size_t count) {
    std::size_t i = from;
    while (i < s.size() && count > 0) {
        // Steps over the lead byte, then its continuation bytes, so that a cut never splits a
        // character.
        ++i;
        while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) ++i;
        --count;
    }
    return i;
}
}  // namespace

std::vector<std::string> wrapText(const std::string& text, std::size_t maxChars) {
    // At least 1, or the loop that cuts long words would take zero bytes each time and never end.
    maxChars = std::max<std::size_t>(1, maxChars);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With <= an empty text, or one ending in a line break, yields a last empty line; the trim at
    // the end drops it, so empty text gives no lines.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        std::size_t pos = 0;
        while (pos < paragraph.size()) {
            std::size_t blank = paragraph.find(' ', pos);
            std::string word = paragraph.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
            pos = blank == std::string::npos ? paragraph.size() : blank + 1;
            if (word.empty()) continue;
            // The 1 is the joining blank: with maxChars 5, "ab" and "cd" need 2 + 1 + 2 = 5 and
            // share a line.
            std::size_t need = codePoints(line) + (line.empty() ? 0 : 1) + codePoints(word);
            if (need <= maxChars) {
                line += (line.empty() ? "" : " ") + word;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line.clear();
            // A word longer than a line is cut.
            while (codePoints(word) > maxChars) {
                std::size_t cut = advance(word, 0, maxChars);
                lines.push_back(word.substr(0, cut));
                word = word.substr(cut);
            }
            line = word;
        }
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // No empty lines at the end.
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

AlertLayout layoutAlert(const Alert& alert, double contentWidth, double contentHeight) {
    using namespace alert_metrics;
    AlertLayout l;
    double width = std::min(kBoxWidth, contentWidth - 2 * kMargin);
    double inner = width - 2 * kPadding;
    // Held to 1.0 before the cast because very narrow content makes inner negative. At 320 units
    // inner is 232, giving 22 characters to a title line (232 / 10.2) and 27 to a message line
    // (232 / 8.4).
    auto charsFor = [&](double size) { return static_cast<std::size_t>(std::max(1.0, inner / (size * kCharWidthFactor))); };
    std::vector<std::string> title = wrapText(alert.title, charsFor(kTitleSize));
    std::vector<std::string> message = wrapText(alert.message, charsFor(kMessageSize));
    const double titleLine = kTitleSize * kLineFactor, messageLine = kMessageSize * kLineFactor;
    const std::size_t n = alert.buttons.size();
    double buttonsHeight = n == 0 ? 0 : n * kButtonHeight + (n - 1) * kButtonGap;
    // A message too long for the screen loses its last lines (the last kept one ends in "...").
    double fixed = 2 * kPadding + title.size() * titleLine + (title.empty() ? 0 : kPadding / 2) + buttonsHeight +
                   (n == 0 ? 0 : kPadding);
    // One title line and two buttons on 480 units: fixed is 28 + 22.1 + 7 + 80 + 14 = 151.1 and
    // room 296.9, so 16 message lines of 18.2 fit.
    double room = contentHeight - 2 * kMargin - fixed;
    std::size_t maxMessage = room > 0 ? static_cast<std::size_t>(room / messageLine) : 0;
    if (message.size() > maxMessage) {
        message.resize(maxMessage);
        if (!message.empty()) message.back() += "...";
    }
    double height = fixed + message.size() * messageLine;
    l.box = {(contentWidth - width) / 2, (contentHeight - height) / 2, width, height};
    // The steps of y from here mirror the terms of fixed; change both together, or the box height
    // no longer matches its contents.
    double y = l.box.y + kPadding;
    for (const auto& line : title) {
        l.texts.push_back({line, {l.box.x + kPadding, y, inner, titleLine}, kTitleSize, true});
        y += titleLine;
    }
    if (!title.empty()) y += kPadding / 2;
    for (const auto& line : message) {
        l.texts.push_back({line, {l.box.x + kPadding, y, inner, messageLine}, kMessageSize, false});
        y += messageLine;
    }
    if (n > 0) y += kPadding;
    for (std::size_t i = 0; i < n; ++i) {
        l.buttons.push_back({l.box.x + kPadding, y, inner, kButtonHeight});
        l.labels.push_back(alert.buttons[i]);
        y += kButtonHeight + kButtonGap;
    }
    return l;
}

int alertButtonAt(const AlertLayout& layout, double x, double y) {
    for (std::size_t i = 0; i < layout.buttons.size(); ++i)
        if (layout.buttons[i].contains(x, y)) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace engine
