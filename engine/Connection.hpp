#pragma once
// engine::Connection: what every registration returns (runtime and object listeners, frame
// stage hooks, frame hooks). It refers to the registration weakly, so it may outlive what it
// was registered with: once the registry is gone, connected() is false and disconnect() does
// nothing. engine::ScopedConnection ends its registration when it is destroyed; a service
// keeps its hooks in ScopedConnection members, so that they go with it.
//
// Registrations that take a weak owner (std::weak_ptr) end by themselves once the owner is
// gone: the entry is dropped and never called again.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// The registry's side of one registration: what ends it.
class ConnectionLink {
public:
    virtual ~ConnectionLink() = default;
    // Ends the registration; nothing when it already ended.
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;
};

class [[nodiscard]] Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<ConnectionLink> link) : link_(std::move(link)) {}

    // Ends the registration (the entry is not called again, even later in a running dispatch).
    void disconnect() {
        if (auto link = link_.lock()) link->disconnect();
        link_.reset();
    }
    // True while the registration lives (its registry, and its owner when it has one, alive).
    bool connected() const {
        auto link = link_.lock();
        return link && link->connected();
    }

private:
    std::weak_ptr<ConnectionLink> link_;
};

// True for a weak owner that never had an object (the empty weak_from_this() of an object under
// construction), false for one whose object went: an owner form given such an owner would end
// at once, so the registries refuse it.
inline bool neverOwned(const std::weak_ptr<const void>& owner) {
    const std::weak_ptr<const void> none;
    return !owner.owner_before(none) && !none.owner_before(owner);
}

// A connection that ends its registration when it is destroyed or assigned over.
class [[nodiscard]] ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}
    ScopedConnection(ScopedConnection&& other) noexcept : c_(std::exchange(other.c_, Connection())) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            c_.disconnect();
            c_ = std::exchange(other.c_, Connection());
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { c_.disconnect(); }

    void disconnect() { c_.disconnect(); }
    bool connected() const { return c_.connected(); }
    // Gives the registration up without ending it.
    Connection release() { return std::exchange(c_, Connection()); }

private:
    Connection c_;
};

// An ordered list of callbacks, each added with its connection. call() runs the callbacks
// there when it starts: a callback added meanwhile waits for the next call, one ended
// meanwhile is not called. It walks the list in place (an entry ended during a walk leaves
// once no call is walking), so a call copies nothing. The list must outlive its calls.
template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;
    ~CallbackList() {
        for (auto& e : entries_) e->list = nullptr;
    }

    Connection add(Callback fn) {
        auto e = std::make_shared<Entry>();
        e->list = this;
        e->fn = std::move(fn);
        entries_.push_back(e);
        return Connection(e);
    }
    void call(Args... args) {
        const std::size_t n = entries_.size();
        ++calling_;
        struct Walk {
            CallbackList& list;
            ~Walk() {
                if (--list.calling_ == 0 && list.ended_) list.dropEnded();
            }
        } walk{*this};
        for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
            Entry* e = entries_[i].get();  // held by the list until the walk ends
            if (e->list) e->fn(args...);
        }
    }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry final : ConnectionLink {
        CallbackList* list = nullptr;  // nullptr once ended or the list is gone
        Callback fn;
        void disconnect() override {
            if (!list) return;
            CallbackList* l = std::exchange(list, nullptr);
            if (l->calling_ == 0)
                l->dropEnded();
            else
                l->ended_ = true;  // dropped once the walks end
        }
        bool connected() const override { return list != nullptr; }
    };
    void dropEnded() {
        ended_ = false;
        std::erase_if(entries_, [](const auto& e) { return e->list == nullptr; });
    }
    std::vector<std::shared_ptr<Entry>> entries_;
    int calling_ = 0;
    bool ended_ = false;  // an entry ended during a walk is still in entries_
};

}  // namespace engine
