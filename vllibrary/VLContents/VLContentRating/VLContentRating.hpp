#pragma once
// VLContents.VLContentRating.VLContentRating: the popup that asks the player to rate the game:
// a message and up to three buttons, rate ("rateButton"), later ("rateLaterButton") and never
// ("rateCancelButton"). Pushed by the screening content after four or five stars, by the
// feedback dispatcher when the remote target is this content, and by VLRateDialogue.
//
// Parameters: `rateAlert` (the message and one label per button id, translation keys or plain
// texts) and `stylesheet` (a record or a module path), completed from
// VLContentRatingDefaultData recursively (a partial rate alert, or a stylesheet record, takes the
// defaults' missing keys; a stylesheet path is resolved through localizeStylesheet as it is).
// The remote "VLContentRatingConfig" (read once, when the module loads; each key falls back on
// its own): `buttonsOrder` (ids from left to right; default later, never, rate), `backKeyClosure`
// (the id whose action the back key runs; default later, and later for an id without an
// action) and `texts` (by key, `message` and the button ids, winning over the rate alert).
//
// The popup shape of VLPopupContent: in the box group, the styled box `Default` of
// `boxDimensions`; the translated message (style `Title` at `Title`, wrapped to 300, centred);
// a row at (0, 28) centred on its buttons: for each id of the order with a label, an image
// button (VLWidget.ButtonOld) of the stylesheet's button style of that id with its translated
// label, scaled by `buttonScales`, placed
// left to right `offsets.Buttons` apart (5 by default). With this game's texts: "Not now." on
// the left and "Lets do it!" on the right.
//
// Start: the popup's opening; the back key is locked until the box has grown (or its growth was
// cancelled), when the stack's touch unlocks too; the path {"VLContents", "VLRating", "start"}
// on the default notification centre; "displayedRateDialogue" and "displayedFeedbackContent"
// with the same time on the interaction centre; the back-key action on top of the back-key
// stack. Each action plays the button sound first and ends by closing the popup:
// - rate: VLRate's rate; only when a store page was shown or opened, "acceptedRating" (true) and
//   the hit ("VL-General", "Rating", "Ok"); otherwise nothing more;
// - later: the hit "Later" and "delayedRating" (true);
// - never: "refusedRating" (true) and the hit "Never" (the scheduler records a decline).
// Stop: the back-key listener removed, the path {..., "stop"}.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"

namespace engine {
class App;
}

namespace vl {

struct RatingContentParams {
    Value rateAlert{};   // the rate-alert record
    Value stylesheet{};  // a record or a module path
    static void schema(Schema<RatingContentParams>& s);
};

// The remote "VLContentRatingConfig", each key with its default.
struct RatingRemoteConfig {
    std::vector<std::string> buttonsOrder{"rateLaterButton", "rateCancelButton", "rateButton"};
    std::string backKeyClosure = "rateLaterButton";
    Value texts{};  // key -> text
    static void schema(Schema<RatingRemoteConfig>& s);
};

class ContentRating : public PopupContent {
public:
    static constexpr const char* kRateId = "rateButton";
    static constexpr const char* kLaterId = "rateLaterButton";
    static constexpr const char* kNeverId = "rateCancelButton";
    static constexpr double kTitleWidth = 300;
    static constexpr double kRowY = 28;
    static constexpr double kButtonGap = 5;
    static Signal startSignal() { return Signal{"VLContents", "VLRating", "start"}; }
    static Signal stopSignal() { return Signal{"VLContents", "VLRating", "stop"}; }

    static std::shared_ptr<ContentRating> create(engine::App& app, const std::shared_ptr<ContentStack>& stack,
                                                 RatingContentParams params = {});
    explicit ContentRating(engine::App& app) : PopupContent(app) {}
    std::string typeName() const override { return "VLContentRating"; }
    VL_BOUND(ContentRating);

    void rate();
    void later();
    void never();

    // The text of a key: the remote one, else the rate alert's; nothing when neither has it.
    std::optional<std::string> text(const std::string& key) const;
    const engine::DisplayObjectPtr& box() const { return box_; }
    const engine::DisplayObjectPtr& title() const { return title_; }
    const engine::GroupPtr& buttonRow() const { return row_; }
    // The buttons shown, left to right, with their ids.
    const std::vector<std::pair<std::string, engine::GroupPtr>>& buttons() const { return buttons_; }
    engine::GroupPtr button(const std::string& id) const;
    // The action of an id as a function value; nil for an id that has none.
    Value action(const std::string& id) const;
    // The back key's: the action of `backKeyClosure`, else later's.
    const Value& backKeyAction() const { return backKeyAction_; }
    bool backKeyLocked() const { return backKeyLocked_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

protected:
    void removeBackKeyHandling() override;

private:
    void build(const Value& stylesheet);
    void act(const std::function<void()>& outcome);
    void unlockBackKey();

    Value rateAlert_, texts_;
    std::vector<std::pair<std::string, Value>> actions_;
    Value backKeyAction_;
    Value backKeyToken_ = Value::table();
    engine::DisplayObjectPtr box_, title_;
    engine::GroupPtr row_;
    std::vector<std::pair<std::string, engine::GroupPtr>> buttons_;
    bool backKeyListening_ = false, backKeyLocked_ = false;
};

// The module: `new(stack, params)`; the remote configuration as it holds for this run.
class ContentRatingModule : public ModuleObject, public ContentFactory {
public:
    explicit ContentRatingModule(engine::App& app);
    VL_BOUND(ContentRatingModule);
    engine::DisplayObjectPtr newContent(const std::shared_ptr<ContentStack>& stack, const Args& args) override;
    const RatingRemoteConfig& remote() const { return remote_; }

private:
    RatingRemoteConfig remote_;
};

}  // namespace vl
