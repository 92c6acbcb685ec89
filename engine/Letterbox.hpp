#pragma once
// The letterbox fit of the 320 x 480 content into a window: uniform scale, centred. Where the
// window's proportions differ, the window shows more than the content at two opposite edges,
// as a phone's screen does: the visible screen, centred on the content, is the whole window or,
// when the fit is given a bound, at most that much (content units); bars fill the rest. Maps
// window points to content units and back.
#include <algorithm>
#include <limits>
#include <optional>

namespace engine {

struct Point {
    double x = 0, y = 0;
};

struct Letterbox {
    static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

    double contentWidth = 320, contentHeight = 480;
    double scale = 1;            // window points per content unit
    double offsetX = 0, offsetY = 0;  // window points of the content's top-left corner
    // The visible screen in content units (never smaller than the content).
    double visibleWidth = 320, visibleHeight = 480;

    static Letterbox fit(double windowWidth, double windowHeight, double contentWidth = 320,
                         double contentHeight = 480, double maxVisibleWidth = kUnbounded,
                         double maxVisibleHeight = kUnbounded) {
        Letterbox l;
        l.contentWidth = contentWidth;
        l.contentHeight = contentHeight;
        double sx = windowWidth / contentWidth, sy = windowHeight / contentHeight;
        l.scale = sx < sy ? sx : sy;
        l.offsetX = (windowWidth - contentWidth * l.scale) / 2;
        l.offsetY = (windowHeight - contentHeight * l.scale) / 2;
        if (l.scale > 0) {
            l.visibleWidth = std::max(contentWidth, std::min(windowWidth / l.scale, maxVisibleWidth));
            l.visibleHeight = std::max(contentHeight, std::min(windowHeight / l.scale, maxVisibleHeight));
        } else {
            l.visibleWidth = contentWidth;
            l.visibleHeight = contentHeight;
        }
        return l;
    }
    // The visible screen's top-left corner in content units (0 or negative).
    double visibleLeft() const { return (contentWidth - visibleWidth) / 2; }
    double visibleTop() const { return (contentHeight - visibleHeight) / 2; }
    // Window point to content units; nothing when the point lies in a bar (outside the
    // visible screen).
    std::optional<Point> toContent(double wx, double wy) const {
        Point p{(wx - offsetX) / scale, (wy - offsetY) / scale};
        if (p.x < visibleLeft() || p.y < visibleTop() || p.x >= visibleLeft() + visibleWidth ||
            p.y >= visibleTop() + visibleHeight)
            return std::nullopt;
        return p;
    }
    Point toWindow(double cx, double cy) const { return {offsetX + cx * scale, offsetY + cy * scale}; }
};

}  // namespace engine
