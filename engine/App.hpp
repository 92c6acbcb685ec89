#pragma once
// engine::App: the one context object. It owns the engine runtime, the files, the console,
// the random source, the module table, the engine services and the typed slots in which the
// library and the game keep what the library calls globals. `main` makes one App;
// every test makes a fresh one. Nothing mutable lives outside it.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Console.hpp"
#include "engine/Files.hpp"
#include "engine/Modules.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Value.hpp"

namespace engine {

struct AppOptions {
    bool headless = true;                    // no window, null audio, no real platform services
    std::optional<std::string> dataDir{};    // the documents directory (default: XDG data dir)
    std::optional<std::string> resourceDir{};  // the assets (default: the build's asset folder)
    std::uint64_t seed = 0;                  // seed of engine::Random
    bool simulator = false;                  // behave as the simulator rather than a device
    bool debug = false;                      // the library's run-time debug flag
    // The key the stand-in stores sign their transactions with (a build setting, given by the
    // program; empty: they sign nothing). Never printed.
    std::string storeKey{};
};

class App {
public:
    explicit App(AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const AppOptions& options() const { return options_; }
    Runtime& runtime() { return runtime_; }
    Files& files() { return files_; }
    Console& console() { return console_; }
    Random& random() { return random_; }
    Modules& modules() { return modules_; }
    // The dynamic global table: globals the library and the game set by name.
    vl::Value& globals() { return globals_; }

    // A typed slot per type T, made on first use: T(App&) when it has such a constructor,
    // T() otherwise. Services and the library's and game's contexts live here. While the App
    // is taken down, a slot that is gone (released, or never made) is not made again: asking
    // for it raises vl::Error. The console is no slot of its own: get<Console>() is console(),
    // so there is one console per App whichever way it is reached.
    template <class T>
    T& get() {
        if constexpr (std::is_same_v<T, Console>) {
            return console_;
        } else {
            const ServiceKey key = serviceKey<T>();
            auto it = slots_.find(key);
            if (it != slots_.end()) return *static_cast<T*>(it->second.get());
            if (tearingDown_) refuseDuringTeardown(typeid(T).name());
            std::shared_ptr<T> made;
            if constexpr (std::is_constructible_v<T, App&>)
                made = std::make_shared<T>(*this);
            else
                made = std::make_shared<T>();
            T& ref = *made;
            put<T>(std::move(made));
            return ref;
        }
    }
    // Installs (or replaces) the object in T's slot: a back end, a test double. A replaced
    // object is released at once (not kept until the App ends).
    template <class T>
    void put(std::shared_ptr<T> object) {
        static_assert(!std::is_same_v<T, Console>,
                      "the App's console is not replaced: capture it, or observe it with setObserver");
        const ServiceKey key = serviceKey<T>();
        std::shared_ptr<void> slot(object, object.get());
        std::shared_ptr<void> replaced;
        if (auto it = slots_.find(key); it != slots_.end()) {
            replaced = std::move(it->second);
            std::erase_if(order_, [&](const auto& held) { return held.second == replaced; });
        }
        slots_[key] = slot;
        order_.emplace_back(key, std::move(slot));
        // Released last, with the new object in place: its destructor may use the slot.
        replaced.reset();
    }
    template <class T>
    bool has() const {
        if constexpr (std::is_same_v<T, Console>)
            return true;
        else
            return slots_.count(serviceKey<T>()) > 0;
    }
    // The object in T's slot; nullptr when there is none (never made, released, or put as
    // nullptr). Never makes one: what a function handed out at load uses to find its module
    // at each call, whether or not it is still there.
    template <class T>
    T* find() const {
        if constexpr (std::is_same_v<T, Console>) {
            return const_cast<Console*>(&console_);
        } else {
            auto it = slots_.find(serviceKey<T>());
            return it == slots_.end() ? nullptr : static_cast<T*>(it->second.get());
        }
    }

private:
    AppOptions options_;
    Console console_;
    Files files_;
    Random random_;
    Runtime runtime_;
    Modules modules_;
    vl::Value globals_;
    [[noreturn]] static void refuseDuringTeardown(const char* typeName);

    // A service's key: the address of a variable of its own (writable, so that no two are
    // merged), so a look-up hashes a pointer.
    using ServiceKey = const void*;
    template <class T>
    static ServiceKey serviceKey() {
        static char key;
        return &key;
    }
    std::unordered_map<ServiceKey, std::shared_ptr<void>> slots_;
    // Slots in creation order; released in reverse so later services may use earlier ones.
    std::vector<std::pair<ServiceKey, std::shared_ptr<void>>> order_;
    bool tearingDown_ = false;
};

}  // namespace engine
