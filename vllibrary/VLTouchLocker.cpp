/*
 * Builds rectangles that swallow touches and attaches them to groups. The lock calls measure an
 * area, have newBlocker make the rectangle, and pass it to lockWith, which inserts it and records
 * it in the group's field. That field is the only link unlockTouch has to the blocker, so both
 * must change together.
 */
#include "vllibrary/VLTouchLocker.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

namespace {

// Rounds to the nearest whole number with halves going up: 2.4 gives 2, 2.5 gives 3 and -2.5 gives
// -2. The extra 0.00001 also lifts values a hair under a half, such as 2.499995, to 3.
double snapped(double v) { return std::floor(v + 0.50001); }

void lockWith(const std::shared_ptr<engine::Group>& group, const std::shared_ptr<engine::Rect>& blocker) {
    // Must come first: it finds the old blocker through the field that is overwritten below, and a
    // blocker missed here would stay in the group.
    TouchLocker::unlockTouch(group);
    group->insert(blocker);
    Value(std::static_pointer_cast<Object>(group)).set("touchLock", Value(std::static_pointer_cast<Object>(blocker)));
}

}  // namespace

std::shared_ptr<engine::Rect> TouchLocker::newBlocker(double margin, double baseWidth, double baseHeight, double left,
                                                      double top) {
    const double width = baseWidth + 2 * margin, height = baseHeight + 2 * margin;
    left = snapped(left);
    top = snapped(top);
    auto blocker = engine::Rect::create(width, height);
    // The position is the rectangle's centre. With margin 10, base width 100 and left 20.3, the
    // width is 120, left snaps to 20 and x is 20 - 10 + 60 = 70, so it spans 10 to 130.
    blocker->setX(left - margin + width / 2);
    blocker->setY(top - margin + height / 2);
    blocker->setVisible(false);
    blocker->setHitTestable(true);
    // The listeners are owned by the blocker itself through a weak pointer, which ties them to its
    // lifetime without keeping it alive.
    std::weak_ptr<const void> owner = blocker;
    for (const char* name : {"touch", "tap"})
        (void)blocker->addEventListener(name, owner, [](const Value&) { return true; });
    return blocker;
}

std::shared_ptr<engine::Rect> TouchLocker::newGlobalLocker(const engine::Group&, double margin) const {
    // The geometry is read once, so a blocker does not follow a later change of the screen.
    const ScreenGeometry screen = screenGeometry(app());
    return newBlocker(margin, screen.screenWidth, screen.screenHeight, screen.screenLeft, screen.screenTop);
}

std::shared_ptr<engine::Rect> TouchLocker::newLocalLocker(const engine::Group& group, double margin) {
    const engine::Bounds bounds = group.contentBounds();
    // Bounds come in content coordinates while a child is placed in the group's own, so the corner
    // is converted. If no conversion is available, the content corner is used as it is.
    const auto corner = group.contentToLocal(bounds.xMin, bounds.yMin).value_or(engine::Point{bounds.xMin, bounds.yMin});
    return newBlocker(margin, bounds.width(), bounds.height(), corner.x, corner.y);
}

void TouchLocker::lockGlobalTouch(const std::shared_ptr<engine::Group>& group, double margin) const {
    lockWith(group, newGlobalLocker(*group, margin));
}

void TouchLocker::lockLocalTouch(const std::shared_ptr<engine::Group>& group, double margin) {
    lockWith(group, newLocalLocker(*group, margin));
}

std::shared_ptr<engine::Rect> TouchLocker::touchLockOf(const engine::Group& group) {
    return group.getField(Value("touchLock")).asObjectOf<engine::Rect>();
}

void TouchLocker::unlockTouch(const std::shared_ptr<engine::Group>& group) {
    // A group without a blocker only has its field set to nil, so unlocking twice is harmless.
    if (auto blocker = touchLockOf(*group)) blocker->removeSelf();
    Value(std::static_pointer_cast<Object>(group)).set("touchLock", Value());
}

void TouchLocker::bind(Binder<TouchLocker>& b) {
    using L = TouchLocker;
    b.name("VLTouchLocker")
        .function("new", withDefaults(
                             [](const Value&, std::optional<double> margin, double w, double h, double left, double top) {
                                 return L::newBlocker(margin.value_or(0), w, h, left, top);
                             },
                             0, 0))
        .function("lockGlobalTouch", withDefaults(&L::lockGlobalTouch, 0))
        .function("lockLocalTouch", withDefaults(&L::lockLocalTouch, 0))
        .function("unlockTouch", &L::unlockTouch)
        .function("newGlobalLocker",
                  withDefaults([](L& l, const std::shared_ptr<engine::Group>& g, double margin) { return l.newGlobalLocker(*g, margin); },
                               0))
        .function("newLocalLocker",
                  withDefaults([](const std::shared_ptr<engine::Group>& g, double margin) { return L::newLocalLocker(*g, margin); },
                               0));
}

VL_REGISTER_MODULE(modules::VLTouchLocker, moduleValue<TouchLocker>);

}  // namespace vl
