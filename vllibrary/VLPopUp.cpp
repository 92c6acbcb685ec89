/*
 * Stacks a group, an underlay and the pop-up on the stage and removes them in the opposite order.
 * The overload that takes a module name only wraps the module's `new` in a maker and hands it to
 * the other. closePopUp serves both for replacing an open pop-up and for undoing a failed opening,
 * so it copes with any subset of the parts.
 */
#include "vllibrary/VLPopUp.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

bool VLPopUp::openPopUp(const std::string& name, const Value& params) {
    // The module is loaded before an open pop-up is closed, but its `new` runs only later, once
    // the new underlay is in place.
    const Value module = require(app(), name);
    return openPopUp(name, [module, params]() -> engine::DisplayObjectPtr {
        const Value made = module.get("new").isFunction() ? module.get("new").call({params}) : Value();
        return made.asObjectOf<engine::DisplayObject>();
    });
}

bool VLPopUp::openPopUp(const std::string& name, const std::function<engine::DisplayObjectPtr()>& make) {
    if (group_ || underlay_ || popUp_) closePopUp();
    const engine::StagePtr& stage = app().get<engine::Display>().stage();
    group_ = engine::Group::create();
    stage->insert(group_);
    const ScreenGeometry g = screenGeometry(app());
    underlay_ = engine::Rect::create(g.screenWidth, g.screenHeight);
    underlay_->setPosition(g.centerX, g.centerY);
    underlay_->setFillColor(1, 1, 1, 0.5);
    underlayTouch_ = underlay_->on<engine::TouchEvent>([](const engine::TouchEvent&) { return true; });
    group_->insert(underlay_);
    auto made = make ? make() : nullptr;
    if (!made) {
        app().console().print("Module " + name + " must return a table object");
        closePopUp();
        return false;
    }
    popUp_ = made;
    group_->insert(popUp_);
    return true;
}

void VLPopUp::closePopUp(const std::function<void()>& runFunction) {
    // The member is emptied before `clean` runs, so a closePopUp called from within `clean` does
    // not find the pop-up and cannot run `clean` again.
    if (auto popUp = std::move(popUp_)) {
        popUp_.reset();
        if (const Value clean = Value(std::static_pointer_cast<Object>(popUp)).get("clean"); clean.isFunction()) clean.call({});
        popUp->removeSelf();
    }
    if (auto underlay = std::move(underlay_)) {
        underlay_.reset();
        underlayTouch_.disconnect();
        underlay->removeSelf();
    }
    if (auto group = std::move(group_)) {
        group_.reset();
        group->removeSelf();
    }
    // Runs last, with all members already empty, so the function may itself open the next pop-up.
    if (runFunction) runFunction();
}

void VLPopUp::bind(Binder<VLPopUp>& b) {
    b.name("VLPopUp")
        .function("openPopUp", [](VLPopUp& m, const std::string& name, const Value& params) { m.openPopUp(name, params); })
        .function("closePopUp", [](VLPopUp& m, const Value& runFunction) {
            // An argument that is not a function turns into an empty std::function, which
            // closePopUp skips.
            m.closePopUp(runFunction.isFunction() ? std::function<void()>([runFunction] { runFunction.call({}); })
                                                  : std::function<void()>());
        });
}

VL_REGISTER_MODULE(modules::VLPopUp, moduleValue<VLPopUp>);

}  // namespace vl
