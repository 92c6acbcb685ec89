#pragma once
// VLDefaultContent: the placeholder a content stack pushes for a module path that does not
// load or a content config that is no module. A 100 x 100 violet square at the screen centre
// with the two-line text "ContentStack\nDefault Content" over it, hidden at creation.
//
// Started, it locks the stack's touch (margin 8), fades in (the engine transition's default
// 500 ms) and unlocks when the fade ends or is cancelled; then a touch that begins on the square
// or its text finishes it: it stops listening, locks the stack's touch, fades out and, when the
// fade ends or is cancelled, hides, unlocks and leaves through `popOrStopContent`. It has no
// touch lock of its own: touches beside the square reach what lies under it.
#include <memory>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLGameObject.hpp"

namespace engine {
class App;
}

namespace vl {

class DefaultContent : public engine::Group, public GameObject {
public:
    static constexpr const char* kLabel = "ContentStack\nDefault Content";

    static std::shared_ptr<DefaultContent> create(engine::App& app, const std::shared_ptr<ContentStack>& stack);
    explicit DefaultContent(engine::App& app) : GameObject(app), app_(app) {}
    std::string typeName() const override { return "VLDefaultContent"; }
    VL_BOUND(DefaultContent);
    engine::App& app() const { return app_; }

    bool active() const { return active_; }
    // Closes it and makes it leave its stack.
    void finish(const std::shared_ptr<ContentStack>& stack);
    void deactivate();
    const engine::DisplayObjectPtr& square() const { return square_; }
    const engine::DisplayObjectPtr& label() const { return label_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    void fade(double alpha, const std::shared_ptr<ContentStack>& stack, bool leave);

    engine::App& app_;
    std::weak_ptr<ContentStack> stack_;
    engine::DisplayObjectPtr square_, label_;
    bool active_ = false, stopped_ = false;
    engine::ScopedConnection touches_;
};

// The module "vllibrary.VLDefaultContent": `new(stack)` (further arguments ignored).
class DefaultContentModule : public ModuleObject, public ContentFactory {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(DefaultContentModule);
    engine::DisplayObjectPtr newContent(const std::shared_ptr<ContentStack>& stack, const Args& args) override;
};

}  // namespace vl
