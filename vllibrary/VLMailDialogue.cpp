/*
 * Asks the player about a prepared mail and reports the choice. open shows either alert and
 * returns at once; the choice arrives later through the alert's listener, which turns the clicked
 * label into an Answer and passes it to answer. The raw mail-alert record travels along with the
 * listener, because answer parses it afresh and posts that same record to the interaction centre.
 */
#include "vllibrary/VLMailDialogue.hpp"

#include <memory>
#include <vector>

#include "engine/App.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLMail.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRating.hpp"

namespace vl {

namespace {
constexpr const char* kMailHitCategory = "VL-General";

MailAlert mailAlertOf(engine::App& app, const Value& record) {
    return fromValue<MailAlert>(record, Where{&app.console(), "VLMailDialogue", "new"});
}
}  // namespace

void MailAlert::schema(Schema<MailAlert>& s) {
    s.field("title", &MailAlert::title).field("message", &MailAlert::message);
    s.field("mailButton", &MailAlert::mailButton).field("mailLaterButton", &MailAlert::mailLaterButton);
    s.field("mailCancelButton", &MailAlert::mailCancelButton).field("mail", &MailAlert::mail);
}

void MailDialogueParams::schema(Schema<MailDialogueParams>& s) {
    s.field("mailAlert", &MailDialogueParams::mailAlert).field("errorAlert", &MailDialogueParams::errorAlert);
}

std::string MailDialogue::hitAction(const MailAlert& alert) { return "Mail " + alert.mail.get("subject").stringOr(""); }

bool MailDialogue::open(const MailDialogueParams& params) {
    const bool possible = app().get<Mail>().canMail();
    if (possible) {
        const MailAlert alert = mailAlertOf(app(), params.mailAlert);
        const auto& i18n = app().get<VLI18n>();
        // This order is relied on below: labels[0] is read as never, labels[1] as later, and what
        // remains as ok.
        std::vector<std::string> labels = {i18n.t(alert.mailCancelButton), i18n.t(alert.mailLaterButton),
                                           i18n.t(alert.mailButton)};
        // The weak pointer keeps an open alert from holding the module alive.
        std::weak_ptr<MailDialogue> weak = std::static_pointer_cast<MailDialogue>(shared_from_this());
        // params is a reference that may end before the player answers, so the listener captures
        // its own Value.
        const Value record = params.mailAlert;
        app().get<engine::NativeUi>().showAlert(
            i18n.t(alert.title), i18n.t(alert.message), labels,
            {weak, [weak, labels, record](const engine::AlertAnswer& a) {
                 auto self = weak.lock();
                 Answer answer = Answer::Later;
                 // Alert indices count from 1, hence the shift when reading labels. A dismissal or
                 // an index out of range leaves the answer at Later.
                 if (a.clicked && a.index >= 1 && a.index <= static_cast<int>(labels.size())) {
                     const std::string& label = labels[static_cast<std::size_t>(a.index - 1)];
                     answer = label == labels[0] ? Answer::Never : label == labels[1] ? Answer::Later : Answer::Ok;
                 }
                 self->answer(answer, record);
             }});
    } else if (params.errorAlert) {
        showErrorAlert(app(), *params.errorAlert);
    }
    // Posted as soon as the alert has been asked for, without waiting for the answer, and also
    // when no alert was shown.
    interaction::post(app(), interaction::kDisplayedMailDialogue, {Value(app().get<engine::WallClock>().now())});
    return possible;
}

void MailDialogue::answer(Answer answer, const Value& record) {
    const MailAlert alert = mailAlertOf(app(), record);
    auto& analytics = app().get<VLAnalytics>();
    switch (answer) {
        case Answer::Ok:
            // A composer that did not open leaves no trace: neither the post nor the hit is sent.
            if (app().get<Mail>().compose(alert.mail)) {
                interaction::post(app(), interaction::kAcceptedMail, {record});
                analytics.sendEventHit(kMailHitCategory, hitAction(alert), "Ok");
            }
            break;
        case Answer::Later: analytics.sendEventHit(kMailHitCategory, hitAction(alert), "Later"); break;
        case Answer::Never:
            interaction::post(app(), interaction::kRefusedMail, {record});
            analytics.sendEventHit(kMailHitCategory, hitAction(alert), "Never");
            break;
    }
}

void MailDialogue::bind(Binder<MailDialogue>& b) {
    b.name("VLMailDialogue").function("new", [](MailDialogue& d, const MailDialogueParams& params) {
        return d.open(params);
    });
}

VL_REGISTER_MODULE(modules::VLMailDialogue, moduleValue<MailDialogue>);

}  // namespace vl
