#pragma once
// VLNotification: the publish-and-subscribe bus. A signal is a name, a number (its text form)
// or a path of names; posting a path calls the listeners of each level it passes, shallow
// levels first, so a listener of a prefix hears every longer path through it.
//
// Sections: signals · the listener tree (NotificationTree) · centres
// (NotificationCentre) · the default centre and the module.
//
// Listener entries of a level:
// - plain callbacks (function values), held strongly, called directly with (subject, payload...);
//   an error they raise goes on to the poster;
// - observer entries (observer, method): the observer (a record or an object) is held weakly and
//   the method is a function value or a method name looked up on the observer at each call; they
//   are called under safeCall with (observer, subject, payload...). A method must not hold its
//   observer: the entry dies with the observer, and a dead entry is never called.
//
// A C++ registration returns an engine::Connection (engine/Connection.hpp) that ends it; an
// owner-bound registration ends by itself when its owner is gone (an observer entry is bound to
// its observer).
//
// Calling a level reads its positions from the last registered down to the first, each as the
// list stands when it is reached; removing an entry moves the level's last entry into the gap.
// No entry (and no plain callback) is called twice in one pass of a level. Listeners may
// register, deregister and post from inside a notification.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

// The signal without payload that the ad modules post before they cover the user interface.
inline constexpr std::string_view kVLWillBlockUI = "kVLWillBlockUI";
// The ad modules' signals around a video advertisement (the audio service pauses and resumes
// its channels on them).
inline constexpr std::string_view kVLAdsWillStartVideo = "kVLAdsWillStartVideo";
inline constexpr std::string_view kVLAdsDidStopVideo = "kVLAdsDidStopVideo";

// ---- signals ----

// A path of names; a name or a number is a path of one (a number by its "%.14g" text, so the
// number 5 and the text "5" are the same name).
struct Signal {
    std::vector<std::string> path;

    Signal() = default;
    Signal(std::string name) : path{std::move(name)} {}
    Signal(const char* name) : path{std::string(name)} {}
    Signal(std::string_view name) : path{std::string(name)} {}
    Signal(int number);
    Signal(double number);
    Signal(std::initializer_list<std::string> names) : path(names) {}
    explicit Signal(std::vector<std::string> names) : path(std::move(names)) {}

    bool empty() const { return path.empty(); }
};

// A text, a number, or a list of names (each in its text form); as a value, the list of texts.
template <>
struct Convert<Signal> {
    static constexpr std::string_view kind = "signal";
    static bool fits(const Value& v) { return v.isString() || v.isNumber() || v.isTable(); }
    static Signal from(const Value& v, const Where&);
    static Value to(const Signal& s);
};

// ---- the listener tree ----

// The tree of levels behind one centre; every operation takes the subject that listeners
// receive as their centre argument explicitly. (NotificationCentre binds it to itself.)
class NotificationTree {
public:
    explicit NotificationTree(engine::App& app);
    virtual ~NotificationTree() = default;
    NotificationTree(const NotificationTree&) = delete;
    NotificationTree& operator=(const NotificationTree&) = delete;

    // ---- registration (C++ forms; a path registers as the nested definition along it) ----
    // A plain callback at the signal's level; with an owner it ends when the owner is gone.
    engine::Connection registerCallback(const Signal& signal, Value callable);
    engine::Connection registerCallback(const Signal& signal, Value callable, std::weak_ptr<const void> owner);
    // An observer entry (observer: a record or an object; method: a function value or a name),
    // bound to its observer.
    engine::Connection registerObserver(const Signal& signal, const Value& observer, Value method);
    // Every leaf of a listener definition: a map from name to a method or a nested definition.
    // With an observer every leaf is an observer entry; without one a leaf must be a function.
    void registerDefinition(const Value& definition, const Value& observer = {});

    // ---- deregistration ----
    // Removes the plain callback from the signal's level (every entry of it).
    void deregisterCallback(const Signal& signal, const Value& callable);
    // Removes the observer's entries with this method (and plain entries of the same function).
    void deregisterObserver(const Signal& signal, const Value& observer, const Value& method);
    void deregisterDefinition(const Value& definition, const Value& observer = {});
    // Removes the top-level level of that name with every level below it.
    void deregisterAll(const std::string& name);

    // ---- the dynamic forms, with the argument checks (arguments after the subject) ----
    // register (signal, observer, method) · register (signal, callable) · register (definition,
    // observer).
    void registerArgs(const Args& args);
    void deregisterArgs(const Args& args);

    // ---- posting ----
    // Posts the signal; the first result of each listener that gave one, in call order.
    Args notifyAs(const Value& subject, const Signal& signal, const Args& payload = {});

    // ---- inspection ----
    // Entries at the level of the path (dead ones included); 0 when there is no such level.
    std::size_t entryCount(const Signal& path) const;
    bool hasLevel(const Signal& path) const;
    engine::App& app() const { return app_; }

protected:
    engine::App& app_;

private:
    struct Entry;
    struct Level;
    using EntryPtr = std::shared_ptr<Entry>;
    using LevelPtr = std::shared_ptr<Level>;

    Level* find(const Signal& path) const;
    Level& findOrCreate(const Signal& path);
    EntryPtr addEntry(Level& level, const Value& observer, const Value& method);
    engine::Connection connect(const Signal& signal, const Value& observer, Value method, std::weak_ptr<const void> owner,
                       bool owned);
    static void disconnect(Level& root, const Signal& path, const Entry& entry);
    void registerUnder(Level& level, const Value& definition, const Value& observer);
    void deregisterUnder(Level& parent, const Value& definition, const Value& observer);
    void removeFrom(Level& level, const Value& observer, const Value& method);
    void callLevel(Level& level, std::size_t position, const Signal& signal, const Value& subject,
                   const Args& payload, Args& results);
    bool debug() const;
    void warnWithStack(std::string_view message, std::string_view operation) const;

    // The working lists of one level's call, kept between posts so that a post allocates
    // nothing once they have grown; one set per nesting depth (a listener may post again).
    struct CallScratch {
        std::vector<const void*> called;
        Args plainArgs, observerArgs;
    };
    LevelPtr root_;
    std::vector<std::unique_ptr<CallScratch>> scratch_;
    std::size_t callDepth_ = 0;
};

// ---- centres ----

// A centre made by `new`: a vl::Object whose value offers `register`, `deregister`, `notify`
// and `deregisterAll`, each taking the subject first (centre:notify(...) posts with the centre
// as the subject).
class NotificationCentre : public Object, public NotificationTree {
public:
    explicit NotificationCentre(engine::App& app) : NotificationTree(app) {}
    VL_BOUND(NotificationCentre);
    static std::shared_ptr<NotificationCentre> create(engine::App& app);
    std::string typeName() const override { return "notificationCentre"; }

    // Posts with this centre as the subject.
    Args notify(const Signal& signal, const Args& payload = {});
    // This centre as a value (the subject its listeners receive).
    Value subject();
};

// ---- the default centre and the module ----

// The module "vllibrary.VLNotification": the App's global centre `VLNotification` (made on
// first use, by either path; it sets the global kVLWillBlockUI), whose value adds `new` and
// `create` (a new centre) and `signal` (subject, notify, name) giving an emitter.
class DefaultNotificationCentre : public NotificationCentre {
public:
    explicit DefaultNotificationCentre(engine::App& app);
    VL_BOUND(DefaultNotificationCentre);
};

std::shared_ptr<NotificationCentre> defaultNotificationCentre(engine::App& app);

}  // namespace vl
