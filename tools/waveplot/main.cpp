// skyhopper_waveplot: draws the difficulty waves' parameters over the time of a run, as the
// shaft scrolls them, into one PNG (an SVG converted with rsvg-convert).
//   skyhopper_waveplot --out waves.png [--rsvg /usr/bin/rsvg-convert] [--minutes 6]
// Each wave lasts its platforms times its mean gap, divided by its speed (units a tick, 60 ticks
// a second); after the last wave the last one repeats.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/Screens/ScreenGame/GameWaves.hpp"

namespace {

// One loading of a wave during the run. The pointer refers into the table given to timeline, so
// that table must outlive the spans; index counts from 1.
struct Span {
    double start, end;  // seconds
    const game::Wave* wave;
    int index;
};

// Lays the waves end to end until the time is covered. The index sticks at the last wave, so with
// 3 waves the spans are 1, 2, 3, 3, 3 and so on. The table must hold at least one wave, and each
// wave must take a positive time or the loop would not end. The last span may end after `until`.
std::vector<Span> timeline(const std::vector<game::Wave>& waves, double until) {
    std::vector<Span> spans;
    double t = 0;
    for (std::size_t i = 0; t < until; i = std::min(i + 1, waves.size() - 1)) {
        const game::Wave& w = waves[i];
        const double gap = (w.platforms.offset.min + w.platforms.offset.max) / 2.0;
        // For example, 20 platforms with a mean gap of 90 units at 1.5 units a tick take 20 * 90 /
        // 1.5 = 1200 ticks, which is 20 seconds.
        const double seconds = w.goalPlatforms * gap / w.speed.y / 60;
        spans.push_back({t, t + seconds, &w, static_cast<int>(i) + 1});
        t += seconds;
    }
    return spans;
}

// Adds up the counts of all groups, whatever they hold; an empty list gives 0.
template <class P>
int total(const std::vector<game::ChanceGroup<P>>& groups) {
    int n = 0;
    for (const auto& g : groups) n += g.number;
    return n;
}

// One panel of the plot. `value` is evaluated once for each span, and `max` is the top of the
// panel's scale: larger values are drawn at the top edge.
struct Series {
    std::string title, unit;
    std::function<double(const game::Wave&)> value;
    double max;
    std::string colour;
};

}  // namespace

int main(int argc, char** argv) {
    std::string out = "waves.png", rsvg = "rsvg-convert";
    double minutes = 6;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--out") out = argv[i + 1];
        else if (a == "--rsvg") rsvg = argv[i + 1];
        else if (a == "--minutes") minutes = std::atof(argv[i + 1]);
        else {
            std::cerr << "skyhopper_waveplot: unknown option " << a << "\n";
            return 2;
        }
    }
    const auto& waves = game::GameWaves::table();
    const double until = minutes * 60;
    const auto spans = timeline(waves, until);
    // Stays at the end of the plot when the run is too short to reach the last wave.
    double repeatStart = until;
    // The last wave can fill many spans with the same index, so the search stops at the first of
    // them.
    for (const Span& s : spans)
        if (s.index == static_cast<int>(waves.size())) {
            repeatStart = s.start;
            break;
        }

    // The scales are fixed, so plots of different tables can be compared. The hole panel reads the
    // first entry of `holes` and shows 0 when there is none. The shares divide a wave's counts by
    // its platforms: groups of 3 and 2 specials over 20 platforms give 0.25. The cast to double
    // keeps the fraction.
    const std::vector<Series> series = {
        {"scroll speed", "units/s", [](const game::Wave& w) { return w.speed.y * 60; }, 160, "#d9534f"},
        {"time between platforms", "s",
         [](const game::Wave& w) { return (w.platforms.offset.min + w.platforms.offset.max) / 2.0 / w.speed.y / 60; },
         2.5, "#5bc0de"},
        {"largest hole", "tiles",
         [](const game::Wave& w) { return w.platforms.holes.empty() ? 0.0 : w.platforms.holes[0].size.max; }, 4,
         "#5cb85c"},
        {"special platforms per platform", "share",
         [](const game::Wave& w) { return static_cast<double>(total(w.platforms.specials)) / w.goalPlatforms; }, 1,
         "#f0ad4e"},
        {"obstacles per platform", "share",
         [](const game::Wave& w) { return static_cast<double>(total(w.platforms.blocks)) / w.goalPlatforms; }, 1,
         "#8e44ad"},
        {"coins and power-ups per platform", "share",
         [](const game::Wave& w) {
             return static_cast<double>(total(w.platforms.coins) + total(w.platforms.powerUps)) / w.goalPlatforms;
         },
         1, "#c9a227"},
    };

    const double W = 1000, left = 90, right = 30, panelH = 120, top = 70, gapH = 40;
    // Six panels give 70 + 6 * 160 + 40 = 1070.
    const double H = top + series.size() * (panelH + gapH) + 40;
    const double plotW = W - left - right;
    // Seconds to pixels: over 6 minutes, 180 s lands at 90 + 880 * 180 / 360 = 530.
    auto X = [&](double s) { return left + plotW * s / until; };
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "'>\n"
        << "<rect width='100%' height='100%' fill='white'/>\n"
        << "<text x='" << left << "' y='32' font-family='sans-serif' font-size='20'>Skyhopper difficulty waves over "
        << minutes << " minutes of a run (last wave repeats from "
        << static_cast<int>(repeatStart)
        << " s)</text>\n";
    for (std::size_t k = 0; k < series.size(); ++k) {
        const Series& s = series[k];
        const double y0 = top + k * (panelH + gapH);
        // SVG's y grows downwards, so the value is taken off the panel's bottom edge: 0 lies on
        // the bottom, half of max 60 pixels above it.
        auto Y = [&](double v) { return y0 + panelH - panelH * std::min(v, s.max) / s.max; };
        svg << "<rect x='" << left << "' y='" << y0 << "' width='" << plotW << "' height='" << panelH
            << "' fill='#f7f7f7' stroke='#999'/>\n";
        svg << "<text x='" << left << "' y='" << y0 - 6 << "' font-family='sans-serif' font-size='14'>" << s.title
            << " (" << s.unit << ")</text>\n";
        for (int g = 0; g <= 4; ++g) {
            const double v = s.max * g / 4;
            svg << "<text x='" << left - 8 << "' y='" << Y(v) + 4
                << "' font-family='sans-serif' font-size='11' text-anchor='end'>" << v << "</text>\n";
            svg << "<line x1='" << left << "' x2='" << left + plotW << "' y1='" << Y(v) << "' y2='" << Y(v)
                << "' stroke='#ddd'/>\n";
        }
        std::ostringstream path;
        bool first = true;
        for (const Span& span : spans) {
            const double v = s.value(*span.wave);
            // A step line: each span adds a horizontal stroke, and the L to the next span's start
            // draws the jump between the two values. The end is cut at `until` so the line stays
            // inside the panel.
            path << (first ? "M" : "L") << X(span.start) << "," << Y(v) << " L" << X(std::min(span.end, until)) << ","
                 << Y(v) << " ";
            first = false;
        }
        svg << "<path d='" << path.str() << "' fill='none' stroke='" << s.colour << "' stroke-width='3'/>\n";
    }
    // The product counts a gap below the last panel too; taking it off gives that panel's bottom
    // edge, and 18 more the text's baseline.
    const double axisY = top + series.size() * (panelH + gapH) - gapH + 18;
    // A label every 30 seconds, both ends included: 6 minutes give 13 labels, from 0 to 360.
    for (int m = 0; m <= static_cast<int>(minutes * 2); ++m) {
        const double s = m * 30.0;
        svg << "<text x='" << X(s) << "' y='" << axisY << "' font-family='sans-serif' font-size='12' text-anchor='middle'>"
            << s << " s</text>\n";
    }
    for (const Span& span : spans)
        if (span.start < until)
            svg << "<line x1='" << X(span.start) << "' x2='" << X(span.start) << "' y1='" << top << "' y2='"
                << axisY - 16 << "' stroke='#bbb' stroke-dasharray='2,4'/>\n";
    svg << "</svg>\n";

    const std::string svgPath = out + ".svg";
    {
        std::ofstream f(svgPath);
        f << svg.str();
        // Tested after the write, so a file that could not be opened is caught here as well. The
        // enclosing block closes the file before the converter reads it.
        if (!f) {
            std::cerr << "skyhopper_waveplot: cannot write " << svgPath << "\n";
            return 1;
        }
    }
    // The quotes keep a path with spaces together as one shell argument.
    const std::string command = "'" + rsvg + "' -o '" + out + "' '" + svgPath + "'";
    // A missing converter also gives a non-zero status. The SVG is then left on disk, since it is
    // removed after a successful conversion.
    if (std::system(command.c_str()) != 0) {
        std::cerr << "skyhopper_waveplot: " << rsvg << " could not convert " << svgPath << "\n";
        return 1;
    }
    std::remove(svgPath.c_str());
    std::cout << out << ": " << waves.size() << " waves, " << spans.size() << " wave loads in " << minutes
              << " minutes\n";
    return 0;
}
