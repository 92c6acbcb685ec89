/*
 * Sends each display operation down one of two roads according to the kind of value. A table is
 * answered from its own fields, while an object goes to the DisplayAccess kept in the App's slot.
 * Other values, or objects when no access is installed, get a neutral result such as nil, false or
 * the unchanged point, so callers need no test of their own.
 */
#include "vllibrary/VLDisplayAccess.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLEngineDisplayAccess.hpp"

namespace vl {

namespace {
struct DisplayAccessSlot {
    // May be null by choice, which is why `chosen` and not this pointer decides whether the
    // engine's access gets installed.
    std::shared_ptr<DisplayAccess> access;
    bool chosen = false;  // set once an implementation (or none) was installed
};
}  // namespace

void setDisplayAccess(engine::App& app, std::shared_ptr<DisplayAccess> access) {
    auto& slot = app.get<DisplayAccessSlot>();
    slot.access = std::move(access);
    slot.chosen = true;
}

void installEngineDisplayAccess(engine::App& app) { setDisplayAccess(app, std::make_shared<EngineDisplayAccess>(app)); }

DisplayAccess* displayAccess(engine::App& app) {
    auto& slot = app.get<DisplayAccessSlot>();
    // The engine's display tree, on first use, unless another (or none) was installed.
    if (!slot.chosen) installEngineDisplayAccess(app);
    // The slot keeps ownership and a later setDisplayAccess can destroy the object, so fetch the
    // pointer anew for each operation instead of storing it.
    return slot.access.get();
}

namespace display {

bool isDisplayObject(engine::App& app, const Value& object) {
    // Tables are answered before displayAccess is called, so work on records alone never triggers
    // the engine's installation.
    if (object.isTable()) return object.get("x").isNumber();
    auto* access = displayAccess(app);
    return access && object.isObject() && access->isDisplayObject(object);
}

Value property(engine::App& app, const Value& object, std::string_view key) {
    if (object.isTable()) return object.get(Value(key));
    auto* access = displayAccess(app);
    return (access && object.isObject()) ? access->property(object, key) : Value();
}

void setProperty(engine::App& app, const Value& object, std::string_view key, const Value& value) {
    if (object.isTable()) {
        object.set(Value(key), value);
        return;
    }
    if (auto* access = displayAccess(app); access && object.isObject()) access->setProperty(object, key, value);
}

Value child(engine::App& app, const Value& group, std::size_t index) {
    if (group.isTable()) return group.get(Value(static_cast<double>(index)));
    auto* access = displayAccess(app);
    return (access && group.isObject()) ? access->child(group, index) : Value();
}

bool dispatchEvent(engine::App& app, const Value& target, const Value& event) {
    if (target.isTable()) {
        Value f = target.get("dispatchEvent");
        // The target is passed first, as the receiver of a method call; a field that is no
        // function counts as not handled.
        return f.isFunction() && f(target, event).truthy();
    }
    auto* access = displayAccess(app);
    return access && target.isObject() && access->dispatchEvent(target, event);
}

Point localToContent(engine::App& app, const Value& object, double x, double y) {
    // A record is only an offset, without scale or rotation: at (10, 20) the local point (3, 4)
    // becomes (13, 24). A missing coordinate counts as 0.
    if (object.isTable()) return {object.get("x").numberOr(0) + x, object.get("y").numberOr(0) + y};
    auto* access = displayAccess(app);
    return (access && object.isObject()) ? access->localToContent(object, x, y) : Point{x, y};
}

void releaseTouchFocus(engine::App& app, const Value& object) {
    if (auto* access = displayAccess(app); access && object.isObject()) access->releaseTouchFocus(object);
}

}  // namespace display
}  // namespace vl
