// The text fields over the engine's text-field double (the player scripted through the
// service's own typing and submitting), with touches through the real touch path: the password
// mask by UTF-8 characters, the whitespace rules while editing and after, the byte limit in the
// native field too, a line feed ending the editing, a touch anywhere ending it once, the back
// key, a stop while editing, an onStartCallback that takes over, and the highlighted field's lift
// into its pop-up and back (with and without highlight parameters). The window test of typing
// into a field is WidgetWindow.ATextFieldTakesWhatIsTyped (tests/vllibrary/WidgetWindowTest.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/input/KeyInput.hpp"
#include "engine/platform/TextFields.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTextField/VLTextField.hpp"
#include "vllibrary/VLTextField/VLTextFieldHighlighted.hpp"
#include "vllibrary/VLTextField/VLTextFieldInputHighlightPopup.hpp"

namespace {

using vl::Value;
using vl::VLTextField;

// Field puts its text field at this point and touchField taps the same point, so a test that makes
// a field elsewhere has to tap for itself.
constexpr double kX = 160, kY = 240;

// The app is declared first because the keyboard double and the finger are built from it, and the
// field, declared last, is destroyed before them. The callbacks hold this, so a Field must stay
// where it was made.
struct Field {
    testing_support::TestApp t;
    std::shared_ptr<engine::TextFieldsDouble> keyboard = std::make_shared<engine::TextFieldsDouble>(*t);
    testing_support::Finger finger{*t};
    std::vector<std::string> edits, submits;
    std::shared_ptr<VLTextField> field;

    // Position, width, size, group and callback are overwritten here, so a test can usefully pass
    // only the remaining parameters. The keyboard double is put into the app before the field is
    // made, so that the editing goes through it and native() can read the result.
    explicit Field(vl::TextFieldParams p = {}, bool highlighted = false) {
        t->console().capture();
        t->put<engine::TextFields>(keyboard);
        p.x = kX;
        p.y = kY;
        p.width = 200;
        p.size = 16;
        p.group = t->get<engine::Display>().stage();
        p.callback = [this](const std::string& s) { edits.push_back(s); };
        // The test's own submit callback is copied before the member is replaced, and captured by
        // value because p is gone once the constructor returns. The wrapper records the text first
        // and then passes the call on.
        auto submit = p.onSubmitCallback;
        p.onSubmitCallback = [this, submit](const std::shared_ptr<VLTextField>& f, const std::string& s) {
            submits.push_back(s);
            if (submit) submit(f, s);
        };
        if (highlighted) field = vl::VLTextFieldHighlighted::create(*t, std::move(p));
        else field = VLTextField::create(*t, std::move(p));
        // Tests begin with a started field; after gameObject_stop a touch no longer opens the
        // keyboard.
        field->gameObject_start();
    }
    void frames(int n = 1) { t->runtime().advanceFrames(n); }
    void touchField() { finger.tap(kX, kY); }
    // Returns the first text object in the text area, which is what the player sees rather than
    // the stored text. The question mark makes a comparison fail readably when nothing is drawn.
    std::string drawn() const {
        for (const auto& c : field->textArea()->children())
            if (auto text = std::dynamic_pointer_cast<engine::Text>(c)) return text->text();
        return "?";
    }
    // The placeholder keeps a missing native field apart from one that is open and empty.
    std::string native() const { return keyboard->text(field->nativeTextField()).value_or("(none)"); }
    std::size_t backListeners() { return t->get<vl::BackKeyListeners>().getSharedInstance()->listeners().size(); }
};

TEST(TextField, APasswordDrawsOneStarACharacter) {
    // The text is four bytes but three characters, since the accented letter takes two, so three
    // stars are expected.
    Field f({.text = "p\xC3\xA9!", .isPasswordField = true});
    EXPECT_EQ(f.drawn(), "***");
    f.touchField();
    ASSERT_TRUE(f.field->nativeTextField());
    EXPECT_TRUE(f.keyboard->field(f.field->nativeTextField())->options.secure);
    EXPECT_EQ(f.native(), "p\xC3\xA9!") << "the native field edits the real text";
    // The search is for the start of the password, so a line holding only that part fails as well.
    // Capturing began before the field was made, which covers its creation too.
    for (const auto& line : f.t->console().lines()) EXPECT_EQ(line.find("p\xC3\xA9"), std::string::npos);
}

TEST(TextField, TrimmingCollapsesWhileEditingAndTrimsTheEndsAfter) {
    Field f({.trimWhitespace = true});
    f.touchField();
    EXPECT_TRUE(f.field->isEditing());
    EXPECT_FALSE(f.field->textArea()->isVisible()) << "the native field shows instead";
    // While editing, the leading spaces go but the one at the end stays, or a player could not
    // type a second word. The cleaned text is also written back into the native field.
    f.keyboard->type("  word ");
    f.frames();
    EXPECT_EQ(f.native(), "word ");
    EXPECT_EQ(f.field->text(), "word ");
    EXPECT_EQ(f.edits.back(), "word ");
    f.keyboard->submit();
    f.frames();
    // The submit still carries the trailing space; the stored text loses it when the editing ends.
    EXPECT_EQ(f.submits, (std::vector<std::string>{"word "}));
    EXPECT_EQ(f.field->text(), "word");
    EXPECT_FALSE(f.field->isEditing());
    EXPECT_TRUE(f.field->textArea()->isVisible());
}

TEST(TextField, ALongerTextIsCutInTheNativeFieldToo) {
    Field f({.maxLength = 5});
    f.touchField();
    // Ten bytes against a limit of five leave the first five, in the native field as well as in
    // the stored text.
    f.keyboard->replaceText("strawberry");
    f.frames();
    EXPECT_EQ(f.native(), "straw");
    EXPECT_EQ(f.field->text(), "straw");
    // A cut never splits a character: "ééé" is six bytes, five hold two whole ones.
    f.keyboard->replaceText("\xC3\xA9\xC3\xA9\xC3\xA9");
    f.frames();
    EXPECT_EQ(f.field->text(), "\xC3\xA9\xC3\xA9");
}

TEST(TextField, ALineFeedEndsTheEditingWithoutTakingTheText) {
    Field f;
    f.touchField();
    f.keyboard->type("hello");
    f.frames();
    // The event is handed straight to the handler, so the editing must be over when the call
    // returns, with no frame run in between. The submit carries the text the field already had
    // from the earlier typing.
    f.field->handlerFunction({f.field->nativeTextField(), "editing", "hello\nworld"});
    EXPECT_FALSE(f.field->isEditing());
    EXPECT_EQ(f.field->text(), "hello");
    EXPECT_EQ(f.submits, (std::vector<std::string>{"hello"}));
    EXPECT_EQ(f.keyboard->keyboardFocus(), 0u);
}

TEST(TextField, ATouchAnywhereEndsTheEditingOnce) {
    Field f;
    f.touchField();
    f.keyboard->type("abc");
    f.frames();
    f.finger.tap(20, 460);  // far from the field
    // The extra frames give a second ending time to show up as a second submit.
    f.frames(3);
    EXPECT_EQ(f.submits, (std::vector<std::string>{"abc"}));
    EXPECT_FALSE(f.field->nativeTextField());
    // The stage's touch focus must be given back, so that later touches are routed normally again.
    EXPECT_EQ(f.t->get<engine::Display>().stage()->focus(), nullptr);
    // The next touch on the field edits again.
    f.touchField();
    EXPECT_TRUE(f.field->nativeTextField());
}

TEST(TextField, TheBackKeyEndsTheEditingAndLeavesTheStack) {
    Field f;
    // The count is taken before the editing starts because only the difference matters, whatever
    // else listens.
    const std::size_t before = f.backListeners();
    f.touchField();
    EXPECT_EQ(f.backListeners(), before + 1);
    // The key is only queued here; the listener hears it when the next frame runs.
    f.t->get<engine::KeyInput>().queue("back", engine::KeyPhase::Up);
    f.frames();
    EXPECT_EQ(f.submits.size(), 1u);
    EXPECT_FALSE(f.field->isEditing());
    EXPECT_EQ(f.backListeners(), before);
}

TEST(TextField, StoppingWhileEditingClosesTheNativeFieldWithoutASubmit) {
    Field f;
    f.touchField();
    f.field->gameObject_stop();
    EXPECT_FALSE(f.field->nativeTextField());
    EXPECT_EQ(f.keyboard->keyboardFocus(), 0u);
    EXPECT_TRUE(f.submits.empty());
    // The drawn text was hidden when the editing began, and after a stop it is still hidden,
    // unlike after a submit.
    EXPECT_FALSE(f.field->textArea()->isVisible());
    f.touchField();
    EXPECT_FALSE(f.field->nativeTextField()) << "a stopped field does not edit";
}

TEST(TextField, AnOnStartCallbackThatAnswersTrueTakesOver) {
    int starts = 0;
    // The comma expression counts the call and then answers true. The field counts as editing from
    // then on, but opening the native field is left to the callback's owner.
    Field f({.onStartCallback = [&](const std::shared_ptr<VLTextField>&) { return ++starts, true; }});
    f.touchField();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(f.field->isEditing());
    EXPECT_FALSE(f.field->nativeTextField());
    f.touchField();  // no native field yet: the touch does not end the editing
    EXPECT_TRUE(f.field->isEditing());
    // Once the native field exists, the next touch ends the editing and submits in the usual way.
    f.field->addEditableTextField();
    f.touchField();
    EXPECT_FALSE(f.field->isEditing());
    EXPECT_EQ(f.submits.size(), 1u);
}

TEST(TextFieldHighlighted, LiftsIntoItsPopUpOpensTheKeyboardThenAndComesBack) {
    Field f;  // its App, its keyboard; the highlighted field is made below
    auto stack = vl::ContentStack::create(*f.t);
    stack->gameObject_start();
    // The scene is the field's parent before the lift, and the one it must be returned to.
    auto scene = engine::Group::create();
    f.t->get<engine::Display>().stage()->insert(0, scene);
    vl::TextFieldParams p;
    p.x = kX;
    p.y = 400;
    p.width = 200;
    p.size = 16;
    p.group = scene;
    p.highlightTextFieldParams = vl::HighlightTextFieldParams{.contentStack = stack};
    std::vector<std::string> submits;
    p.onSubmitCallback = [&](const std::shared_ptr<VLTextField>&, const std::string& s) { submits.push_back(s); };
    auto field = vl::VLTextFieldHighlighted::create(*f.t, std::move(p));
    field->gameObject_start();
    f.finger.tap(kX, 400);
    ASSERT_TRUE(field->textFieldInputHolder());
    // This pointer keeps the pop-up alive, so its alpha can still be read after it has left the
    // stack.
    auto popup = field->textFieldInputHolder();
    EXPECT_EQ(field->parent(), popup.get()) << "lifted into the pop-up";
    EXPECT_FALSE(field->nativeTextField()) << "the keyboard waits for the move";
    // The field moves from y 400 to y 100 within these 170 ms, and the native field opens only
    // once the move is done.
    f.t->runtime().advanceTime(170);
    EXPECT_DOUBLE_EQ(field->x(), 160);
    EXPECT_DOUBLE_EQ(field->y(), 100) << "screenTop + 100";
    ASSERT_TRUE(field->nativeTextField());
    EXPECT_EQ(f.keyboard->keyboardFocus(), field->nativeTextField());
    f.keyboard->type("Nimbo");
    f.keyboard->submit();
    f.frames();
    EXPECT_EQ(submits, (std::vector<std::string>{"Nimbo"}));
    // The field changes parent in the frame of the submit, before it has moved back; its old y of
    // 400 is reached only after another 170 ms.
    EXPECT_EQ(field->parent(), scene.get()) << "back in its parent";
    f.t->runtime().advanceTime(170);
    EXPECT_DOUBLE_EQ(field->y(), 400);
    EXPECT_DOUBLE_EQ(popup->alpha(), 0);
    EXPECT_TRUE(stack->isEmpty()) << "the pop-up left the stack";

    // Without highlight parameters it edits in place.
    auto plain = vl::VLTextFieldHighlighted::create(*f.t, {.x = kX, .y = 60, .group = scene});
    plain->gameObject_start();
    f.finger.tap(kX, 60);
    EXPECT_TRUE(plain->nativeTextField());
    EXPECT_EQ(plain->parent(), scene.get());
}

TEST(TextField, TheModulesMakeFieldsFromRecords) {
    Field f;
    const Value package = vl::require(*f.t, vl::modules::VLTextFieldPackage);
    // Both module names give the same object, so a field made through one is the same kind as
    // through the other.
    EXPECT_EQ(vl::objectOf(package), vl::objectOf(vl::require(*f.t, vl::modules::VLTextField::VLTextField)));
    Value submitted;
    // The maker takes only the record, while the methods below need the made field as their first
    // argument. The submit callback gets the field first and the text second, hence index 1.
    const Value made = package.get("new").call({Value::record(
        {{"x", 100}, {"y", 100}, {"text", "hi"}, {"onSubmitCallback", vl::Function([&](const vl::Args& args) {
                                                      submitted = args.at(1);
                                                      return Value();
                                                  })}})});
    made.get("gameObject_start").call({made});
    made.get("setText").call({made, Value("hello")});
    EXPECT_EQ(made.get("text"), Value("hello"));
    EXPECT_EQ(made.get("textField").get("width"), Value(100));
    made.get("addEditableTextField").call({made});
    EXPECT_FALSE(made.get("nativeTextField").isNil());
    // This is called without the field, unlike the methods above, because the closure already
    // knows it. It ends the editing and submits the current text.
    made.get("cancelInputTextClosure").call({});
    EXPECT_EQ(submitted, Value("hello"));
}

}  // namespace
