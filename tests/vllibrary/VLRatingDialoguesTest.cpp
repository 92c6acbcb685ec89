// The rating flow's native dialogues over the native UI double: the feedback dialogue's button
// and cancel entries (functions and action modules by path), its translated texts; VLMail's
// attachments and whether the composer was shown; the mail dialogue's button order, each answer
// with its notification and hit (the composer shown or not, equal labels, a mail without a
// subject), and the error alert where no mail can be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/RatingTesting.hpp"
#include "vllibrary/VLContents/VLContentRating/VLContentRating.hpp"
#include "vllibrary/VLFeedbackDialogue.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLMail.hpp"
#include "vllibrary/VLMailDialogue.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using rating_testing::Lines;
using rating_testing::moduleOf;
using rating_testing::RatingApp;
using vl::Value;
namespace lib = vl::modules;

// ---- the feedback dialogue ----

TEST(VLFeedbackDialogue, TheClickedButtonOrTheCancelEntryRunsItsAction) {
    // withCancel adds the cancel entry, dismiss closes the alert without a button, and ran lists
    // the expected calls as the entry's name and its n.
    struct Case {
        const char* what;
        bool withCancel, dismiss;
        Lines ran;
    };
    for (const Case& c : {Case{"the button", true, false, {"ok 1"}}, Case{"dismissed", true, true, {"cancel 2"}},
                          Case{"dismissed without a cancel entry", false, true, {}}}) {
        RatingApp a;
        Lines ran;
        // Makes an action that records its name and the n it was given. As the two entries carry
        // different numbers, "ok 1" proves both that the right function ran and that it got its
        // own params.
        auto entry = [&ran](const char* name) {
            return vl::Function([&ran, name](const vl::Args& args) {
                ran.push_back(std::string(name) + " " + args.at(0).get("n").toString());
                return Value();
            });
        };
        // Entries in the list part of the table become buttons. The cancel entry goes into the
        // same table under a string key, so it adds no button and the alert shows OK alone.
        Value actions = Value::array({Value::record(
            {{"buttonLabel", "VLFeedback Default Thanks Dialogue Confirm"}, {"config", entry("ok")},
             {"params", Value::record({{"n", 1}})}})});
        if (c.withCancel)
            actions.set("cancel", Value::record({{"config", entry("cancel")}, {"params", Value::record({{"n", 2}})}}));
        // Opened through the module's dynamic "new", so the record's keys are read as a script
        // would pass them. The test below uses the typed open() instead.
        const Value result = moduleOf(a.app(), lib::VLFeedbackDialogue)
                                 .get("new")
                                 .call({Value::record({{"title", "VLFeedback Default Thanks Dialogue Title"},
                                                       {"message", "VLFeedback Default Thanks Dialogue Message"},
                                                       {"messageOptions", Value::record({{"appName", "Sky"}})},
                                                       {"actions", actions}})});
        // The result says that the alert was shown. It cannot tell the answer, which is not known
        // until later.
        EXPECT_EQ(result, Value(true)) << c.what;
        const engine::Alert* alert = a.ui->currentAlert();
        ASSERT_TRUE(alert) << c.what;
        EXPECT_EQ(alert->title, "Thank you!");
        // Title, message and button label are given as translation keys, and messageOptions fills
        // the appName placeholder with "Sky".
        EXPECT_EQ(alert->message, "Thank you for your opinion! It helps us make Sky better.");
        EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
        c.dismiss ? a.ui->dismissAlert() : a.ui->clickAlertButton(1);
        EXPECT_TRUE(ran.empty()) << c.what;  // the answer comes on the next frame
        a.app().runtime().advanceFrames(1);
        // A dismissal without a cancel entry runs nothing; in particular it does not fall back to
        // the button's action.
        EXPECT_EQ(ran, c.ran) << c.what;
    }
}

TEST(VLFeedbackDialogue, AnActionModuleByPathGetsItsParams) {
    RatingApp a;
    a.storePage(true);
    auto stack = vl::ContentStack::create(a.app());
    stack->gameObject_start();
    vl::FeedbackDialogueParams params{.title = "Rate?", .message = "Go to the store?"};
    // Here config is a module path instead of a function. The params carry the stack on which
    // VLRateDialogue has to open its popup, and finding the popup there proves that they arrived.
    params.actions.push_back({.buttonLabel = "Yes",
                              .config = Value(vl::libModule(a.app(), lib::VLRateDialogue)),
                              .params = Value::record({{"contentStack", Value(stack)}})});
    EXPECT_TRUE(a.app().get<vl::FeedbackDialogue>().open(params));
    // Clicked by its label, which also shows that a text that is no translation key reaches the
    // alert unchanged.
    a.ui->clickAlertButton("Yes");
    a.app().runtime().advanceFrames(1);
    ASSERT_EQ(stack->getAmountContents(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<vl::ContentRating>(stack->peekContent()));
}

// Title, message and each button label all go through the translator, which rejects an empty key.
// Each step leaves out exactly one of them, so the same error must come from three different
// places.
TEST(VLFeedbackDialogue, ATitleMessageOrLabelIsRequired) {
    RatingApp a;
    auto& dialogue = a.app().get<vl::FeedbackDialogue>();
    const std::string missing = "ERROR : VLI18n : translate - the key must be a non-empty text";
    EXPECT_EQ(testing_support::errorOf([&] { dialogue.open({.message = "m"}); }), missing);
    EXPECT_EQ(testing_support::errorOf([&] { dialogue.open({.title = "t"}); }), missing);
    // Title and message are valid here, so the error can only come from the entry with the empty
    // label.
    vl::FeedbackDialogueParams unlabelled{.title = "t", .message = "m"};
    unlabelled.actions.push_back({});
    EXPECT_EQ(testing_support::errorOf([&] { dialogue.open(unlabelled); }), missing);
    // All texts are translated before the alert is requested, so a bad label on the last button
    // does not leave a half-made dialogue on screen.
    EXPECT_TRUE(a.ui->shownAlerts().empty());
}

// ---- the mail composer ----

TEST(VLMail, AttachmentsBecomeAListFromTheSecondOn) {
    // Tables are shared and not copied with their Value, so insertAttachment can change options in
    // place even though the handle is const.
    const Value options = Value::table();
    const Value first = Value::record({{"filename", "a.png"}});
    const Value second = Value::record({{"filename", "b.png"}});
    const Value third = Value::record({{"filename", "c.png"}});
    vl::Mail::insertAttachment(options, first);
    // A single attachment is stored as the record itself, not as a list of one.
    EXPECT_EQ(options["attachment"], first);
    vl::Mail::insertAttachment(options, second);
    ASSERT_TRUE(options["attachment"].isTable());
    EXPECT_EQ(options["attachment"].asTable()->length(), 2u);
    // The second insertion wraps the existing record in a list counted from 1: a.png stays first
    // and b.png follows.
    EXPECT_EQ(options["attachment"][1], first);
    EXPECT_EQ(options["attachment"][2], second);
    // From here on the entry is already a list and has to be extended. Wrapping it again would
    // give a list inside a list with length 2, not 3.
    vl::Mail::insertAttachment(options, third);
    EXPECT_EQ(options["attachment"].asTable()->length(), 3u);
    EXPECT_EQ(options["attachment"][3], third);
}

TEST(VLMail, TheComposerOpensWhereItCanAndSaysWhetherItDid) {
    // canMail is the answer before opening and shown the result of opening. They differ in a debug
    // build without a composer, where mail is reported as possible but nothing opens.
    struct Case {
        bool debug, composer;
        bool canMail, shown;
    };
    for (const Case& c : {Case{false, false, false, false}, Case{false, true, true, true},
                          Case{true, false, true, false}}) {
        RatingApp a;
        vl::configVL(a.app()).debug = c.debug;
        a.ui->setPopupAvailable(vl::Mail::kMailPopup, c.composer);
        const Value mail = moduleOf(a.app(), lib::VLMail);
        const Value options = Value::record({{"subject", "Hello"}});
        EXPECT_EQ(mail.get("canMail").call({}), Value(c.canMail));
        EXPECT_EQ(mail.get("new").call({options}), Value(c.shown));
        EXPECT_EQ(a.ui->shownPopups().size(), c.shown ? 1u : 0u);
        if (c.shown) {
            // The options reach the composer as they were given.
            EXPECT_EQ(a.ui->shownPopups()[0].options, options);
        }
    }
}

// ---- the mail dialogue ----

struct MailFlow {
    // Whether the composer is available is settled before a dialogue opens, because the dialogue
    // asks for it while opening. The log starts here too, so it catches the displayed line.
    explicit MailFlow(bool composer = true) {
        a.ui->setPopupAvailable(vl::Mail::kMailPopup, composer);
        log = std::make_unique<rating_testing::InteractionLog>(a.app());
    }
    // Opens the dialogue with the alert record; its result.
    bool open(const Value& alert, Value errorAlert = {}) {
        record = alert;
        // Goes through the module's dynamic "new", with both alerts in one record. A nil
        // errorAlert stands for a game that configured none.
        return moduleOf(a.app(), lib::VLMailDialogue)
            .get("new")
            .call({Value::record({{"mailAlert", alert}, {"errorAlert", errorAlert}})})
            .truthy();
    }
    // Empties the log and drops the line of the dialogue's opening, leaving only what an answer
    // posted.
    Lines outcomes() {
        Lines out;
        for (auto& line : log->take())
            if (line.rfind("displayedMailDialogue", 0) != 0) out.push_back(line);
        return out;
    }
    RatingApp a;
    std::unique_ptr<rating_testing::InteractionLog> log;
    Value record;
};

// Gives a label for the never button only. The later and ok labels are left out on purpose, so
// they have to be completed from the game's configuration.
Value mailAlert(Value mail = Value::record({{"subject", "Hello"}, {"to", "team@example.net"}})) {
    return Value::record({{"title", "Write to us"},
                          {"message", "Tell us what you think"},
                          {"mailCancelButton", "Never"},
                          {"mail", mail}});
}

TEST(VLMailDialogue, NeverLaterOkInThatOrderAndWhatEachAnswerDoes) {
    // outcomes are the posted notifications, hits the analytics lines, and composed the number of
    // mail composers shown.
    struct Case {
        const char* what;
        bool composer;
        std::optional<int> button;  // 1-based; nothing: dismissed
        Lines outcomes, hits;
        std::size_t composed;
    };
    // The notification carries the alert as JSON in the form the caller passed it, without the
    // labels completed from the configuration. Another call of mailAlert() builds an equal record,
    // so the texts match.
    const std::string json = vl::encodeJson(mailAlert());
    // Only ok and never post a notification. Later and a dismissal share one hit and post nothing.
    // Ok without a composer leaves neither a hit nor a notification, because an accepted mail
    // counts only when the composer was shown.
    const Case cases[] = {
        {"ok", true, 3, {"acceptedMail " + json}, {"VL-General Mail Hello Ok"}, 1},
        {"ok without a composer (a debug build)", false, 3, {}, {}, 0},
        {"later", true, 2, {}, {"VL-General Mail Hello Later"}, 0},
        {"never", true, 1, {"refusedMail " + json}, {"VL-General Mail Hello Never"}, 0},
        {"dismissed", true, std::nullopt, {}, {"VL-General Mail Hello Later"}, 0},
    };
    for (const auto& c : cases) {
        MailFlow flow{c.composer};
        if (!c.composer) vl::configVL(flow.a.app()).debug = true;  // the alert shows, the composer cannot
        EXPECT_TRUE(flow.open(mailAlert())) << c.what;
        const engine::Alert* alert = flow.a.ui->currentAlert();
        ASSERT_TRUE(alert) << c.what;
        EXPECT_EQ(alert->title, "Write to us");
        // Button 1 is never, 2 is later and 3 is ok; the numbers in the table depend on this
        // order.
        EXPECT_EQ(alert->buttons, (std::vector<std::string>{"Never", "Not now.", "Let's do it!"}));
        const std::string now = vl::formatNumber(flow.a.app().get<engine::WallClock>().now());
        // Takes the opening line out of the log, so that what outcomes() returns afterwards is due
        // to the answer alone.
        EXPECT_EQ(flow.log->take(), Lines{"displayedMailDialogue " + now});
        c.button ? flow.a.ui->clickAlertButton(*c.button) : flow.a.ui->dismissAlert();
        flow.a.app().runtime().advanceFrames(1);
        EXPECT_EQ(flow.outcomes(), c.outcomes) << c.what;
        EXPECT_EQ(flow.a.recorder->hits, c.hits) << c.what;
        EXPECT_EQ(flow.a.ui->shownPopups().size(), c.composed) << c.what;
    }
}

// The answer is recognised by the clicked button's label, not by its position, and compared in the
// order never, later, ok. With later also labelled "Never", button 2 counts as never; with later
// and ok both "Maybe", button 3 counts as later. Distinct labels are needed to reach all three
// answers.
TEST(VLMailDialogue, EqualLabelsAreTakenForTheEarlierAnswer) {
    struct Case {
        const char* later;
        const char* ok;
        int button;
        const char* hit;
    };
    for (const Case& c : {Case{"Never", "Write", 2, "Never"}, Case{"Maybe", "Maybe", 3, "Later"}}) {
        MailFlow flow;
        Value alert = mailAlert();
        alert.set("mailLaterButton", c.later);
        alert.set("mailButton", c.ok);
        // Opened with all three labels set by the test, so none is completed from the
        // configuration and the clash is exactly the one in the row.
        flow.open(alert);
        flow.a.ui->clickAlertButton(c.button);
        flow.a.app().runtime().advanceFrames(1);
        EXPECT_EQ(flow.a.recorder->hits, Lines{std::string("VL-General Mail Hello ") + c.hit}) << c.button;
    }
}

TEST(VLMailDialogue, AMailWithoutSubjectNamesTheHitMailAlone) {
    MailFlow flow;
    flow.open(mailAlert(Value::record({{"to", "team@example.net"}})));
    flow.a.ui->clickAlertButton(2);
    flow.a.app().runtime().advanceFrames(1);
    // The two spaces are intended: the missing subject becomes an empty text between "Mail " and "
    // Later", and the hit is still sent.
    EXPECT_EQ(flow.a.recorder->hits, Lines{"VL-General Mail  Later"});
}

// Without a composer and outside a debug build the mail dialogue itself is not shown, and open()
// returns false even if the error alert appears.
TEST(VLMailDialogue, WhereNoMailCanBeWrittenOnlyTheErrorAlertShows) {
    for (bool withError : {false, true}) {
        MailFlow flow{false};
        const Value error = withError ? Value::record({{"title", "Mail"}, {"message", "No mail here."}}) : Value();
        EXPECT_FALSE(flow.open(mailAlert(), error)) << withError;
        // Counts every alert shown so far, which rules out the mail dialogue having appeared
        // before the error alert.
        ASSERT_EQ(flow.a.ui->shownAlerts().size(), withError ? 1u : 0u);
        if (withError) {
            // The error record has no button label, so "Close" is filled in.
            EXPECT_EQ(flow.a.ui->shownAlerts()[0].buttons, std::vector<std::string>{"Close"});
        }
        // Posted in every case.
        ASSERT_EQ(flow.log->lines.size(), 1u);
        // Only the start is compared, because the time follows it. The raw lines are read here
        // since outcomes() would drop this one.
        EXPECT_EQ(flow.log->lines[0].rfind("displayedMailDialogue ", 0), 0u);
    }
}

}  // namespace
