#pragma once
// engine::TextFields: the phone's native text fields, as one service (an App slot): single-line
// fields (secure ones mask what they hold) and multi-line text boxes, laid over the stage at a
// rectangle in content units, one of them holding the keyboard.
//
// What the player does goes to the field with the keyboard: typed text (`type`; an IME's
// composed text), the editing keys (`edit`: deleting, moving the cursor by whole characters,
// selecting with shift) and the return key (a line feed in a multi-line box, `submit` in a
// single-line field). Each change reaches the field's listener as an event on a later frame,
// never inside the call: "began" (the field took the keyboard), "editing" (its text changed),
// "submitted" (return in a single-line field), "ended" (it lost the keyboard).
//
// On the desktop the window driver draws the fields and feeds them SDL's text input, IME
// composition and keys (engine/sdl/TextFieldOverlay); headless nobody types, and tests use
// TextFieldsDouble, which scripts the player and records the calls. A field's listener may end
// with its owner (engine/Listener.hpp): the field then tells nobody.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Listener.hpp"
#include "engine/Value.hpp"
#include "engine/display/Geometry.hpp"
#include "engine/platform/Deferred.hpp"
#include "engine/platform/NativeUi.hpp"

namespace engine {

class App;

using TextFieldId = std::uint64_t;

struct TextFieldEvent {
    TextFieldId field = 0;
    std::string phase{};  // "began", "editing", "submitted", "ended"
    std::string text{};   // the field's text when the event happened
    // {name="userInput", phase, text}
    vl::Value toEvent() const;
};
using TextFieldListener = Listener<void(const TextFieldEvent&)>;

struct TextFieldOptions {
    UiRect rect{};
    std::string text{};
    bool secure = false;     // a single-line field that shows a bullet per character
    bool multiline = false;  // a text box: return types a line feed
    bool hasBackground = true;
    std::string inputType = "default";  // the phone's keyboard ("number", "email", ...); the desktop has one
    std::string font{};      // a font name of engine::Fonts
    double size = 14;        // content units
    std::string align = "left";
    Color color{0, 0, 0, 1};
};

// A text with a cursor and a selection (the anchor and the cursor), moved and edited by whole
// UTF-8 characters; positions are byte offsets between characters.
class TextEditor {
public:
    const std::string& text() const { return text_; }
    // Replaces the text; the cursor goes to its end.
    void setText(std::string text);
    std::size_t cursor() const { return cursor_; }
    std::size_t anchor() const { return anchor_; }
    bool hasSelection() const { return cursor_ != anchor_; }
    // The selected bytes [first, second).
    std::pair<std::size_t, std::size_t> selection() const;
    // Replaces the selection (or inserts at the cursor).
    void insert(std::string_view s);
    // Deletes the selection, else the character before (backspace) or after the cursor.
    void backspace();
    void deleteForward();
    // Moves the cursor a character; with `select` the anchor stays, else the selection collapses
    // (to its edge on that side).
    void left(bool select);
    void right(bool select);
    void home(bool select);
    void end(bool select);
    void selectAll();
    // The IME's text being composed at the cursor (shown, not yet part of the text).
    std::string composition;

private:
    void removeSelection();
    std::string text_;
    std::size_t cursor_ = 0, anchor_ = 0;
};

enum class EditKey { Backspace, Delete, Left, Right, Home, End, SelectAll };

struct TextFieldState {
    TextFieldId id = 0;
    TextFieldOptions options;
    TextEditor editor;
};

class TextFields {
public:
    explicit TextFields(App& app);
    virtual ~TextFields() = default;
    TextFields(const TextFields&) = delete;
    TextFields& operator=(const TextFields&) = delete;

    virtual TextFieldId create(TextFieldOptions options, TextFieldListener listener = {});
    // Removes a field (it gives the keyboard up silently); false when unknown.
    virtual bool remove(TextFieldId id);
    // Sets a field's text from the program (no event).
    virtual bool setText(TextFieldId id, std::string text);
    std::optional<std::string> text(TextFieldId id) const;
    // Gives the keyboard to a field (0: to none); the field that loses it hears "ended", the one
    // that takes it "began".
    virtual void setKeyboardFocus(TextFieldId id);
    TextFieldId keyboardFocus() const { return focus_; }
    const TextFieldState* field(TextFieldId id) const;
    // The fields in creation order.
    std::vector<const TextFieldState*> fields() const;

    // ---- the player, in the field with the keyboard; false when none has it ----
    // Typed text; a line feed in a single-line field submits instead.
    bool type(std::string_view text);
    bool edit(EditKey key, bool select = false);
    // Return in a single-line field ("submitted"); a line feed in a multi-line box.
    bool pressReturn();
    bool submit();
    bool setComposition(std::string text);

    // Bumped at every visible change.
    std::uint64_t revision() const { return revision_; }

protected:
    void post(TextFieldId id, std::string phase);
    App& app_;
    Deferred deferred_;

private:
    struct Entry {
        TextFieldState state;
        TextFieldListener listener;
    };
    Entry* find(TextFieldId id);
    std::map<TextFieldId, Entry> fields_;
    TextFieldId focus_ = 0, next_ = 1;
    std::uint64_t revision_ = 0;
};

// The native text fields of tests: every call recorded, the player scripted through the
// service's own `type`, `edit`, `pressReturn` and `submit`, and `replaceText` for an edit that
// replaces the whole text at once (a paste, an IME's committed word).
class TextFieldsDouble : public TextFields {
public:
    struct Call {
        std::string operation;  // "create", "remove", "setText", "setKeyboardFocus"
        TextFieldId field = 0;
        std::string text;       // of create and setText
    };
    explicit TextFieldsDouble(App& app) : TextFields(app) {}
    TextFieldId create(TextFieldOptions options, TextFieldListener listener = {}) override;
    bool remove(TextFieldId id) override;
    bool setText(TextFieldId id, std::string text) override;
    void setKeyboardFocus(TextFieldId id) override;

    bool replaceText(std::string text);
    const std::vector<Call>& calls() const { return calls_; }

private:
    std::vector<Call> calls_;
};

}  // namespace engine
