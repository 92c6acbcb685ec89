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
#include <typeindex>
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
    std::optional<std::string> dataDir;      // the documents directory (default: XDG data dir)
    std::optional<std::string> resourceDir;  // the assets (default: the build's asset folder)
    std::uint64_t seed = 0;                  // seed of engine::Random
    bool simulator = false;                  // behave as the simulator rather than a device
    bool debug = false;                      // the library's run-time debug flag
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
    // T() otherwise. Services and the library's and game's contexts live here.
    template <class T>
    T& get() {
        auto it = slots_.find(std::type_index(typeid(T)));
        if (it != slots_.end()) return *static_cast<T*>(it->second.get());
        std::shared_ptr<T> made;
        if constexpr (std::is_constructible_v<T, App&>)
            made = std::make_shared<T>(*this);
        else
            made = std::make_shared<T>();
        T& ref = *made;
        put<T>(std::move(made));
        return ref;
    }
    // Installs (or replaces) the object in T's slot: a back end, a test double.
    template <class T>
    void put(std::shared_ptr<T> object) {
        auto key = std::type_index(typeid(T));
        std::shared_ptr<void> slot(object, object.get());
        // A replaced object is released now, not kept until the App ends.
        if (auto it = slots_.find(key); it != slots_.end())
            std::erase_if(order_, [&](const auto& held) { return held == it->second; });
        slots_[key] = slot;
        order_.push_back(std::move(slot));
    }
    template <class T>
    bool has() const {
        return slots_.count(std::type_index(typeid(T))) > 0;
    }

private:
    AppOptions options_;
    Console console_;
    Files files_;
    Random random_;
    Runtime runtime_;
    Modules modules_;
    vl::Value globals_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
    // Slots in creation order; released in reverse so later services may use earlier ones.
    std::vector<std::shared_ptr<void>> order_;
};

}  // namespace engine
