// The state button (states by index and by key, wrapping both ways, only the shown state taking
// touches), the older cycling form, the tab view (placement, content replacement, a tab's release
// through the real touch path, a replaced handler) and the radio group (keep-selected, the order
// of its reports, no initial selection), made of rectangle looks through VLStyle.newStateButton.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRadioButtons.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStateButton.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTabView.hpp"

namespace {

using engine::widget::ButtonEvent;
using testing_support::errorOf;
using vl::Value;

// Members are built in the order they are declared, and both the stage and the finger are taken
// from the app, so `t` has to stay first. Destruction runs the other way, which keeps the app
// alive until the finger and the stage handle are gone.
struct Rig {
    testing_support::TestApp t;
    engine::StagePtr stage = t->get<engine::Display>().stage();
    testing_support::Finger finger{*t};
    Rig() { t->get<engine::Console>().capture(); }
};

// A rectangle button's options of a state.
vl::StateButtonState state(Value key, const std::string& label, double width = 100, double height = 40) {
    engine::widget::ButtonOptions o;
    o.shape = "rect";
    o.width = width;
    o.height = height;
    o.label = label;
    // The key may be nil: the tests pass `{}` for a state that is reached by its index alone.
    return {std::move(o), std::move(key)};
}

// An inline button style of a rectangle look.
vl::StyleRef rectStyle(double width, double height) {
    return vl::StyleRef(Value::record({{"shape", "rect"}, {"width", width}, {"height", height}}));
}

TEST(StateButton, ShowsOneStateAtATimeAndWrapsAtBothEnds) {
    Rig r;
    auto button = vl::StateButton::create(*r.t, {.states = {state({}, "A"), state({}, "B"), state({}, "C")}, .initialState = 3.0});
    // Writes one mark per state, its label when visible and a dash when hidden, so "--C" proves
    // both that the third is shown and that the other two are not.
    auto shown = [&] {
        std::string out;
        for (const auto& b : button->buttons()) out += b->isVisible() ? b->getLabel() : "-";
        return out;
    };
    EXPECT_EQ(shown(), "--C");
    // The current state is the last of three, so the next one is the first; the step back from the
    // first then lands on the third again.
    button->goToNextState();
    EXPECT_EQ(shown(), "A--");
    button->goToPreviousState();
    EXPECT_EQ(shown(), "--C");
    // Names of no state change nothing.
    for (const Value& none : {Value(0.0), Value(4.0), Value(1.5), Value("B"), Value(true)}) button->setState(none);
    // 0 and 4 lie just outside the range 1 to 3, 1.5 is not a whole index, "B" is a label rather
    // than a key, and no state here has the key true. The third state therefore stays from the
    // step before.
    EXPECT_EQ(shown(), "--C");
    // States count from 1 while the vector counts from 0, so state 2 is element 1.
    EXPECT_EQ(button->getButtonForState(2.0), button->buttons()[1]);
    EXPECT_EQ(button->getButtonForState(5.0), nullptr);
    EXPECT_EQ(button->currentStateButton(), button->buttons()[2]);

    // With a single state both directions wrap onto the state itself. It must come out visible,
    // which would fail if the old state were hidden after the new one was shown.
    auto single = vl::StateButton::create(*r.t, {.states = {state({}, "only")}});
    single->goToNextState();
    single->goToPreviousState();
    EXPECT_EQ(single->currentStateIndex(), 1u);
    EXPECT_TRUE(single->buttons()[0]->isVisible());
}

TEST(StateButton, KeysNameStatesAndAStateWithoutOneLeavesNoCurrentKey) {
    Rig r;
    // The initial state is the key false, which has to be looked up like any other key and not be
    // taken for a missing value; it names the second state.
    auto button = vl::StateButton::create(
        *r.t, {.states = {state(Value(true), "ON"), state(Value(false), "OFF"), state({}, "?")}, .initialState = Value(false)});
    EXPECT_EQ(button->currentStateIndex(), 2u);
    EXPECT_EQ(button->currentState(), Value(false));
    // Each button also carries its key as the dynamic field "state", read here through a Value
    // that wraps the object.
    EXPECT_EQ(Value(std::static_pointer_cast<vl::Object>(button->buttons()[0])).get("state"), Value(true));
    // A number that matches no key selects by index. The third state has no key, so the index
    // becomes 3 while the current key is nil.
    button->setState(3.0);
    EXPECT_TRUE(button->currentState().isNil());
    EXPECT_EQ(button->currentStateIndex(), 3u);

    // An initial state that names none shows every button and leaves no current state.
    auto none = vl::StateButton::create(*r.t, {.states = {state(Value(true), "ON"), state(Value(false), "OFF")},
                                               .initialState = Value("maybe")});
    EXPECT_FALSE(none->currentStateIndex());
    EXPECT_TRUE(none->buttons()[0]->isVisible() && none->buttons()[1]->isVisible());
}

TEST(StateButton, AToggleAdvancesOnEachReleaseAndOnlyTheShownStateTakesTouches) {
    Rig r;
    std::vector<Value> settings;
    std::shared_ptr<vl::StateButton> toggle;
    // The handler captures `toggle` by reference because the button does not exist yet. It is
    // assigned before the first tap, and nothing calls the handler earlier.
    auto advance = [&](const ButtonEvent&) {
        toggle->goToNextState();
        settings.push_back(toggle->currentState());
    };
    auto on = state(Value(true), "ON"), off = state(Value(false), "OFF");
    // The handlers must be set before `create`, since the list of states copies `on` and `off`.
    on.button.onRelease = advance;
    off.button.onRelease = advance;
    toggle = vl::StateButton::create(*r.t, {.states = {on, off}, .initialState = Value(true)});
    toggle->setPosition(160, 240);
    r.stage->insert(toggle);
    r.finger.tap(160, 240);
    r.finger.tap(160, 240);
    r.finger.tap(160, 240);
    // Three taps at one point give exactly three entries. Were the hidden state to take the touch
    // as well, a single tap would advance twice and leave extra entries.
    EXPECT_EQ(settings, (std::vector<Value>{Value(false), Value(true), Value(false)}));
}

TEST(StateButton, TheDynamicFacesCompleteTheRecordAndCycleTheOlderForm) {
    Rig r;
    const Value module = vl::require(*r.t, std::string(vl::modules::VLStateButton.full()));
    // The first state has no key and the second has the key "b", so the record covers both ways of
    // naming a state.
    Value record = Value::record({{"states", Value::array({Value::record({{"shape", "rect"}, {"width", 50}, {"height", 20}}),
                                                           Value::record({{"shape", "rect"}, {"width", 50}, {"height", 20},
                                                                          {"state", "b"}})})}});
    const Value button = module.get("newButton").call({record});
    EXPECT_EQ(record.get("initialState"), Value(1)) << "the record is completed from the defaults";
    EXPECT_EQ(button.get("currentStateIndex"), Value(1));
    // Methods reached through `get` take the object itself as their first argument.
    button.get("setState").call({button, "b"});
    EXPECT_EQ(button.get("currentState"), Value("b"));
    // The dynamic "states" field maps a key to its index counted from 1, so "b" gives 2.
    EXPECT_EQ(button.get("states").get("b"), Value(2));

    // The older form: releasing the shown button shows the next, the first after the last.
    std::vector<std::string> calls;
    auto rect = [] {
        auto o = engine::Rect::create(60, 30);
        return Value(std::static_pointer_cast<vl::Object>(o));
    };
    auto note = [&](std::string what) {
        return Value(vl::Function([&calls, what](const vl::Args&) { return calls.push_back(what), Value(); }));
    };
    // Handlers are matched to buttons by number, and the table may have gaps: releasing the second
    // button must still cycle although key 2 is absent.
    Value onRelease = Value::table();
    onRelease.set(1, note("release 1"));
    onRelease.set(3, note("release 3"));  // the second has none
    const Value cycle = module.get("new").call({Value::record({{"buttons", Value::array({rect(), rect(), rect()})},
                                                               {"buttonsOver", Value::array({rect(), rect(), rect()})},
                                                               {"onReleaseArray", onRelease},
                                                               {"defaultVisible", 1}})});
    auto group = cycle.asObjectOf<vl::LegacyStateButton>();
    ASSERT_TRUE(group);
    group->setPosition(160, 240);
    r.stage->insert(group);
    // Gives the number of the first visible button counted from 1, or 0 when all are hidden.
    auto shownIndex = [&] {
        for (std::size_t i = 0; i < group->buttons().size(); ++i)
            if (group->buttons()[i]->isVisible()) return static_cast<int>(i + 1);
        return 0;
    };
    // Starting at button 1, the taps release 1, 2 and 3 in turn and so show 2, 3 and 1. The second
    // release adds nothing to `calls`.
    for (int expected : {2, 3, 1}) {
        r.finger.tap(160, 240);
        EXPECT_EQ(shownIndex(), expected);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"release 1", "release 3"}));
    EXPECT_EQ(errorOf([&] { (void)module.get("new").call({Value::record({{"buttons", Value::array({rect()})}})}); }),
              "ERROR : VLStateButton : new - more than one button expected");
}

// ---- tab view ----

struct Tabs {
    Rig r;
    std::vector<std::string> log;
    // Counts the contents built by the default callback, which lets a test tell a rebuild of the
    // same tab from no change at all.
    int built = 0;
    std::shared_ptr<vl::TabView> view;

    // Makes one tab for each width. Other options come from the caller, and a content callback
    // given there is kept.
    explicit Tabs(std::vector<double> widths, vl::TabViewOptions o = {}) {
        // The selected look is 34 high and the default one 30, so the layout tests can see which
        // height sets the distance between tabs.
        for (std::size_t i = 0; i < widths.size(); ++i)
            o.buttons.push_back({.label = "T" + std::to_string(i + 1),
                                 .defaultStyle = rectStyle(widths[i], 30),
                                 .selectedStyle = rectStyle(widths[i], 34)});
        if (!o.contentCallback)
            o.contentCallback = [this](double index) -> engine::DisplayObjectPtr {
                if (index == 3) return nullptr;  // tab 3 has no content
                // Counted after the check for tab 3, so a request that yields no content leaves
                // the number as it was.
                ++built;
                auto content = engine::Rect::create(200, 100);
                // The tab number is stored on the content itself, where `name` reads it back for
                // the log; an entry thus tells which content was moved and not merely which tab
                // was asked for.
                Value(std::static_pointer_cast<vl::Object>(content)).set("tab", index);
                return content;
            };
        auto name = [](const engine::DisplayObjectPtr& c) {
            return std::to_string(static_cast<int>(Value(std::static_pointer_cast<vl::Object>(c)).get("tab").asNumber()));
        };
        o.callbacks.onInsert = [this, name](const vl::TabViewPtr&, const engine::DisplayObjectPtr& c) { log.push_back("insert " + name(c)); };
        o.callbacks.onRemove = [this, name](const vl::TabViewPtr&, const engine::DisplayObjectPtr& c) { log.push_back("remove " + name(c)); };
        view = vl::TabView::create(*r.t, std::move(o));
        r.stage->insert(view);
    }
    // Joins the numbers of the selected tabs as decimal digits: tab 2 alone gives 2, tabs 1 and 3
    // give 0 * 10 + 1 = 1 and then 1 * 10 + 3 = 13, none gives 0. Comparing with one digit
    // therefore also proves that no other tab is selected. This holds for up to nine tabs.
    std::size_t selected() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < view->buttons().size(); ++i)
            if (view->buttons()[i]->currentState() == Value(true)) n = n * 10 + i + 1;
        return n;
    }
    double tabX(std::size_t i) const { return view->buttons()[i]->contentBounds().xMin; }
};

TEST(TabView, TabsFollowEachOtherByWidthAndOffsetAlongTheirOrientation) {
    // Each tab starts at the previous start plus the previous width plus the offset: 0, then 0 +
    // 100 + 5 = 105, then 105 + 120 + 5 = 230.
    Tabs across({100, 120, 80}, {.buttonOffset = {5, 0}});
    EXPECT_DOUBLE_EQ(across.tabX(0), 0);
    EXPECT_DOUBLE_EQ(across.tabX(1), 105);
    EXPECT_DOUBLE_EQ(across.tabX(2), 230);
    Tabs down({100, 120}, {.buttonViewParams = {.x = 10, .y = 20, .orientation = "vertical"}, .buttonOffset = {0, 2}});
    // A tab is as high as its taller look (34), wherever it is selected.
    EXPECT_DOUBLE_EQ(down.view->buttons()[1]->contentBounds().yMin, 20 + 34 + 2);
    EXPECT_DOUBLE_EQ(down.view->buttons()[1]->contentBounds().xMin, 10);
}

TEST(TabView, ReleasingATabReplacesTheContentAndTheSelectedOrEmptyTabsChangeNothing) {
    Tabs tabs({100, 100, 100});
    EXPECT_EQ(tabs.selected(), 1u);
    // Creating the view already selects the first tab and inserts its content, with no call from
    // the test.
    EXPECT_EQ(tabs.log, (std::vector<std::string>{"insert 1"}));
    // The button view draws above the content view by default.
    EXPECT_GT(*tabs.view->indexOf(tabs.view->buttonView().get()), *tabs.view->indexOf(tabs.view->contentView().get()));
    // Holding this pointer keeps the first content object alive after its replacement, so its
    // removed flag can still be read.
    const auto first = tabs.view->getContent();

    // Tabs 100 wide put x 150 in the second and x 250 in the third; y 15 is inside the 30 high
    // default look.
    tabs.r.finger.tap(150, 15);  // the second tab
    EXPECT_EQ(tabs.selected(), 2u);
    EXPECT_EQ(tabs.log, (std::vector<std::string>{"insert 1", "remove 1", "insert 2"}));
    EXPECT_TRUE(first->isRemoved()) << "a replaced content is destroyed";
    EXPECT_EQ(tabs.view->getContent()->parent(), tabs.view->contentView().get());

    tabs.r.finger.tap(150, 15);  // the selected tab: nothing
    tabs.r.finger.tap(250, 15);  // a tab without content: nothing
    EXPECT_EQ(tabs.selected(), 2u);
    // Two builds in total, for tabs 1 and 2: the release of the selected tab did not reach the
    // counter, and the empty tab returned before it.
    EXPECT_EQ(tabs.built, 2);

    // A direct call differs from a release here: it replaces the content even when the tab is
    // already selected.
    tabs.view->setContentIndex(2);  // the same tab again builds anew
    EXPECT_EQ(tabs.log.back(), "insert 2");
    EXPECT_EQ(tabs.log[tabs.log.size() - 2], "remove 2");
    EXPECT_EQ(tabs.built, 3);
    tabs.view->selectButton(1);
    EXPECT_EQ(tabs.selected(), 1u);
    EXPECT_EQ(tabs.view->getContent()->isRemoved(), false) << "selectButton changes the look only";
}

TEST(TabView, AnOwnerMayReplaceWhatTheTabsCall) {
    Tabs tabs({100, 100});
    std::vector<double> asked;
    // The handler takes over the release and has to pass the index on for the content to change.
    // Calling `setContentIndex` from inside it does not come back to the handler, as the single
    // entry in `asked` shows.
    tabs.view->setContentIndexHandler([&](vl::TabView& view, double index) {
        asked.push_back(index);
        view.setContentIndex(index);
    });
    tabs.r.finger.tap(150, 15);
    EXPECT_EQ(asked, std::vector<double>{2});
    EXPECT_EQ(tabs.selected(), 2u);
    // Without a content callback a tab view never selects anything.
    Rig bare;
    auto view = vl::TabView::create(*bare.t, {.buttons = {{.label = "A", .defaultStyle = rectStyle(50, 20), .selectedStyle = rectStyle(50, 20)}},
                                              .initialContentIndex = 2});
    // Index 1 names an existing tab, yet without a callback neither its look nor the content
    // changes.
    view->setContentIndex(1);
    EXPECT_EQ(view->buttons()[0]->currentState(), Value(false));
    EXPECT_EQ(view->getContent(), nullptr);
}

// ---- radio buttons ----

struct Radios {
    Rig r;
    std::vector<std::string> log;
    std::shared_ptr<vl::RadioButtons> group;

    explicit Radios(double initialIndex) {
        vl::RadioButtonsOptions o;
        for (int i = 1; i <= 3; ++i) {
            vl::ButtonParams on{.style = rectStyle(60, 40), .label = "on"};
            vl::ButtonParams off{.style = rectStyle(60, 40), .label = "off"};
            // Only the selected look has a release handler of its own, so "own" is logged when a
            // button is released while already selected. The number is captured by value because
            // the loop variable changes.
            on.onRelease = [this, i](const ButtonEvent&) { log.push_back("own " + std::to_string(i)); };
            // The order of the pair matters: the selected look first, then the unselected one.
            o.buttonsParams.push_back({on, off});
        }
        o.onSelectButton = [this](const vl::StateButtonPtr&, double i) { log.push_back("select " + std::to_string(int(i))); };
        o.onDeselectButton = [this](const vl::StateButtonPtr&, double i) { log.push_back("deselect " + std::to_string(int(i))); };
        o.initialIndex = initialIndex;
        group = vl::RadioButtons::create(*r.t, std::move(o));
        group->setPosition(60, 240);  // buttons at x 60, 160, 260
        r.stage->insert(group);
    }
    // Turns a button number counted from 1 into a stage position: button 3 is at 60 + 100 * 2 =
    // 260.
    void release(int i) { r.finger.tap(60 + 100 * (i - 1), 240); }
};

TEST(RadioButtons, OneStaysSelectedAndTheOldSelectionIsReportedFirst) {
    Radios radios(1);
    EXPECT_EQ(radios.group->selectedButtonsCount(), 1);
    // Measured inside the group, so the third button is at 2 * 100 = 200, which is 260 on the
    // stage.
    EXPECT_DOUBLE_EQ(radios.group->buttons()[2]->x(), 200);
    radios.release(1);  // the only selected: stays, then its own release
    // No "select 1" precedes this entry: the initial selection is made without a report.
    EXPECT_EQ(radios.log, (std::vector<std::string>{"own 1"}));
    EXPECT_TRUE(radios.group->isSelected(1));
    radios.log.clear();
    radios.release(3);
    // The third button was showing its unselected look when released, so no "own 3" follows.
    EXPECT_EQ(radios.log, (std::vector<std::string>{"deselect 1", "select 3"}));
    EXPECT_TRUE(radios.group->isSelected(3));
    EXPECT_EQ(radios.group->selectedButtonsCount(), 1);
    radios.log.clear();
    radios.group->deselectButton(3);  // the only one, without force: kept
    EXPECT_TRUE(radios.group->isSelected(3));
    // The button itself is accepted in place of its number, and the force argument lets the last
    // selection go.
    radios.group->deselectButton(radios.group->buttons()[2], true);
    EXPECT_EQ(radios.group->selectedButtonsCount(), 0);
    EXPECT_EQ(radios.log, (std::vector<std::string>{"deselect 3"}));
}

TEST(RadioButtons, AnInitialIndexOutsideTheListSelectsNoneUntilTheFirstRelease) {
    Radios radios(7);
    EXPECT_EQ(radios.group->selectedButtonsCount(), 0);
    radios.release(2);
    // Nothing was selected before, so there is no deselect report ahead of this one.
    EXPECT_EQ(radios.log, (std::vector<std::string>{"select 2"}));
    // Selecting from code reports like a release does, with "deselect 2" before "select 1".
    radios.group->selectButton(1);
    // Clears the last selection too, without a force argument, unlike `deselectButton`.
    radios.group->deselectAllButtons();
    EXPECT_EQ(radios.group->selectedButtonsCount(), 0);
    EXPECT_EQ(radios.log, (std::vector<std::string>{"select 2", "deselect 2", "select 1", "deselect 1"}));
}

}  // namespace

namespace {

TEST(TabView, TheDynamicFacesOfTheTabViewAndTheRadioGroupTakeRecords) {
    Rig r;
    const Value tabs = vl::require(*r.t, std::string(vl::modules::VLTabView.full()));
    auto style = [](double w) { return Value::record({{"shape", "rect"}, {"width", w}, {"height", 30}}); };
    std::vector<double> asked;
    const Value content = vl::Function([&asked](const vl::Args& a) {
        // The content callback gets the index as its first argument, with no view before it.
        asked.push_back(a[0].asNumber());
        return Value(std::static_pointer_cast<vl::Object>(engine::Rect::create(10, 10)));
    });
    const Value view = tabs.get("new").call({Value::record({
        {"buttons", Value::array({Value::record({{"label", "A"}, {"defaultStyle", style(80)}, {"selectedStyle", style(80)}}),
                                  Value::record({{"label", "B"}, {"defaultStyle", style(90)}, {"selectedStyle", style(90)}})})},
        {"buttonViewParams", Value::record({{"y", 50}})},  // the other keys keep their defaults
        {"contentCallback", content},
    })});
    // The index was left out of the record, so creation asked for the content of tab 1 by default.
    EXPECT_EQ(asked, std::vector<double>{1});
    EXPECT_TRUE(view.get("getContent").call({view}).isObject());
    EXPECT_EQ(view.get("buttonView").get("y"), Value(50));
    // An owner's replacement of setContentIndex is what the tabs call.
    std::vector<double> replaced;
    // As a method the replacement receives the view first, which puts the index at `a[1]`.
    view.set("setContentIndex", vl::Function([&replaced](const vl::Args& a) { return replaced.push_back(a[1].asNumber()), Value(); }));
    r.stage->insert(view.asObjectOf<vl::TabView>());
    // Tab A is 80 wide, so x 120 falls in B, which is 90 wide; y 65 lies between the tab's edges
    // at 50 and 80.
    r.finger.tap(120, 65);
    EXPECT_EQ(replaced, std::vector<double>{2});

    const Value radios = vl::require(*r.t, std::string(vl::modules::VLRadioButtons.full()));
    std::vector<double> selected;
    const Value group = radios.get("new").call({Value::record({
        {"buttonsParams", Value::array({Value::array({Value::record({{"style", style(40)}}), Value::record({{"style", style(40)}})}),
                                        Value::array({Value::record({{"style", style(40)}}), Value::record({{"style", style(40)}})})})},
        {"onSelectButton", vl::Function([&selected](const vl::Args& a) { return selected.push_back(a[1].asNumber()), Value(); })},
    })});
    // No initial index was given, and one button is selected all the same.
    EXPECT_EQ(group.get("selectedButtonsCount").call({group}), Value(1));
    group.get("selectButton").call({group, 2});
    // The default selection of the first button is not reported here either, so 2 is the sole
    // entry.
    EXPECT_EQ(selected, std::vector<double>{2});
    // The third argument is the force flag; it allows the count to drop to 0.
    group.get("deselectButton").call({group, 2, true});
    EXPECT_EQ(group.get("selectedButtonsCount").call({group}), Value(0));
}

}  // namespace
