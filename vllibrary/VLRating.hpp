#pragma once
// VLRating: the rating scheduler, also the global VLRating. It decides when the player is asked
// to rate the game: it counts the application's starts and resumes and the custom events the
// game logs, and when a configured condition holds while the player has neither rated nor
// declined, it pushes the feedback content (VLContents.VLContentFeedback, by its module path,
// with an empty parameter record) on a content stack of its own, brought to the front first (it
// is made at start-up, under everything the stage holds later). It hears the rating flow's
// outcomes on the interaction centre (the vocabulary below). Loading the module initialises it.
//
// Configuration: VLConfig.VLRatingConfig, required (loading stops with "ERROR : VLRating -
// VLRatingConfig not found!" without it). The same record is the rate-alert record the rating
// content shows (`message`, `rateButton`, `rateLaterButton`, `rateCancelButton`). The scheduler
// reads `daysToPrompt` (days from a prompt, or the first run, to the next date prompt),
// `usesToPrompt` (the use count to prompt at) and `customEvents` (event name -> the counter
// values to prompt at); a threshold of the wrong type stops with "ERROR : VLRating : <operation>
// - number expected on VLRatingConfig.<key> ( got <type>)!".
//
// Status: one record in the settings under "kVLRatingStatus", live inside the settings data:
// "kApplicationRated" and "kRatingCanceled" (booleans), "kRatingVersion" (the build's version
// code text at the last rate, decline or reset), "kEventDays" (a broken-down local date: from
// then on the date condition holds; absent without `daysToPrompt`), "kEventUses" (starts and
// resumes counted), and one counter per custom event. Counting, resets and a moved prompt day
// change the record in place and reach the disk with the next save of the settings; marking
// rated or declined writes the record, which saves at once. A key holding no record at load (or
// something other than a record) is given an empty one, written at once.
//
// Conditions, checked after each logged event, none while rated or declined: the date (the
// stored moment is not later than now), else the uses (`usesToPrompt` equals "kEventUses"
// exactly), else the custom events in the configuration's order (the first whose counter is one
// of its values). A prompt moves the prompt day; counters are not cleared, so the prompt comes
// again at the next listed value. Rating or declining holds for the build: the first run of a
// build whose version code is higher than "kRatingVersion" resets the record (a stored version
// that is no number counts as 0).
//
// `rate()` marks the game rated only when VLRate actually showed or opened a store page.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLNotification.hpp"

namespace engine {
class App;
}

namespace vl {

// The names the rating flow posts on the interaction centre, and their payloads.
namespace interaction {
inline constexpr std::string_view kAcceptedRating = "acceptedRating";     // true: the store page was opened
inline constexpr std::string_view kRefusedRating = "refusedRating";       // true: the never button
inline constexpr std::string_view kDelayedRating = "delayedRating";       // true: later, or the back key
inline constexpr std::string_view kDisplayedRateDialogue = "displayedRateDialogue";  // now, in seconds
inline constexpr std::string_view kDisplayedFeedbackContent = "displayedFeedbackContent";  // the same time
inline constexpr std::string_view kAcceptedFeedback = "acceptedFeedback";  // no payload: a vote
inline constexpr std::string_view kCancelFeedback = "cancelFeedback";      // no payload: later on the vote
inline constexpr std::string_view kRefusedFeedback = "refusedFeedback";    // no payload: the thank-you ended
inline constexpr std::string_view kAcceptedMail = "acceptedMail";          // the mail-alert record
inline constexpr std::string_view kRefusedMail = "refusedMail";            // the mail-alert record
inline constexpr std::string_view kDisplayedMailDialogue = "displayedMailDialogue";  // now, in seconds

// The interaction centre: the `notificationCenter` of VLInteraction.VLInteractionManager,
// reached through the module loader (the manager lives in a sub-folder). nullptr when the build
// has no manager.
std::shared_ptr<NotificationCentre> centre(engine::App& app);
// Posts `name` with `payload` on the centre (nothing without one).
void post(engine::App& app, std::string_view name, const Args& payload = {});
// The contents' start: "displayedRateDialogue" and then "displayedFeedbackContent", both with
// the same current wall-clock time.
void postDisplayed(engine::App& app);
}  // namespace interaction

// VLConfig.VLRatingConfig: the rate-alert texts and the scheduler's thresholds.
struct RatingConfig {
    std::optional<std::string> title{}, message{}, rateButton{}, rateLaterButton{}, rateCancelButton{};
    std::optional<std::string> androidURL{}, iOSURL{};
    Value daysToPrompt{}, usesToPrompt{};  // numbers when set (checked where they are used)
    Value customEvents{};                  // event name -> list of counter values
    static void schema(Schema<RatingConfig>& s);
};

class Rating : public ModuleObject {
public:
    static constexpr std::string_view kStatusKey = "kVLRatingStatus";
    static constexpr std::string_view kApplicationRated = "kApplicationRated";
    static constexpr std::string_view kRatingCanceled = "kRatingCanceled";
    static constexpr std::string_view kRatingVersion = "kRatingVersion";
    static constexpr std::string_view kEventDays = "kEventDays";
    static constexpr std::string_view kEventUses = "kEventUses";

    struct CustomEvent {
        std::string name;
        std::vector<double> values;
    };

    // Reads the configuration (required) and runs init().
    explicit Rating(engine::App& app);
    VL_BOUND(Rating);

    // Once per run: the prompt day when none is stored, the version reset, the content stack,
    // the use counting and the interaction listeners.
    void init();
    // Stores `value` as the event's counter, or adds 1 to it; then checks the conditions.
    std::optional<std::string> logEvent(const std::string& name, std::optional<double> value = std::nullopt);
    // The name of the condition that opened the prompt ("kEventDays", "kEventUses" or the custom
    // event's name), or nothing.
    std::optional<std::string> checkConditionsAndDisplay();
    // Pushes and starts the feedback content on the scheduler's stack (the condition is not used).
    void displayFeedbackAlert(const std::optional<std::string>& condition = std::nullopt);
    // VLRate's rate; marks the game rated when a store page was shown or opened. Its answer.
    bool rate();
    bool didRate() const;
    // Marks the rating declined.
    void cancelRate();
    void markRated();
    void reset();
    // Removes the event's counter (nothing without a name).
    void resetEvent(const std::optional<std::string>& name);
    // Moves the prompt day `daysToPrompt` days from now (removes it without `daysToPrompt`).
    void resetDaysEvent();

    // The status record, live in the settings (made empty when there is none).
    Value status() const;
    const std::shared_ptr<ContentStack>& contentStack() const { return contentStack_; }
    bool initialized() const { return initialized_; }
    const RatingConfig& config() const { return config_; }
    // The configuration module's record itself (the rate-alert record of the feedback defaults).
    const Value& configRecord() const { return record_; }
    const std::vector<CustomEvent>& customEvents() const { return customEvents_; }
    // The build's version code as the build settings give it; "0" without build settings.
    std::string currentVersion() const;

private:
    double numberSetting(const Value& value, std::string_view key, std::string_view operation) const;
    bool dateConditionHolds(const Value& status) const;

    Value record_;
    RatingConfig config_;
    std::vector<CustomEvent> customEvents_;
    std::shared_ptr<ContentStack> contentStack_;
    bool initialized_ = false;
    engine::ScopedConnection uses_;
    std::vector<engine::ScopedConnection> outcomes_;
};

// The status record's date form of a local moment: {year, month, day, hour, min, sec, wday,
// yday, isdst}, and the moment of such a record (nothing when it lacks its date).
Value localDateRecord(const engine::LocalTime& moment);
std::optional<engine::LocalTime> localDateOf(const Value& record);

}  // namespace vl
