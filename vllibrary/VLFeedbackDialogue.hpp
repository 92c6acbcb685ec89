#pragma once
// VLFeedbackDialogue: the action module that shows a native alert whose buttons run configured
// actions (the screening content's thank-you dialogue). `new(params)` shows the alert with the
// translated `title` and `message` (its percent-brace variables from `messageOptions`) and one
// button per entry of `actions`, in list order, labelled with the translated `buttonLabel`;
// when the alert ends, the entry of the clicked button runs (first button, first entry), or,
// when it was dismissed without a button, the entry under `cancel` (nothing without one). It
// returns true. A missing title, message or label stops with VLI18n's error for an empty key.
//
// An action entry is {config, params}: `config` a function (called with `params`) or an action
// module, by path or as a module value, whose `new` is called with `params` (runAction below,
// which the contents use too). Loading this module also loads VLRateDialogue and VLMail, the
// action modules the rating flow's dialogues name.
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"

namespace engine {
class App;
}

namespace vl {

// Runs an action: a function is called with `params`; a module path (loaded) or a module gets
// `new(params)`. Anything else prints a warning naming `caller` and does nothing. The result of
// the call, or nil.
Value runAction(engine::App& app, const Value& config, const Value& params, std::string_view caller);

struct DialogueAction {
    std::string buttonLabel{};
    Value config{}, params{};
    static void schema(Schema<DialogueAction>& s);
};

struct FeedbackDialogueParams {
    std::string title{}, message{};
    Value messageOptions{};
    std::vector<DialogueAction> actions{};  // the record's list part
    std::optional<DialogueAction> cancel{};
};
template <>
struct Convert<FeedbackDialogueParams> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isNil() || v.isTable(); }
    static FeedbackDialogueParams from(const Value& v, const Where& w);
};

class FeedbackDialogue : public ModuleObject {
public:
    explicit FeedbackDialogue(engine::App& app);
    VL_BOUND(FeedbackDialogue);

    // Shows the alert; true.
    bool open(const FeedbackDialogueParams& params);
};

}  // namespace vl
