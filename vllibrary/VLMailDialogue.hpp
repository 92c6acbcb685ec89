#pragma once
// VLMailDialogue: the action module that asks the player whether to write a prepared mail.
// `new(params)` with {mailAlert, errorAlert}: where a mail can be written (VLMail's canMail) it
// shows the mail alert, else the error alert when one is given (VLRateDialogue's ErrorAlert);
// in every case it then posts "displayedMailDialogue" with the current wall-clock time on the
// interaction centre, and it returns canMail.
//
// The mail alert: the translated `title` and `message` and three buttons in this order: never
// (`mailCancelButton`, required), later (`mailLaterButton`, default "Not now."), ok
// (`mailButton`, default "Let's do it!"), all translated. A clicked button is known by its label
// text, never before later before ok when two labels are equal; dismissing the alert counts as
// later. The event hits' action is "Mail " and the mail's `subject` (empty without one):
// - ok: the composer with `mail` (VLMail); only when it was shown, "acceptedMail" with the
//   mail-alert record and the hit ("VL-General", action, "Ok");
// - later: the hit "Later";
// - never: "refusedMail" with the mail-alert record and the hit "Never".
// The rating scheduler takes "acceptedMail" and "refusedMail" for a decline.
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "vllibrary/VLRateDialogue.hpp"

namespace engine {
class App;
}

namespace vl {

struct MailAlert {
    std::string title{}, message{};
    std::string mailButton = "Let's do it!";
    std::string mailLaterButton = "Not now.";
    std::string mailCancelButton{};
    Value mail{};  // VLMail's options
    static void schema(Schema<MailAlert>& s);
};

struct MailDialogueParams {
    Value mailAlert{};  // a MailAlert record, posted as it is
    std::optional<ErrorAlert> errorAlert{};
    static void schema(Schema<MailDialogueParams>& s);
};

class MailDialogue : public ModuleObject {
public:
    enum class Answer { Never, Later, Ok };

    using ModuleObject::ModuleObject;
    VL_BOUND(MailDialogue);

    // The mail alert, or the error alert; whether a mail can be written.
    bool open(const MailDialogueParams& params);
    // What the answer does (the alert's listener runs it).
    void answer(Answer answer, const Value& mailAlert);
    // "Mail " and the subject.
    static std::string hitAction(const MailAlert& alert);
};

}  // namespace vl
