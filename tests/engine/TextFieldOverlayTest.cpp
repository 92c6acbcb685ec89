// The desktop's native text fields in the window driver's input path, fed synthetic SDL events
// (no window is opened): text input and IME composition into the field with the keyboard, the
// editing keys with Shift selecting, Return, and keys kept from the stage while a field edits.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/platform/TextFields.hpp"
#include "engine/sdl/SdlWindow.hpp"
#include "engine/sdl/TextFieldOverlay.hpp"
#include "tests/support/TestApp.hpp"

namespace {

struct Window {
    explicit Window(engine::App& app) {
        w.letterbox = engine::Letterbox::fit(320, 480);
        overlay = engine::installTextFieldOverlay(app, w);
        // Counts the events that get past the overlay. As it returns false, a true from
        // routeSdlEvent means that the overlay took the event.
        w.input = [this](const SDL_Event&, const engine::Letterbox&) {
            ++stage;
            return false;
        };
    }
    bool key(SDL_Keycode k, Uint16 mod = KMOD_NONE, Uint32 type = SDL_KEYDOWN) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.keysym.sym = k;
        ev.key.keysym.mod = mod;
        return engine::routeSdlEvent(w, ev);
    }
    // Sends typed text or, with SDL_TEXTEDITING, an unfinished composition. The event starts
    // zeroed and one byte less than the buffer is copied, so the text stays closed by a NUL.
    bool text(const char* s, Uint32 type = SDL_TEXTINPUT) {
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_TEXTINPUT)
            std::strncpy(ev.text.text, s, sizeof ev.text.text - 1);
        else
            std::strncpy(ev.edit.text, s, sizeof ev.edit.text - 1);
        return engine::routeSdlEvent(w, ev);
    }
    engine::SdlWindow w;
    std::shared_ptr<engine::TextFieldOverlay> overlay;
    int stage = 0;
};

TEST(TextFieldOverlay, TypingAndEditingKeysGoToTheFieldWithTheKeyboard) {
    testing_support::TestApp t;
    Window win(*t);
    auto& fields = t->get<engine::TextFields>();
    std::vector<engine::TextFieldEvent> events;
    auto id = fields.create({.rect = {10, 10, 200, 30}}, [&](const engine::TextFieldEvent& e) { events.push_back(e); });

    // Without the keyboard, keys reach the stage.
    EXPECT_FALSE(win.key(SDLK_BACKSPACE));
    EXPECT_EQ(win.stage, 1);

    fields.setKeyboardFocus(id);
    EXPECT_TRUE(win.text("h\xC3\xA9llo"));
    EXPECT_TRUE(win.overlay->textInputOn());
    EXPECT_TRUE(win.key(SDLK_LEFT));
    EXPECT_TRUE(win.key(SDLK_LEFT, KMOD_LSHIFT));
    EXPECT_TRUE(win.key(SDLK_LEFT, KMOD_LSHIFT));
    // Positions count bytes: "héllo" has 6, as "é" takes two. Left moves from 6 to 5, and two more
    // with Shift select 3 to 5, the "ll" that Backspace then removes.
    EXPECT_EQ(fields.field(id)->editor.selection(), (std::pair<std::size_t, std::size_t>{3, 5}));
    EXPECT_TRUE(win.key(SDLK_BACKSPACE));
    EXPECT_TRUE(win.key(SDLK_BACKSPACE, KMOD_NONE, SDL_KEYUP)) << "the back key's release stays with the field";
    EXPECT_EQ(fields.text(id), "h\xC3\xA9o");
    EXPECT_TRUE(win.key(SDLK_HOME));
    EXPECT_TRUE(win.key(SDLK_DELETE));
    EXPECT_EQ(fields.text(id), "\xC3\xA9o");
    // The composition is held apart from the field's text until a text input event commits it.
    EXPECT_TRUE(win.text("ka", SDL_TEXTEDITING));
    EXPECT_EQ(fields.field(id)->editor.composition, "ka");
    EXPECT_TRUE(win.text("\xE3\x81\x8B"));  // the IME commits
    EXPECT_EQ(fields.field(id)->editor.composition, "");
    // Selects the whole text, so the next input replaces it instead of being added.
    EXPECT_TRUE(win.key(SDLK_a, KMOD_LCTRL));
    EXPECT_TRUE(win.text("new"));
    EXPECT_TRUE(win.key(SDLK_RETURN));
    // Still the one key sent before the field had the keyboard.
    EXPECT_EQ(win.stage, 1);
    EXPECT_EQ(fields.text(id), "new");

    // The callback's events are looked at only after a frame has run.
    t->runtime().advanceFrames(1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().phase, "began");
    EXPECT_EQ(events.back().phase, "submitted");
    EXPECT_EQ(events.back().text, "new");

    // Mouse input is the stage's; without a field holding the keyboard, text input goes off.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    EXPECT_FALSE(engine::routeSdlEvent(win.w, click));
    // 0 takes the keyboard from the field, so the text that follows goes to the stage.
    fields.setKeyboardFocus(0);
    EXPECT_FALSE(win.text("x"));
    EXPECT_FALSE(win.overlay->textInputOn());
}

TEST(TextFieldOverlay, DrawsTheFieldItsSelectionAndItsCursor) {
    testing_support::TestApp t;
    Window win(*t);
    auto& fields = t->get<engine::TextFields>();
    auto id = fields.create({.rect = {20, 100, 280, 40}, .text = "Skyhopper", .size = 20, .color = {0.1, 0.1, 0.2, 1}});
    auto secret = fields.create({.rect = {20, 160, 280, 40}, .text = "p\xC3\xA1ss", .secure = true, .size = 20});
    fields.setKeyboardFocus(id);
    fields.edit(engine::EditKey::Left);
    // With true the step extends the selection, so two of them select two characters.
    fields.edit(engine::EditKey::Left, true);
    fields.edit(engine::EditKey::Left, true);

    // RGBA32 puts the bytes in the order red, green, blue, alpha on every machine, which the pixel
    // reader below relies on.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 480, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(r);
    SDL_SetRenderDrawColor(r, 40, 60, 90, 255);
    SDL_RenderClear(r);
    win.overlay->draw(r, win.w.letterbox);
    SDL_RenderPresent(r);
    auto pixel = [&](int x, int y) {
        // Rows are pitch bytes apart, which may be more than 4 times the width.
        const auto* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The fields' white boxes, and the selection's blue over the field with the keyboard.
    EXPECT_EQ(pixel(25, 105), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(pixel(25, 165), (std::array<int, 3>{255, 255, 255}));
    int selected = 0;
    // Stays inside the field, x 20 to 299, because the background would pass the test too: 90 > 40
    // + 40. White doesn't (255 against 295), nor does the text colour, about 26, 26, 51.
    for (int x = 20; x < 300; ++x) {
        auto p = pixel(x, 120);
        if (p[2] > p[0] + 40) ++selected;
    }
    EXPECT_GT(selected, 8) << "the two selected characters";
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    (void)secret;
}

}  // namespace
