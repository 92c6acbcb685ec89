#pragma once
// VLRateDialogue: the action module that asks for a rating. `new(params)`, where rating is
// possible (VLRate's canRate), pushes and starts the rating content
// (VLContents.VLContentRating, by its module path) with {rateAlert, stylesheet} of the
// parameters on `contentStack`, or, without one, on the module's own stack (made and started the
// first time: later dialogues open on top of earlier ones); where rating is impossible it shows
// the parameters' `errorAlert` as a native alert without a listener (nothing without one). It
// returns canRate. The module's field `contentStack` is its own stack (nil until needed).
//
// ErrorAlert is the error-alert record of the rating flow's dialogues: `title`, `message` and
// the one `button` (default "Close"), each a translation key or a plain text.
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "vllibrary/VLContentStack.hpp"

namespace engine {
class App;
}

namespace vl {

struct ErrorAlert {
    std::string title{}, message{};
    std::string button = "Close";
    static void schema(Schema<ErrorAlert>& s);
};
// The translated alert with its one button and no listener.
void showErrorAlert(engine::App& app, const ErrorAlert& alert);

struct RateDialogueParams {
    std::shared_ptr<ContentStack> contentStack{};
    Value rateAlert{}, stylesheet{};  // handed to the rating content as they are
    std::optional<ErrorAlert> errorAlert{};
    static void schema(Schema<RateDialogueParams>& s);
};

class RateDialogue : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(RateDialogue);

    // The rating content, or the error alert; whether rating is possible.
    bool open(const RateDialogueParams& params);
    const std::shared_ptr<ContentStack>& contentStack() const { return stack_; }

private:
    std::shared_ptr<ContentStack> stack_;
};

}  // namespace vl
