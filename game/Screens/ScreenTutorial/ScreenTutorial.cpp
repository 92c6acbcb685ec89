/*
 * Shows the tutorial as a series of page images in a box, driven by a state machine with one state
 * per page and a final one. Each touch sends the machine the "next" input: leaving a page removes
 * its image, and entering the following one inserts a new image and updates the counter. The final
 * state records that the tutorial was shown, then runs the callback passed to the screen or,
 * without one, closes it. The view's label and the page count must be ready before the machine
 * starts, because entering a page uses both. Touch and the back key are connected only once the
 * screen has appeared, and released when it starts to hide.
 */
#include "game/Screens/ScreenTutorial/ScreenTutorial.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Text.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLStyleConfig.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTouchLocker.hpp"
#include "vllibrary/VLUtil.hpp"

namespace game {

namespace {
// Pages count from 1, so the second of four reads "2/4".
std::string counterText(std::size_t page, std::size_t pages) {
    return std::to_string(page) + "/" + std::to_string(pages);
}
}  // namespace

void TutorialView::disableUI() {
    // A stored swallower means the lock is already in place, so repeated calls do not lock twice.
    if (touchSwallower_) return;
    const auto self = std::static_pointer_cast<engine::Group>(shared_from_this());
    app_.get<vl::TouchLocker>().lockGlobalTouch(self);
    touchSwallower_ = vl::TouchLocker::touchLockOf(*this);
}

void TutorialView::enableUI() {
    vl::TouchLocker::unlockTouch(std::static_pointer_cast<engine::Group>(shared_from_this()));
    // Clearing the handle is what lets a later disableUI lock again.
    touchSwallower_.reset();
}

void TutorialView::bind(vl::Binder<TutorialView>& b) {
    b.name("ScreenTutorial")
        .include<engine::Group>()
        .include<vl::StateMachine>()
        .method("disableUI", &TutorialView::disableUI)
        .method("enableUI", &TutorialView::enableUI)
        .property("box", [](const TutorialView& v) { return v.box(); })
        .property("label", [](const TutorialView& v) { return v.label(); })
        .property("currentTutorial", [](const TutorialView& v) { return v.currentTutorial(); })
        .property("callback", [](const TutorialView& v) { return v.callback(); })
        .property("touchSwallower", [](const TutorialView& v) { return v.touchSwallower(); });
}

ScreenTutorial::ScreenTutorial(engine::App& app) : app_(app) {
    // Requested on construction, ahead of the button sound that onTouch plays.
    app.get<vl::VLAudio>().loadSoundGroup(app.get<VLAudioConfig>().kGeneralSoundGroup);
    vl::setGlobal(app, "kInputNext", vl::Value(kInputNext));
    vl::setGlobal(app, "kInputPrevious", vl::Value(kInputPrevious));
}

engine::GroupPtr ScreenTutorial::makeView() { return std::make_shared<TutorialView>(app_); }

void ScreenTutorial::create(const engine::SceneEvent& e) {
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    const auto v = tutorialView();
    // Parameters that are not a table leave the callback nil, and end() then closes the screen
    // itself.
    v->callback_ = e.params.isTable() ? e.params.get("callback") : vl::Value();

    auto backdrop = vl::VLStyle::newBackground(app_, {.style = style::kBackgroundBackdrop});
    backdrop->setPosition(screen.centerX, screen.centerY);
    v->insert(backdrop);
    v->box_ = vl::VLStyle::newBox(app_, {.style = style::kBoxPanel, .x = screen.centerX, .y = screen.centerY,
                                         .width = kBoxWidth, .height = kBoxHeight});
    v->insert(v->box_);
    // The header above the box, which reaches close to the top of a 480-high screen.
    v->insert(vl::VLStyle::newHeader(app_, {.style = style::kHeaderTitle, .label = "Tutorial", .x = screen.centerX,
                                            .y = screen.screenTop + kHeaderY}));

    // The pages, in order; each is an image record of the style sheet.
    const vl::Value list = vl::global(app_, "configVLStyle")["tutorial"];
    std::vector<vl::ImageParams> pages;
    const vl::Where where{&app_.console(), "ScreenTutorial", "create"};
    // The list is read from 1 up to the first nil, so a gap ends it: with entries 1, 2 and 4 there
    // are two pages. A value that is not a table gives none.
    for (std::size_t i = 1; list.isTable() && !list.get(static_cast<double>(i)).isNil(); ++i)
        pages.push_back(vl::fromValue<vl::ImageParams>(list.get(static_cast<double>(i)), where));
    pages_ = pages.size();

    // Placed 26 below the top edge of the box. The text is set again whenever a page is entered.
    v->label_ = vl::VLStyle::newText(app_, {.style = style::kTextPageCounter, .label = counterText(1, pages_), .x = screen.centerX,
                                            .y = screen.centerY - kBoxHeight / 2 + 26});
    v->insert(v->label_);

    // The machine: one state per page, then the final state.
    auto states = std::make_shared<vl::StateMachine::States>();
    // The view's machine holds the callbacks below, so strong pointers in them would let the
    // screen keep itself alive.
    std::weak_ptr<ScreenTutorial> weak = std::static_pointer_cast<ScreenTutorial>(shared_from_this());
    // States are named by page number. With three pages the "next" input leads from "1" to "2" to
    // "3" and then to "4", the final state.
    for (std::size_t i = 1; i <= pages_; ++i) {
        vl::StateMachine::State page;
        // The image record is captured by copy because the vector of pages is gone when create
        // returns.
        page.onEnter = [weak, page = pages[i - 1], i](vl::StateMachine&, const vl::Args&) {
            auto s = weak.lock();
            if (!s) return;
            const auto view = s->tutorialView();
            const vl::ScreenGeometry geometry = vl::screenGeometry(s->app_);
            view->currentTutorial_ = vl::VLStyle::newImage(s->app_, page);
            view->currentTutorial_->setPosition(geometry.centerX, geometry.centerY + kPageOffsetY);
            view->insert(view->currentTutorial_);
            if (auto text = std::dynamic_pointer_cast<engine::Text>(view->label_)) text->setText(counterText(i, s->pages_));
        };
        // Relies on running before the next page's onEnter, since both use currentTutorial_; in
        // the other order it would remove the new page's image.
        page.onExit = [weak](vl::StateMachine&, const vl::Args&) {
            auto s = weak.lock();
            if (!s) return;
            const auto view = s->tutorialView();
            if (view->currentTutorial_) view->currentTutorial_->removeSelf();
            view->currentTutorial_.reset();
        };
        page.transitionTable.emplace(kInputNext, std::to_string(i + 1));
        states->emplace(std::to_string(i), std::move(page));
    }
    vl::StateMachine::State last;
    last.onEnter = [weak](vl::StateMachine&, const vl::Args&) {
        if (auto s = weak.lock()) s->finish();
    };
    // With no pages this state is named "1", which is also the initial state, so finish() runs
    // while create is still at work.
    states->emplace(std::to_string(pages_ + 1), std::move(last));

    // Tells finish() that it was reached from inside create. The flag must cover both calls below,
    // through which the initial state is entered.
    creating_ = true;
    vl::addStateMachine(*v, {.initialState = "1", .initialParameters = std::nullopt, .states = states});
    v->resetState();
    creating_ = false;
}

void ScreenTutorial::show(const engine::SceneEvent& e) {
    // Waiting for the end of the transition keeps touches from turning pages while the screen is
    // still appearing.
    if (e.phase != "did") return;
    std::weak_ptr<ScreenTutorial> weak = std::static_pointer_cast<ScreenTutorial>(shared_from_this());
    touch_ = view()->addEventListener("touch", weak, [weak](const vl::Value& event) {
        auto s = weak.lock();
        return s && s->onTouch(event);
    });
    // The back key goes straight to close(), so it neither records the tutorial as shown nor runs
    // the callback.
    menu::bindBackKey(app_, std::static_pointer_cast<ScreenTutorial>(shared_from_this()), &ScreenTutorial::close);
}

void ScreenTutorial::hide(const engine::SceneEvent& e) {
    // Input stops as soon as hiding begins, so a touch during the transition cannot turn a page.
    if (e.phase != "will") return;
    touch_.disconnect();
    // Zero means no timer is waiting. A pending end is cancelled so that it does not act on a
    // screen already on its way out.
    if (deferredEnd_) app_.runtime().cancelTimer(deferredEnd_);
    menu::clearBackKeys(app_);
}

bool ScreenTutorial::onTouch(const vl::Value& event) {
    // Reacting only to the start of a touch makes one touch turn one page, however it moves or
    // ends.
    if (event["phase"].stringOr("") != "began") return false;
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    tutorialView()->transitionWithInput(kInputNext);
    return true;
}

void ScreenTutorial::finish() {
    // Written before either way of ending, so the immediate and the deferred end both leave it
    // recorded.
    app_.get<vl::VLSettingsFile>().write("didShowTutorial", true);
    if (!creating_) {
        end();
        return;
    }
    // Still being made (no pages at all): the end waits for the next frame.
    std::weak_ptr<ScreenTutorial> weak = std::static_pointer_cast<ScreenTutorial>(shared_from_this());
    deferredEnd_ = app_.runtime().startTimer(1, weak, [weak](const engine::TimerEvent&) {
        if (auto s = weak.lock()) {
            // Cleared first because the timer has fired: end() may hide the screen, and hide()
            // would otherwise cancel a spent timer.
            s->deferredEnd_ = 0;
            s->end();
        }
    });
}

// A callback takes the place of close(), so whoever passed it decides how the screen is left.
void ScreenTutorial::end() {
    const vl::Value callback = tutorialView()->callback();
    if (callback.isFunction()) vl::safeCall(app_, callback, {}, "ScreenTutorial");
    else close();
}

void ScreenTutorial::close() {
    // Locks touches before the fade begins, so that further taps have no effect while the screen
    // goes away.
    tutorialView()->disableUI();
    auto& scenes = app_.get<engine::SceneManager>();
    // The screen can run as an overlay or as a scene of its own. An overlay is faded out over what
    // lies beneath; a scene has to be replaced, here by the home screen. If it is neither, nothing
    // more happens.
    if (scenes.overlay().get() == this) scenes.hideOverlay("crossFade", kHideMs);
    else if (scenes.currentScene().get() == this) menu::goToScene(app_, homeScreenSceneFile, kHideMs, {}, "ScreenTutorial");
}

VL_REGISTER_MODULE(modules::Screens::ScreenTutorial,
                   [](engine::App& app) { return vl::Value(std::make_shared<ScreenTutorial>(app)); });

}  // namespace game
