#pragma once
// VLContentYearPicker: asks for the player's year of birth. A popup content (VLPopupContent)
// with a vertical wheel of years, the privacy policy and terms of service links under it, and a
// confirm button that hands the chosen year to the caller.
//
// The year list, made with the content: every year from Y - 100 to Y (Y the current year of the
// device's local date, from the App's wall clock), ascending, with the placeholder "----"
// inserted at position 101 - targetAge (102 entries): with the default 15 it stands between
// Y - 16 and Y - 15; 0 puts it just before Y, 100 first. The wheel opens on the placeholder, so
// the player has to move it before the confirm button does anything. Mended: a target age
// outside 0 to 100 is held to the nearer end (and a fraction rounded), where the list had no
// place for the placeholder.
//
// Layout of the box group, bottom first: the box, the `Header` border and the icon (as the
// parental gate's), the wheel group at `YearPicker`, the title ("VLContentYearPicker Title"),
// the subtitle ("VLContentYearPicker Subtitle", text style `SubTitle`, at `SubTitle`, narrowed
// to fit 16 units inside the box's sides when a translation is longer), the
// confirm button (button style `ConfirmButton`, labelled "VLContentYearPicker Confirm", at
// `ConfirmButton`) and the legal links (VLLegalLinks, text style `ExternalLink`, at
// `ExternalLinks`). The wheel group (`scrollPicker`): the `background` image, the scroll pages
// (LineMosaic over y, LineMosaicSnapScroll, one 80 x 24 entry a line in text style `Years`) at
// (-40, 0) inside a group masked by `mask` at a quarter of its size, the `top` image over them,
// and the up and down arrows (`ArrowButton`, the down one turned) just outside the scroll area.
// The scroll pages start with the content's making, so the wheel follows touches and arrows as
// soon as it shows, and stop with it.
//
// Arrows: the button sound, then the focus moves one entry up or down (held to the list).
// Confirm: with a year focused, the sound, onConfirm(year), then the popup closes; on the
// placeholder nothing at all happens. The back key never closes the picker: while it is active
// the confirm-exit alert is the top back-key listener (removed again by deactivate); during the
// opening a back-key lock of its own makes the key do nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLContents/VLContentParentalGate/VLContentParentalGateDefaultData.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"
#include "vllibrary/VLWidget/ScrollPages/Controllers/LineMosaicSnapScroll.hpp"
#include "vllibrary/VLWidget/ScrollPages/Models/LineMosaic.hpp"
#include "vllibrary/VLWidget/ScrollPages/ScrollPages.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::string_view kYearPlaceholder = "----";

struct YearPickerParams {
    Value stylesheet{};      // a record, or a module path resolved through VLI18n; else the default data's
    double targetAge = 15;   // held to 0 .. 100
    std::function<void(double year)> onConfirm{};
    static void schema(Schema<YearPickerParams>& s);
};

// The entries of the wheel for the current year `year`: nothing for the placeholder.
std::vector<std::optional<int>> yearList(int year, double targetAge);
// The current year of the device's local date at the App's wall clock.
int currentLocalYear(engine::App& app);

class ContentYearPicker : public PopupContent {
public:
    static constexpr double kEntryWidth = 80, kEntryHeight = 24;
    static constexpr double kPagesX = -40, kMaskScale = 0.25;
    static constexpr double kSubTitleMargin = 16;

    static std::shared_ptr<ContentYearPicker> create(engine::App& app, const std::shared_ptr<ContentStack>& stack,
                                                     YearPickerParams params = {});
    explicit ContentYearPicker(engine::App& app) : PopupContent(app) {}
    std::string typeName() const override { return "VLContentYearPicker"; }
    VL_BOUND(ContentYearPicker);

    // The focused year; nothing while the placeholder is focused.
    std::optional<int> getYear() const;
    void pressUp();
    void pressDown();
    void pressConfirm();

    const std::vector<std::optional<int>>& years() const { return years_; }
    double targetAge() const { return params_.targetAge; }
    const Value& stylesheet() const { return stylesheet_; }
    const engine::GroupPtr& yearPicker() const { return wheel_; }
    const ScrollPagesPtr& ageScroll() const { return pages_; }
    LineMosaicSnapScroll& controller() const;
    const engine::GroupPtr& upArrow() const { return up_; }
    const engine::GroupPtr& downArrow() const { return down_; }
    const engine::GroupPtr& confirmButton() const { return confirm_; }
    const engine::DisplayObjectPtr& subTitle() const { return subTitle_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;
    void gameObject_onPause(const Args& args) override;
    void gameObject_onResume(const Args& args) override;

protected:
    void removeBackKeyHandling() override;

private:
    void build();
    void buildWheel(const Where& where);

    YearPickerParams params_;
    Value stylesheet_;
    std::vector<std::optional<int>> years_;
    engine::GroupPtr wheel_, up_, down_, confirm_;
    engine::DisplayObjectPtr subTitle_;
    ScrollPagesPtr pages_;
    parentalGate::OpeningBackKeyLock openingLock_;
    bool confirmExit_ = false;
};

// The module "vllibrary.VLContents.VLContentYearPicker.VLContentYearPicker": `new(stack, params)`.
class ContentYearPickerModule : public ModuleObject, public ContentFactory {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ContentYearPickerModule);
    engine::DisplayObjectPtr newContent(const std::shared_ptr<ContentStack>& stack, const Args& args) override;
};

}  // namespace vl
