#pragma once
// Shared fixtures: a fresh headless App per test, with its own data directory and a captured
// console.
#include <functional>
#include <memory>
#include <string>

#include <sys/resource.h>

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

// While it lives, no file of this process grows past `bytes` (a full disk, for root too):
// write() then fails with EFBIG, SIGXFSZ being ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }  // the limit is in force

private:
    struct rlimit saved_ {};
    void (*savedHandler_)(int) = nullptr;
    bool ok_ = false;
};

// A headless App with its own documents directory and a captured console.
// Headless, or windowed: an App that is not headless (the desktop's services, the system's
// wall clock) though no window is opened.
enum class AppMode { Headless, Windowed };

// An App with its own documents directory and a captured console, headless unless asked.
struct TestApp {
    explicit TestApp(engine::AppOptions options = {}, AppMode mode = AppMode::Headless);
    TempDir dir;
    std::unique_ptr<engine::App> app;
    engine::App& operator*() { return *app; }
    engine::App* operator->() { return app.get(); }
};

// The message of the vl::Error that `call` raises; "no error" when it raises none.
std::string errorOf(const std::function<void()>& call);

}  // namespace testing_support
