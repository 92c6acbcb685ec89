// The touch-area button core through the real touch path: its transition table (each path's
// graphics phases and actions in order), a touch that slides onto it, a second finger, cancelling,
// the back-key lock, an inactive area; the basic look's pressed tint and scale, the style-record
// look's labels and extra content and the defaults it writes into its style, the multi-state
// button's exchanged looks, and the skeletal look over a stand-in runtime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLWidget/ButtonBasic.hpp"
#include "vllibrary/VLWidget/ButtonMultiState.hpp"
#include "vllibrary/VLWidget/ButtonOld.hpp"
#include "vllibrary/VLWidget/ButtonSkeleton.hpp"
#include "vllibrary/VLWidget/Core/VLButton.hpp"

namespace {

using testing_support::errorOf;
using vl::ButtonHandler;
using vl::Value;

// The common stage for the button tests: an app, a finger that sends real touches, a list where
// handlers record their names, and a full-screen floor that counts the touches no button handled.
// Handlers made here keep a pointer to the Rig, so it must outlive the buttons built from it. The
// app is declared first because the stage and the finger are initialised from it.
struct Rig {
    testing_support::TestApp t;
    engine::StagePtr stage = t->get<engine::Display>().stage();
    testing_support::Finger finger{*t};
    std::vector<std::string> calls;
    // Counts single touch events and not gestures: a tap that falls through adds two, one for its
    // start and one for its end.
    int beneath = 0;

    Rig() {
        t->get<engine::Console>().capture();
        // Positions are centres, so a 320 x 480 rectangle at (160, 240) covers the screen from (0,
        // 0). Its listener counts the event and then, through the comma, answers true.
        auto floor = engine::Rect::create(320, 480);
        floor->setPosition(160, 240);
        (void)floor->on<engine::TouchEvent>([this](const engine::TouchEvent&) { return ++beneath, true; });
        // Inserted before any button, so it lies beneath them and gets what they let through.
        stage->insert(floor);
    }
    ButtonHandler note(std::string name) {
        return [this, name](const engine::GroupPtr&, const engine::TouchEvent&) { calls.push_back(name); };
    }
    // A 100 x 50 button at (160, 240) whose every phase and action is recorded.
    std::shared_ptr<vl::ButtonConfig> recording() {
        auto c = std::make_shared<vl::ButtonConfig>();
        c->width = 100;
        c->height = 50;
        // Filled by position: pressing, pressed, releasing, released. With all four present, the
        // tests see the two transitional names and not the steady ones.
        c->graphics = vl::ButtonGraphics{note("pressing"), note("pressed"), note("releasing"), note("released")};
        // Also filled by position, so the names must keep the order of the fields in
        // ButtonActions; two swapped entries would still compile and report the wrong action.
        c->action = vl::ButtonActions{note("onPress"),           note("onDrag"),           note("onCrossToInBounds"),
                                      note("onCrossToOutBounds"), note("onReleaseInBounds"), note("onReleaseOutBounds"),
                                      note("onCancel"),
                                      [this](const engine::GroupPtr&, const engine::TouchEvent&) {
                                          calls.push_back("onEvent");
                                          // Answers that the touch was handled, which keeps it
                                          // from reaching the floor and its counter.
                                          return true;
                                      }};
        return c;
    }
    // Centres the group on the screen, so a 100 x 50 button takes in x from 110 to 210 and y from
    // 215 to 265. The tests' coordinates are chosen against these limits.
    engine::GroupPtr button(std::shared_ptr<vl::ButtonConfig> config) {
        auto group = engine::Group::create();
        group->setPosition(160, 240);
        stage->insert(group);
        return vl::VLButton::addFeaturesTo(*t, group, std::move(config));
    }
    // Returns the recorded names and leaves the list empty, so each expectation covers just what
    // happened since the previous take.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

// An object of another type gives a readable marker, so that a wrong label fails the comparison
// instead of dereferencing null.
std::string textOf(const engine::DisplayObjectPtr& label) {
    auto text = std::dynamic_pointer_cast<engine::Text>(label);
    return text ? text->text() : "(not a text)";
}

TEST(VLButton, EachPathOfTheTransitionTableCallsItsPhasesAndActionsInOrder) {
    Rig r;
    r.button(r.recording());
    r.finger.down(160, 240);
    EXPECT_EQ(r.take(), (Calls{"pressing", "onPress", "onEvent"}));
    // 170 is inside the right edge at 210, so this is a plain drag, with no graphics phase.
    r.finger.move(170, 240);
    EXPECT_EQ(r.take(), (Calls{"onDrag", "onEvent"}));
    // 300 is past 210. Crossing the edge replaces onDrag for that one event, and moving on to 310,
    // still outside, is a drag again.
    r.finger.move(300, 240);
    EXPECT_EQ(r.take(), (Calls{"releasing", "onCrossToOutBounds", "onEvent"}));
    r.finger.move(310, 240);
    EXPECT_EQ(r.take(), (Calls{"onDrag", "onEvent"}));
    // (200, 260) is inside both limits, 210 and 265, so the look is pressed again, but the action
    // is the crossing and not a second onPress.
    r.finger.move(200, 260);
    EXPECT_EQ(r.take(), (Calls{"pressing", "onCrossToInBounds", "onEvent"}));
    r.finger.up(200, 260);
    // The order turns round at the end: on a press or a crossing the graphics come before the
    // action, on a release the action comes before the graphics. onEvent closes each step.
    EXPECT_EQ(r.take(), (Calls{"onReleaseInBounds", "releasing", "onEvent"}));

    // Out and released there: no releasing at the end, the look was released when it left.
    r.finger.down(160, 240);
    r.finger.move(10, 240);
    // Discards the calls of the press and of the crossing, which were checked above.
    r.take();
    r.finger.up(10, 240);
    EXPECT_EQ(r.take(), (Calls{"onReleaseOutBounds", "onEvent"}));

    // A cancel inside and outside.
    r.finger.down(160, 240);
    r.take();
    r.finger.cancel(160, 240);
    EXPECT_EQ(r.take(), (Calls{"onCancel", "releasing", "onEvent"}));
    EXPECT_EQ(r.beneath, 0) << "every touch on the button was handled";
}

TEST(VLButton, AbsentPhasesShowTheSteadyLookAndAbsentActionsDoNothing) {
    Rig r;
    auto c = std::make_shared<vl::ButtonConfig>();
    c->width = 100;
    c->height = 50;
    // The empty braces leave pressing and releasing without a handler. No action is set either, so
    // the two steady looks are all that gets recorded.
    c->graphics = vl::ButtonGraphics{{}, r.note("pressed"), {}, r.note("released")};
    r.button(c);
    r.finger.down(160, 240);
    r.finger.up(160, 240);
    EXPECT_EQ(r.take(), (Calls{"pressed", "released"}));
}

TEST(VLButton, AFingerThatSlidesOnBecomesTheOwnerAndASecondFingerIsIgnored) {
    Rig r;
    // The second finger's touches have to be delivered for the test to show that the button
    // ignores them.
    r.t->get<engine::TouchInput>().setMultitouch(true);
    r.button(r.recording());
    r.finger.down(20, 240);  // beside the button
    // The touch began on the floor, so the button first sees it as a move. That single event is
    // handled as a press and then as a drag, each with its own onEvent.
    r.finger.move(150, 240);
    EXPECT_EQ(r.take(), (Calls{"pressing", "onPress", "onEvent", "onDrag", "onEvent"}));
    // Taken as a starting point because the first finger's touch beside the button has already
    // reached the floor.
    const int beneath = r.beneath;
    testing_support::Finger second(*r.t, 2);
    // (180, 250) lies inside the button, so it is the first finger's ownership and not the
    // position that keeps this touch out. Its start and end account for the two added below.
    second.down(180, 250);
    second.up(180, 250);
    EXPECT_TRUE(r.take().empty());
    EXPECT_EQ(r.beneath, beneath + 2) << "the second finger's touches pass through";
    r.finger.up(150, 240);
    EXPECT_EQ(r.take(), (Calls{"onReleaseInBounds", "releasing", "onEvent"}));
}

TEST(VLButton, CancelTouchEndsAPressAndTheBackKeyWaitsForTheRelease) {
    Rig r;
    auto group = r.button(r.recording());
    auto core = vl::VLButton::of(*group);
    ASSERT_TRUE(core);
    // Nothing is pressed yet. The actions still run, but there is no look to release, hence no
    // releasing.
    core->cancelTouch();
    EXPECT_EQ(r.take(), (Calls{"onCancel", "onEvent"})) << "an idle button: no graphics";
    auto& locks = r.t->get<vl::BackKeyListeners>().locks();
    r.finger.down(160, 240);
    EXPECT_TRUE(locks.isTracked()) << "the back key does nothing while the button is held";
    // The state is an optional: true while the finger holds the button inside its bounds, empty
    // once no touch owns it, as checked after the cancel.
    EXPECT_EQ(core->getTouchState(), std::optional<bool>(true));
    r.take();
    core->cancelTouch();
    EXPECT_EQ(r.take(), (Calls{"onCancel", "releasing", "onEvent"}));
    EXPECT_FALSE(locks.isTracked());
    EXPECT_FALSE(core->getTouchState());
    // The finger itself was still down after cancelTouch. Its late end must not bring a second
    // release.
    r.finger.up(160, 240);
    EXPECT_TRUE(r.take().empty()) << "the cancelled touch owns it no more";
}

TEST(VLButton, TheFirstConfigurationStaysAndAnInactiveAreaLetsTouchesThrough) {
    Rig r;
    auto group = r.button(r.recording());
    auto other = std::make_shared<vl::ButtonConfig>();
    other->width = 10;
    // The group already has its features, so this call leaves the first configuration in place and
    // the width stays 100, not 10.
    vl::VLButton::addFeaturesTo(*r.t, group, other);
    EXPECT_EQ(vl::VLButton::of(*group)->config()->width, 100);
    // The corner is 160 + 50 = 210 and 240 + 25 = 265. The limits themselves belong to the button,
    // and 211 is the first whole number outside.
    EXPECT_TRUE(vl::VLButton::of(*group)->isInBounds(210, 265)) << "edges inside";
    EXPECT_FALSE(vl::VLButton::of(*group)->isInBounds(211, 240));
    vl::VLButton::of(*group)->setActive(false);
    r.finger.tap(160, 240);
    EXPECT_TRUE(r.take().empty());
    EXPECT_EQ(r.beneath, 2) << "its began and its end";
}

TEST(ButtonBasic, PressedContentsAreGreyAndSmallerWhileTheTouchAreaKeepsItsSize) {
    Rig r;
    auto config = std::make_shared<vl::ButtonBasicConfig>();
    // The configuration gives no width or height, so the 80 x 40 of these contents becomes the
    // size of the touch area.
    config->contents = [](const engine::GroupPtr&) { return engine::Rect::create(80, 40); };
    int released = 0;
    config->onRelease = [&](const engine::GroupPtr&, const engine::TouchEvent&) { ++released; };
    auto button = vl::newButtonBasic(*r.t, config);
    button->setPosition(160, 240);
    r.stage->insert(button);
    r.finger.down(160, 240);
    // The default pressed look: a three-quarter grey tint and a scale of 0.9.
    EXPECT_EQ(std::get<engine::Color>(button->contents()->fill()), (engine::Color{0.75, 0.75, 0.75, 1}));
    EXPECT_DOUBLE_EQ(button->contents()->xScale(), 0.9);
    EXPECT_DOUBLE_EQ(vl::VLButton::of(*button)->touchArea()->width(), 80);
    // The touch area reaches to 200 and 260. Shrunk to 72 x 36, the contents end at 196 and 258,
    // so a bounds test on them would have lost this finger and the release would not count.
    r.finger.move(199, 259);  // still inside the full 80 x 40, outside the shrunk contents
    EXPECT_DOUBLE_EQ(button->contents()->xScale(), 0.9);
    r.finger.up(199, 259);
    EXPECT_EQ(released, 1);
    EXPECT_DOUBLE_EQ(button->contents()->xScale(), 1);
    EXPECT_EQ(std::get<engine::Color>(button->contents()->fill()), (engine::Color{1, 1, 1, 1}));

    auto red = std::make_shared<vl::ButtonBasicConfig>();
    // The builder is shared but the shapes are not: each call creates a new rectangle, so tinting
    // one button leaves the other alone.
    red->contents = config->contents;
    red->pressedParams.color = engine::Color{1, 0, 0, 1};
    auto tinted = vl::newButtonBasic(*r.t, red);
    tinted->setPosition(60, 60);
    r.stage->insert(tinted);
    // This button covers x from 20 to 100, clear of the first one, which starts at 120.
    r.finger.down(60, 60);
    EXPECT_EQ(std::get<engine::Color>(tinted->contents()->fill()), (engine::Color{1, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(tinted->contents()->xScale(), 0.9) << "the colour alone is replaced";
    r.finger.up(60, 60);
}

TEST(ButtonOld, LabelsExtraContentAndTheDefaultsWrittenIntoTheStyle) {
    Rig r;
    // Image files shown at the style's size: the build's mask file serves as a picture.
    Value style = Value::record({{"defaultImage", "assets/General/mask_life_bar"}, {"overImage", "assets/General/mask_life_bar"},
                                 {"width", 120}, {"height", 40}});
    auto plain = std::make_shared<vl::ButtonOldConfig>();
    // The configuration and the local variable refer to the same record. That is why the defaults
    // filled in by the button can be read back through style.
    plain->style = style;
    auto extra = engine::Rect::create(10, 10);
    // One part is given, with its offset of 5 and 6, and the two other slots stay empty.
    plain->extraContent = engine::widget::ButtonExtraContent{engine::widget::ButtonContent{extra, 5, 6}, std::nullopt, std::nullopt};
    int released = 0;
    plain->onRelease = [&](const engine::GroupPtr&, const engine::TouchEvent&) { ++released; };
    auto button = vl::newButtonOld(*r.t, plain);
    button->setPosition(160, 240);
    r.stage->insert(button);
    EXPECT_EQ(style.get("fontSize"), Value(12)) << "the defaults are written into the style record";
    // The style has no over colour yet, so a single label serves both looks. It exists, with empty
    // text, even though no label was configured.
    ASSERT_EQ(button->labels().size(), 1u);
    EXPECT_EQ(textOf(button->labels().at("default")), "");
    EXPECT_EQ(extra->parent(), button->overlay().get()) << "without an over part it shows in both looks";
    EXPECT_DOUBLE_EQ(extra->x(), 5);
    r.finger.down(160, 240);
    EXPECT_TRUE(button->pressed()->isVisible());
    EXPECT_FALSE(button->released()->isVisible());
    r.finger.up(160, 240);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(button->pressed()->isVisible());

    // The same style record, now completed, with an over colour: two labels.
    style.get("labelColor").set("over", Value::array({1, 0, 0, 1}));
    auto twice = std::make_shared<vl::ButtonOldConfig>();
    twice->style = style;
    twice->label = "GO";
    auto second = vl::ButtonBaseOld::create(*r.t, twice);
    ASSERT_EQ(second->labels().size(), 2u);
    // Both labels have to change together, since each look shows its own; otherwise pressing the
    // button would bring back the old text.
    second->setLabel("STOP");
    EXPECT_EQ(textOf(second->labels().at("over")), "STOP");
    EXPECT_EQ(textOf(second->labels().at("default")), "STOP");
    EXPECT_EQ(second->labels().at("over")->parent(), second->pressed().get());
    // The configuration was given no width. Creating the button wrote it there, from the style's
    // 120.
    EXPECT_DOUBLE_EQ(*twice->width, 120) << "the touch rectangle is the pressed group's size";
}

// A look of a state: a basic look of a coloured square, recording its steady phases.
engine::GroupPtr squareLook(engine::App& app, std::vector<std::string>& calls, const std::string& name) {
    auto c = std::make_shared<vl::ButtonBasicConfig>();
    c->contents = [](const engine::GroupPtr&) { return engine::Rect::create(60, 60); };
    c->onPress = [&calls, name](const engine::GroupPtr&, const engine::TouchEvent&) { calls.push_back(name + " press"); };
    // Has to come before the wrapping below: the configuration gets its graphics phases from this
    // call.
    auto look = vl::ButtonBaseBasic::create(app, c);
    // Copies of the look's own phases, kept because the next lines replace the originals. Each
    // wrapper records its name and then calls its copy, so the look still changes as usual.
    auto pressed = c->graphics->pressed, released = c->graphics->released;
    c->graphics->pressed = [&calls, name, pressed](const engine::GroupPtr& b, const engine::TouchEvent& e) {
        calls.push_back(name + " pressed");
        pressed(b, e);
    };
    c->graphics->released = [&calls, name, released](const engine::GroupPtr& b, const engine::TouchEvent& e) {
        calls.push_back(name + " released");
        released(b, e);
    };
    return look;
}

TEST(ButtonMultiState, TheLookFollowsTheStateAndAPressGoesOnThroughAChange) {
    Rig r;
    auto config = std::make_shared<vl::ButtonMultiStateConfig>();
    config->width = 60;
    config->height = 60;
    config->initialState = Value("a");
    // Two builders return bare looks. The third returns a complete button with its own touch core,
    // which is the mistake tested at the end.
    config->stateBuilders = {{Value("a"), [&](const auto&) { return squareLook(*r.t, r.calls, "a"); }},
                             {Value("b"), [&](const auto&) { return squareLook(*r.t, r.calls, "b"); }},
                             {Value("button"), [&](const auto&) { return vl::newButtonBasic(*r.t, [] {
                                  auto c = std::make_shared<vl::ButtonBasicConfig>();
                                  c->contents = [](const engine::GroupPtr&) { return engine::Rect::create(5, 5); };
                                  return c;
                              }()); }}};
    auto button = vl::ButtonMultiState::create(*r.t, config);
    button->setPosition(160, 240);
    r.stage->insert(button);
    // The initial look is put into its steady state on creation, before any touch.
    EXPECT_EQ(r.take(), (Calls{"a released"}));
    r.finger.down(160, 240);
    EXPECT_EQ(r.take(), (Calls{"a pressed", "a press"})) << "the look's phase, and its action with the button";
    // The finger is still down. The new look takes over the pressed phase, but its onPress does
    // not run, since the press began on the old look.
    button->setState(Value("b"));
    EXPECT_EQ(r.take(), (Calls{"b pressed"})) << "held inside: the new look shows pressed";
    EXPECT_EQ(button->current()->parent(), button->contentGroup().get());
    r.finger.up(160, 240);
    // The release goes to the look now shown; "a" hears nothing of it.
    EXPECT_EQ(r.take(), (Calls{"b released"}));
    // A look that carries a touch core of its own is refused, with a message naming the likely
    // slip.
    EXPECT_EQ(errorOf([&] { button->setState(Value("button")); }),
              "ERROR : VLWidget.ButtonMultiState : button state \"button\" has a vlbutton field. Did you call i.e. "
              "ButtonSkeleton.new() instead of ButtonBaseSkeleton.new() ?");
}

// A stand-in of the skeletal-animation runtime: a game object whose animations are recorded.
class FakeSkeleton : public vl::GameObjectRecord {
public:
    FakeSkeleton(engine::App& app, Value config) : GameObjectRecord(app), config_(std::move(config)) {}
    VL_BOUND(FakeSkeleton);
    // Runs the base behaviour first and then the callback from the configuration, if there is one.
    // Through this path the button learns that it may play its first animation.
    void gameObject_onStart(const vl::Args& args) override {
        GameObjectRecord::gameObject_onStart(args);
        const Value onStart = config_.get("gameObject").get("callbacks").get("onStart");
        if (onStart.isFunction()) onStart.call({Value(shared_from_this())});
    }
    // Records the animation and at once reports its start to the configuration, in the shape of
    // the runtime's event, with the name under animation. The onStart function is called without a
    // check, so the configuration has to supply it.
    void set(const std::string& name, bool loop) {
        played.push_back(name + (loop ? " loop" : ""));
        const Value onStart = config_.get("animationStates").get("general").get("onStart");
        onStart.call({Value(shared_from_this()), Value::record({{"animation", Value::record({{"name", name}})}})});
    }
    // A queued animation is recorded and no start is reported, because here nothing plays on to
    // its turn.
    void add(const std::string& name, bool loop) { played.push_back("then " + name + (loop ? " loop" : "")); }
    std::vector<std::string> played;
    engine::GroupPtr group = engine::Group::create();
    Value config_;
};
void FakeSkeleton::bind(vl::Binder<FakeSkeleton>& b) {
    b.name("skeleton")
        .include<vl::GameObject>()
        .method("setAnimationByName", &FakeSkeleton::set)
        .method("addAnimationByName", &FakeSkeleton::add)
        .property("group", [](const FakeSkeleton& s) { return s.group; })
        .property("data", [](const FakeSkeleton&) {
            // The button takes a quarter of these numbers, so 400 gives the width of 100 checked
            // in the test.
            return Value::record({{"skeleton", Value::record({{"width", 400}, {"height", 200}})}});
        });
}

TEST(ButtonSkeleton, PlaysItsAnimationsStartsReleasedAndNeedsTheRuntime) {
    {
        // A separate app without the module installed, closed off in its own block. The null
        // configuration does not matter, as the error is about the missing runtime.
        Rig without;
        EXPECT_NE(errorOf([&] { (void)vl::newButtonSkeleton(*without.t, nullptr); }).find("vlspine.VLSkeleton is missing"),
                  std::string::npos);
    }
    Rig r;
    std::shared_ptr<FakeSkeleton> skeleton;
    r.t->modules().installFactory("vlspine.VLSkeleton", [&skeleton](engine::App& app) {
        // Stands in for the module's "new": it receives the configuration built by the button and
        // stores the object in the outer variable, so that the test can read what was played.
        return Value::record({{"new", vl::Function([&skeleton, &app](const vl::Args& a) {
                                   skeleton = vl::addFeaturesTo(std::make_shared<FakeSkeleton>(app, a[0]));
                                   return Value(std::static_pointer_cast<vl::Object>(skeleton));
                               })}});
    });
    auto button = vl::newButtonSkeleton(*r.t, std::make_shared<vl::ButtonSkeletonConfig>());
    ASSERT_TRUE(skeleton);
    EXPECT_EQ(*button->config()->width, 100) << "a quarter of the skeleton's size";
    EXPECT_EQ(skeleton->group->parent(), button.get());
    // Until the game object starts, nothing is played. The start runs the callback, which puts the
    // button into its released loop.
    button->gameObject_start();
    EXPECT_EQ(skeleton->played, (std::vector<std::string>{"released loop"}));
    button->setPosition(160, 240);
    r.stage->insert(button);
    r.finger.down(160, 240);
    r.finger.up(160, 240);
    // Each change plays a short animation once and queues the steady loop after it, so a press and
    // a release add two entries each.
    EXPECT_EQ(skeleton->played, (std::vector<std::string>{"released loop", "pressing", "then pressed loop", "releasing",
                                                          "then released loop"}));
}

}  // namespace

namespace {

TEST(VLButton, TheDynamicFaceReadsItsRecordAtEachCallWithTheDefaultsFallbacks) {
    Rig r;
    const Value module = vl::require(*r.t, std::string(vl::modules::VLWidget::Core::VLButton.full()));
    // Makes a dynamic function that records its name and returns nil, the part after the comma
    // being its result.
    auto note = [&r](std::string name) {
        return Value(vl::Function([&r, name](const vl::Args&) { return r.calls.push_back(name), Value(); }));
    };
    // No pressing, releasing or onEvent is given, so the fallbacks have to fill in for them.
    Value config = Value::record({{"width", 100}, {"height", 50},
                                  {"graphics", Value::record({{"pressed", note("pressed")}, {"released", note("released")}})},
                                  {"action", Value::record({{"onPress", note("onPress")}})}});
    auto group = engine::Group::create();
    group->setPosition(160, 240);
    r.stage->insert(group);
    module.get("addFeaturesTo").call({Value(std::static_pointer_cast<vl::Object>(group)), config});
    r.finger.down(160, 240);
    EXPECT_EQ(r.take(), (Calls{"pressed", "onPress"})) << "pressing falls back to pressed";
    // The record is looked up at the moment of each call and not copied when the features are
    // added, so this handler counts although the button is already pressed.
    config.get("action").set("onReleaseInBounds", note("onReleaseInBounds"));  // a later change counts
    r.finger.up(160, 240);
    EXPECT_EQ(r.take(), (Calls{"onReleaseInBounds", "released"}));
    // The default onEvent answers with a true value, so a button without one of its own still
    // reports its touches as handled.
    EXPECT_TRUE(module.get("defaults").get("action").get("onEvent").call({}).truthy());
}

}  // namespace
