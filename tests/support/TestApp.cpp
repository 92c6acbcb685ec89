/*
 * Sets up what a test needs around an App and takes it down again through destructors: a temporary
 * folder, a file size limit and the App itself.
 */
#include "tests/support/TestApp.hpp"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/Error.hpp"

namespace testing_support {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "skyhopper-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_;
    // The hard limit stays as it was, so the old soft limit can be restored later.
    small.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    if (ok_) ::setrlimit(RLIMIT_FSIZE, &saved_);
    if (savedHandler_) std::signal(SIGXFSZ, savedHandler_);
}

TestApp::TestApp(engine::AppOptions options, AppMode mode) {
    options.headless = mode == AppMode::Headless;
    // A directory given by the caller is kept.
    if (!options.dataDir) options.dataDir = dir.path() + "/documents";
    app = std::make_unique<engine::App>(options);
    app->console().capture(false);
}

std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const vl::Error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace testing_support
