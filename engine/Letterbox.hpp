#pragma once
// The letterbox fit of the 320 x 480 content into a window: uniform scale, centred, bars on
// the two free sides. Maps window points to content units and back.
#include <optional>

namespace engine {

struct Point {
    double x = 0, y = 0;
};

struct Letterbox {
    double contentWidth = 320, contentHeight = 480;
    double scale = 1;            // window points per content unit
    double offsetX = 0, offsetY = 0;  // window points of the content's top-left corner

    static Letterbox fit(double windowWidth, double windowHeight, double contentWidth = 320,
                         double contentHeight = 480) {
        Letterbox l;
        l.contentWidth = contentWidth;
        l.contentHeight = contentHeight;
        double sx = windowWidth / contentWidth, sy = windowHeight / contentHeight;
        l.scale = sx < sy ? sx : sy;
        l.offsetX = (windowWidth - contentWidth * l.scale) / 2;
        l.offsetY = (windowHeight - contentHeight * l.scale) / 2;
        return l;
    }
    // Window point to content units; nothing when the point lies in a bar.
    std::optional<Point> toContent(double wx, double wy) const {
        Point p{(wx - offsetX) / scale, (wy - offsetY) / scale};
        if (p.x < 0 || p.y < 0 || p.x >= contentWidth || p.y >= contentHeight) return std::nullopt;
        return p;
    }
    Point toWindow(double cx, double cy) const { return {offsetX + cx * scale, offsetY + cy * scale}; }
};

}  // namespace engine
