#include "engine/App.hpp"

#include <cstdlib>

#include <cxxabi.h>

#include "engine/Error.hpp"

namespace engine {

App::App(AppOptions options)
    : options_(std::move(options)),
      files_(options_.dataDir, options_.resourceDir),
      random_(options_.seed),
      modules_(*this),
      globals_(vl::Value::table()) {}

App::~App() {
    tearingDown_ = true;
    // Newest first; each slot leaves the table before its object goes, so the object's own
    // teardown (and any later one) cannot make it again, while older services stay reachable.
    while (!order_.empty()) {
        auto [key, held] = std::move(order_.back());
        order_.pop_back();
        slots_.erase(key);
        held.reset();
    }
    slots_.clear();
}

void App::refuseDuringTeardown(const char* typeName) {
    int status = 0;
    char* readable = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    const std::string name = status == 0 && readable ? readable : typeName;
    std::free(readable);
    throw vl::Error("App: get<" + name + ">() while the App is taken down: the service is gone");
}

}  // namespace engine
