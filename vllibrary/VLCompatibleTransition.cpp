/*
 * Starts a tween on a host without the caller knowing which kind of transition registry the host
 * has. The overload taking a dynamic host finds the registry type and forwards to one of the two
 * typed overloads, which convert the parameter record to their own parameter type and hand the
 * tween over. The module at the end exposes that dynamic overload.
 */
#include "vllibrary/VLCompatibleTransition.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/transition/Easing.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTransition.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace vl {

void performTransition(engine::App& app, TransitionControls& host, const Value& object, const Value& params,
                       std::optional<std::string> id) {
    // Must run before the conversion below, which reads the same record. A value that is not a
    // string, such as an easing function, passes through unchanged.
    if (Value easing = params.get("transition"); easing.isString())
        params.set("transition", engine::easingValue(easing.asString()));
    const Where where{&app.console(), "VLCompatibleTransition", "performTransition"};
    host.transitionTo(propertyTargetOf(object), fromValue<engine::TransitionParams>(params, where),
                      id ? std::optional<Value>(Value(*id)) : std::nullopt);
}

void performTransition(engine::App& app, ImprovedTransitionControls& host, const Value& object, const Value& params,
                       std::optional<std::string> id) {
    // Loaded at the first use of this path, before the tween is made, so hosts of the other kind
    // do not trigger it here.
    vlRequire(app).require(libModule(app, modules::VLTransitionImproved));
    const Where where{&app.console(), "VLCompatibleTransition", "performTransition"};
    auto tween = VLTransitionImproved::to(app, object, fromValue<TweenParams>(params, where));
    if (id)
        host.startTransition(*id, tween);
    else
        host.startTransition(tween);
}

void performTransition(engine::App& app, const Value& host, const Value& object, const Value& params,
                       std::optional<std::string> id) {
    // The order matters for a host that offers both registries: this one wins. A host with neither
    // is ignored without an error.
    if (auto engineBacked = host.asObjectOf<TransitionControls>()) {
        // The dereferenced pointer selects the typed overload, so this does not call itself again.
        performTransition(app, *engineBacked, object, params, std::move(id));
    } else if (auto own = host.asObjectOf<ImprovedTransitionControls>()) {
        performTransition(app, *own, object, params, std::move(id));
    }
}

namespace {
struct CompatibleTransitionModule : ModuleObject {
    using ModuleObject::ModuleObject;
    VL_BOUND(CompatibleTransitionModule) {
        b.name("VLCompatibleTransition")
            .function("performTransition",
                      [](engine::App& app, const Value& host, const Value& object, const Value& params,
                         std::optional<std::string> id) { performTransition(app, host, object, params, std::move(id)); });
    }
};
}  // namespace

VL_REGISTER_MODULE(modules::VLCompatibleTransition, moduleValue<CompatibleTransitionModule>);

}  // namespace vl
