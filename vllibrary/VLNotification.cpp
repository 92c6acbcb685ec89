/*
 * Keeps listeners in a tree of named levels and calls them when a path of names is posted.
 * Registration walks the tree, makes the levels it lacks and appends an entry to a level's list;
 * posting walks the same names down from the root and calls the list of each level it reaches;
 * deregistration takes entries out and drops the levels this leaves empty. An entry is shared by
 * its level and the Connection its registrant holds, and its registered flag tells either side
 * that it has left. Dynamic arguments are sorted into the typed forms by registerArgs and
 * deregisterArgs. Listeners may change the tree during a post, so the walk holds what it uses by
 * shared pointers.
 */
#include "vllibrary/VLNotification.hpp"

// Sections: signals · weak references · the tree's levels · registration · deregistration ·
// posting · centres · the module.
#include <algorithm>
#include <cstdint>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
// A missing argument reads as nil, so the callers tell their forms apart with isNil() and need no
// argument count.
Value arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : Value(); }

// A name of the tree in text form: texts as they are, numbers by their "%.14g" text.
std::string nameOf(const Value& key) { return key.isString() ? key.asString() : key.toString(); }
// A text passes even where no observer is given; registerUnder and connect refuse that case
// themselves, as there is nothing to look the name up on.
bool isMethod(const Value& v) { return v.isFunction() || v.isString(); }
bool isSignalName(const Value& v) { return v.isString() || v.isNumber(); }

const char* const kNoMethod =
    "VLNotification :: Warning :: registration or deregistration parameters without a callable method";
const char* const kBadSecond =
    "VLNotification :: register / deregister :: Error :: second parameter must be either a signal string or a "
    "listener definition table.";

// The one-level definition {name = method} of the signal form, or the nested definition along a path.
Value definitionAlong(const Signal& signal, const Value& method) {
    // Builds from the innermost name outwards: for the path {a, b} and the method f, first {b =
    // f}, then {a = {b = f}}. An empty path gives back the method itself; a function or a name is
    // no table, so registerDefinition and deregisterDefinition then throw kBadSecond.
    Value leaf = method;
    for (auto it = signal.path.rbegin(); it != signal.path.rend(); ++it) {
        Value level = Value::table();
        level.set(Value(*it), leaf);
        leaf = level;
    }
    return leaf;
}
}  // namespace

// ---- signals ----

Signal::Signal(int number) : path{formatNumber(number)} {}
Signal::Signal(double number) : path{formatNumber(number)} {}

// Whatever is neither text nor number is read as a list, in line with fits(). An empty list gives
// an empty path, and posting that calls nobody.
Signal Convert<Signal>::from(const Value& value, const Where&) {
    if (isSignalName(value)) return Signal(std::vector<std::string>{nameOf(value)});
    Signal s;
    for (const auto& name : value.asTable()->array()) s.path.push_back(nameOf(name));
    return s;
}

// Gives a list even for a path of one name, so a signal that came in as the text "a" goes out as
// {"a"}.
Value Convert<Signal>::to(const Signal& s) {
    Value list = Value::table();
    for (const auto& name : s.path) list.asTable()->push(Value(name));
    return list;
}

// ---- the tree's levels ----

namespace {
// An observer held weakly: records and objects by a weak reference, plain values as they are.
struct WeakRef {
    // At most one of the two references is set. The other one stays empty and counts as expired,
    // which is why expired() asks for both to be gone.
    std::weak_ptr<Table> table;
    std::weak_ptr<Object> object;
    Value plain;
    // Stays set after the observer is gone. A later object could come to have the same identity,
    // so same() also asks expired() before it accepts a match.
    const void* id = nullptr;

    static WeakRef of(const Value& v) {
        WeakRef r;
        if (v.isTable())
            r.table = v.asTable();
        else if (v.isObject())
            r.object = v.asObject();
        else
            r.plain = v;
        r.id = v.identity();
        return r;
    }
    bool weak() const { return id != nullptr; }
    // The observer, or nil once it is gone.
    Value lock() const {
        if (!weak()) return plain;
        if (auto t = table.lock()) return Value(t);
        if (auto o = object.lock()) return Value(o);
        return {};
    }
    bool expired() const { return weak() && table.expired() && object.expired(); }
    bool same(const Value& v) const { return weak() ? v.identity() == id && !expired() : v == plain; }
};
}  // namespace

// An entry is its registration's link: a Connection ends it by taking it out of its level.
struct NotificationTree::Entry final : engine::ConnectionLink {
    // True for an entry made without an observer: removeFrom then compares the function alone, and
    // callLevel passes no observer argument.
    bool plain = true;
    Value fn;  // the plain callback, or the observer entry's method (function or name)
    WeakRef observer;
    std::weak_ptr<const void> owner;  // an owner-bound entry's owner
    // An owner that was never given also reads as expired, so dead() needs this flag to tell "no
    // owner" from "owner gone".
    bool owned = false;
    bool registered = true;  // false once it left its level
    // Where a connected entry sits: the tree's root (weakly) and the path of its level.
    std::weak_ptr<Level> root;
    Signal path;
    // A dead entry: its observer or its owner is gone.
    bool dead() const { return observer.expired() || (owned && owner.expired()); }

    // The lock fails once the tree is destroyed, and the registered flag is false once the entry
    // has left its level, so a late or repeated call does nothing. While the walk runs, the lock
    // keeps the root alive.
    void disconnect() override {
        if (auto r = root.lock(); r && registered) NotificationTree::disconnect(*r, path, *this);
    }
    // Turns false as soon as the observer or owner is gone, even while the dead entry still sits
    // in its level until a post or a deregistration sweeps it out.
    bool connected() const override { return registered && !dead(); }
};

// One node of the tree. Parents hold it by shared pointer, so a post under way can keep a level
// that a listener has just removed.
struct NotificationTree::Level {
    std::vector<EntryPtr> list;
    std::map<std::string, LevelPtr> children;
    std::uint64_t removals = 0;  // counts removals, which move entries to other positions
    // Connections can outlive the level, for instance when deregisterAll drops a whole branch;
    // without this their connected() would still answer true.
    ~Level() {
        for (auto& e : list) e->registered = false;
    }
    bool empty() const { return list.empty() && children.empty(); }
    // Takes the entry at 0-based `i` out; the last entry moves into its place.
    void removeAt(std::size_t i) {
        list[i]->registered = false;
        // Takes constant time but changes the order: removing position 0 of {a, b, c} leaves {c,
        // b}. When the entry is itself the last one there is nothing to move.
        if (i + 1 != list.size()) list[i] = std::move(list.back());
        list.pop_back();
        ++removals;
    }
};

NotificationTree::NotificationTree(engine::App& app) : app_(app), root_(std::make_shared<Level>()) {}

bool NotificationTree::debug() const { return configVL(app_).debug; }

void NotificationTree::warnWithStack(std::string_view message, std::string_view operation) const {
    app_.console().print(message);
    app_.console().print("stack traceback:\n\t[C++]: in VLNotification:" + std::string(operation));
}

// An empty path yields the root, which is why hasLevel rules that case out first. The pointer is
// borrowed and holds only as long as the level stays in the tree.
NotificationTree::Level* NotificationTree::find(const Signal& path) const {
    Level* level = root_.get();
    for (const auto& name : path.path) {
        auto it = level->children.find(name);
        if (it == level->children.end()) return nullptr;
        level = it->second.get();
    }
    return level;
}

// Unlike find, this makes each missing level on the way. connect adds an entry right after, so a
// level made for it does not stay empty.
NotificationTree::Level& NotificationTree::findOrCreate(const Signal& path) {
    Level* level = root_.get();
    for (const auto& name : path.path) {
        auto& child = level->children[name];
        if (!child) child = std::make_shared<Level>();
        level = child.get();
    }
    return *level;
}

std::size_t NotificationTree::entryCount(const Signal& path) const {
    const Level* level = find(path);
    return level ? level->list.size() : 0;
}

bool NotificationTree::hasLevel(const Signal& path) const { return !path.empty() && find(path) != nullptr; }

// ---- registration ----

NotificationTree::EntryPtr NotificationTree::addEntry(Level& level, const Value& observer, const Value& method) {
    // Duplicates are accepted: the same function registered twice makes two entries. callLevel
    // calls a plain one once per pass, but two observer entries count as different listeners and
    // both run.
    auto e = std::make_shared<Entry>();
    e->plain = observer.isNil();
    e->fn = method;
    // Without an observer the WeakRef keeps its null id, so it never reads as expired and the
    // entry lives until it is removed or its owner goes.
    if (!e->plain) e->observer = WeakRef::of(observer);
    level.list.push_back(e);
    return e;
}

// Each key names a child level, where a method becomes an entry and a table is walked in turn: {a
// = {b = f}} puts f at level b below a. The entries made here hand out no Connection.
void NotificationTree::registerUnder(Level& level, const Value& definition, const Value& observer) {
    for (const auto& [key, value] : definition.asTable()->entries()) {
        auto& slot = level.children[nameOf(key)];
        if (!slot) slot = std::make_shared<Level>();
        LevelPtr child = slot;
        if (isMethod(value)) {
            if (!observer.isNil() || value.isFunction()) {
                addEntry(*child, observer, value);
            } else {
                // A method name needs an observer to be looked up on: the rest of this map is skipped.
                if (debug())
                    warnWithStack("VLNotification :: Warning :: When registering without an observer, method has to be "
                                  "a function",
                                  "register");
                // Entries already made from this map stay. In a nested map only that map ends
                // here, and the loop of the enclosing one goes on with its next key.
                break;
            }
        } else if (value.isTable()) {
            registerUnder(*child, value, observer);
        } else {
            // Printed with or without debug, and the loop goes on with the next key.
            warnWithStack("VLNotification :: register :: Warning :: Invalid listener definition table.", "register");
        }
    }
}

// The typed registrations all end here. The entry itself serves as the Connection's link, so it
// gets the root and path it needs to find its level again.
engine::Connection NotificationTree::connect(const Signal& signal, const Value& observer, Value method,
                                     std::weak_ptr<const void> owner, bool owned) {
    // What the definition form refuses (no signal, a method name without an observer) it
    // refuses here too, with its messages.
    if (signal.empty() || (observer.isNil() && !method.isFunction())) {
        // For a function or a name, an empty signal makes this throw, while a method name without
        // an observer ends in a warning under debug. The caller gets an empty Connection.
        registerDefinition(definitionAlong(signal, method), observer);
        return {};
    }
    EntryPtr e = addEntry(findOrCreate(signal), observer, method);
    e->owner = std::move(owner);
    e->owned = owned;
    // Held weakly: the root owns the entries through its levels, and a strong reference back would
    // make a cycle that keeps the tree alive.
    e->root = root_;
    e->path = signal;
    return engine::Connection(e);
}

void NotificationTree::disconnect(Level& root, const Signal& path, const Entry& entry) {
    // Holds each level of the path, so that the clean-up below has the parents at hand and a level
    // erased from its parent is still there to compare with.
    std::vector<LevelPtr> levels;
    Level* level = &root;
    for (const auto& name : path.path) {
        auto it = level->children.find(name);
        if (it == level->children.end()) return;
        levels.push_back(it->second);
        level = it->second.get();
    }
    auto& list = level->list;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &entry) {
            level->removeAt(i);
            break;
        }
    // Empty levels leave their parents, from the deepest up.
    for (std::size_t i = levels.size(); i-- > 0 && levels[i]->empty();) {
        Level& parent = i == 0 ? root : *levels[i - 1];
        auto it = parent.children.find(path.path[i]);
        if (it != parent.children.end() && it->second == levels[i]) parent.children.erase(it);
    }
}

engine::Connection NotificationTree::registerCallback(const Signal& signal, Value callable) {
    return connect(signal, {}, std::move(callable), {}, false);
}

// The entry counts as owned even if the owner is already gone; it is then dead from the start and
// is removed uncalled by the first post that reaches it.
engine::Connection NotificationTree::registerCallback(const Signal& signal, Value callable, std::weak_ptr<const void> owner) {
    return connect(signal, {}, std::move(callable), std::move(owner), true);
}

engine::Connection NotificationTree::registerObserver(const Signal& signal, const Value& observer, Value method) {
    return connect(signal, observer, std::move(method), {}, false);
}

// Gives no Connection, so these entries end by deregistration or, with an observer, when that
// observer is gone.
void NotificationTree::registerDefinition(const Value& definition, const Value& observer) {
    if (!definition.isTable()) throw Error(kBadSecond);
    registerUnder(*root_, definition, observer);
}

void NotificationTree::registerArgs(const Args& args) {
    const Value a = arg(args, 0), b = arg(args, 1), c = arg(args, 2);
    // The whole text is one name, dots and all. A deeper level is reached from here only with a
    // nested definition as the first argument.
    if (isSignalName(a)) {
        if (c.isNil() && b.isFunction()) {
            (void)registerCallback(Signal(std::vector<std::string>{nameOf(a)}), b);
            return;
        }
        // A signal without a method raises an error only under debug; otherwise the call is
        // dropped silently.
        if (c.isNil()) {
            if (debug()) {
                warnWithStack(kNoMethod, "register");
                throw Error("VLNotification :: Error :: Trying to register without a signal nor listener definition.");
            }
            return;
        }
        (void)registerObserver(Signal(std::vector<std::string>{nameOf(a)}), b, c);
        return;
    }
    if (a.isTable()) {
        registerDefinition(a, b);
        return;
    }
    throw Error(kBadSecond);
}

// ---- deregistration ----

void NotificationTree::removeFrom(Level& level, const Value& observer, const Value& method) {
    // Runs from the end because removeAt fills the gap with the last entry, which has been looked
    // at by then. With {x, f, y}, removing f at 1 moves y there, and the loop goes on at 0 without
    // missing anyone.
    for (std::size_t i = level.list.size(); i-- > 0;) {
        const Entry& e = *level.list[i];
        bool remove = false;
        if (e.plain) {
            remove = e.fn == method;
        } else if (e.fn == method && e.observer.same(observer)) {
            remove = true;
        } else if (e.dead()) {
            // A dead entry: its observer is gone. (A method name is looked up only when the entry
            // is called, so an observer that lacks the field for now keeps its entry.)
            remove = true;
        }
        if (remove) level.removeAt(i);
    }
}

// Mirrors registerUnder, but makes no levels: a name without a level is skipped, so deregistering
// what was never registered is no error.
void NotificationTree::deregisterUnder(Level& parent, const Value& definition, const Value& observer) {
    for (const auto& [key, value] : definition.asTable()->entries()) {
        const std::string name = nameOf(key);
        auto it = parent.children.find(name);
        if (it == parent.children.end()) continue;
        // Held by a shared pointer, so that the comparison after the removal is with a level that
        // still exists, whatever became of the tree meanwhile.
        LevelPtr level = it->second;
        if (isMethod(value))
            removeFrom(*level, observer, value);
        else if (value.isTable())
            deregisterUnder(*level, value, observer);
        else
            warnWithStack("VLNotification :: deregister :: Warning :: Invalid listener definition table.", "deregister");
        // An empty level leaves its parent (a listener may have replaced it meanwhile).
        it = parent.children.find(name);
        if (it != parent.children.end() && it->second == level && level->empty()) parent.children.erase(it);
    }
}

// Goes through the nested definition so that deregisterUnder can drop each emptied level, deepest
// first, as its recursion returns.
void NotificationTree::deregisterCallback(const Signal& signal, const Value& callable) {
    deregisterDefinition(definitionAlong(signal, callable));
}

void NotificationTree::deregisterObserver(const Signal& signal, const Value& observer, const Value& method) {
    deregisterDefinition(definitionAlong(signal, method), observer);
}

void NotificationTree::deregisterDefinition(const Value& definition, const Value& observer) {
    if (!definition.isTable()) throw Error(kBadSecond);
    deregisterUnder(*root_, definition, observer);
}

// An unknown name changes nothing. A post that is inside the level holds it: its remaining
// listeners are still called, and the entries are marked as gone only when that post lets go.
void NotificationTree::deregisterAll(const std::string& name) { root_->children.erase(name); }

void NotificationTree::deregisterArgs(const Args& args) {
    const Value a = arg(args, 0), b = arg(args, 1), c = arg(args, 2);
    if (isSignalName(a)) {
        const std::string name = nameOf(a);
        if (c.isNil() && b.isFunction()) {
            deregisterCallback(Signal(std::vector<std::string>{name}), b);
            return;
        }
        // Without a method the second argument plays no part: ("a") and ("a", observer) both drop
        // the level a with everything below it.
        if (c.isNil()) {
            if (debug()) {
                warnWithStack(kNoMethod, "deregister");
                warnWithStack("VLNotification :: Warning :: You are deregistering all listeners of signal " + name +
                                  " via a call to :deregister(" + name + "). This is deprecated. Use :deregisterAll(" +
                                  name + ") instead.",
                              "deregister");
            }
            deregisterAll(name);
            return;
        }
        deregisterObserver(Signal(std::vector<std::string>{name}), b, c);
        return;
    }
    if (a.isTable()) {
        deregisterDefinition(a, b);
        return;
    }
    throw Error(kBadSecond);
}

// ---- posting ----

Args NotificationTree::notifyAs(const Value& subject, const Signal& signal, const Args& payload) {
    // Posting {a, b} calls the listeners of a with position 1, then those of b below it with
    // position 2. The first name without a level ends the walk, after the levels above it have
    // been called.
    Args results;
    LevelPtr level = root_;
    for (std::size_t i = 0; i < signal.path.size(); ++i) {
        // Looked up only after the shallower level has been called, so levels its listeners added
        // or removed already count for this post.
        auto it = level->children.find(signal.path[i]);
        if (it == level->children.end()) break;
        // Held here, so that a listener removing the level does not end the walk under it.
        LevelPtr next = it->second;
        callLevel(*next, i + 1, signal, subject, payload, results);
        level = std::move(next);
    }
    return results;
}

void NotificationTree::callLevel(Level& level, std::size_t position, const Signal& signal, const Value& subject,
                                 const Args& payload, Args& results) {
    // Taken once at the start: a listener registered during the pass lands behind n and waits for
    // the next post, unless a removal moves it down to a position not yet read.
    const std::size_t n = level.list.size();
    if (n == 0) return;
    // Depth grows by one per nested call, so one new set is enough. The sets sit behind unique_ptr
    // because a nested post may grow the vector while the outer call still uses its reference.
    if (callDepth_ == scratch_.size()) scratch_.push_back(std::make_unique<CallScratch>());
    CallScratch& scratch = *scratch_[callDepth_];
    ++callDepth_;
    // Works by destructor so that the depth is also restored when a plain callback throws;
    // otherwise later posts would start at too deep a set.
    struct Leave {
        NotificationTree& tree;
        CallScratch& scratch;
        ~Leave() {
            // The arguments are let go at once (they may hold the last reference to something).
            scratch.plainArgs.clear();
            scratch.observerArgs.clear();
            --tree.callDepth_;
        }
    } leave{*this, scratch};
    // Plain callbacks by their function, observer entries by the entry itself.
    std::vector<const void*>& called = scratch.called;
    // Cleared on entry, not on leaving: it holds bare addresses and keeps nothing alive.
    called.clear();
    called.reserve(n);
    Args& plainArgs = scratch.plainArgs;
    plainArgs.push_back(subject);
    plainArgs.insert(plainArgs.end(), payload.begin(), payload.end());
    Args& observerArgs = scratch.observerArgs;
    // Slot 0 is filled anew for each observer entry, and the rest is shared by the pass. With the
    // payload {x}, a plain callback gets (subject, x) and a method gets (observer, subject, x).
    observerArgs.push_back(Value());
    observerArgs.insert(observerArgs.end(), plainArgs.begin(), plainArgs.end());

    const std::uint64_t removalsAtStart = level.removals;
    for (std::size_t pos = n; pos >= 1; --pos) {
        // Listeners may have shortened the list. If the one at position 5 of five removes three
        // entries, positions 4 and 3 are past the end and skipped, and 2 and 1 are still read.
        if (pos > level.list.size()) {
            if (debug()) {
                app_.console().print(
                    "VLNotification :: Warning :: notify tried to call a listener that does not exist. This probably "
                    "means the following signal is order-dependent at index \t" +
                    std::to_string(position));
                printTable(app_, toValue(signal));
            }
            continue;
        }
        // A copy of the pointer, because the listener may remove its own entry while it runs.
        EntryPtr e = level.list[pos - 1];
        const void* key = e->plain ? e->fn.identity() : static_cast<const void*>(e.get());
        // Until a removal moves entries, only a plain callback registered twice can come again.
        const bool mayRepeat = e->plain || level.removals != removalsAtStart;
        // In {a, b, c}, c is called first; if b then removes a, c moves into position 1 and would
        // be called again without this check.
        if (mayRepeat && std::find(called.begin(), called.end(), key) != called.end()) {
            if (debug()) {
                app_.console().print(
                    "VLNotification :: Warning :: notify tried to call a listener twice in the same loop. This probably "
                    "means the following signal is order-dependent at index " +
                    std::to_string(position));
                printTable(app_, toValue(signal));
            }
            continue;
        }
        called.push_back(key);
        if (e->owned && e->owner.expired()) {
            // An owner-bound entry whose owner is gone: it leaves the level uncalled.
            if (pos - 1 < level.list.size() && level.list[pos - 1] == e) level.removeAt(pos - 1);
            continue;
        }
        if (e->plain) {
            // An error leaves through here and ends the whole post: lower positions and deeper
            // levels are not called, and the results gathered so far are lost.
            Value r = e->fn.call(plainArgs);
            if (!r.isNil()) results.push_back(std::move(r));
            continue;
        }
        // The strong reference keeps the observer alive through its own call, even if the method
        // drops the last other one.
        Value observer = e->observer.lock();
        if (observer.isNil() && e->observer.weak()) {
            // A dead entry: nothing is called and it leaves this level.
            if (pos - 1 < level.list.size() && level.list[pos - 1] == e) level.removeAt(pos - 1);
            continue;
        }
        Value method = e->fn.isString() ? observer.get(e->fn) : e->fn;
        observerArgs[0] = observer;
        if (auto r = safeCall(app_, method, observerArgs, "VLNotification:notify"); r && !r->isNil())
            results.push_back(std::move(*r));
    }
}

// ---- centres ----

std::shared_ptr<NotificationCentre> NotificationCentre::create(engine::App& app) {
    return std::make_shared<NotificationCentre>(app);
}

// Needs a centre that is owned by a shared_ptr, as create() makes it; on any other,
// shared_from_this throws.
Value NotificationCentre::subject() { return Value(shared_from_this()); }

Args NotificationCentre::notify(const Signal& signal, const Args& payload) {
    return notifyAs(subject(), signal, payload);
}

void NotificationCentre::bind(Binder<NotificationCentre>& b) {
    using C = NotificationCentre;
    // Only notify uses the subject it is given, and passes it on to the listeners; the other three
    // act on the bound centre and ignore it.
    b.name("VLNotification")
        .function("register", [](C& c, const Value&, const Args& a) { c.registerArgs(a); })
        .function("deregister", [](C& c, const Value&, const Args& a) { c.deregisterArgs(a); })
        .function("notify", [](C& c, const Value& subject, const Signal& signal,
                               const Args& payload) { return c.notifyAs(subject, signal, payload); })
        .function("deregisterAll", [](C& c, const Value&, const Value& name) { c.deregisterAll(nameOf(name)); });
}

// ---- the default centre and the module ----

DefaultNotificationCentre::DefaultNotificationCentre(engine::App& app) : NotificationCentre(app) {
    setGlobal(app, "kVLWillBlockUI", Value(kVLWillBlockUI));
}

void DefaultNotificationCentre::bind(Binder<DefaultNotificationCentre>& b) {
    b.include<NotificationCentre>()
        .function("new", &NotificationCentre::create)
        .function("create", &NotificationCentre::create)
        .function("signal", [](const Value& subject, const Value& notify, const Value& name) {
            // The emitter keeps subject, notify and name, so emitter(x) becomes notify(subject,
            // name, x).
            return Value(Function([subject, notify, name](const Args& payload) {
                Args all{subject, name};
                all.insert(all.end(), payload.begin(), payload.end());
                return notify.call(all);
            }));
        });
}

std::shared_ptr<NotificationCentre> defaultNotificationCentre(engine::App& app) {
    // shared_from_this is typed by a base class, hence the cast. The result shares ownership with
    // the App's own instance.
    return std::static_pointer_cast<NotificationCentre>(app.get<DefaultNotificationCentre>().shared_from_this());
}

VL_REGISTER_MODULE(modules::VLNotification, moduleValue<DefaultNotificationCentre>);

}  // namespace vl
