// The rating flow's contents on the virtual clock, opened the way the game would open them: by
// the scheduler's prompt (the feedback dispatcher, then the five-star vote or the rate popup),
// with the remote configurations of a tag source. The rate popup's buttons and back key under
// the remote order, texts and back-key choice; its rate action with and without a store page;
// the vote's star selection, its low and high votes (the thank-you dialogue and its decline,
// the rate popup on the same stack), its Later, a remote star list; the dispatcher's targets
// (one it does not offer is refused) and the custom rate stylesheet.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Text.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "tests/vllibrary/RatingTesting.hpp"
#include "tests/vllibrary/TagSourceDouble.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLContents/VLContentFeedback/VLContentFeedback.hpp"
#include "vllibrary/VLContents/VLContentRating/VLContentRating.hpp"
#include "vllibrary/VLContents/VLContentScreening/VLContentScreening.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRating.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using content_testing::Clock;
using rating_testing::Lines;
using rating_testing::tapOn;
using vl::ContentRating;
using vl::ContentScreening;
using vl::Value;
namespace lib = vl::modules;

// Virtual milliseconds counted from the last clock.mark(). By kOpenMs a content has finished
// opening and takes the back key, which the rate popup still ignores at 250; by kCloseMs a closed
// one is expected to be off its stack. If the contents' transitions get longer, these must grow
// with them.
constexpr double kOpenMs = 500, kCloseMs = 350;

// The cast yields null both for a null object and for one that is not a Text, so either case gives
// "?" and a readable mismatch instead of a crash.
std::string textOf(const engine::DisplayObjectPtr& object) {
    auto text = std::dynamic_pointer_cast<engine::Text>(object);
    return text ? text->text() : "?";
}

// One game's rating flow: the remote values set before anything loads, then the scheduler's
// prompt at the tenth game over.
struct Flow {
    // The tag source is installed and filled before the scheduler or a content is first asked for,
    // so whatever reads the remote configuration while starting already finds it.
    explicit Flow(Value remoteValues = Value::table()) {
        remote = persistence_testing::TagSourceDouble::install(a.app(), lib::VLNatives::VLGTM, "gtm", &tagLog);
        // Copies the top-level entries one by one, so the argument has to be a table. A test
        // without remote values passes an empty one, not nil.
        for (const auto& [k, v] : remoteValues.asTable()->entries()) remote->data.set(k, v);
        (void)vl::defaultNotificationCentre(a.app())->registerCallback(
            vl::Signal{"VLContents"}, Value(vl::Function([this](const vl::Args&) {
                // The callback keeps this pointer, so a Flow has to stay where it was built. Each
                // notification adds one entry, which lets a test count a start and a stop as two.
                signals.push_back("VLContents");
                return Value();
            })));
    }
    engine::App& app() { return a.app(); }
    // The first call constructs the scheduler, which is why the tests set up remote values before
    // it.
    vl::Rating& rating() { return app().get<vl::Rating>(); }
    // The prompt, fully open; the content on top of the scheduler's stack.
    engine::DisplayObjectPtr prompt() {
        (void)rating();
        // Made after the scheduler and before the event, so the log covers the prompt from its
        // first line and nothing posted while the scheduler was being built.
        log = std::make_unique<rating_testing::InteractionLog>(app());
        // The explicit 10 is stored as the event's count, so one call stands for ten game overs.
        // The returned name is the condition that prompted.
        EXPECT_EQ(rating().logEvent("kEventGameOver", 10), std::optional<std::string>("kEventGameOver"));
        clock.mark();
        clock.at(kOpenMs);
        return rating().contentStack()->peekContent();
    }
    // An ASSERT needs a function returning void, so this only records the failure and may return
    // null. Callers assert on the result before they use it.
    std::shared_ptr<ContentRating> promptRating() {
        auto content = std::dynamic_pointer_cast<ContentRating>(prompt());
        EXPECT_TRUE(content);
        return content;
    }
    // Fits flows whose dispatcher ends at the vote, either by default or by a remote target. With
    // straightToRating() the cast fails and the result is null.
    std::shared_ptr<ContentScreening> promptVote() {
        auto content = std::dynamic_pointer_cast<ContentScreening>(prompt());
        EXPECT_TRUE(content);
        return content;
    }
    // Call this straight after the input that closes the content: the mark starts the count at the
    // present moment, not at the opening.
    void waitForClose() {
        clock.mark();
        clock.at(kCloseMs);
    }
    // The interaction lines without the two of the contents' start.
    Lines outcomes() {
        // take() empties the log, so each call returns what was posted since the previous one.
        // Asking twice in a row gives the second caller nothing.
        Lines out;
        for (auto& line : log->take())
            if (line.rfind("displayed", 0) != 0) out.push_back(line);
        return out;
    }
    // A flag that was not yet written reads as nil and counts as not declined.
    bool declined() { return rating().status().get(vl::Rating::kRatingCanceled).truthy(); }

    // Has to stay the first member: the clock's initialiser takes its app, and members are built
    // in declaration order and destroyed in reverse, so the log and the clock are gone before the
    // app.
    rating_testing::RatingApp a;
    Clock clock{a.app()};
    std::vector<std::string> tagLog, signals;
    std::shared_ptr<persistence_testing::TagSourceDouble> remote;
    // Null until prompt() or the test itself creates it, and outcomes() dereferences it, so there
    // must be a log before the first call of outcomes().
    std::unique_ptr<rating_testing::InteractionLog> log;
};

// Remote values that make the dispatcher open the rate popup without the vote in front of it. A
// nil ratingConfig leaves the popup's own key out altogether, while an empty table sends the key
// with nothing in it.
Value straightToRating(Value ratingConfig = {}) {
    Value values = Value::record({{"VLFeedbackConfig", Value::record({{"targetContent", "VLContentRating"}})}});
    if (!ratingConfig.isNil()) values.set("VLContentRatingConfig", ratingConfig);
    return values;
}

// Judges the order by where the buttons stand, not by the order in which buttons() lists them. The
// pairs sort by left edge first: edges of 40 for rateLaterButton and 180 for rateButton give
// {rateLaterButton, rateButton}. The id decides only between equal edges.
std::vector<std::string> buttonIdsLeftToRight(const ContentRating& popup) {
    std::vector<std::pair<double, std::string>> placed;
    for (const auto& [id, button] : popup.buttons()) placed.emplace_back(button->contentBounds().xMin, id);
    std::sort(placed.begin(), placed.end());
    std::vector<std::string> ids;
    for (const auto& [x, id] : placed) ids.push_back(id);
    return ids;
}

// ---- the rate popup ----

TEST(RatingPopup, TheRemoteConfigurationOrdersTheButtonsAndChoosesTheBackKeysAction) {
    struct Case {
        const char* what;
        Value remote;
        std::vector<std::string> buttons;
        Lines back;  // what the back key posts
        bool declines;
    };
    const std::string later = "rateLaterButton", never = "rateCancelButton", rate = "rateButton";
    // Each row changes one remote key. buttonsOrder swaps the two default buttons; a label for
    // rateCancelButton is enough to bring in that button, between the other two; backKeyClosure
    // names the button whose action the back key runs, even if that button is not on show. An id
    // without an action falls back to the later answer.
    const Case cases[] = {
        {"the defaults", Value(), {later, rate}, {"delayedRating true"}, false},
        {"rate first", Value::record({{"buttonsOrder", Value::array({rate, later})}}), {rate, later},
         {"delayedRating true"}, false},
        {"a never label", Value::record({{"texts", Value::record({{never, "Never"}})}}), {later, never, rate},
         {"delayedRating true"}, false},
        {"the back key declines without a never button",
         Value::record({{"backKeyClosure", never}}), {later, rate}, {"refusedRating true"}, true},
        {"a back-key id without an action", Value::record({{"backKeyClosure", "closeButton"}}), {later, rate},
         {"delayedRating true"}, false},
    };
    for (const auto& c : cases) {
        // The row's nil becomes an empty table here, so the first row sends a
        // VLContentRatingConfig that is present but empty and still has to give the default texts
        // and buttons.
        Flow flow{straightToRating(c.remote.isNil() ? Value::table() : c.remote)};
        auto popup = flow.promptRating();
        ASSERT_TRUE(popup) << c.what;
        // title() shows the text configured under "message", with the game's name filled in.
        EXPECT_EQ(textOf(popup->title()), "If you enjoy playing Skyhopper please support us!") << c.what;
        EXPECT_EQ(buttonIdsLeftToRight(*popup), c.buttons) << c.what;
        content_testing::pressBack(flow.app());
        // Checked before any time passes: the outcome is posted by the key press itself and does
        // not wait for the closing animation.
        EXPECT_EQ(flow.outcomes(), c.back) << c.what;
        EXPECT_EQ(flow.declined(), c.declines) << c.what;
        // The hit follows the action that ran, not the key that was pressed, so a back key set to
        // decline is counted as Never.
        EXPECT_EQ(flow.a.recorder->hits, Lines{c.declines ? "VL-General Rating Never" : "VL-General Rating Later"})
            << c.what;
        flow.waitForClose();
        EXPECT_EQ(flow.rating().contentStack()->getAmountContents(), 0) << c.what;
    }
}

// Drives the prompt by hand instead of through prompt(), because it has to look at the log before
// the clock moves and to press the key halfway through the opening.
TEST(RatingPopup, ItsStartAndStopAreAnnouncedAndTheBackKeyWaitsForTheOpening) {
    Flow flow{straightToRating()};
    (void)flow.rating();
    flow.log = std::make_unique<rating_testing::InteractionLog>(flow.app());
    flow.rating().logEvent("kEventGameOver", 10);
    auto popup = std::dynamic_pointer_cast<ContentRating>(flow.rating().contentStack()->peekContent());
    ASSERT_TRUE(popup);
    // Read before a frame has run since the prompt, so it is still the moment that both displayed
    // lines carry.
    const std::string now = vl::formatNumber(flow.app().get<engine::WallClock>().now());
    EXPECT_EQ(flow.log->take(), (Lines{"displayedRateDialogue " + now, "displayedFeedbackContent " + now}));
    EXPECT_EQ(flow.signals, Lines{"VLContents"});
    // Both at() calls below count from this mark: the first stops at 250, and the second runs only
    // the remaining 250 up to kOpenMs.
    flow.clock.mark();
    flow.clock.at(250);  // the box still growing
    // This press must be dropped, not kept for later. The single delayedRating line after the
    // second press shows that the first left nothing behind.
    content_testing::pressBack(flow.app());
    EXPECT_TRUE(popup->active());
    EXPECT_TRUE(flow.outcomes().empty());
    flow.clock.at(kOpenMs);
    content_testing::pressBack(flow.app());
    EXPECT_EQ(flow.outcomes(), Lines{"delayedRating true"});
    flow.waitForClose();
    // One entry came with the start and was checked above; the second arrives by the time the
    // popup has closed.
    EXPECT_EQ(flow.signals, (Lines{"VLContents", "VLContents"}));
    EXPECT_TRUE(popup->isRemoved());
}

// Presses the button itself, where the table above reaches the same action through the back key.
// Both have to post refusedRating and set the scheduler's flag.
TEST(RatingPopup, NeverDeclinesForTheScheduler) {
    Flow flow{straightToRating(Value::record({{"texts", Value::record({{"rateCancelButton", "Never"}})}}))};
    auto popup = flow.promptRating();
    // The button is there only because the remote texts give it a label, so its presence is
    // asserted before it is dereferenced.
    ASSERT_TRUE(popup && popup->button("rateCancelButton"));
    tapOn(flow.app(), *popup->button("rateCancelButton"));
    EXPECT_EQ(flow.outcomes(), Lines{"refusedRating true"});
    EXPECT_TRUE(flow.declined());
    EXPECT_EQ(flow.a.recorder->hits, Lines{"VL-General Rating Never"});
}

// With no store page a tap on rate leaves no trace: no notification, no hit and no rated flag. It
// must not count as a refusal either, since that would end the prompts.
TEST(RatingPopup, RateCountsOnlyWhenTheStorePageWasShown) {
    for (bool storePage : {true, false}) {
        Flow flow{straightToRating()};
        flow.a.storePage(storePage);
        auto popup = flow.promptRating();
        ASSERT_TRUE(popup);
        tapOn(flow.app(), *popup->button("rateButton"));
        EXPECT_EQ(flow.a.storePagesShown(), storePage ? 1u : 0u);
        EXPECT_EQ(flow.outcomes(), storePage ? Lines{"acceptedRating true"} : Lines{}) << storePage;
        EXPECT_EQ(flow.a.recorder->hits, storePage ? Lines{"VL-General Rating Ok"} : Lines{}) << storePage;
        EXPECT_EQ(flow.rating().didRate(), storePage);
        flow.waitForClose();  // it closes either way
        EXPECT_TRUE(popup->isRemoved()) << storePage;
    }
}

// Two popups are open at once on a stack of the test's own, so texts written into a shared table
// would show up in the other popup.
TEST(RatingPopup, EachShowsItsOwnRateAlertUnderTheRemoteTexts) {
    Flow flow{Value::record({{"VLContentRatingConfig",
                              Value::record({{"texts", Value::record({{"message", "Rate us, please!"}})}})}})};
    auto stack = vl::ContentStack::create(flow.app());
    // The stack is started before anything is pushed, which the scheduler does for its own stack
    // in the other tests.
    stack->gameObject_start();
    const Value path(vl::libModule(flow.app(), lib::VLContents::VLContentRating::VLContentRating));
    // The rateAlert parameter gives the labels of this one popup. The remote message still
    // applies, and labels found in neither place come from the game's configuration.
    auto first = std::dynamic_pointer_cast<ContentRating>(stack->pushContentAndStart(
        path, {Value::record({{"rateAlert", Value::record({{"rateButton", "Sure"}})}})}));
    auto second = std::dynamic_pointer_cast<ContentRating>(stack->pushContentAndStart(
        path, {Value::record({{"rateAlert", Value::record({{"rateButton", "Go"}, {"rateCancelButton", "No"}})}})}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(textOf(first->title()), "Rate us, please!");
    EXPECT_EQ(textOf(second->title()), "Rate us, please!");
    // Read after the second popup was opened. Had its labels leaked into shared texts, this would
    // say "Go" and the first popup's later label might be replaced as well.
    EXPECT_EQ(first->text("rateButton"), std::optional<std::string>("Sure"));
    EXPECT_EQ(first->text("rateLaterButton"), std::optional<std::string>("Not now."));  // completed from the game's
    EXPECT_EQ(second->text("rateButton"), std::optional<std::string>("Go"));
    // Two against three: only the second popup was given a rateCancelButton label, and the first
    // must not gain the button from it.
    EXPECT_EQ(first->buttons().size(), 2u);
    EXPECT_EQ(second->buttons().size(), 3u);
}

// ---- the five-star vote ----

TEST(RatingVote, StarsAreChosenByTouchAndTheVoteWaitsForOne) {
    // No remote values, so the dispatcher takes its default target, the vote.
    Flow flow;
    auto vote = flow.promptVote();
    ASSERT_TRUE(vote);
    ASSERT_EQ(vote->stars().size(), 5u);
    // The selection counts from 1 and 0 means no star yet, while stars() is indexed from 0.
    EXPECT_EQ(vote->selectedIndex(), 0);
    EXPECT_EQ(vote->voteButton()->currentState(), Value(false));
    // The vote button swaps between an off and an on state, each with its own button. The current
    // one is fetched anew for each tap, because choosing a star replaces it.
    tapOn(flow.app(), *vote->voteButton()->currentStateButton());
    EXPECT_TRUE(flow.outcomes().empty());  // nothing to vote for yet
    tapOn(flow.app(), *vote->stars()[3]);
    // Tapping a lower star after a higher one has to lower the vote: the fourth star and then the
    // second leave 2 selected, not 4.
    tapOn(flow.app(), *vote->stars()[1]);
    EXPECT_EQ(vote->selectedIndex(), 2);
    std::vector<Value> states;
    for (const auto& star : vote->stars()) states.push_back(star->imageState());
    // The stars fill up to and including the chosen one, so a selection of 2 gives two true states
    // and then three false.
    EXPECT_EQ(states, (std::vector<Value>{true, true, false, false, false}));
    EXPECT_EQ(textOf(vote->starText()), flow.app().get<vl::VLI18n>().t("VLFeedback Star2 Label"));
    EXPECT_EQ(vote->voteButton()->currentState(), Value(true));
}

// Runs once with the OK button and once with the dialogue dismissed, since both must end in the
// same decline.
TEST(RatingVote, ALowVoteEndsWithTheThankYouDialogueAndADecline) {
    for (bool dismissed : {false, true}) {
        Flow flow;
        auto vote = flow.promptVote();
        ASSERT_TRUE(vote);
        // Index 2 is the third star, hence the 3 in the hit and in the event below.
        tapOn(flow.app(), *vote->stars()[2]);
        tapOn(flow.app(), *vote->voteButton()->currentStateButton());
        EXPECT_EQ(flow.outcomes(), Lines{"acceptedFeedback"});
        EXPECT_EQ(flow.a.recorder->hits, Lines{"VL-General Feedback Confirm 3"});
        EXPECT_EQ(flow.a.recorder->events.back(),
                  R"(vl_feedback_vote {"vl_feedback_stars":3,"vl_feedback_action":"review"})");
        EXPECT_EQ(flow.a.ui->currentAlert(), nullptr);  // only once the vote has closed
        flow.waitForClose();
        const engine::Alert* alert = flow.a.ui->currentAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, "Thank you!");
        EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
        // The vote alone does not decline. The flag is set only when the dialogue has been
        // answered, so the prompts have not ended yet at this point.
        EXPECT_FALSE(flow.declined());
        dismissed ? flow.a.ui->dismissAlert() : flow.a.ui->clickAlertButton(1);
        // The alert's answer is delivered on the next frame; without this step the log would still
        // be empty.
        flow.app().runtime().advanceFrames(1);
        EXPECT_EQ(flow.outcomes(), Lines{"refusedFeedback"}) << dismissed;
        EXPECT_TRUE(flow.declined()) << dismissed;
        EXPECT_EQ(flow.rating().contentStack()->getAmountContents(), 0);
    }
}

TEST(RatingVote, AHighVoteOpensTheRatePopupOnTheSameStackOnceItHasLeft) {
    Flow flow;
    auto vote = flow.promptVote();
    ASSERT_TRUE(vote);
    const auto& stack = flow.rating().contentStack();
    tapOn(flow.app(), *vote->stars()[4]);
    tapOn(flow.app(), *vote->voteButton()->currentStateButton());
    // The vote is still on top while it closes. The popup is pushed only after that, so the two do
    // not overlap.
    EXPECT_EQ(stack->peekContent(), vote);
    flow.waitForClose();
    EXPECT_TRUE(vote->isRemoved());
    // One content and not two: the vote has gone and the popup took its place on the scheduler's
    // own stack.
    ASSERT_EQ(stack->getAmountContents(), 1);
    auto popup = std::dynamic_pointer_cast<ContentRating>(stack->peekContent());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->text("message"), std::optional<std::string>("If you enjoy playing Skyhopper please support us!"));
    // A high vote skips the thank-you dialogue, which belongs to the low votes.
    EXPECT_EQ(flow.a.ui->currentAlert(), nullptr);
}

// Unlike the rate popup, the vote accepts the back key while it is still opening, so one branch
// presses it after a single frame. The other waits for the full opening and taps Later. Both must
// leave the same lines, hit and event.
TEST(RatingVote, LaterAndTheBackKeyFromTheFirstFrameLeaveWithoutAnOutcome) {
    for (bool backKeyAtOnce : {false, true}) {
        Flow flow;
        (void)flow.rating();
        flow.log = std::make_unique<rating_testing::InteractionLog>(flow.app());
        flow.rating().logEvent("kEventGameOver", 10);
        auto vote = std::dynamic_pointer_cast<ContentScreening>(flow.rating().contentStack()->peekContent());
        ASSERT_TRUE(vote);
        if (backKeyAtOnce) {
            flow.app().runtime().advanceFrames(1);
            content_testing::pressBack(flow.app());
        } else {
            flow.clock.mark();
            flow.clock.at(kOpenMs);
            tapOn(flow.app(), *vote->laterButton());
        }
        EXPECT_EQ(flow.outcomes(), Lines{"cancelFeedback"}) << backKeyAtOnce;
        EXPECT_EQ(flow.a.recorder->hits, Lines{"VL-General Feedback Later"});
        // Leaving sends the action alone: there is no vl_feedback_stars entry, because no star was
        // chosen.
        EXPECT_EQ(flow.a.recorder->events.back(), R"(vl_feedback_vote {"vl_feedback_action":"cancel"})");
        flow.waitForClose();
        EXPECT_TRUE(vote->isRemoved());
        EXPECT_FALSE(flow.declined());
        // The prompt comes again at the next listed count.
        EXPECT_EQ(flow.rating().logEvent("kEventGameOver", 20), std::optional<std::string>("kEventGameOver"));
    }
}

TEST(RatingVote, ARemoteStarListReplacesTheStarsOverTheDefaults) {
    // The middle entry has no label on purpose, to show what is filled in. The last one uses an
    // action that skips the rate popup.
    const Value stars = Value::array({Value::record({{"label", "Bad"}, {"action", "thankAction"}}),
                                      Value::record({{"action", "thankAction"}}),
                                      Value::record({{"label", "Great"}, {"action", "straightToTheStore"}})});
    Flow flow{Value::record({{"VLContentScreeningConfig", Value::record({{"starsConfig", stars}})}})};
    flow.a.storePage(true);
    auto vote = flow.promptVote();
    ASSERT_TRUE(vote);
    ASSERT_EQ(vote->stars().size(), 3u);
    EXPECT_EQ(vote->entries()[0].label, "Bad");
    // A missing label is completed by position: the second entry gets the default key of the
    // second star. The label given for the first stays as it was.
    EXPECT_EQ(vote->entries()[1].label, "VLFeedback Star2 Label");
    tapOn(flow.app(), *vote->stars()[2]);
    EXPECT_EQ(textOf(vote->starText()), "Great");
    tapOn(flow.app(), *vote->voteButton()->currentStateButton());
    // The star's action runs once the vote has closed, so the store page is checked after this
    // wait.
    flow.waitForClose();
    // Straight to the store page: no rate popup.
    EXPECT_EQ(flow.rating().contentStack()->getAmountContents(), 0);
    EXPECT_EQ(flow.a.storePagesShown(), 1u);
    // The order matters: the vote is accepted first, and the rating follows from its action.
    EXPECT_EQ(flow.outcomes(), (Lines{"acceptedFeedback", "acceptedRating true"}));
    EXPECT_TRUE(flow.rating().didRate());
}

// ---- the dispatcher ----

TEST(RatingDispatcher, TheRemoteTargetIsOneOfTheTwoContents) {
    struct Case {
        const char* target;  // nullptr: no remote value
        bool rating;
        bool warns;
    };
    // The dispatcher's own name and the blocked-version content are both refused. Each falls back
    // to the vote and writes a warning, while an absent or an offered target stays silent.
    for (const Case& c : {Case{nullptr, false, false}, Case{"VLContentScreening", false, false},
                          Case{"VLContentRating", true, false}, Case{"VLContentFeedback", false, true},
                          Case{"VLContentBlockedVersion", false, true}}) {
        Flow flow{c.target ? Value::record({{"VLFeedbackConfig", Value::record({{"targetContent", c.target}})}})
                           : Value::table()};
        // Uses prompt() and not the typed helpers, which would record a failure whenever the other
        // content opens.
        const auto content = flow.prompt();
        const std::string what = c.target ? c.target : "none";
        EXPECT_EQ(std::dynamic_pointer_cast<ContentRating>(content) != nullptr, c.rating) << what;
        EXPECT_EQ(std::dynamic_pointer_cast<ContentScreening>(content) != nullptr, !c.rating) << what;
        EXPECT_EQ(flow.app().console().contains("WARNING : VLContentFeedback : VLFeedbackConfig - targetContent"),
                  c.warns)
            << what;
    }
}

// The stylesheet sits in the params of a star's action, yet here the popup opens without a vote.
// The dispatcher has to find the action that leads to the rate popup and pass its stylesheet on,
// unless disableCustomStylesheet is true.
TEST(RatingDispatcher, ARatingTargetTakesTheStarsCustomStylesheetUnlessSwitchedOff) {
    for (bool disabled : {false, true}) {
        Flow flow{Value::record({{"VLFeedbackConfig", Value::record({{"targetContent", "VLContentRating"},
                                                                      {"disableCustomStylesheet", disabled}})}})};
        const Value narrow = Value::record({{"boxDimensions", Value::record({{"width", 200}, {"height", 112}})}});
        // An action written out as a record: config is the module's path and params is what that
        // module is opened with.
        const Value rateAction =
            Value::record({{"config", vl::libModule(flow.app(), lib::VLContents::VLContentRating::VLContentRating)},
                           {"params", Value::record({{"stylesheet", narrow}})}});
        const Value params = Value::record(
            {{"stars", Value::array({Value::record({{"label", "Good"}, {"action", rateAction}})})}});
        auto stack = vl::ContentStack::create(flow.app());
        stack->gameObject_start();
        // What is pushed is the dispatcher's path, but what comes back is the content it chose, so
        // the cast to the popup can succeed.
        auto popup = std::dynamic_pointer_cast<ContentRating>(stack->pushContentAndStart(
            Value(vl::libModule(flow.app(), lib::VLContents::VLContentFeedback::VLContentFeedback)), {params}));
        ASSERT_TRUE(popup);
        // The box grows while opening, so its width is measured only once it is fully open.
        flow.clock.mark();
        flow.clock.at(kOpenMs);
        // 200 comes from the star's stylesheet and 320 is the popup's width without it; the
        // tolerance of 3 is far smaller than the gap between them.
        EXPECT_NEAR(popup->box()->contentWidth(), disabled ? 320 : 200, 3) << disabled;
    }
}

}  // namespace
