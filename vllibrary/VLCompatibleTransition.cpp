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

void performTransition(engine::App&, TransitionControls& host, const Value& object, const Value& params,
                       std::optional<std::string> id) {
    if (Value easing = params.get("transition"); easing.isString())
        params.set("transition", engine::easingValue(easing.asString()));
    host.transitionTo(object, params, id ? std::optional<Value>(Value(*id)) : std::nullopt);
}

void performTransition(engine::App& app, ImprovedTransitionControls& host, const Value& object, const Value& params,
                       std::optional<std::string> id) {
    vlRequire(app).require(libModule(app, modules::VLTransitionImproved));
    auto tween = VLTransitionImproved::to(app, object, params);
    if (id)
        host.startTransition(*id, tween);
    else
        host.startTransition(tween);
}

void performTransition(engine::App& app, const Value& host, const Value& object, const Value& params,
                       std::optional<std::string> id) {
    if (auto engineBacked = host.asObjectOf<TransitionControls>()) {
        performTransition(app, *engineBacked, object, params, std::move(id));
    } else if (auto own = host.asObjectOf<ImprovedTransitionControls>()) {
        performTransition(app, *own, object, params, std::move(id));
    }
}

VL_REGISTER_MODULE(modules::VLCompatibleTransition, [](engine::App& app) {
    engine::App* a = &app;
    return Value::record({{"performTransition", Function([a](const Args& x) {
                               auto at = [&](std::size_t i) { return i < x.size() ? x[i] : Value(); };
                               std::optional<std::string> id;
                               if (at(3).isString()) id = at(3).asString();
                               performTransition(*a, at(0), at(1), at(2), id);
                               return Value();
                           })}});
});

}  // namespace vl
