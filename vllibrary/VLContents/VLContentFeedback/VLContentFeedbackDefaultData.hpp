#pragma once
// VLContents.VLContentFeedback.VLContentFeedbackDefaultData: the screening content's defaults:
// {stylesheet = the feedback stylesheet, title = "VLFeedback Default Title", stars}: five stars
// labelled "VLFeedback Star1 Label" .. "VLFeedback Star5 Label", stars 1 to 3 carrying the thank
// action and stars 4 and 5 the rate action. Built once, when the module loads.
//
// The two content actions ({config, params, passContentStack}):
// - rate: the rating content (VLContents.VLContentRating, by path) pushed on the screening
//   content's own stack, with {rateAlert = VLConfig.VLRatingConfig, errorAlert = the
//   "VLRating Default Rate Error ..." keys};
// - thank: the feedback dialogue (VLFeedbackDialogue, by path) with the title "VLFeedback Default
//   Thanks Dialogue Title", the message "VLFeedback Default Thanks Dialogue Message" translated
//   with `appName` (the translated app name of the build settings) and one button "VLFeedback
//   Default Thanks Dialogue Confirm"; the button and the alert's dismissal post
//   "refusedFeedback" on the interaction centre, which the scheduler takes for a decline.
#include <string>

#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl::feedback {

inline constexpr const char* kDefaultTitle = "VLFeedback Default Title";
inline constexpr int kStarCount = 5;
// Stars above this many carry the rate action.
inline constexpr int kThankedStars = 3;

// New records each call.
Value rateAction(engine::App& app);
Value thankAction(engine::App& app);
// {stylesheet, title, stars} with the given actions for the low and the high stars.
Value defaultData(engine::App& app, const Value& thank, const Value& rate);
// The translation key of star `n` (from 1).
std::string starLabel(int n);
// The custom rate stylesheet of a star list: `params.stylesheet` of the first star whose action
// is a record whose `config` is the rating content's module path and whose params hold a
// stylesheet; nil when none has one.
Value customRateStylesheet(engine::App& app, const Value& stars);

}  // namespace vl::feedback
