/*
 * Keeps an ordered list of display contents and a display group that follows the same order. A
 * push turns a path, module or anything else into a display object, enters it in the list and the
 * group, and leaves it a reference to the stack; the start hook runs as a separate step after
 * that. A pop runs the stop hook first, then takes the content out, and goes on with marked
 * contents that surface. Modules and hooks receive the stack as an argument and may push or pop
 * from inside a call, so positions are worked out again after such calls. Marks can be set only
 * between the stack's start and its stop.
 */
#include "vllibrary/VLContentStack.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLTable.hpp"

namespace vl {

namespace {
constexpr const char* kStackField = "currentContentStack";

// An empty std::function becomes an empty Value, so a reader of the record sees no callback;
// wrapping it anyway would throw std::bad_function_call when called. Arguments given by the caller
// of the value are dropped.
Value callbackValue(const std::function<void()>& f) {
    if (!f) return {};
    return Value(Function([f](const Args&) {
        f();
        return Value();
    }));
}

// Works like callbackValue, but hands back what the builder made, converted by toValue.
Value builderValue(const std::function<engine::DisplayObjectPtr()>& f) {
    if (!f) return {};
    return Value(Function([f](const Args&) { return toValue(f()); }));
}
}  // namespace

// ---- configurations ----

void ContentStackGameObjectConfig::schema(Schema<ContentStackGameObjectConfig>& s) {
    s.field("callbacks", &ContentStackGameObjectConfig::callbacks)
        .field("notifications", &ContentStackGameObjectConfig::notifications);
}

void ContentStackConfig::schema(Schema<ContentStackConfig>& s) {
    using C = ContentStackConfig;
    s.field("gameObjectConfig", &C::gameObjectConfig).field("width", &C::width).field("height", &C::height);
    s.field("anchorX", &C::anchorX).field("anchorY", &C::anchorY);
}

void LoadingContentParams::schema(Schema<LoadingContentParams>& s) {
    using P = LoadingContentParams;
    s.field("callback", &P::callback).field("loadingTime", &P::loadingTime);
    s.field("disableBackground", &P::disableBackground).field("extraContentBuilder", &P::extraContentBuilder);
    s.field("loadingBuilder", &P::loadingBuilder).field("loadingX", &P::loadingX).field("loadingY", &P::loadingY);
}

// Converts the typed parameters to the table that the Value overload of the loading flow reads.
// The time and the two coordinates are written only when set, so an unset one stays absent and is
// not mistaken for a chosen 0.
Value LoadingContentParams::record() const {
    Value r = Value::table();
    r.set("callback", callbackValue(callback));
    if (loadingTime) r.set("loadingTime", *loadingTime);
    r.set("disableBackground", disableBackground);
    r.set("extraContentBuilder", builderValue(extraContentBuilder));
    r.set("loadingBuilder", builderValue(loadingBuilder));
    if (loadingX) r.set("loadingX", *loadingX);
    if (loadingY) r.set("loadingY", *loadingY);
    return r;
}

// ---- the stack ----

std::shared_ptr<ContentStack> ContentStack::create(engine::App& app, ContentStackConfig config, Value record) {
    auto stack = std::make_shared<ContentStack>(app);
    addFeaturesTo(stack, config.gameObjectConfig.callbacks, config.gameObjectConfig.notifications);
    // Anything but a table is replaced by an empty table, so readers of `config` can look up
    // fields without checking what the caller passed.
    stack->record_ = record.isTable() ? record : Value::table();

    const ScreenGeometry screen = screenGeometry(app);
    const double width = config.width.value_or(screen.screenWidth + 2 * kMargin);
    const double height = config.height.value_or(screen.screenHeight + 2 * kMargin);
    auto extent = engine::Rect::create(width, height);
    // The anchor is a fraction of the rectangle's size, so the wanted offset is divided by it.
    // With screenLeft 0 and a screen 320 wide, width is 336 and anchorX is 8 / 336, about 0.024,
    // which puts the left edge 8 units left of the rectangle's origin. A custom width keeps that
    // same left edge, because the division uses the width actually chosen.
    extent->setAnchor(config.anchorX.value_or(-(screen.screenLeft - kMargin) / width),
                      config.anchorY.value_or(-(screen.screenTop - kMargin) / height));
    extent->setVisible(false);
    stack->extent_ = extent;
    stack->insert(extent);
    stack->group_ = engine::Group::create();
    stack->insert(stack->group_);

    app.get<engine::Display>().stage()->insert(stack);
    return stack;
}

// In a const method shared_from_this gives a pointer to const, hence the cast. The stack must
// already be owned by a shared_ptr, so this cannot be used from the constructor.
Value ContentStack::value() const { return Value(std::const_pointer_cast<Object>(shared_from_this())); }

std::shared_ptr<ContentStack> ContentStack::of(const engine::DisplayObject& content) {
    return content.getField(Value(kStackField)).asObjectOf<ContentStack>();
}

// Builds a new list and leaves the caller's as it was: (a, b) becomes (stack, a, b), and an empty
// list becomes (stack).
Args ContentStack::withStack(const Args& args) const {
    Args out;
    out.reserve(args.size() + 1);
    out.push_back(value());
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

std::optional<int> ContentStack::getIndexOfContent(const engine::DisplayObject* content) const {
    for (int i = size(); i >= 1; --i)
        if (contents_[static_cast<std::size_t>(i - 1)].get() == content) return i;
    return std::nullopt;
}

// The map is ordered by ownership, which a raw pointer cannot be looked up by, so the entries are
// scanned and expired ones passed over. Popping does not erase an entry: a popped content that is
// still held elsewhere keeps its path.
std::optional<std::string> ContentStack::getPathOfContent(const engine::DisplayObject* content) const {
    for (const auto& [key, path] : paths_)
        if (auto c = key.lock(); c && c.get() == content) return path;
    return std::nullopt;
}

// An expired mark locks to null and so cannot match a live content. Before the start and after the
// stop there are no marks, and the answer is false.
bool ContentStack::willAutoPop(const engine::DisplayObject* content) const {
    if (!marks_) return false;
    return std::any_of(marks_->begin(), marks_->end(), [content](const auto& w) { return w.lock().get() == content; });
}

// With 3 contents, absent or 0 gives 4 (a new top), -1 gives 3 (under the top), -9 gives -5 and is
// raised to 1, and 7 is lowered to 4.
int ContentStack::pushPosition(std::optional<int> index) const {
    int i = index.value_or(0);
    if (i < 1) i += size() + 1;
    return std::clamp(i, 1, size() + 1);
}

// With 3 contents, -1 gives 3 and -3 gives 1, while -4 gives 0 and 7 stays 7. Nothing is clamped
// here, so callers must check the range: peekContent answers nullptr, popContentAtIndex throws.
int ContentStack::readPosition(std::optional<int> index) const {
    if (!index || *index == 0) return size();
    return *index >= 1 ? *index : *index + size() + 1;
}

engine::DisplayObjectPtr ContentStack::peekContent(std::optional<int> index) const {
    const int i = readPosition(index);
    if (i < 1 || i > size()) return nullptr;
    return contents_[static_cast<std::size_t>(i - 1)];
}

// Resolves the content and makes the object without touching the list or the group. `path` is an
// output: it is filled when a module was loaded by path, the placeholder included, and stays empty
// for a module passed as itself.
engine::DisplayObjectPtr ContentStack::make(const Value& content, const Args& args, std::optional<std::string>& path) {
    Value module = content;
    if (content.isString()) {
        path = content.asString();
        module = require(app_, *path);
    }
    // Reached by a content that is neither path nor module, and by a path whose loading gave
    // neither. In the second case the requested path is overwritten, so the remembered one names
    // the module that really made the content.
    if (!module.isTable() && !module.isObject()) {
        path = libModule(app_, modules::VLDefaultContent);
        module = require(app_, *path);
    }
    auto self = std::static_pointer_cast<ContentStack>(std::const_pointer_cast<Object>(shared_from_this()));
    // The typed interface is tried before the `new` field. It takes the stack as its own
    // parameter, so `args` go in unchanged, whereas `new` below gets the stack put in front of
    // them.
    if (auto factory = objectOf<ContentFactory>(module)) {
        if (auto made = factory->newContent(self, args)) return made;
        throw Error("ERROR : VLContentStack : pushContentAtIndex - the content module made no content");
    }
    const Value make = module.get("new");
    if (!make.isFunction()) throw Error("ERROR : VLContentStack : pushContentAtIndex - the content module has no new");
    auto made = objectOf<engine::DisplayObject>(make.call(withStack(args)));
    // The errors in this method are thrown before pushContentAtIndex inserts anything, so a failed
    // push leaves no half-entered content behind.
    if (!made) throw Error("ERROR : VLContentStack : pushContentAtIndex - the content module's new made no display object");
    return made;
}

engine::DisplayObjectPtr ContentStack::pushContentAtIndex(std::optional<int> index, const Value& content,
                                                         const Args& args) {
    // The position is taken from the size before the module runs. With 2 contents, a push at 0
    // gives 3; if `new` itself pushes one, the made content still goes to 3 and ends up under that
    // one. If `new` pops one instead, 3 is lowered to 2, the new top.
    const int at = pushPosition(index);
    std::optional<std::string> path;
    engine::DisplayObjectPtr made = make(content, args, path);
    // `new` may have pushed or popped; the position is kept within the stack as it is now.
    const auto position = static_cast<std::size_t>(std::clamp(at, 1, size() + 1) - 1);
    contents_.insert(contents_.begin() + static_cast<std::ptrdiff_t>(position), made);
    // The group gets the same zero-based position as the list; a different one would make the
    // drawing order disagree with the list.
    group_->insert(position, made);
    if (path) paths_[made] = *path;
    // Set only after `new` has returned, so code running inside `new` must use the stack it was
    // given, not this field.
    made->setField(Value(kStackField), value());
    return made;
}

engine::DisplayObjectPtr ContentStack::pushContent(const Value& content, const Args& args) {
    return pushContentAtIndex(0, content, args);
}

// A content without the game-object life cycle is legal and is simply not started.
void ContentStack::start(const engine::DisplayObjectPtr& content, const Args& args) {
    if (auto object = std::dynamic_pointer_cast<GameObject>(content)) object->gameObject_start(withStack(args));
}

// The content is already on the stack when its start hook runs, so the hook may pop it again. The
// returned content is therefore not certain to be on the stack still.
engine::DisplayObjectPtr ContentStack::pushContentAndStart(const Value& content, const Args& args) {
    auto made = pushContent(content, args);
    start(made, args);
    return made;
}

// Taking the position of `old` moves `old` up by one: pushing X under B in A, B asks for position
// 2 and gives A, X, B. A null or unknown `old` pushes nothing, and the module is not even loaded.
engine::DisplayObjectPtr ContentStack::pushUnderContent(const engine::DisplayObjectPtr& old, const Value& content,
                                                       const Args& args) {
    const auto at = getIndexOfContent(old.get());
    if (!old || !at) return nullptr;
    return pushContentAtIndex(*at, content, args);
}

engine::DisplayObjectPtr ContentStack::pushUnderContentAndStart(const engine::DisplayObjectPtr& old,
                                                               const Value& content, const Args& args) {
    auto made = pushUnderContent(old, content, args);
    if (made) start(made, args);
    return made;
}

// Both routes end in the same `complete`, which calls the caller's callback and then pushes the
// content. The push may come after this method has returned, so callers must not expect the
// content on the stack at that point.
void ContentStack::pushContentAndStartWithConfigurableLoading(const Value& loadingConfig, const Value& content,
                                                              const Args& args) {
    const Value config = loadingConfig.isTable() ? loadingConfig : Value::table();
    const Value callback = config.get("callback");
    // The closure may outlive the stack, so it holds it weakly. If the stack is gone by then, the
    // callback still runs but nothing is pushed.
    std::weak_ptr<ContentStack> weak =
        std::static_pointer_cast<ContentStack>(std::const_pointer_cast<Object>(shared_from_this()));
    auto complete = [weak, callback, content, args] {
        if (callback.isFunction()) callback.call({});
        if (auto stack = weak.lock()) stack->pushContentAndStart(content, args);
    };
    if (global(app_, "platform").get("simulator").truthy()) {
        startTimer(0, [complete](const TimerEvent&) { complete(); });
        return;
    }
    // The callback is replaced in a copy, so the caller's table keeps its own and can be used for
    // another call. The original was read out above and is called from `complete`.
    Value copy = VLTable::copy(config);
    copy.set("callback", Value(Function([complete](const Args&) {
                 complete();
                 return Value();
             })));
    pushContentAndStart(Value(libModule(app_, modules::VLContents::VLContentLoading::VLContentLoading)), {copy});
}

void ContentStack::pushContentAndStartWithConfigurableLoading(const LoadingContentParams& loading,
                                                              const Value& content, const Args& args) {
    pushContentAndStartWithConfigurableLoading(loading.record(), content, args);
}

// The empty value is turned into an empty table by the overload it calls, so there is no callback
// and no setting.
void ContentStack::pushContentAndStartWithLoading(const Value& content, const Args& args) {
    pushContentAndStartWithConfigurableLoading(Value(), content, args);
}

// Only runs the stop hook: the content keeps its place in the list and in the group. A content
// without the life cycle comes back unchanged.
engine::DisplayObjectPtr ContentStack::stopContent(const engine::DisplayObjectPtr& content, const Args& args) {
    if (auto object = std::dynamic_pointer_cast<GameObject>(content)) object->gameObject_stop(withStack(args));
    return content;
}

// The order is stop, leave the list, leave the display, pop marked contents that surfaced, clear
// the stack reference. An empty stack is checked before the index, so any index on it warns and
// does not throw.
engine::DisplayObjectPtr ContentStack::popContentAtIndex(std::optional<int> index, const Args& args) {
    if (contents_.empty()) {
        app_.console().print("WARNING : VLContentStack : attempting to popContent on an empty contentStack .");
        return nullptr;
    }
    const int at = readPosition(index);
    if (at < 1 || at > size())
        throw Error("WARNING : VLContentStack : popContentAtIndex : there is no content at index " + std::to_string(at) +
                    " .");
    // Held as a shared pointer of its own, because erasing the list entry drops the stack's
    // reference while the content is still needed below.
    const engine::DisplayObjectPtr content = contents_[static_cast<std::size_t>(at - 1)];
    // The content is still listed and still has its stack reference here, so its stop hook can
    // find its position and reach the stack.
    stopContent(content, args);
    // The stop may have changed the list (a content that leaves from its own hook): the content
    // goes wherever it stands now.
    if (auto it = std::find(contents_.begin(), contents_.end(), content); it != contents_.end()) contents_.erase(it);
    content->removeSelf();
    // With A, B, C, D where B and C are marked, popping D pops C, whose own call pops B, and stops
    // at A. The same arguments reach those pops, but the caller gets back D only. The check also
    // follows a pop from lower down, since it looks at whatever is on top now.
    if (!contents_.empty() && willAutoPop(contents_.back().get())) popContentAtIndex(-1, args);
    content->setField(Value(kStackField), Value());
    return content;
}

engine::DisplayObjectPtr ContentStack::popContent(const Args& args) { return popContentAtIndex(-1, args); }

// The loop tests the list again each time because one pop can remove several contents through
// their marks.
void ContentStack::popAllContents(const Args& args) {
    while (!contents_.empty()) popContentAtIndex(-1, args);
    if (marks_) marks_->clear();
}

void ContentStack::setWillPopContent(const engine::DisplayObjectPtr& content) {
    if (!marks_) throw Error("ERROR : VLContentStack : setWillPopContent - the stack is not started");
    // Marks of destroyed contents are swept out here, so the set does not keep growing. It is
    // ordered by owner, which still works for expired pointers, and marking a content twice keeps
    // one entry.
    std::erase_if(*marks_, [](const auto& w) { return w.expired(); });
    marks_->insert(content);
}

// The mark is set before the stop on purpose: if the stop hook pops what covers the content, that
// pop already finds the mark and takes the content along. Stopping first would miss that moment
// and leave a stopped content on the stack.
engine::DisplayObjectPtr ContentStack::popOrStopContent(const engine::DisplayObjectPtr& content, const Args& args) {
    if (!contents_.empty() && contents_.back() == content) return popContent(args);
    setWillPopContent(content);
    return stopContent(content, args);
}

void ContentStack::dismiss() {
    if (stopping_) {
        // Only noted here; gameObject_onStop reads the flag once the contents are popped. Removing
        // the stack at once would take it off the display in the middle of that loop.
        removeWhenStopped_ = true;
        return;
    }
    gameObject_stop();
    removeSelf();
}

void ContentStack::gameObject_onStart(const Args& args) {
    // Created before the base start runs, so hooks called from there can already mark contents. A
    // restart begins with an empty set.
    marks_.emplace();
    GameObject::gameObject_onStart(args);
}

// The base stop runs while the contents are still in place, so its hooks can see them. The marks
// are dropped only after the pops, because a content leaving from its own stop hook may still need
// to mark itself. `stopping_` spans all of it so that dismiss knows to wait.
void ContentStack::gameObject_onStop(const Args& args) {
    stopping_ = true;
    GameObject::gameObject_onStop(args);
    popAllContents(args);
    marks_.reset();
    stopping_ = false;
    if (removeWhenStopped_) {
        // Reset before the removal, so that a later stop does not remove the stack again by
        // itself.
        removeWhenStopped_ = false;
        removeSelf();
    }
}

// Exposes the stack to scripts. The last parameter of the push and pop methods gathers the
// remaining script arguments into `Args`.
void ContentStack::bind(Binder<ContentStack>& b) {
    using S = ContentStack;
    using Ptr = engine::DisplayObjectPtr;
    b.name("VLContentStack")
        .include<engine::Group>()
        .include<GameObject>()
        .method("getAmountContents", &S::getAmountContents)
        .method("isEmpty", &S::isEmpty)
        .method("getIndexOfContent", [](const S& s, const Ptr& c) { return s.getIndexOfContent(c.get()); })
        .method("getPathOfContent", [](const S& s, const Ptr& c) { return s.getPathOfContent(c.get()); })
        .method("pushContentAtIndex", [](S& s, std::optional<int> index, const Value& content, Args args) {
            return s.pushContentAtIndex(index, content, args);
        })
        .method("pushContent", [](S& s, const Value& content, Args args) { return s.pushContent(content, args); })
        .method("pushContentAndStart",
                [](S& s, const Value& content, Args args) { return s.pushContentAndStart(content, args); })
        .method("pushUnderContent", [](S& s, const Ptr& old, const Value& content,
                                       Args args) { return s.pushUnderContent(old, content, args); })
        .method("pushUnderContentAndStart", [](S& s, const Ptr& old, const Value& content,
                                               Args args) { return s.pushUnderContentAndStart(old, content, args); })
        .method("pushContentAndStartWithConfigurableLoading",
                [](S& s, const Value& loading, const Value& content, Args args) {
                    s.pushContentAndStartWithConfigurableLoading(loading, content, args);
                })
        .method("pushContentAndStartWithLoading",
                [](S& s, const Value& content, Args args) { s.pushContentAndStartWithLoading(content, args); })
        .method("peekContent", [](const S& s, std::optional<int> index) { return s.peekContent(index); })
        .method("stopContent", [](S& s, const Ptr& c, Args args) { return s.stopContent(c, args); })
        .method("popContentAtIndex",
                [](S& s, std::optional<int> index, Args args) { return s.popContentAtIndex(index, args); })
        .method("popContent", [](S& s, Args args) { return s.popContent(args); })
        .method("popAllContents", [](S& s, Args args) { s.popAllContents(args); })
        .method("setWillPopContent", [](S& s, const Ptr& c) { s.setWillPopContent(c); })
        .method("popOrStopContent", [](S& s, const Ptr& c, Args args) { return s.popOrStopContent(c, args); })
        .property("config", [](const S& s) { return s.config(); })
        .property("stack", [](const S& s) { return s.contentsGroup(); })
        .property("pathByContent",
                  [](const S& s) {
                      // A new table is built on each read, so writing to it does not change the
                      // stack's own map. Destroyed contents are left out.
                      Value out = Value::table();
                      for (const auto& [key, path] : s.paths_)
                          if (auto c = key.lock()) out.set(Value(std::static_pointer_cast<Object>(c)), path);
                      return out;
                  })
        .property("willAutoPop", [](const S& s) {
            // Before the start this is an empty value, while a started stack without marks gives
            // an empty table, so a script can tell the two apart.
            if (!s.marks_) return Value();
            Value out = Value::table();
            for (const auto& w : *s.marks_)
                if (auto c = w.lock()) out.set(Value(std::static_pointer_cast<Object>(c)), true);
            return out;
        });
}

// The configuration is passed twice: converted to the typed form that sets the stack up, and as
// given, to be kept for `config`.
void ContentStackModule::bind(Binder<ContentStackModule>& b) {
    b.name("VLContentStack").function("new", [](const ContentStackModule& m, const Value& config, const Where& where) {
        return ContentStack::create(m.app(), fromValue<ContentStackConfig>(config, where), config);
    });
}

VL_REGISTER_MODULE(modules::VLContentStack, moduleValue<ContentStackModule>);

}  // namespace vl
