#pragma once
// Shared fixtures: a fresh headless App per test, with its own data directory and a captured
// console.
#include <functional>
#include <memory>
#include <string>

#include "engine/App.hpp"

namespace testing_support {

// A directory under the system's temporary folder, removed with its content on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A headless App with its own documents directory and a captured console.
struct TestApp {
    explicit TestApp(engine::AppOptions options = {});
    TempDir dir;
    std::unique_ptr<engine::App> app;
    engine::App& operator*() { return *app; }
    engine::App* operator->() { return app.get(); }
};

// The message of the vl::Error that `call` raises; "no error" when it raises none.
std::string errorOf(const std::function<void()>& call);

}  // namespace testing_support
