/*
 * Builds a popup that asks for a year with a vertical wheel and passes the chosen one to a
 * callback. The module's `new` reads the params, then create fixes the target age, makes the year
 * list and picks the stylesheet before it builds the display tree, because building reads all
 * three. Wheel and list are tied by position: focus index n, counted from 1, stands for years_[n -
 * 1]. Starting the content opens the popup and sets up its back-key handling; closing or stopping
 * it takes that handling down again.
 */
#include "vllibrary/VLContents/VLContentYearPicker/VLContentYearPicker.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"
#include "engine/display/Image.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLContents/VLContentParentalGate/VLContentParentalGateDefaultData.hpp"
#include "vllibrary/VLContents/VLContentYearPicker/VLContentYearPickerDefaultData.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLLegalLinks.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLWidget/ButtonOld.hpp"

namespace vl {

namespace {
constexpr const char* kYearPickerModule = "VLContentYearPicker";
// Sets both the span of the list and the highest age heldAge lets through. The two must agree,
// since yearList subtracts the age from this number to get an index.
constexpr int kYearsBack = 100;

struct Offset {
    double x = 0, y = 0;
    static void schema(Schema<Offset>& s) { s.field("x", &Offset::x).field("y", &Offset::y); }
};

// The wheel's settings, the stylesheet's `scrollPicker`.
struct ScrollPickerStyle {
    Value images{};
    std::string mask{};
    // These numbers equal the ones the default stylesheet writes under `scrollPicker`, so a change
    // to one set has to be made in the other too.
    double maxLimitedSize = 80, maxScrollableSize = 70, minScrollableSize = -60, scrollSize = 120;
    Offset touchAreaOffset{0, -57};
    Offset cellTextOffset{};
    static void schema(Schema<ScrollPickerStyle>& s) {
        using S = ScrollPickerStyle;
        s.field("images", &S::images).field("mask", &S::mask);
        s.field("maxLimitedSize", &S::maxLimitedSize).field("maxScrollableSize", &S::maxScrollableSize);
        s.field("minScrollableSize", &S::minScrollableSize).field("scrollSize", &S::scrollSize);
        s.field("touchAreaOffset", &S::touchAreaOffset).field("cellTextOffset", &S::cellTextOffset);
    }
};

// Rounds first, halves away from zero, then clamps: 15.5 becomes 16, 100.4 becomes 100 and -3
// becomes 0. A whole result from 0 to 100 keeps yearList's insert position inside its list.
double heldAge(double age) { return std::clamp(std::round(age), 0.0, static_cast<double>(kYearsBack)); }
}  // namespace

void YearPickerParams::schema(Schema<YearPickerParams>& s) {
    using P = YearPickerParams;
    s.field("stylesheet", &P::stylesheet).field("targetAge", &P::targetAge).field("onConfirm", &P::onConfirm);
}

// For year 2024 and age 15 the loop writes 1924 to 2024, `at` becomes 85, and the placeholder goes
// in front of 2009, which held index 85 until then. The list has exactly one empty entry, and
// buildWheel relies on finding it.
std::vector<std::optional<int>> yearList(int year, double targetAge) {
    std::vector<std::optional<int>> list;
    for (int y = year - kYearsBack; y <= year; ++y) list.emplace_back(y);
    const auto at = static_cast<std::ptrdiff_t>(kYearsBack - heldAge(targetAge));  // 0-based place of the placeholder
    list.insert(list.begin() + at, std::nullopt);
    return list;
}

// Read once for a picker, in create, so one left open over New Year keeps the list it was made
// with.
int currentLocalYear(engine::App& app) { return engine::localTime(app.get<engine::WallClock>().now()).year; }

std::shared_ptr<ContentYearPicker> ContentYearPicker::create(engine::App& app, const std::shared_ptr<ContentStack>& stack,
                                                             YearPickerParams params) {
    auto picker = addFeaturesTo(std::make_shared<ContentYearPicker>(app));
    picker->keepStack(stack);
    // The held age is stored, so targetAge() reports the value the list was made with and not the
    // raw parameter. yearList holds it again, which changes nothing by then.
    params.targetAge = heldAge(params.targetAge);
    picker->params_ = std::move(params);
    picker->years_ = yearList(currentLocalYear(app), picker->params_.targetAge);
    // The default data is built even when the caller gives a stylesheet, because it is passed as
    // an argument.
    picker->stylesheet_ = stylesheetParam(app, picker->params_.stylesheet, yearPicker::defaultData(app).get("stylesheet"));
    picker->build();
    return picker;
}

// buildShape has to run first, as it makes the box group that everything else goes into. After
// that the order of the inserts is the drawing order, so later pieces lie over earlier ones.
void ContentYearPicker::build() {
    const Value& sheet = stylesheet_;
    buildShape(sheet);
    const Where where{&app().console(), kYearPickerModule, "new"};
    const auto box = parentalGate::insertBox(app(), *boxGroup(), sheet, {.width = 220, .height = 310}, where);
    buildWheel(where);
    parentalGate::insertTitle(app(), *boxGroup(), sheet, "VLContentYearPicker Title", where);
    const auto& i18n = app().get<VLI18n>();
    // In a box 220 wide the room is 220 - 2 * 16 = 188. A text 235 wide gets both scales
    // multiplied by 0.8, so the letters keep their proportions; a text that fits is left alone.
    subTitle_ = VLStyle::newText(app(), {.style = "SubTitle", .styleSheet = sheet, .label = i18n.t("VLContentYearPicker Subtitle")});
    placeFromStylesheet(*subTitle_, sheet, "SubTitle", where);
    // A translation longer than the box is narrowed to fit between the frame's sides.
    if (const double room = box.width - 2 * kSubTitleMargin, w = subTitle_->width(); w > room)
        subTitle_->setScale(subTitle_->xScale() * room / w, subTitle_->yScale() * room / w);
    boxGroup()->insert(subTitle_);

    // The picker owns the button, so a strong pointer in the button's handler would keep the two
    // alive through each other.
    std::weak_ptr<ContentYearPicker> weak = std::static_pointer_cast<ContentYearPicker>(popupSelf());
    auto config = std::make_shared<ButtonOldConfig>();
    config->style = sheet.get("button").get("ConfirmButton");
    config->label = i18n.t("VLContentYearPicker Confirm");
    config->onRelease = [weak](const engine::GroupPtr&, const engine::TouchEvent&) {
        if (auto self = weak.lock()) self->pressConfirm();
    };
    confirm_ = newButtonOld(app(), std::move(config));
    placeFromStylesheet(*confirm_, sheet, "ConfirmButton", where);
    boxGroup()->insert(confirm_);

    auto links = app().get<LegalLinks>().newPrivacyPolicyAndTermsOfService({.stylesheet = sheet, .buttonSound = buttonSound()});
    placeFromStylesheet(*links, sheet, "ExternalLinks", where);
    boxGroup()->insert(links);
}

// Stacks the wheel from back to front: background, masked pages, top image, arrows. years_ must be
// filled before this runs, since each entry becomes one page.
void ContentYearPicker::buildWheel(const Where& where) {
    const Value& sheet = stylesheet_;
    const auto style = fromValue<ScrollPickerStyle>(sheet.get("scrollPicker"), where);
    wheel_ = engine::Group::create();
    placeFromStylesheet(*wheel_, sheet, "YearPicker", where);
    if (auto base = parentalGate::sheetFrame(app(), sheet, style.images.get("background"), where)) wheel_->insert(base);

    auto scroll = engine::Group::create();
    // Without a mask the pages are still shown, just not cut off at the window's edges.
    if (auto mask = engine::Mask::create(app(), style.mask)) {
        scroll->setMask(std::move(mask));
        scroll->setMaskScaleX(kMaskScale);
        scroll->setMaskScaleY(kMaskScale);
    }
    LineMosaicConfig model{.limitedCoord = "x", .scrollableCoord = "y", .maxLimitedSize = style.maxLimitedSize,
                           .maxScrollableSize = style.maxScrollableSize, .minScrollableSize = style.minScrollableSize};
    LineMosaicSnapScrollConfig snap{.scrollSize = style.scrollSize,
                                          .touchAreaOffsetX = style.touchAreaOffset.x,
                                          .touchAreaOffsetY = style.touchAreaOffset.y};
    pages_ = ScrollPages::create(app(), {.model = [model](const ScrollPagesPtr& p) { return LineMosaic::create(p, model); },
                                         .controller = [snap](const ScrollPagesPtr& p) {
                                             return LineMosaicSnapScroll::create(p, snap);
                                         }});
    auto& mosaic = *std::dynamic_pointer_cast<LineMosaic>(pages_->model());
    // A local reference lets the page builders capture the App itself instead of the picker's
    // `this`.
    engine::App& app = this->app();
    for (const auto& year : years_) {
        const std::string label = year ? std::to_string(*year) : std::string(kYearPlaceholder);
        const Offset at = style.cellTextOffset;
        // The builder captures its label, offset and stylesheet by value, so it does not depend on
        // this loop's locals whenever the pages call it.
        auto builder = std::make_shared<PageBuilder>(PageBuilder::Size{kEntryWidth, kEntryHeight},
                                                     [&app, sheet, label, at](const PageBuilderPtr&) -> engine::DisplayObjectPtr {
                                                         auto cell = engine::Group::create();
                                                         auto text = VLStyle::newText(
                                                             app, {.style = "Years", .styleSheet = sheet, .label = label});
                                                         text->setPosition(at.x, at.y);
                                                         cell->insert(text);
                                                         return cell;
                                                     });
        builder->record = Value::record({{"year", year ? Value(*year) : Value(kYearPlaceholder)}});
        mosaic.insertBuilder(builder);
    }
    pages_->setPosition(kPagesX, 0);
    scroll->insert(pages_);
    wheel_->insert(scroll);
    if (auto top = parentalGate::sheetFrame(app, sheet, style.images.get("top"), where)) wheel_->insert(top);

    std::weak_ptr<ContentYearPicker> weak = std::static_pointer_cast<ContentYearPicker>(popupSelf());
    // Makes either arrow. The member pointer picks the handler, and the release handler copies it
    // with the weak pointer because both outlive this function's locals.
    auto arrow = [&](void (ContentYearPicker::*press)()) {
        auto config = std::make_shared<ButtonOldConfig>();
        config->style = sheet.get("button").get("ArrowButton");
        config->onRelease = [weak, press](const engine::GroupPtr&, const engine::TouchEvent&) {
            if (auto self = weak.lock()) ((*self).*press)();
        };
        auto button = newButtonOld(app, std::move(config));
        wheel_->insert(button);
        return button;
    };
    up_ = arrow(&ContentYearPicker::pressUp);
    // Half the scroll size plus half the arrow's height puts each arrow just past the area: with
    // 120 and an arrow 20 high, at -70 and 70. The down arrow has the same style, so one height
    // serves both.
    const double arrowHeight = up_->contentHeight();
    up_->setPosition(0, -style.scrollSize / 2 - arrowHeight / 2);
    down_ = arrow(&ContentYearPicker::pressDown);
    down_->setRotation(180);
    down_->setPosition(0, style.scrollSize / 2 + arrowHeight / 2);
    boxGroup()->insert(wheel_);

    // The wheel runs from now on, centred on the placeholder.
    pages_->gameObject_start();
    // The + 1 turns the 0-based place into the wheel's 1-based index: 86 for a target age of 15,
    // matching the - 1 in getYear.
    const auto placeholder = std::find(years_.begin(), years_.end(), std::nullopt) - years_.begin() + 1;
    controller().setScrollPosition(controller().getPositionOfBuilderInModel(static_cast<double>(placeholder)).scrollCoord);
}

// The cast is dereferenced unchecked, which holds because buildWheel's factory makes this very
// controller type. Call it only once pages_ exists.
LineMosaicSnapScroll& ContentYearPicker::controller() const {
    return *std::dynamic_pointer_cast<LineMosaicSnapScroll>(pages_->controller());
}

// Empty for two reasons: the index is outside the list, or it is the placeholder's. With a target
// age of 15, index 86 gives nothing and 87 gives the current year minus 15.
std::optional<int> ContentYearPicker::getYear() const {
    const auto index = static_cast<std::size_t>(controller().getFocusedIndex());
    if (index < 1 || index > years_.size()) return std::nullopt;
    return years_[index - 1];
}

// The list ascends, so up means an earlier year. From the placeholder at 86 it goes to 85, the
// current year minus 16, while down goes to 87, the current year minus 15.
void ContentYearPicker::pressUp() {
    playButtonSound();
    controller().focusOnItem(controller().getFocusedIndex() - 1);
}

void ContentYearPicker::pressDown() {
    playButtonSound();
    controller().focusOnItem(controller().getFocusedIndex() + 1);
}

// The checks come before the sound, so a refused press is silent. Testing active() also ignores
// presses once closing has begun, which keeps onConfirm from running twice.
void ContentYearPicker::pressConfirm() {
    const auto year = getYear();
    if (!year || !active()) return;
    playButtonSound();
    // The callback runs before the popup starts to close, and a picker without one simply closes.
    if (params_.onConfirm) params_.onConfirm(*year);
    finish(nullptr);
}

void ContentYearPicker::gameObject_onStart(const Args& args) {
    auto stack = stackOr(args.empty() ? nullptr : args[0].asObjectOf<ContentStack>());
    auto keys = app().get<BackKeyListeners>().getSharedInstance();
    // Held before open, whose onScaleEnd gives it back when the box has grown or the growth is
    // cancelled.
    openingLock_.hold(app());
    open(stack, {.unlockOnScaleCancel = true, .onScaleEnd = openingLock_.releaser(app())});
    keys->addConfirmExit();
    confirmExit_ = true;
}

// stopped() also removes the confirm-exit listener if the popup is still active. The opening lock
// is released here as well, for a stop that comes before the growth has ended.
void ContentYearPicker::gameObject_onStop(const Args&) {
    stopped();
    openingLock_.release(app());
    pages_->gameObject_stop();
}

void ContentYearPicker::gameObject_onPause(const Args&) { pages_->gameObject_pause(); }
void ContentYearPicker::gameObject_onResume(const Args&) { pages_->gameObject_resume(); }

// Reached through deactivate. The flag pairs each removal with an addConfirmExit made by this
// picker, so other contents' entries in the shared listeners stay untouched.
void ContentYearPicker::removeBackKeyHandling() {
    if (!confirmExit_) return;
    confirmExit_ = false;
    app().get<BackKeyListeners>().getSharedInstance()->removeConfirmExit();
}

void ContentYearPicker::bind(Binder<ContentYearPicker>& b) {
    using C = ContentYearPicker;
    b.name(kYearPickerModule).include<engine::Group>().include<GameObject>().include<PopupContent>();
    PopupContent::bindFinish(b);
    b.property("stylesheet", [](const C& c) { return c.stylesheet(); })
        .property("yearPicker", [](const C& c) { return c.yearPicker(); })
        .property("ageScroll", [](const C& c) { return c.ageScroll(); })
        .property("subTitle", [](const C& c) { return c.subTitle(); })
        .method("getYear", &C::getYear);
}

engine::DisplayObjectPtr ContentYearPickerModule::newContent(const std::shared_ptr<ContentStack>& stack,
                                                              const Args& args) {
    const Where where{&app().console(), kYearPickerModule, "new"};
    const Value params = args.empty() ? Value() : args[0];
    auto picker = ContentYearPicker::create(app(), stack, fromValue<YearPickerParams>(params, where));
    // Writes the stylesheet the picker settled on into a params record that named none. This has
    // to follow create, which does the choosing; a stylesheet the caller gave is not replaced.
    if (params.isTable() && params.get("stylesheet").isNil()) params.set("stylesheet", picker->stylesheet());
    return picker;
}

void ContentYearPickerModule::bind(Binder<ContentYearPickerModule>& b) {
    b.name(kYearPickerModule).function("new", [](ContentYearPickerModule& m, const std::shared_ptr<ContentStack>& stack, Args args) {
        return m.newContent(stack, args);
    });
}

VL_REGISTER_MODULE(modules::VLContents::VLContentYearPicker::VLContentYearPicker, moduleValue<ContentYearPickerModule>);

}  // namespace vl
