#include "engine/sdl/SdlWindow.hpp"

namespace engine {

bool routeSdlEvent(SdlWindow& w, const SDL_Event& ev) {
    // A filter may remove itself or others while it runs: offer the event to a snapshot.
    auto filters = w.inputFilters;
    for (auto& f : filters)
        if (f && f(ev, w.letterbox)) return true;
    return w.input ? w.input(ev, w.letterbox) : false;
}

std::optional<Point> eventToContent(const SdlWindow& w, const SDL_Event& ev) {
    const Letterbox& l = w.letterbox;
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return l.toContent(ev.button.x * w.pixelsPerPoint, ev.button.y * w.pixelsPerPoint);
        case SDL_MOUSEMOTION:
            return l.toContent(ev.motion.x * w.pixelsPerPoint, ev.motion.y * w.pixelsPerPoint);
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger positions are fractions of the window.
            double width = l.contentWidth * l.scale + 2 * l.offsetX;
            double height = l.contentHeight * l.scale + 2 * l.offsetY;
            return l.toContent(ev.tfinger.x * width, ev.tfinger.y * height);
        }
        default: return std::nullopt;
    }
}

}  // namespace engine
