// The text box over the native text fields' double: the drawn text (wrapping, empty lines, the
// password mask), editing by touch and keyboard, the length limit on whole characters, and a
// password that never reaches the console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/TextFields.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLTextBox.hpp"

namespace {

using vl::VLTextBox;

struct Box {
    testing_support::TestApp t;
    std::shared_ptr<engine::TextFieldsDouble> fields = std::make_shared<engine::TextFieldsDouble>(*t);
    engine::Stage& stage = *t->get<engine::Display>().stage();
    std::vector<std::string> edits;
    int submits = 0, starts = 0;
    std::shared_ptr<VLTextBox> box;

    // On the device whose platform is `platform` (the device facts' double).
    explicit Box(vl::TextBoxParams p = {}, const std::string& platform = "linux") {
        t->console().capture();
        t->get<engine::DeviceInfo>().facts().platformName = platform;
        t->put<engine::TextFields>(fields);
        p.x = 160;
        p.y = 240;
        p.width = 200;
        p.size = 16;
        p.group = t->get<engine::Display>().stage();
        p.callback = [this](const std::string& s) { edits.push_back(s); };
        p.onSubmitCallback = [this](VLTextBox&, const std::string&) { ++submits; };
        p.onStartEditing = [this] { ++starts; };
        box = VLTextBox::create(*t, std::move(p));
    }
    void frame() { t->runtime().advanceFrames(1); }
    // A rectangle at the bottom of the stage that counts the touches reaching it.
    void underneath(double x, double y, double w, double h, int& touches) {
        auto below = engine::Rect::create(w, h);
        below->setPosition(x, y);
        (void)below->on<engine::TouchEvent>([&touches](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Began) ++touches;
            return true;
        });
        stage.insert(0, below);
    }
    void tap(double x, double y) {
        static engine::TouchId id = 1;
        t->get<engine::TouchInput>().touchBegan(id, x, y);
        t->get<engine::TouchInput>().touchEnded(id, x, y);
        ++id;
        frame();
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& c : box->textArea()->children())
            if (auto text = std::dynamic_pointer_cast<engine::Text>(c)) out.push_back(text->text());
        return out;
    }
    const engine::TextFieldState* native() const { return fields->field(box->nativeTextField()); }
};

TEST(TextBox, TheDrawnTextWrapsAndDropsEmptyLines) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"first\n\nsecond", {"first", "second"}},
        {"  one two", {"one two"}},
        {"a-very-long-compound-word-that-passes-the-box short", {"a-very-long-compound-word-that-passes-the-box ", "short"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Box b({.text = c.text});
        EXPECT_EQ(b.lines(), c.lines);
        // The background rectangle is first and alone for an empty text.
        EXPECT_TRUE(std::dynamic_pointer_cast<engine::Rect>(b.box->textArea()->child(0)));
        EXPECT_EQ(b.box->textArea()->numChildren(), c.lines.size() + 1);
    }
}

TEST(TextBox, APasswordShowsOneStarPerCharacterAndIsNeverLogged) {
    Box b({.isPasswordField = true, .text = "pa\xC3\xA7os"});  // five characters, one of two bytes
    EXPECT_EQ(b.lines(), std::vector<std::string>{"*****"});
    EXPECT_EQ(vl::passwordMask("\x80\xFF" "a"), "*") << "stray bytes count for nothing";
    b.tap(160, 240);
    ASSERT_TRUE(b.native());
    EXPECT_TRUE(b.native()->options.secure);
    EXPECT_FALSE(b.native()->options.multiline);
    b.fields->type("x9");
    b.frame();
    EXPECT_EQ(b.box->text, "pa\xC3\xA7osx9");
    EXPECT_EQ(b.lines(), std::vector<std::string>{"*******"});
    b.fields->pressReturn();
    b.frame();
    EXPECT_EQ(b.submits, 1);
    EXPECT_FALSE(b.t->console().contains("pa\xC3\xA7os"));
    EXPECT_FALSE(b.t->console().contains("x9"));
}

TEST(TextBox, TheLengthLimitCutsOnWholeCharacters) {
    struct Case {
        std::string typed;
        double maxLength;
        std::string kept;
    } cases[] = {
        {"abcde", 4, "abcd"},
        {"abc\xC3\xA9", 4, "abc"},         // the two-byte é does not fit: no half character
        {"ab\xE2\x82\xAC" "c", 5, "ab\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Box b({.maxLength = c.maxLength});
        b.tap(160, 240);
        b.fields->type(c.typed);
        b.frame();
        EXPECT_EQ(b.box->text, c.kept);
        EXPECT_EQ(b.fields->text(b.box->nativeTextField()), c.kept);
        ASSERT_FALSE(b.edits.empty());
        EXPECT_EQ(b.edits.back(), c.kept);
    }
}

TEST(TextBox, EditingStartsByATouchAndEndsByReturnOrAnotherTouch) {
    Box b({.text = "hi"});
    int belowTouches = 0;
    b.underneath(40, 40, 40, 40, belowTouches);

    b.tap(160, 240);
    EXPECT_TRUE(b.box->isEditing);
    EXPECT_EQ(b.starts, 1);
    ASSERT_TRUE(b.native());
    EXPECT_TRUE(b.native()->options.multiline);
    EXPECT_EQ(b.fields->keyboardFocus(), b.box->nativeTextField());
    EXPECT_FALSE(b.box->textArea()->isVisible());

    // Return in the multi-line box ends editing; the text keeps no line feed.
    b.fields->type("!");
    b.fields->pressReturn();
    b.frame();
    EXPECT_FALSE(b.box->isEditing);
    EXPECT_EQ(b.box->text, "hi!");
    EXPECT_EQ(b.submits, 1);
    EXPECT_EQ(b.fields->keyboardFocus(), 0u);
    EXPECT_TRUE(b.box->textArea()->isVisible());
    b.frame();
    EXPECT_EQ(b.submits, 1);

    // A touch elsewhere reaches what lies there; the next touch on the box edits again.
    b.tap(40, 40);
    EXPECT_EQ(belowTouches, 1);
    b.tap(160, 240);
    EXPECT_TRUE(b.box->isEditing);
    // While editing every touch comes to the box and ends the edit, once.
    b.tap(40, 40);
    EXPECT_EQ(belowTouches, 1);
    EXPECT_FALSE(b.box->isEditing);
    EXPECT_EQ(b.submits, 2);
    EXPECT_EQ(b.box->nativeTextField(), 0u);

    // remove takes everything away and submits nothing.
    b.tap(160, 240);
    b.box->remove();
    EXPECT_EQ(b.submits, 2);
    EXPECT_TRUE(b.fields->fields().empty());
    EXPECT_EQ(b.stage.numChildren(), 1u);
}

TEST(TextBox, OnWindowsPhoneATouchNeverStartsEditing) {
    Box b({.text = "hi"}, "WinPhone");
    int belowTouches = 0;
    b.underneath(160, 240, 200, 40, belowTouches);

    b.tap(160, 240);  // on the text
    b.tap(160, 246);  // on the touch area, below the text's lines
    EXPECT_FALSE(b.box->isEditing);
    EXPECT_EQ(b.starts, 0);
    EXPECT_EQ(b.box->nativeTextField(), 0u);
    EXPECT_EQ(belowTouches, 0) << "a touch on the box goes no further";
    b.tap(40, 40);
    EXPECT_EQ(belowTouches, 0);

    // Editing started by the box's own operation works as anywhere, ended from the keyboard.
    b.box->addEditableTextField();
    ASSERT_TRUE(b.native());
    b.fields->type("!");
    b.fields->pressReturn();
    b.frame();
    EXPECT_EQ(b.box->text, "hi!");
    EXPECT_EQ(b.submits, 1);
    EXPECT_EQ(b.starts, 0);
}

TEST(TextFields, TheEditorMovesAndDeletesByWholeCharacters) {
    engine::TextEditor e;
    e.setText("a\xC3\xA9" "b");  // a é b
    e.left(false);
    e.left(false);
    EXPECT_EQ(e.cursor(), 1u);
    e.right(true);
    EXPECT_EQ(e.selection(), (std::pair<std::size_t, std::size_t>{1, 3}));
    e.insert("e");
    EXPECT_EQ(e.text(), "aeb");
    e.backspace();
    e.deleteForward();
    EXPECT_EQ(e.text(), "a");
    e.setText("x\xE2\x82\xAC");
    e.backspace();
    EXPECT_EQ(e.text(), "x");
    e.selectAll();
    e.backspace();
    EXPECT_EQ(e.text(), "");
}

TEST(TextFields, EventsArriveOnALaterFrameAndALineFeedSubmitsASingleLineField) {
    testing_support::TestApp t;
    auto& fields = t->get<engine::TextFields>();
    std::vector<std::string> seen;
    auto id = fields.create({.text = "ab"}, [&](const engine::TextFieldEvent& e) { seen.push_back(e.phase + ":" + e.text); });
    EXPECT_FALSE(fields.type("x")) << "no field has the keyboard";
    fields.setKeyboardFocus(id);
    fields.type("c\nignored");
    EXPECT_TRUE(seen.empty());
    t->runtime().advanceFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"began:ab", "editing:abc", "submitted:abc"}));
    fields.remove(id);
    EXPECT_EQ(fields.keyboardFocus(), 0u);
}

}  // namespace
