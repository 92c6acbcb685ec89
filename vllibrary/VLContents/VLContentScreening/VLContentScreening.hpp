#pragma once
// VLContents.VLContentScreening.VLContentScreening: the five-star vote that the rating prompt
// shows first. The player picks a number of stars and votes, or leaves with Later; one to three
// stars end the flow with a thank-you dialogue (a decline), four or five open the rating
// content on the same stack (the defaults of VLContentFeedbackDefaultData).
//
// The popup shape of VLPopupContent, built from its stylesheet (the parameters', a path resolved
// through localizeStylesheet, else the defaults'): a styled box `box[boxParams.style]` of
// `boxParams` (320 x 220 by default) when the stylesheet has `boxParams`, else the sheet's image
// "box_rating"; the title (the remote `message`, else the parameters' `title`, else the
// defaults', translated; style `Title` at `Title`, centred, wrapped to the box width less 30, or
// to 200 on the image); the stars in a group at `Stars` centred on its children, star i at
// (i - 1) times the `Stars` offset, each showing "ratingstar_on" or "ratingstar_off"; the star
// label (style `Stars` at `StarsText`, empty at first); Later (style `Later` at `LaterButton`,
// "VLFeedback Later"); the vote, a state button (VLStateButton) at `ConfirmButton` ("VLFeedback
// Vote"), in its state false (style `ConfirmDisabled`, no action) until a star is chosen, then
// true (`ConfirmEnabled`).
//
// Stars: the parameters' `stars`, else the defaults', each {label (a translation key), action};
// the remote "VLContentScreeningConfig" `starsConfig` (read once, when the module loads)
// replaces the list: entry i takes its `label`, else star i's, and its `action` built by name
// ("rateAction" and "thankAction": the module's records of those names, their rating stylesheet
// that of the base list's rate action; any other name: `directRate`), else star i's action. An
// entry past the base list without a label shows none; one without an action only closes.
//
// Start: the popup's opening (the stack's touch unlocks when the box has grown, not when the
// growth is cancelled); the stars listen to touches (any phase on a star selects it and is
// taken); no star selected; the path {"VLContents", "VLScreening", "start"} on the default
// notification centre; "displayedRateDialogue" and "displayedFeedbackContent" with the same
// time on the interaction centre; Later on top of the back-key stack, acting from the first
// frame.
// - Later (button or back key): the button sound, "cancelFeedback", the close, the event
//   "vl_feedback_vote" {vl_feedback_action = "cancel"} and the hit ("VL-General", "Feedback",
//   "Later").
// - Vote: the button sound, "acceptedFeedback", the event "vl_feedback_vote"
//   {vl_feedback_stars = k, vl_feedback_action = "review"}, the hit ("VL-General", "Feedback",
//   "Confirm", k), the close; once closed, the chosen star's action runs: a function is called;
//   a content action {config, params, passContentStack} pushes and starts `config` with
//   `params` on `params.contentStack`, else (with `passContentStack`) on the stack that held the
//   vote, else runs `config` as an action module with `params`.
// Stop: the back-key listener and the stars' touch listeners removed, the path {..., "stop"}.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/widget/Button.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"
#include "vllibrary/VLStateButton.hpp"
#include "vllibrary/VLStyle.hpp"

namespace engine {
class App;
}

namespace vl {

struct ScreeningParams {
    std::optional<std::string> title{};
    Value stars{};       // a list of {label, action}
    Value stylesheet{};  // a record or a module path
    static void schema(Schema<ScreeningParams>& s);
};

// The remote "VLContentScreeningConfig".
struct ScreeningRemoteConfig {
    std::optional<std::string> message{};
    Value starsConfig{};  // a list of {label, action}
    static void schema(Schema<ScreeningRemoteConfig>& s);
};

struct StarEntry {
    std::string label;  // a translation key; empty: no label
    Value action;       // a function, a content action record, or nil (only closes)
};

class ContentScreening : public PopupContent {
public:
    static constexpr double kDefaultBoxWidth = 320, kDefaultBoxHeight = 220;
    static constexpr double kImageTitleWidth = 200, kTitleMargin = 30;
    static Signal startSignal() { return Signal{"VLContents", "VLScreening", "start"}; }
    static Signal stopSignal() { return Signal{"VLContents", "VLScreening", "stop"}; }

    static std::shared_ptr<ContentScreening> create(engine::App& app, const std::shared_ptr<ContentStack>& stack,
                                                    ScreeningParams params = {});
    explicit ContentScreening(engine::App& app) : PopupContent(app) {}
    std::string typeName() const override { return "VLContentScreening"; }
    VL_BOUND(ContentScreening);

    // Stars 1 to k on, the others off; star k's label shown; the vote enabled for k > 0.
    void selectIndex(int k);
    int selectedIndex() const { return selected_; }
    void later();
    // Only while the vote is enabled.
    void vote();

    const std::vector<StarEntry>& entries() const { return entries_; }
    const std::vector<std::shared_ptr<StateImage>>& stars() const { return stars_; }
    const engine::DisplayObjectPtr& box() const { return box_; }
    const engine::DisplayObjectPtr& title() const { return title_; }
    const engine::DisplayObjectPtr& starText() const { return starText_; }
    const engine::GroupPtr& starGroup() const { return starGroup_; }
    const engine::widget::ButtonPtr& laterButton() const { return laterButton_; }
    // The vote button: a state button whose state false is the disabled look, true the vote.
    const StateButtonPtr& voteButton() const { return vote_; }
    bool voteEnabled() const { return selected_ > 0; }
    const Value& laterAction() const { return laterAction_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

protected:
    void removeBackKeyHandling() override;

private:
    void build(const Value& stylesheet, const std::string& title);
    void runStarAction(const Value& action, const std::shared_ptr<ContentStack>& stack);

    std::vector<StarEntry> entries_;
    std::vector<std::shared_ptr<StateImage>> stars_;
    engine::DisplayObjectPtr box_, title_, starText_;
    engine::GroupPtr starGroup_;
    engine::widget::ButtonPtr laterButton_;
    StateButtonPtr vote_;
    Value laterAction_;
    int selected_ = 0;
    bool backKeyListening_ = false;
    std::vector<engine::ScopedConnection> starTouches_;
};

// The module: `new(stack, params)`, the records `rateAction` and `thankAction` and the function
// `directRate` (VLRate's rate; "acceptedRating" when a store page was shown or opened).
class ContentScreeningModule : public ModuleObject, public ContentFactory {
public:
    explicit ContentScreeningModule(engine::App& app);
    VL_BOUND(ContentScreeningModule);
    engine::DisplayObjectPtr newContent(const std::shared_ptr<ContentStack>& stack, const Args& args) override;

    const ScreeningRemoteConfig& remote() const { return remote_; }
    const Value& rateAction() const { return rateAction_; }
    const Value& thankAction() const { return thankAction_; }
    const Value& directRateFunction() const { return directRate_; }
    void directRate();
    // The star list a content shows: `base`, or the remote list built over it.
    std::vector<StarEntry> starsOver(const Value& base) const;

private:
    ScreeningRemoteConfig remote_;
    Value rateAction_, thankAction_, directRate_;
};

}  // namespace vl
