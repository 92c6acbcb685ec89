// The rating scheduler over the real settings store, the real interaction centre and the real
// feedback content: the prompts at the configured counts of a custom event (shown on top of the
// stage), a stored count that prompts, the outcomes that stop the prompting (and are saved), the
// reset of a new build, the use and date conditions on the wall clock, the thresholds of the
// wrong type, and `rate`, which marks the game rated only when a store page was shown.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/WallClock.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "tests/vllibrary/RatingTesting.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLContents/VLContentScreening/VLContentScreening.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRating.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using rating_testing::RatingApp;
using vl::Rating;
using vl::Value;
using Condition = std::optional<std::string>;

// What logEvent returns when the game-over count is the reason for a prompt. A call that does not
// prompt returns nothing.
const Condition kGameOver{"kEventGameOver"};

// The status record as the settings file on disk holds it.
Value savedStatus(engine::App& app) {
    // Reads the file itself instead of asking the scheduler, so a change that was made in memory
    // but not saved does not show here.
    return app.get<vl::VLTableToDisk>().read(std::string(vl::VLSettingsFile::kFileName)).get(Rating::kStatusKey);
}

// The game's usual configuration with some entries added or replaced. It is handed to RatingApp at
// construction, since the scheduler reads its thresholds from the app.
Value withThresholds(Value extra) {
    Value config = rating_testing::gameConfig();
    for (const auto& [k, v] : extra.asTable()->entries()) config.set(k, v);
    return config;
}

TEST(VLRating, TheFirstRunWritesAnEmptyStatusAndKeepsNoPromptDay) {
    RatingApp a;
    // The first get constructs the scheduler, and that is when the status record is read or
    // written.
    auto& rating = a.app().get<Rating>();
    EXPECT_TRUE(rating.initialized());
    ASSERT_TRUE(rating.contentStack());
    EXPECT_TRUE(rating.contentStack()->isAlive());
    const Value saved = savedStatus(a.app());
    // An empty table, not a missing entry: the record is saved on the first run even though
    // nothing has been counted.
    ASSERT_TRUE(saved.isTable());
    EXPECT_TRUE(saved.asTable()->entries().empty());
    // The prompt day is kept only where daysToPrompt is configured, and this configuration has
    // none.
    EXPECT_TRUE(rating.status().get(Rating::kEventDays).isNil());
}

TEST(VLRating, GameOversPromptAtTheConfiguredCountsOnly) {
    RatingApp a;
    auto& rating = a.app().get<Rating>();
    const auto& stack = rating.contentStack();
    // Something made on the stage after the scheduler's stack: the prompt still shows on top.
    const auto& stage = a.app().get<engine::Display>().stage();
    // Inserted after the stack, this rectangle would be drawn over it, so the prompt has to bring
    // the stack to the front again.
    stage->insert(engine::Rect::create(10, 10));
    for (int n = 1; n <= 25; ++n) {
        const Condition opened = rating.logEvent("kEventGameOver");
        // The count must equal a configured one: calls 10 and 20 prompt, while 11 to 19 and 21 to
        // 25 are past a count without being on one.
        EXPECT_EQ(opened, n == 10 || n == 20 ? kGameOver : std::nullopt) << n;
        // Each prompt pushes the feedback content, on top of one still open.
        EXPECT_EQ(stack->getAmountContents(), n < 10 ? 0 : n < 20 ? 1 : 2) << n;
    }
    // The last child of the stage is drawn on top, so the stack must come after the rectangle by
    // now.
    EXPECT_EQ(stage->children().back(), stack);
    // The calls that prompted are counted as well; a prompt does not restart the count.
    EXPECT_EQ(rating.status().get("kEventGameOver"), Value(25));
    auto vote = std::dynamic_pointer_cast<vl::ContentScreening>(stack->peekContent());
    ASSERT_TRUE(vote);  // the dispatcher's default target
    // The stack remembers the path that was pushed, which is the dispatcher's, although the object
    // on it is the vote that the dispatcher chose.
    EXPECT_EQ(stack->getPathOfContent(vote.get()),
              vl::libModule(a.app(), vl::modules::VLContents::VLContentFeedback::VLContentFeedback));
}

TEST(VLRating, AStoredCountPromptsAndTheNextOneCountsOnFromIt) {
    RatingApp a;
    auto& rating = a.app().get<Rating>();
    // An explicit number replaces the stored count. 40 is a configured count and prompts at once;
    // the next plain call makes it 41 and does not.
    EXPECT_EQ(rating.logEvent("kEventGameOver", 40), kGameOver);
    EXPECT_EQ(rating.logEvent("kEventGameOver"), std::nullopt);
    EXPECT_EQ(rating.status().get("kEventGameOver"), Value(41));
    // An event nobody configured is counted and never prompts.
    EXPECT_EQ(rating.logEvent("kEventShare", 10), std::nullopt);
    // Resetting removes the entry rather than setting it to 0, so it reads as nil afterwards.
    rating.resetEvent("kEventShare");
    EXPECT_TRUE(rating.status().get("kEventShare").isNil());
}

TEST(VLRating, AnOutcomeOnTheInteractionCentreEndsThePromptsAndIsSaved) {
    struct Case {
        // The notification posted on the interaction centre, which the scheduler listens to. No
        // method of the scheduler is called for the outcome.
        std::string_view notification;
        const char* flag;  // the flag it sets; nullptr: none
    };
    // One notification sets the rated flag and four set the declined flag. A delayed rating sets
    // none, so it is the row in which prompting must go on.
    const Case cases[] = {
        {vl::interaction::kAcceptedRating, "kApplicationRated"}, {vl::interaction::kRefusedRating, "kRatingCanceled"},
        {vl::interaction::kRefusedFeedback, "kRatingCanceled"},  {vl::interaction::kAcceptedMail, "kRatingCanceled"},
        {vl::interaction::kRefusedMail, "kRatingCanceled"},      {vl::interaction::kDelayedRating, nullptr},
    };
    for (const auto& c : cases) {
        RatingApp a;
        auto& rating = a.app().get<Rating>();
        // One short of the configured 10, so that the plain logEvent below reaches exactly a
        // prompting count and only the flags can hold it back.
        rating.logEvent("kEventGameOver", 9);
        vl::interaction::post(a.app(), c.notification, {Value(true)});
        const std::string what(c.notification);
        if (c.flag) {
            const Value saved = savedStatus(a.app());
            EXPECT_EQ(saved.get(c.flag), Value(true)) << what;
            // The build is saved along with the flag. A later build compares it with its own to
            // decide whether the outcome still stands.
            EXPECT_EQ(saved.get(Rating::kRatingVersion), Value(rating.currentVersion())) << what;
            EXPECT_EQ(saved.get("kEventGameOver"), Value(9)) << what;  // in-place counting saved with it
        }
        EXPECT_EQ(rating.didRate(), what == "acceptedRating") << what;
        // Counting goes on; prompting only while neither flag is set.
        EXPECT_EQ(rating.logEvent("kEventGameOver"), c.flag ? std::nullopt : kGameOver) << what;
        EXPECT_EQ(rating.status().get("kEventGameOver"), Value(10)) << what;
    }
}

TEST(VLRating, ANewBuildResetsARecordedOutcome) {
    // A throwaway app is started just to read the version code of the current build.
    const std::string current = RatingApp().app().get<vl::VLBuildSettingsInfo>().text("versionCode").value_or("0");
    // The build before must still be a positive number, or the first row would not be testing an
    // older build.
    ASSERT_GT(std::stod(current), 1);  // the build's own settings
    const std::string previous = vl::formatNumber(std::stod(current) - 1);
    struct Case {
        const char* what;
        std::optional<std::string> version;  // the build of the outcome; nothing: none recorded
        bool reset;
    };
    // Any recorded version that is not the current build's leads to a reset in these rows,
    // including "5b", which cannot be read as a number. With no outcome recorded there is nothing
    // to undo, so the counts stay.
    const Case cases[] = {
        {"rated in the build before", previous, true},
        {"rated in this build", current, false},
        {"never rated nor declined", std::nullopt, false},
        {"a stored version that is no number", "5b", true},
    };
    for (const auto& c : cases) {
        RatingApp a;
        Value record = Value::record({{"kEventUses", 4}, {"kEventGameOver", 12}, {"kEventShare", 3}});
        if (c.version) {
            record.set("kApplicationRated", true);
            record.set("kRatingCanceled", true);
            record.set("kRatingVersion", *c.version);
        }
        // Written before the scheduler is first asked for, because it loads the record and decides
        // on the reset while it is being constructed.
        a.app().get<vl::VLSettingsFile>().write(Rating::kStatusKey, record);

        auto& rating = a.app().get<Rating>();
        const Value s = rating.status();
        if (c.reset) {
            // The flags are set to false but the counts below are removed, so the two kinds are
            // checked differently.
            EXPECT_EQ(s.get("kApplicationRated"), Value(false)) << c.what;
            EXPECT_EQ(s.get("kRatingCanceled"), Value(false)) << c.what;
            // The current build takes the place of the old one. Otherwise the next start would
            // reset the counts again.
            EXPECT_EQ(s.get("kRatingVersion"), Value(current)) << c.what;
            EXPECT_TRUE(s.get("kEventUses").isNil()) << c.what;
            EXPECT_TRUE(s.get("kEventGameOver").isNil()) << c.what;
            // Comes after the checks on the counts, because it writes a new game-over count into
            // the status.
            EXPECT_EQ(rating.logEvent("kEventGameOver", 10), kGameOver) << c.what;  // prompting again
        } else {
            // The recorded count and version survive untouched, whether the outcome belongs to
            // this build or there was none.
            EXPECT_EQ(s.get("kEventGameOver"), Value(12)) << c.what;
            EXPECT_EQ(s.get("kRatingVersion"), c.version ? Value(*c.version) : Value()) << c.what;
        }
        EXPECT_EQ(s.get("kEventShare"), Value(3)) << c.what;  // not configured: never reset
    }
}

TEST(VLRating, StartsAndResumesCountAsUsesAndPromptOnlyAtTheExactCount) {
    RatingApp a{withThresholds(Value::record({{"usesToPrompt", 3}}))};
    auto& rating = a.app().get<Rating>();
    auto& runtime = a.app().runtime();
    const char* uses[] = {"applicationStart", "applicationSuspend", "applicationResume", "applicationResume",
                          "applicationResume"};
    Condition afterEach[5];
    for (int i = 0; i < 5; ++i) {
        runtime.queueSystemEvent(uses[i]);
        // A queued system event is delivered with the next frame, so each one has been counted
        // before the check that follows.
        runtime.advanceFrames(1);
        // kEventShare has no thresholds of its own, so this call serves to run the check of the
        // conditions. It can only return the name of another condition, here the uses.
        afterEach[i] = rating.logEvent("kEventShare");
    }
    // Counted: 1, 1, 2, 3, 4.
    EXPECT_EQ(afterEach[3], Condition("kEventUses"));
    // The start makes 1, the suspend adds nothing, and the resumes make 2, 3 and 4. Only index 3
    // stands at exactly 3; at 4 the threshold has passed and does not prompt.
    for (int i : {0, 1, 2, 4}) EXPECT_EQ(afterEach[i], std::nullopt) << uses[i] << " " << i;
    EXPECT_EQ(rating.status().get(Rating::kEventUses), Value(4));
}

TEST(VLRating, TheDateConditionHoldsFromAMomentDaysAheadAndMovesOnAtEachPrompt) {
    RatingApp a{withThresholds(Value::record({{"daysToPrompt", 3}}))};
    auto& clock = a.app().get<engine::WallClock>();
    // Adds to the calendar day and lets toEpoch carry over the end of the month, the same way the
    // scheduler's stored moment is read. It is not a fixed number of seconds.
    auto threeDaysFrom = [](double t) {
        engine::LocalTime m = engine::localTime(t);
        m.day += 3;
        return engine::toEpoch(m);
    };
    // Worked out before the scheduler exists, from the same clock reading that it will use to
    // store its first moment.
    const double due = threeDaysFrom(clock.now());
    auto& rating = a.app().get<Rating>();
    // Turns the stored record back into a time; 0.0 stands for a missing or unreadable day and
    // cannot equal an expected moment.
    auto stored = [&] {
        const auto m = vl::localDateOf(rating.status().get(Rating::kEventDays));
        return m ? engine::toEpoch(*m) : 0.0;
    };
    EXPECT_EQ(stored(), due);
    clock.set(due - 1);
    EXPECT_EQ(rating.logEvent("kEventShare"), std::nullopt);
    // The condition includes the moment itself: one before it does not prompt, the exact time
    // does.
    clock.set(due);
    EXPECT_EQ(rating.logEvent("kEventShare"), Condition("kEventDays"));
    EXPECT_EQ(stored(), threeDaysFrom(due));
    // The clock has not moved, so without the new moment this call would prompt a second time.
    EXPECT_EQ(rating.logEvent("kEventShare"), std::nullopt);
    // A moment at the end of a month rolls over into the next one.
    engine::LocalTime endOfMonth{.year = 2024, .month = 1, .day = 30, .hour = 10};
    clock.set(engine::toEpoch(endOfMonth));
    // Stores a new moment counted from the clock as it is now, without a prompt.
    rating.resetDaysEvent();
    const Value day = rating.status().get(Rating::kEventDays);
    EXPECT_EQ(day.get("month"), Value(1));
    // The record keeps the plain sum 30 + 3 under January. It is resolved only on reading: January
    // has 31 days, so day 33 is the 2nd of February.
    EXPECT_EQ(day.get("day"), Value(33));
    endOfMonth.month = 2;
    endOfMonth.day = 2;
    EXPECT_EQ(stored(), engine::toEpoch(endOfMonth));
}

TEST(VLRating, AMissingConfigurationOrAThresholdOfTheWrongTypeIsAnError) {
    {
        testing_support::TestApp t;
        // Without a configuration the scheduler cannot be built, so the error comes from the first
        // get.
        EXPECT_EQ(testing_support::errorOf([&] { t->get<Rating>(); }), "ERROR : VLRating - VLRatingConfig not found!");
    }
    {
        RatingApp a{withThresholds(Value::record({{"daysToPrompt", "three"}}))};
        // daysToPrompt is already needed during construction, to store the first prompt day, so a
        // wrong type stops the scheduler from being built.
        EXPECT_EQ(testing_support::errorOf([&] { a.app().get<Rating>(); }),
                  "ERROR : VLRating : resetDaysEvent - number expected on VLRatingConfig.daysToPrompt ( got string)!");
    }
    {
        RatingApp a{withThresholds(Value::record({{"usesToPrompt", Value::table()}}))};
        // usesToPrompt is not looked at until the conditions are checked. Construction succeeds,
        // and the first logEvent raises the error, whatever event it is called with.
        auto& rating = a.app().get<Rating>();
        EXPECT_EQ(testing_support::errorOf([&] { rating.logEvent("kEventShare"); }),
                  "ERROR : VLRating : checkConditionsAndDisplay - number expected on VLRatingConfig.usesToPrompt ( got "
                  "table)!");
    }
}

TEST(VLRating, RateMarksTheGameRatedOnlyWhenAStorePageWasShown) {
    // rated is expected in three places at once: the result of rate(), didRate() and the saved
    // file.
    struct Case {
        const char* what;
        bool storePage, debug, rated;
    };
    for (const Case& c : {Case{"the store page shown", true, false, true},
                          Case{"rating impossible here", false, false, false},
                          Case{"a debug build without a store page", false, true, false}}) {
        RatingApp a;
        a.storePage(c.storePage);
        // A debug build must not be taken for a shown store page: the third row stays unrated
        // although debug is on.
        vl::configVL(a.app()).debug = c.debug;
        auto& rating = a.app().get<Rating>();
        EXPECT_EQ(rating.rate(), c.rated) << c.what;
        EXPECT_EQ(rating.didRate(), c.rated) << c.what;
        EXPECT_EQ(savedStatus(a.app()).get(Rating::kApplicationRated).truthy(), c.rated) << c.what;
        EXPECT_EQ(a.storePagesShown(), c.storePage ? 1u : 0u) << c.what;
    }
}

TEST(VLRating, TheDynamicFaceIsTheScheduler) {
    RatingApp a;
    // The same scheduler as a required module, which is how scripts reach it. Its functions take
    // and return plain Values, so "no prompt" arrives as nil.
    const Value module = vl::require(a.app(), vl::libModule(a.app(), vl::modules::VLRating));
    EXPECT_EQ(module.get("logEvent").call({Value("kEventGameOver"), Value(20)}), Value("kEventGameOver"));
    // Counts on from 20 to 21, which is no configured count.
    EXPECT_TRUE(module.get("logEvent").call({Value("kEventGameOver")}).isNil());
    EXPECT_EQ(module.get("didRate").call({}), Value(false));
    module.get("cancelRate").call({});
    // The decline made through the module is read back through the typed object, so the two share
    // one status.
    EXPECT_EQ(a.app().get<Rating>().status().get(Rating::kRatingCanceled), Value(true));
    EXPECT_EQ(module.get("initialized"), Value(true));
    // Compares the objects themselves: the module must hand out the scheduler's own stack and not
    // make a second one.
    EXPECT_EQ(vl::objectOf<vl::ContentStack>(module.get("contentStack")), a.app().get<Rating>().contentStack());
}

}  // namespace
