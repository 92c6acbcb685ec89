#pragma once
// VLWidget.ScrollPages.ScrollPages: a scrolling container of many pages that exist only while
// in view. It joins three pieces its owner chooses: a content group that moves along one axis
// (the content offset: 0 at the start, negative further along; the scroll position is its
// negation), a model that lays page builders out and makes and destroys their pages
// (Models.LineMosaic), and a controller that turns touches and time into the content offset
// (Controllers.LineMosaicSnapScroll). The group's origin is the focus point; the model's window
// and the controller's touch area are in its coordinates.
//
// The scroll pages are a game object: nothing listens until their owner starts them; the
// controller and every page that is a game object are their game-object children, so stopping
// the scroll pages stops them too.
#include <functional>
#include <memory>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace vl {

class ScrollPages;

// What a model is to the container (the line mosaic is the one model).
class ScrollPagesModel : public Object {
public:
    std::string typeName() const override { return "scrollPagesModel"; }
};

// What a controller is to the container: a game object with its own timers and tweens.
class ScrollPagesController : public Object, public GameObject, public ImprovedTransitionControls {
public:
    explicit ScrollPagesController(engine::App& app) : GameObject(app) {}
    std::string typeName() const override { return "scrollPagesController"; }
};

using ScrollPagesPtr = std::shared_ptr<ScrollPages>;

struct ScrollPagesOptions {
    std::function<engine::GroupPtr()> contentBuilder{};  // a new empty group when absent
    std::function<std::shared_ptr<ScrollPagesModel>(const ScrollPagesPtr& scrollPages)> model{};
    std::function<std::shared_ptr<ScrollPagesController>(const ScrollPagesPtr& scrollPages)> controller{};
    GameObjectNotifications gameObjectNotifications{};
};

class ScrollPages : public engine::Group, public GameObject {
public:
    using Options = ScrollPagesOptions;
    // `new`: the group (a game object, dead), the content, then the model, then the controller.
    // Raises "ERROR : ScrollPages : new - a model and a controller are needed" without both.
    static ScrollPagesPtr create(engine::App& app, Options options);
    VL_BOUND(ScrollPages);
    std::string typeName() const override { return "scrollPages"; }

    const engine::GroupPtr& content() const { return content_; }
    const std::shared_ptr<ScrollPagesModel>& model() const { return model_; }
    const std::shared_ptr<ScrollPagesController>& controller() const { return controller_; }
    engine::App& app() const { return app_; }

private:
    explicit ScrollPages(engine::App& app) : GameObject(app), app_(app) {}
    engine::App& app_;
    engine::GroupPtr content_;
    std::shared_ptr<ScrollPagesModel> model_;
    std::shared_ptr<ScrollPagesController> controller_;
};

// The module "vllibrary.VLWidget.ScrollPages.ScrollPages": `new(config)` with `contentBuilder`,
// `Model` and `Controller` (modules whose `new(scrollPages, config)` makes the piece),
// `modelConfig`, `controllerConfig` and `gameObjectNotifications`.
class ScrollPagesModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ScrollPagesModule);
    std::string typeName() const override { return "ScrollPages"; }
};

}  // namespace vl
