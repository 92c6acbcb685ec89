#pragma once
// VLContentParentalGate: the adult check. A popup content (VLPopupContent) that shows a sum of
// two numbers, "07 + 35 = ", and a calculator keypad on which the player types the two-digit
// result; the caller learns whether the answer was right or wrong, or that the gate was closed.
//
// The question: the answer is drawn uniformly from 10 to 99 (the App's random source), the
// first summand from 1 to answer - 1, the second is the rest; each shows with at least two
// digits ("%02d + %02d = "), its right edge at the stylesheet's `Question` position, else at the
// answer holder's left edge.
//
// Layout of the box group, bottom first: the box (`Default`, `boxDimensions`), the `Header`
// border when the stylesheet has one, the `icon` image at `Icon`, the answer holder at `Answer`
// (the `answerBox` image with the typed digits over it, text style `AnswerText`), the question,
// the keypad, the `titleHolder` image at `TitleHolder`, the title ("VLContentParentalGate Title",
// translated, 300 wide, centred, at `Title`), and the close button at the box's top-right corner
// (width / 2 - 5, -height / 2 + 5). The keypad (`answerNumbersOffsets`: xOffset 80, yOffset 70,
// initialY -60 when absent): rows 7 8 9, 4 5 6 and 1 2 3 from y = initialY down, 0 at (0,
// initialY + 3 yOffset) and the erase key beside it at xOffset (button style `EraseButton`, else
// an `AnswerNumber` key showing the `eraseButton` image, else none).
//
// Keys: a digit plays the button sound and is appended; the second digit ends the gate, right
// (its text equals the answer's) or wrong (any other, a leading 0 too: no second try). Erase
// removes the last digit. Close ends it with onCloseEvent. Each ending closes the popup and, once
// it has left its stack, calls the caller's callback (none given: nothing). After the second
// digit the stack's touch lock swallows every press until the gate has gone.
//
// Opening: the popup animation, with a back-key lock of the gate's own from the start until the
// box has grown (or its growth was cancelled), so the back key is ignored meanwhile; then the
// stack's touch unlocks and `finish` becomes the top back-key listener: a back press closes the
// gate with no sound and no callback. deactivate removes that listener.
#include <functional>
#include <memory>
#include <string>

#include "engine/Binding.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLContents/VLContentParentalGate/VLContentParentalGateDefaultData.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"

namespace engine {
class App;
}

namespace vl {

struct ParentalGateParams {
    Value stylesheet{};  // a record, or a module path resolved through VLI18n; else the default data's
    std::function<void()> onRightAnswerEvent{}, onWrongAnswerEvent{}, onCloseEvent{};
    static void schema(Schema<ParentalGateParams>& s);
};

class ContentParentalGate : public PopupContent {
public:
    static constexpr double kTitleWidth = 300;
    static constexpr int kAnswerLength = 2;

    static std::shared_ptr<ContentParentalGate> create(engine::App& app, const std::shared_ptr<ContentStack>& stack,
                                                       ParentalGateParams params = {});
    explicit ContentParentalGate(engine::App& app) : PopupContent(app) {}
    std::string typeName() const override { return "VLContentParentalGate"; }
    VL_BOUND(ContentParentalGate);

    // True when `answer` is the decimal text of the answer.
    bool checkAnswer(const std::string& answer) const;
    // The keys, as the keypad runs them.
    void pressDigit(int digit);
    void pressErase();
    void pressClose();

    int correctAnswer() const { return correctAnswer_; }
    int firstSummand() const { return first_; }
    const std::string& typed() const { return typed_; }
    const Value& stylesheet() const { return stylesheet_; }
    const ParentalGateParams& params() const { return params_; }
    const engine::DisplayObjectPtr& answerText() const { return answerText_; }
    const engine::DisplayObjectPtr& question() const { return question_; }
    // The digit keys 0 to 9, by digit; the erase key (nullptr without one) and the close button.
    const engine::GroupPtr& digitKey(int digit) const { return digits_.at(static_cast<std::size_t>(digit)); }
    const engine::GroupPtr& eraseKey() const { return erase_; }
    const engine::GroupPtr& closeButton() const { return close_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

protected:
    void removeBackKeyHandling() override;

private:
    void build();
    void buildKeypad(const Where& where);
    void end(const std::function<void()>& callback);

    ParentalGateParams params_;
    Value stylesheet_;
    int correctAnswer_ = 0, first_ = 0;
    std::string typed_;
    engine::DisplayObjectPtr answerText_, question_;
    std::array<engine::GroupPtr, 10> digits_{};
    engine::GroupPtr erase_, close_;
    Value finishAction_;     // the back-key listener
    parentalGate::OpeningBackKeyLock openingLock_;
    bool backKeyListening_ = false;
};

// The module "vllibrary.VLContents.VLContentParentalGate.VLContentParentalGate": `new(stack, params)`.
class ContentParentalGateModule : public ModuleObject, public ContentFactory {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ContentParentalGateModule);
    engine::DisplayObjectPtr newContent(const std::shared_ptr<ContentStack>& stack, const Args& args) override;
};

}  // namespace vl
