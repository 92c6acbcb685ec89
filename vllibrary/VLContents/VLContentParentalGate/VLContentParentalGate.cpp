/*
 * Builds the gate's sum, keypad and close button from a stylesheet, and turns key presses into one
 * of three endings. `create` draws the numbers and resolves the stylesheet before `build` runs,
 * since the question text and all the styles depend on them. The typed digits are the state the
 * keys share: digits and erase change them, and the second digit compares them with the answer.
 * Every ending goes through the popup's `finish`, with or without a callback. Start and stop are
 * paired around two back-key holds, the opening lock and the listener.
 */
#include "vllibrary/VLContents/VLContentParentalGate/VLContentParentalGate.hpp"

#include <cstdio>

#include "engine/App.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLContents/VLContentParentalGate/VLContentParentalGateDefaultData.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLWidget/ButtonOld.hpp"

namespace vl {

namespace {
constexpr const char* kParentalGateModule = "VLContentParentalGate";

// The keypad's offsets; a field left out keeps the keypad's own default.
struct KeypadOffsets {
    // These apply to a caller's stylesheet that lacks the offsets; the default stylesheet sets 55,
    // 55 and -50 itself.
    double xOffset = 80, yOffset = 70, initialY = -60;
    static void schema(Schema<KeypadOffsets>& s) {
        s.field("xOffset", &KeypadOffsets::xOffset).field("yOffset", &KeypadOffsets::yOffset);
        s.field("initialY", &KeypadOffsets::initialY);
    }
};

}  // namespace

void ParentalGateParams::schema(Schema<ParentalGateParams>& s) {
    using P = ParentalGateParams;
    s.field("stylesheet", &P::stylesheet).field("onRightAnswerEvent", &P::onRightAnswerEvent);
    s.field("onWrongAnswerEvent", &P::onWrongAnswerEvent).field("onCloseEvent", &P::onCloseEvent);
}

// Building happens here and not in the constructor because the build steps take weak pointers to
// the gate, which need a shared pointer to exist already.
std::shared_ptr<ContentParentalGate> ContentParentalGate::create(engine::App& app,
                                                                 const std::shared_ptr<ContentStack>& stack,
                                                                 ParentalGateParams params) {
    auto gate = addFeaturesTo(std::make_shared<ContentParentalGate>(app));
    gate->keepStack(stack);
    gate->params_ = std::move(params);
    auto& random = app.random();
    gate->correctAnswer_ = static_cast<int>(random.integer(10, 99));
    // The upper bound of answer - 1 keeps the second summand at 1 or more, and the answer's
    // minimum of 10 keeps this range from being empty. With answer 42 and first 7 the question
    // reads "07 + 35 = ".
    gate->first_ = static_cast<int>(random.integer(1, gate->correctAnswer_ - 1));
    std::weak_ptr<ContentParentalGate> weak = gate;
    // The gate owns this function, so a strong pointer inside it would keep the gate alive for
    // ever. It is stored as one Value because removing the back-key listener has to pass the same
    // one that was inserted.
    gate->finishAction_ = Value(Function([weak](const Args&) {
        if (auto self = weak.lock()) self->finish(nullptr);
        return Value();
    }));
    gate->stylesheet_ = stylesheetParam(app, gate->params_.stylesheet, parentalGate::defaultData(app).get("stylesheet"));
    gate->build();
    return gate;
}

void ContentParentalGate::build() {
    const Value& sheet = stylesheet_;
    buildShape(sheet);
    const Where where{&app().console(), kParentalGateModule, "new"};
    const Value images = sheet.get("images");
    // The size that was really used comes back, as the close button is placed from it further
    // down.
    const auto box = parentalGate::insertBox(app(), *boxGroup(), sheet, {}, where);

    auto answer = engine::Group::create();
    placeFromStylesheet(*answer, sheet, "Answer", where);
    // Stays 0 without an `answerBox` image, and the question then ends at the answer's own x.
    double holderWidth = 0;
    if (auto holder = parentalGate::sheetFrame(app(), sheet, images.get("answerBox"), where)) {
        holderWidth = holder->width();
        answer->insert(holder);
    }
    answerText_ = VLStyle::newText(app(), {.style = "AnswerText", .styleSheet = sheet, .label = ""});
    placeFromStylesheet(*answerText_, sheet, "AnswerText", where);
    answer->insert(answerText_);
    boxGroup()->insert(answer);

    // Two summands of at most two digits make 10 characters and the terminator, well within the
    // 32.
    char question[32];
    std::snprintf(question, sizeof question, "%02d + %02d = ", first_, correctAnswer_ - first_);
    question_ = VLStyle::newText(app(), {.style = "AnswerText", .styleSheet = sheet, .label = question});
    double right = answer->x() - holderWidth / 2, y = answer->y();
    // The default stylesheet has no `Question` position, so there the question ends at the
    // holder's left edge: with Answer at x = 40 and a holder 60 wide, at 40 - 30 = 10.
    if (sheet.get("positions").get("Question").isTable()) {
        placeFromStylesheet(*question_, sheet, "Question", where);
        right = question_->x();
        y = question_->y();
    }
    // A text is placed by its centre, so half its width is taken off to put its right edge at
    // `right`. A right edge of 10 and a width of 100 give x = -40.
    question_->setPosition(right - question_->width() / 2, y);
    boxGroup()->insert(question_);

    buildKeypad(where);

    parentalGate::insertTitle(app(), *boxGroup(), sheet, "VLContentParentalGate Title", where);

    std::weak_ptr<ContentParentalGate> weak = std::static_pointer_cast<ContentParentalGate>(popupSelf());
    auto config = std::make_shared<ButtonOldConfig>();
    config->style = sheet.get("button").get("CloseButton");
    config->onRelease = [weak](const engine::GroupPtr&, const engine::TouchEvent&) {
        if (auto self = weak.lock()) self->pressClose();
    };
    close_ = newButtonOld(app(), std::move(config));
    // y grows downwards, so the top edge is at -height / 2. The default box of 220 by 300 puts the
    // button at (105, -145).
    close_->setPosition(box.width / 2 - 5, -box.height / 2 + 5);
    boxGroup()->insert(close_);
}

// Places the twelve-cell grid with x = 0 on the middle column. Each key's handler goes through the
// public press methods, so a call from code and a touch act alike.
void ContentParentalGate::buildKeypad(const Where& where) {
    const Value& sheet = stylesheet_;
    const auto offsets = fromValue<KeypadOffsets>(sheet.get("answerNumbersOffsets"), where);
    std::weak_ptr<ContentParentalGate> weak = std::static_pointer_cast<ContentParentalGate>(popupSelf());
    // Makes one key and inserts it; the caller sets its position. The handler copies `weak` and
    // `press` because it outlives this method, and holds only a weak pointer since the gate holds
    // the button. Locking it keeps the gate alive until the press has been handled.
    auto key = [&](const Value& style, std::optional<std::string> label, std::function<void(ContentParentalGate&)> press,
                   std::optional<engine::widget::ButtonExtraContent> extra = std::nullopt) {
        auto config = std::make_shared<ButtonOldConfig>();
        config->style = style;
        config->label = std::move(label);
        config->extraContent = std::move(extra);
        config->onRelease = [weak, press](const engine::GroupPtr&, const engine::TouchEvent&) {
            if (auto self = weak.lock()) press(*self);
        };
        auto button = newButtonOld(app(), std::move(config));
        boxGroup()->insert(button);
        return button;
    };
    const Value numberStyle = sheet.get("button").get("AnswerNumber");
    auto digitKey = [&](int digit, double x, double y) {
        auto button = key(numberStyle, std::to_string(digit), [digit](ContentParentalGate& g) { g.pressDigit(digit); });
        button->setPosition(x, y);
        digits_[static_cast<std::size_t>(digit)] = button;
    };
    for (int digit = 9; digit >= 1; --digit) {
        // Digit 6 gives row (9 - 6) / 3 = 1 and column (6 - 1) % 3 = 2, so with the default
        // offsets it sits at (55, -50 + 55) = (55, 5).
        const int row = (9 - digit) / 3, column = (digit - 1) % 3;  // column 2 is the right one
        digitKey(digit, offsets.xOffset * (column - 1), offsets.initialY + row * offsets.yOffset);
    }
    // The fourth row, below 1 2 3: by default -50 + 3 * 55 = 115.
    const double bottom = offsets.initialY + 3 * offsets.yOffset;
    digitKey(0, 0, bottom);

    auto erase = [](ContentParentalGate& g) { g.pressErase(); };
    // The default stylesheet has no `EraseButton` style and takes the second branch, a number key
    // without a label that shows the image. With neither, `erase_` stays null, hence the check
    // before it is placed.
    if (const Value style = sheet.get("button").get("EraseButton"); style.isTable()) {
        erase_ = key(style, std::nullopt, erase);
    } else if (auto mark = parentalGate::sheetFrame(app(), sheet, sheet.get("images").get("eraseButton"), where)) {
        engine::widget::ButtonExtraContent extra;
        extra.normal = engine::widget::ButtonContent{.group = mark};
        erase_ = key(numberStyle, std::nullopt, erase, extra);
    }
    if (erase_) erase_->setPosition(offsets.xOffset, bottom);
}

// Compares text, not numbers. The answer is between 10 and 99, so its text has exactly the two
// characters that can be typed.
bool ContentParentalGate::checkAnswer(const std::string& answer) const { return answer == std::to_string(correctAnswer_); }

void ContentParentalGate::pressDigit(int digit) {
    // The length test ignores a third digit even if the gate is still active, so the answer is
    // judged once. It comes before the sound, so an ignored press is silent.
    if (!active() || typed_.size() >= kAnswerLength) return;
    playButtonSound();
    typed_ += static_cast<char>('0' + digit);
    setTextOf(*answerText_, typed_);
    // With answer 42, "4" returns here; "42" goes on to the right-answer callback and "43" to the
    // wrong-answer one.
    if (typed_.size() < kAnswerLength) return;
    end(checkAnswer(typed_) ? params_.onRightAnswerEvent : params_.onWrongAnswerEvent);
}

void ContentParentalGate::pressErase() {
    if (!active()) return;
    playButtonSound();
    // Tested after the sound: erasing with nothing typed still clicks but changes nothing.
    if (typed_.empty()) return;
    typed_.pop_back();
    setTextOf(*answerText_, typed_);
}

void ContentParentalGate::pressClose() {
    if (!active()) return;
    playButtonSound();
    end(params_.onCloseEvent);
}

void ContentParentalGate::end(const std::function<void()>& callback) { finish(nullptr, callback); }

// The lock must be held before `open` gets its releaser: a releaser that ran first would find
// nothing held and do nothing, and the later hold would then stay.
void ContentParentalGate::gameObject_onStart(const Args& args) {
    auto stack = stackOr(args.empty() ? nullptr : args[0].asObjectOf<ContentStack>());
    auto keys = app().get<BackKeyListeners>().getSharedInstance();
    openingLock_.hold(app());
    open(stack, {.unlockOnScaleCancel = true, .onScaleEnd = openingLock_.releaser(app())});
    // Goes in while the opening lock is still held. The flag records that there is a listener to
    // remove.
    keys->insertBackKeyListener(finishAction_);
    backKeyListening_ = true;
}

void ContentParentalGate::gameObject_onStop(const Args&) {
    stopped();
    // A gate stopped before its box has finished growing may still hold the opening lock, and
    // without this the back key could stay locked after the gate is gone.
    openingLock_.release(app());
}

// The flag makes this do nothing before a start or on a second call, so the listener is removed
// once for each time it was inserted.
void ContentParentalGate::removeBackKeyHandling() {
    if (!backKeyListening_) return;
    backKeyListening_ = false;
    app().get<BackKeyListeners>().getSharedInstance()->removeBackKeyListener(finishAction_);
}

void ContentParentalGate::bind(Binder<ContentParentalGate>& b) {
    using C = ContentParentalGate;
    b.name(kParentalGateModule).include<engine::Group>().include<GameObject>().include<PopupContent>();
    PopupContent::bindFinish(b);
    b.method("checkAnswer", &C::checkAnswer)
        .property("correctAnswer", [](const C& c) { return c.correctAnswer(); })
        .property("answerText", [](const C& c) { return c.answerText(); })
        .property("stylesheet", [](const C& c) { return c.stylesheet(); });
}

engine::DisplayObjectPtr ContentParentalGateModule::newContent(const std::shared_ptr<ContentStack>& stack,
                                                                const Args& args) {
    const Where where{&app().console(), kParentalGateModule, "new"};
    const Value params = args.empty() ? Value() : args[0];
    auto gate = ContentParentalGate::create(app(), stack, fromValue<ParentalGateParams>(params, where));
    // Params given as a table without a stylesheet receive the one the gate resolved; a stylesheet
    // already there is left as it is.
    if (params.isTable() && params.get("stylesheet").isNil()) params.set("stylesheet", gate->stylesheet());
    return gate;
}

void ContentParentalGateModule::bind(Binder<ContentParentalGateModule>& b) {
    b.name(kParentalGateModule).function("new", [](ContentParentalGateModule& m, const std::shared_ptr<ContentStack>& stack, Args args) {
        return m.newContent(stack, args);
    });
}

VL_REGISTER_MODULE(modules::VLContents::VLContentParentalGate::VLContentParentalGate,
                   moduleValue<ContentParentalGateModule>);

}  // namespace vl
