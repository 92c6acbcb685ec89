/*
 * Keeps each text field's contents and turns the player's input into edits of the field named by
 * focus_. type and edit change that field's TextEditor, bump revision_ and queue an event through
 * post; the listener runs when the deferred call comes due, never within the edit itself. Calls
 * from the program, such as create and setText, change the same entries without an event. The
 * double at the end logs calls and passes them on to the base class.
 */
#include "engine/platform/TextFields.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Utf8.hpp"

namespace engine {

vl::Value TextFieldEvent::toEvent() const {
    return vl::Value::record({{"name", "userInput"}, {"phase", phase}, {"text", text}});
}

// ---- the editor ----

void TextEditor::setText(std::string text) {
    text_ = std::move(text);
    // Cursor and anchor meet at the end, so no selection is left over whose offsets belonged to
    // the old text.
    cursor_ = anchor_ = text_.size();
    composition.clear();
}

std::pair<std::size_t, std::size_t> TextEditor::selection() const {
    return {std::min(cursor_, anchor_), std::max(cursor_, anchor_)};
}

void TextEditor::removeSelection() {
    auto [a, b] = selection();
    text_.erase(a, b - a);
    // Both offsets go to the start of the gap; with no selection nothing is erased and the cursor
    // stays put.
    cursor_ = anchor_ = a;
}

// With bytes 1 to 3 of "hello" selected, inserting "XY" leaves "hXYlo" and the cursor at 3.
void TextEditor::insert(std::string_view s) {
    removeSelection();
    text_.insert(cursor_, s);
    cursor_ = anchor_ = cursor_ + s.size();
}

void TextEditor::backspace() {
    if (hasSelection()) return removeSelection();
    // Selects the character before the cursor so that removeSelection erases all of its bytes.
    anchor_ = utf8::previousBoundary(text_, cursor_);
    removeSelection();
}

void TextEditor::deleteForward() {
    if (hasSelection()) return removeSelection();
    anchor_ = utf8::nextBoundary(text_, cursor_);
    removeSelection();
}

void TextEditor::left(bool select) {
    // With bytes 2 to 5 selected, a plain left goes to 2 and a plain right to 5, without a further
    // step.
    if (!select && hasSelection()) {
        cursor_ = anchor_ = selection().first;
        return;
    }
    cursor_ = utf8::previousBoundary(text_, cursor_);
    if (!select) anchor_ = cursor_;
}

void TextEditor::right(bool select) {
    if (!select && hasSelection()) {
        cursor_ = anchor_ = selection().second;
        return;
    }
    cursor_ = utf8::nextBoundary(text_, cursor_);
    if (!select) anchor_ = cursor_;
}

void TextEditor::home(bool select) {
    cursor_ = 0;
    if (!select) anchor_ = 0;
}

void TextEditor::end(bool select) {
    cursor_ = text_.size();
    if (!select) anchor_ = cursor_;
}

void TextEditor::selectAll() {
    anchor_ = 0;
    cursor_ = text_.size();
}

// ---- the service ----

TextFields::TextFields(App& app) : app_(app), deferred_(app.runtime()) {}

// Ids start at 1, so looking up focus 0 (nobody) finds nothing and the player's calls return
// false.
TextFields::Entry* TextFields::find(TextFieldId id) {
    auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : &it->second;
}

const TextFieldState* TextFields::field(TextFieldId id) const {
    auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : &it->second.state;
}

// The pointers lead into map nodes: adding other fields leaves them valid, removing a field ends
// its own.
std::vector<const TextFieldState*> TextFields::fields() const {
    std::vector<const TextFieldState*> out;
    for (const auto& [id, e] : fields_) out.push_back(&e.state);
    return out;
}

TextFieldId TextFields::create(TextFieldOptions options, TextFieldListener listener) {
    // Ids are not reused, so an event still waiting for a removed field cannot reach a newer one.
    const TextFieldId id = next_++;
    Entry e;
    e.state.id = id;
    e.state.editor.setText(options.text);
    e.state.options = std::move(options);
    e.listener = std::move(listener);
    fields_.emplace(id, std::move(e));
    ++revision_;
    return id;
}

bool TextFields::remove(TextFieldId id) {
    if (!fields_.erase(id)) return false;
    // No "ended" is posted, since the listener has just been erased with the entry.
    if (focus_ == id) focus_ = 0;
    ++revision_;
    return true;
}

bool TextFields::setText(TextFieldId id, std::string text) {
    Entry* e = find(id);
    if (!e) return false;
    e->state.editor.setText(std::move(text));
    ++revision_;
    return true;
}

std::optional<std::string> TextFields::text(TextFieldId id) const {
    const TextFieldState* s = field(id);
    if (!s) return std::nullopt;
    return s->editor.text();
}

void TextFields::setKeyboardFocus(TextFieldId id) {
    // An unknown id leaves the keyboard where it is; only 0 takes it from everyone.
    if (id != 0 && !find(id)) return;
    if (id == focus_) return;
    if (focus_) post(focus_, "ended");
    focus_ = id;
    if (focus_) post(focus_, "began");
    ++revision_;
}

void TextFields::post(TextFieldId id, std::string phase) {
    Entry* e = find(id);
    if (!e || !e->listener) return;
    // The text is copied now: typing "a" and then "b" into an empty field in one frame gives
    // events with "a" and "ab".
    TextFieldEvent event{id, std::move(phase), e->state.editor.text()};
    deferred_.after(0, [this, event] {
        // The field may be gone by then: its listener went with it.
        if (Entry* now = find(event.field); now && now->listener) {
            // Called through a copy, because the listener may remove its own field and so destroy
            // the stored one while it runs.
            auto listener = now->listener;
            listener(event);
        }
    });
}

bool TextFields::type(std::string_view text) {
    Entry* e = find(focus_);
    if (!e) return false;
    if (!e->state.options.multiline) {
        const std::size_t feed = text.find('\n');
        if (feed != std::string_view::npos) {
            // The part before the feed holds no feed, so this recursion is one level deep:
            // "ab\ncd" types "ab", submits and ignores "cd".
            if (feed > 0) type(text.substr(0, feed));
            return submit();
        }
    }
    // Empty text counts as handled but keeps the selection and the composition, and posts nothing.
    if (text.empty()) return true;
    e->state.editor.composition.clear();
    e->state.editor.insert(text);
    ++revision_;
    post(focus_, "editing");
    return true;
}

bool TextFields::edit(EditKey key, bool select) {
    Entry* e = find(focus_);
    if (!e) return false;
    TextEditor& ed = e->state.editor;
    const std::string before = ed.text();
    switch (key) {
        case EditKey::Backspace: ed.backspace(); break;
        case EditKey::Delete: ed.deleteForward(); break;
        case EditKey::Left: ed.left(select); break;
        case EditKey::Right: ed.right(select); break;
        case EditKey::Home: ed.home(select); break;
        case EditKey::End: ed.end(select); break;
        case EditKey::SelectAll: ed.selectAll(); break;
    }
    ++revision_;
    // Cursor moves, and deletions that find nothing to delete, bump the revision for redrawing but
    // are no "editing".
    if (ed.text() != before) post(focus_, "editing");
    return true;
}

bool TextFields::pressReturn() {
    Entry* e = find(focus_);
    if (!e) return false;
    return e->state.options.multiline ? type("\n") : submit();
}

bool TextFields::submit() {
    if (!find(focus_)) return false;
    post(focus_, "submitted");
    return true;
}

bool TextFields::setComposition(std::string text) {
    Entry* e = find(focus_);
    if (!e) return false;
    // The composition stays outside the text, so no event is posted until type commits it.
    e->state.editor.composition = std::move(text);
    ++revision_;
    return true;
}

// ---- the double ----

TextFieldId TextFieldsDouble::create(TextFieldOptions options, TextFieldListener listener) {
    std::string text = options.text;
    const TextFieldId id = TextFields::create(std::move(options), std::move(listener));
    // Logged after the call, as the id is known only then; the text was copied before options was
    // moved away.
    calls_.push_back({"create", id, std::move(text)});
    return id;
}

bool TextFieldsDouble::remove(TextFieldId id) {
    calls_.push_back({"remove", id, {}});
    return TextFields::remove(id);
}

bool TextFieldsDouble::setText(TextFieldId id, std::string text) {
    calls_.push_back({"setText", id, text});
    return TextFields::setText(id, std::move(text));
}

void TextFieldsDouble::setKeyboardFocus(TextFieldId id) {
    calls_.push_back({"setKeyboardFocus", id, {}});
    TextFields::setKeyboardFocus(id);
}

bool TextFieldsDouble::replaceText(std::string text) {
    if (!keyboardFocus()) return false;
    edit(EditKey::SelectAll);
    // type would accept empty text without touching the selection, so clearing the field needs
    // Backspace.
    if (text.empty()) return edit(EditKey::Backspace);
    return type(text);
}

}  // namespace engine
