/*
 * Keeps SDL text input in step with the field that holds the keyboard, turns SDL key and text
 * events into edits of that field, and paints the fields over the stage. Events pass through
 * handle, which changes the App's TextFields state; draw later reads that state afresh, so neither
 * hands the other anything directly. Both begin with follow, the one place where inputOn_ changes.
 * installTextFieldOverlay hooks both into the window, and those hooks keep the overlay alive.
 */
#include "engine/sdl/TextFieldOverlay.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <SDL_ttf.h>

#include "engine/App.hpp"
#include "engine/Utf8.hpp"
#include "engine/display/Fonts.hpp"
#include "engine/platform/TextFields.hpp"

namespace engine {

namespace {

// Position and size are rounded separately, so a field keeps its pixel size wherever it stands: a
// width of 101 at scale 1.5 is 151.5, hence 152.
SDL_Rect fieldPixels(const Letterbox& l, const UiRect& r) {
    Point p = l.toWindow(r.x, r.y);
    return SDL_Rect{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)),
                    static_cast<int>(std::lround(r.width * l.scale)), static_cast<int>(std::lround(r.height * l.scale))};
}

Uint8 channel(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// What a field shows: bullets for a secure field's characters.
std::string shown(const TextFieldState& f, std::string_view text) {
    if (!f.options.secure) return std::string(text);
    std::string out;
    // One bullet stands for each character, not each byte, and takes three bytes itself. Byte
    // offsets into the real text therefore don't fit the bullets: callers cut the text first and
    // pass the piece through here.
    for (std::size_t i = 0; i < utf8::length(text); ++i) out += "\xE2\x80\xA2";
    return out;
}

int widthOf(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace

// SDL is told to start or stop just when focus has come or gone since the last call, as inputOn_
// remembers. A null letterbox, as handle passes, leaves the input rectangle alone until the next
// draw places it.
void TextFieldOverlay::follow(const Letterbox* l) {
    TextFields& fields = app_.get<TextFields>();
    const TextFieldState* f = fields.field(fields.keyboardFocus());
    if (f && !inputOn_) {
        SDL_StartTextInput();
        inputOn_ = true;
    } else if (!f && inputOn_) {
        SDL_StopTextInput();
        inputOn_ = false;
    }
    if (f && l) {
        SDL_Rect r = fieldPixels(*l, f->options.rect);
        SDL_SetTextInputRect(&r);
    }
}

bool TextFieldOverlay::handle(const SDL_Event& ev) {
    TextFields& fields = app_.get<TextFields>();
    // Focus may have changed since the last draw, so text input is brought up to date before the
    // event is judged.
    follow(nullptr);
    if (!fields.field(fields.keyboardFocus())) return false;
    switch (ev.type) {
        case SDL_TEXTINPUT: fields.type(ev.text.text); return true;
        case SDL_TEXTEDITING: fields.setComposition(ev.edit.text); return true;
        case SDL_KEYUP: return true;
        // Typed letters arrive as SDL_TEXTINPUT, so inserting them here too would double them.
        // Keys without a case are still taken.
        case SDL_KEYDOWN: {
            const bool shift = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
            const bool ctrl = (ev.key.keysym.mod & KMOD_CTRL) != 0;
            switch (ev.key.keysym.sym) {
                case SDLK_BACKSPACE: fields.edit(EditKey::Backspace); break;
                case SDLK_DELETE: fields.edit(EditKey::Delete); break;
                case SDLK_LEFT: fields.edit(EditKey::Left, shift); break;
                case SDLK_RIGHT: fields.edit(EditKey::Right, shift); break;
                case SDLK_HOME: fields.edit(EditKey::Home, shift); break;
                case SDLK_END: fields.edit(EditKey::End, shift); break;
                case SDLK_a:
                    if (ctrl) fields.edit(EditKey::SelectAll);
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: fields.pressReturn(); break;
                case SDLK_ESCAPE: fields.submit(); break;
                default: break;
            }
            return true;
        }
        default: return false;
    }
}

void TextFieldOverlay::draw(SDL_Renderer* r, const Letterbox& l) {
    TextFields& fields = app_.get<TextFields>();
    follow(&l);
    Fonts& fonts = app_.get<Fonts>();
    for (const TextFieldState* f : fields.fields()) {
        const bool focused = f->id == fields.keyboardFocus();
        const SDL_Rect box = fieldPixels(l, f->options.rect);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        if (f->options.hasBackground) {
            SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
            SDL_RenderFillRect(r, &box);
            SDL_SetRenderDrawColor(r, 120, 124, 140, 255);
            SDL_RenderDrawRect(r, &box);
        }
        TTF_Font* font = fonts.handle(fonts.fileFor(f->options.font),
                                      std::max(1, static_cast<int>(std::lround(f->options.size * l.scale))));
        if (!font) continue;
        const TextEditor& ed = f->editor;
        const std::string& text = ed.text();
        // The cursor is a byte offset into the real text. With "abcd", cursor 2 and composition
        // "x", the line reads "abxcd" and the caret stands after the x, while the field's text is
        // still "abcd".
        const std::string before = shown(*f, std::string_view(text).substr(0, ed.cursor()));
        const std::string after = shown(*f, std::string_view(text).substr(ed.cursor()));
        const std::string composing = focused ? ed.composition : std::string();
        const std::string line = before + composing + after;
        const int total = widthOf(font, line);
        const int cursorX = widthOf(font, before + composing);
        const int pad = static_cast<int>(std::lround(2 * l.scale));
        // Alignment holds only while the text fits. In a box at 100, 100 wide with pad 2, a longer
        // text with the cursor 150 along starts at min(102, 48) = 48, which puts the caret at 198,
        // the inner right edge; with the cursor 10 along it starts at 102 and shows its beginning.
        int x0 = box.x + pad;
        if (f->options.align == "center") x0 = box.x + (box.w - total) / 2;
        else if (f->options.align == "right") x0 = box.x + box.w - pad - total;
        // A text wider than the field scrolls so that the cursor stays in view.
        if (total > box.w - 2 * pad) x0 = std::min(box.x + pad, box.x + box.w - pad - cursorX);
        const int height = TTF_FontHeight(font);
        const int y0 = box.y + (box.h - height) / 2;
        SDL_RenderSetClipRect(r, &box);
        if (focused && ed.hasSelection()) {
            auto [a, b] = ed.selection();
            // The edges are widths of the text before them, taken through shown so that they fall
            // between bullets in a secure field.
            const int xa = widthOf(font, shown(*f, std::string_view(text).substr(0, a)));
            const int xb = widthOf(font, shown(*f, std::string_view(text).substr(0, b)));
            SDL_Rect sel{x0 + xa, y0, xb - xa, height};
            SDL_SetRenderDrawColor(r, 90, 150, 230, 140);
            SDL_RenderFillRect(r, &sel);
        }
        const SDL_Color ink{channel(f->options.color.r), channel(f->options.color.g), channel(f->options.color.b),
                            channel(f->options.color.a)};
        if (!line.empty()) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), ink)) {
                if (SDL_Texture* t = SDL_CreateTextureFromSurface(r, s)) {
                    SDL_Rect dst{x0, y0, s->w, s->h};
                    SDL_RenderCopy(r, t, nullptr, &dst);
                    SDL_DestroyTexture(t);
                }
                SDL_FreeSurface(s);
            }
        }
        if (focused) {
            SDL_SetRenderDrawColor(r, ink.r, ink.g, ink.b, 255);
            if (!composing.empty()) {
                const int xc = widthOf(font, before);
                SDL_RenderDrawLine(r, x0 + xc, y0 + height - 1, x0 + cursorX, y0 + height - 1);
            }
            // The caret is one content unit wide, but at least one pixel, so it stays visible in a
            // small window.
            SDL_Rect caret{x0 + cursorX, y0, std::max(1, static_cast<int>(std::lround(l.scale))), height};
            SDL_RenderFillRect(r, &caret);
        }
        // Without this reset the next field's background would be clipped to this field's box.
        SDL_RenderSetClipRect(r, nullptr);
    }
}

std::shared_ptr<TextFieldOverlay> installTextFieldOverlay(App& app, SdlWindow& w) {
    auto overlay = std::make_shared<TextFieldOverlay>(app);
    w.overlays.push_back([overlay](SDL_Renderer* r, const Letterbox& l) { overlay->draw(r, l); });
    w.inputFilters.push_back([overlay](const SDL_Event& ev, const Letterbox&) { return overlay->handle(ev); });
    return overlay;
}

}  // namespace engine
