#pragma once
// VLContentStack: the stack of modal contents shown above whatever scene is on screen.
//
// A content is a display object made by a content module's `new(stack, ...)`; it usually
// carries the game-object life cycle, builds itself hidden, animates itself in when the stack
// starts it and leaves by asking its stack to pop or stop it (`popOrStopContent`). The stack
// keeps its contents bottom first and starts a content when it is pushed with ...AndStart; a
// pop stops the content and removes it from the display. A content that finishes while another
// covers it is stopped and marked, stays in place, and is popped as soon as it becomes the top
// again (a run of marked contents leaves with one pop). Stopping the stack pops everything,
// the top first, with the stop's arguments.
//
// Index rules (n contents): an index i >= 1 is a position from the bottom; an absent index or
// one below 1 becomes (i or 0) + n + 1. Pushing at 0 (or absent) makes a new top, at -1 puts
// the new content directly under the top, at 1 at the bottom (positions are kept within
// 1 .. n + 1). Peeking and popping read an absent index or 0 as the top, -1 as the top, -2 as
// the content under it. Popping an empty stack warns; popping a position that holds nothing is
// an error.
//
// A content config is a module path (loaded through the module loader, and remembered), a
// module (a table, or a module object; typed modules implement ContentFactory) or anything
// else, which pushes the placeholder VLDefaultContent. A path that does not load pushes the
// placeholder too, and the placeholder's path is remembered. Each pushed content gets the
// field `currentContentStack` (held weakly), cleared when it is popped.
//
// The stack is a display group made on top of the stage; its children, bottom first: an
// invisible rectangle giving it the extent of the visible screen plus 8 units on every side,
// the group `stack` holding the contents, and, while a popup content opens or closes, the
// stack's touch lock (vllibrary/VLTouchLocker). The marks exist only while the stack is
// started. The contents are display children of the stack, not life-cycle children: pausing
// the stack does not reach them; only its stop does.
//
// The loading flow (`pushContentAndStartWithConfigurableLoading`) shows the loading content
// (vllibrary/VLContents/VLContentLoading) before the content asked for, on devices; on the
// simulator the content comes one frame later without it.
//
// Ownership: the stack's list holds its contents; the display group mirrors the list.
// Contents reach their stack through the weak field `currentContentStack` or what they were
// given. Marks and remembered paths hold contents weakly.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLGameObject.hpp"

namespace engine {
class App;
}

namespace vl {

class ContentStack;

// The typed face of a content module: what its `new(stack, ...)` makes. A content module that
// is a C++ module object implements it; the stack calls it instead of the module's `new` field.
class ContentFactory {
public:
    virtual ~ContentFactory() = default;
    virtual engine::DisplayObjectPtr newContent(const std::shared_ptr<ContentStack>& stack, const Args& args) = 0;
};

// `gameObjectConfig` of the stack's configuration: the hooks the caller wants after the stack's
// own, and the life cycle's signals.
struct ContentStackGameObjectConfig {
    GameObjectCallbacks callbacks{};
    GameObjectNotifications notifications{};
    static void schema(Schema<ContentStackGameObjectConfig>& s);
};

// The configuration of `new`: every field optional.
struct ContentStackConfig {
    ContentStackGameObjectConfig gameObjectConfig{};
    std::optional<double> width{}, height{};    // default: the visible screen + 16
    std::optional<double> anchorX{}, anchorY{};  // default: the top-left corner at the screen's - 8
    static void schema(Schema<ContentStackConfig>& s);
};

// The loading content's parameters, which are the loading flow's configuration.
struct LoadingContentParams {
    std::function<void()> callback{};  // after the loading content has left
    std::optional<double> loadingTime{};  // ms; default 5000
    bool disableBackground = false;       // no launch image
    std::function<engine::DisplayObjectPtr()> extraContentBuilder{};  // above the launch image
    std::function<engine::DisplayObjectPtr()> loadingBuilder{};       // default: the loading sprite
    std::optional<double> loadingX{}, loadingY{};  // default: centerX, centerY + 100
    static void schema(Schema<LoadingContentParams>& s);
    // The record form, the callbacks as function values.
    Value record() const;
};

class ContentStack : public engine::Group, public GameObject {
public:
    static constexpr double kMargin = 8;

    // Makes the stack on top of the stage, not started. `record` is the configuration as given
    // (kept as the field `config`; an empty record for a typed caller).
    static std::shared_ptr<ContentStack> create(engine::App& app, ContentStackConfig config = {},
                                                Value record = {});
    explicit ContentStack(engine::App& app) : GameObject(app), app_(app) {}
    std::string typeName() const override { return "contentStack"; }
    VL_BOUND(ContentStack);
    engine::App& app() const { return app_; }

    // ---- what it holds ----
    int getAmountContents() const { return static_cast<int>(contents_.size()); }
    bool isEmpty() const { return contents_.empty(); }
    // The 1-based position of the content (searched from the top down), or nothing.
    std::optional<int> getIndexOfContent(const engine::DisplayObject* content) const;
    // The module path the content was pushed by; nothing for a module pushed as itself.
    std::optional<std::string> getPathOfContent(const engine::DisplayObject* content) const;
    // The content at the index (the top when absent or 0); nullptr when there is none.
    engine::DisplayObjectPtr peekContent(std::optional<int> index = std::nullopt) const;
    const std::vector<engine::DisplayObjectPtr>& contents() const { return contents_; }
    // The group that holds the contents, and the invisible extent below it.
    const engine::GroupPtr& contentsGroup() const { return group_; }
    const engine::DisplayObjectPtr& extent() const { return extent_; }
    const Value& config() const { return record_; }
    // Whether the content is marked to be popped once it is the top.
    bool willAutoPop(const engine::DisplayObject* content) const;
    bool hasMarks() const { return marks_.has_value(); }

    // ---- pushes (`args` reach `new` and, when started, `onStart` after the stack) ----
    engine::DisplayObjectPtr pushContentAtIndex(std::optional<int> index, const Value& content, const Args& args = {});
    engine::DisplayObjectPtr pushContent(const Value& content, const Args& args = {});
    engine::DisplayObjectPtr pushContentAndStart(const Value& content, const Args& args = {});
    // Directly under `old` (at its position); nothing when `old` is not on the stack.
    engine::DisplayObjectPtr pushUnderContent(const engine::DisplayObjectPtr& old, const Value& content,
                                              const Args& args = {});
    engine::DisplayObjectPtr pushUnderContentAndStart(const engine::DisplayObjectPtr& old, const Value& content,
                                                      const Args& args = {});
    // The loading content first (on devices), then the content, pushed and started.
    void pushContentAndStartWithConfigurableLoading(const Value& loadingConfig, const Value& content,
                                                    const Args& args = {});
    void pushContentAndStartWithConfigurableLoading(const LoadingContentParams& loading, const Value& content,
                                                    const Args& args = {});
    void pushContentAndStartWithLoading(const Value& content, const Args& args = {});

    // ---- pops (`args` reach `onStop` after the stack) ----
    // Stops the content with (stack, args...); returns it.
    engine::DisplayObjectPtr stopContent(const engine::DisplayObjectPtr& content, const Args& args = {});
    engine::DisplayObjectPtr popContentAtIndex(std::optional<int> index, const Args& args = {});
    engine::DisplayObjectPtr popContent(const Args& args = {});
    void popAllContents(const Args& args = {});
    // Marks the content to be popped when it becomes the top; the stack must be started.
    void setWillPopContent(const engine::DisplayObjectPtr& content);
    // Pops the content when it is the top, else marks and stops it; returns the result.
    engine::DisplayObjectPtr popOrStopContent(const engine::DisplayObjectPtr& content, const Args& args = {});

    // Stops the stack and removes it from the display. Asked while the stack is stopping (by a
    // content that leaves during the stack's own stop), the removal waits for the stop's end.
    void dismiss();

    // The stack as its contents' hooks receive it.
    Value value() const;
    // The stack a content was pushed on (its field `currentContentStack`); nullptr when none.
    static std::shared_ptr<ContentStack> of(const engine::DisplayObject& content);

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    int size() const { return static_cast<int>(contents_.size()); }
    // The push rule, kept within 1 .. n + 1.
    int pushPosition(std::optional<int> index) const;
    // The peek and pop rule; the result may lie outside 1 .. n.
    int readPosition(std::optional<int> index) const;
    engine::DisplayObjectPtr make(const Value& content, const Args& args, std::optional<std::string>& path);
    void start(const engine::DisplayObjectPtr& content, const Args& args);
    Args withStack(const Args& args) const;

    engine::App& app_;
    Value record_;
    engine::DisplayObjectPtr extent_;
    engine::GroupPtr group_;
    std::vector<engine::DisplayObjectPtr> contents_;
    std::map<std::weak_ptr<engine::DisplayObject>, std::string, std::owner_less<>> paths_;
    std::optional<std::set<std::weak_ptr<engine::DisplayObject>, std::owner_less<>>> marks_;
    bool stopping_ = false, removeWhenStopped_ = false;
};

// The module "vllibrary.VLContentStack": `new(config)`.
class ContentStackModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ContentStackModule);
    std::shared_ptr<ContentStack> create(ContentStackConfig config = {}) const {
        return ContentStack::create(app(), std::move(config));
    }
};

}  // namespace vl
