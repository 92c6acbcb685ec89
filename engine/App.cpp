#include "engine/App.hpp"

namespace engine {

App::App(AppOptions options)
    : options_(std::move(options)),
      files_(options_.dataDir, options_.resourceDir),
      random_(options_.seed),
      modules_(*this),
      globals_(vl::Value::table()) {}

App::~App() {
    slots_.clear();
    while (!order_.empty()) order_.pop_back();
}

}  // namespace engine
