/*
 * Joins a content group, a model and a controller into one scrolling container, and offers the
 * same construction to callers that pass a table of modules. The pieces are made in a fixed order,
 * content, then model, then controller, so a factory can read from the container whatever was made
 * before it. The table form only wraps its entries in factories and ends in the same create, so
 * both ways in share one check and one order.
 */
#include "vllibrary/VLWidget/ScrollPages/ScrollPages.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

ScrollPagesPtr ScrollPages::create(engine::App& app, Options o) {
    if (!o.model || !o.controller) throw Error("ERROR : ScrollPages : new - a model and a controller are needed");
    auto pages = addFeaturesTo(ScrollPagesPtr(new ScrollPages(app)), {}, std::move(o.gameObjectNotifications));
    // A builder that answers null is treated like an absent one: the fallback below makes an empty
    // group for both.
    pages->content_ = o.contentBuilder ? o.contentBuilder() : nullptr;
    if (!pages->content_) pages->content_ = engine::Group::create();
    pages->insert(pages->content_);
    pages->model_ = o.model(pages);
    pages->controller_ = o.controller(pages);
    // A controller factory may answer null; the container then simply has no controller child.
    if (pages->controller_) pages->gameObject_insert(std::static_pointer_cast<GameObject>(pages->controller_), {.owned = true});
    return pages;
}

void ScrollPages::bind(Binder<ScrollPages>& b) {
    b.name("ScrollPages")
        .include<engine::Group>()
        .include<GameObject>()
        .property("content", [](const ScrollPages& p) { return p.content(); })
        .property("model", [](const ScrollPages& p) { return p.model(); })
        .property("controller", [](const ScrollPages& p) { return p.controller(); });
}

void ScrollPagesModule::bind(Binder<ScrollPagesModule>& b) {
    b.name("ScrollPages").function("new", [](ScrollPagesModule& m, const Value& config) {
        ScrollPagesOptions o;
        if (const Value f = config.get("contentBuilder"); f.isFunction())
            o.contentBuilder = [f] { return f.call({}).asObjectOf<engine::Group>(); };
        // The pieces are made by their modules' `new(scrollPages, config)`.
        auto piece = [](const Value& module, const Value& pieceConfig) {
            // Both values are captured by copy, and `new` is looked up only when create runs the
            // factory, by which time the container already has its content.
            return [module, pieceConfig](const ScrollPagesPtr& pages) {
                const Value made = module.get("new").call({Value(std::static_pointer_cast<Object>(pages)), pieceConfig});
                return made;
            };
        };
        // A nil entry leaves the function empty, so create raises its own error instead of a nil
        // module being called.
        if (const Value model = config.get("Model"); !model.isNil()) {
            auto make = piece(model, config.get("modelConfig"));
            o.model = [make](const ScrollPagesPtr& pages) { return objectOf<ScrollPagesModel>(make(pages)); };
        }
        if (const Value controller = config.get("Controller"); !controller.isNil()) {
            auto make = piece(controller, config.get("controllerConfig"));
            o.controller = [make](const ScrollPagesPtr& pages) { return objectOf<ScrollPagesController>(make(pages)); };
        }
        o.gameObjectNotifications = fromValue<GameObjectNotifications>(
            config.get("gameObjectNotifications"), Where{&m.app().get<engine::Console>(), "ScrollPages", "new"});
        return ScrollPages::create(m.app(), std::move(o));
    });
}

VL_REGISTER_MODULE(modules::VLWidget::ScrollPages::ScrollPages, moduleValue<ScrollPagesModule>);

}  // namespace vl
