#pragma once
// The desktop's native text fields (engine::TextFields), drawn by the window driver over the
// stage and fed by SDL: while a field holds the keyboard, SDL text input is on (with the IME's
// candidate window at the field), typed and committed text goes into the field, the IME's
// composition shows underlined at the cursor, and the keys edit: Backspace and Delete, ←/→ by
// characters, Home and End, with Shift selecting, Ctrl+A selecting all, Return (a line feed in a
// text box, a submit in a single-line field) and Escape (a submit). Every key stays with the
// field while it has the keyboard, so Backspace does not reach the stage as the back key; mouse
// input passes on to the stage. Internal to engine/.
#include <memory>

#include "engine/sdl/SdlWindow.hpp"

namespace engine {

class TextFieldOverlay {
public:
    explicit TextFieldOverlay(App& app) : app_(app) {}
    TextFieldOverlay(const TextFieldOverlay&) = delete;
    TextFieldOverlay& operator=(const TextFieldOverlay&) = delete;
    // The input filter: true when a field takes the event.
    bool handle(const SDL_Event& ev);
    // The draw step: every field, the one with the keyboard with its cursor and selection.
    void draw(SDL_Renderer* renderer, const Letterbox& letterbox);
    // Whether SDL text input is on (a field holds the keyboard).
    bool textInputOn() const { return inputOn_; }

private:
    void follow(const Letterbox* letterbox);
    App& app_;
    bool inputOn_ = false;
};

// Adds the fields' draw step and input filter to `w` (after the native UI's, so an alert stays
// modal); returns the overlay.
std::shared_ptr<TextFieldOverlay> installTextFieldOverlay(App& app, SdlWindow& w);

}  // namespace engine
