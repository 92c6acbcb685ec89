#pragma once
// What the fuzz targets share: a check that stops the run with a message (so libFuzzer keeps
// the input as a crash) in every build type, and one headless App over a data directory of its
// own, removed when the run ends.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/App.hpp"

namespace fuzz {

inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline std::string_view text(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The documents directory of app() (made once; the path is kept past the static destructors,
// for the removal at exit).
inline const std::string& dataDir() {
    static const std::string* const root = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "skyhopper-fuzz-XXXXXX").string();
        check(::mkdtemp(tmpl.data()) != nullptr, "no temporary directory");
        return new std::string(tmpl);
    }();
    static const std::string dir = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*root, ec);
        });
        return *root + "/documents";
    }();
    return dir;
}

inline engine::App& app() {
    static const auto made = [] {
        engine::AppOptions options;
        options.headless = true;
        options.dataDir = dataDir();
        auto a = std::make_unique<engine::App>(options);
        a->console().capture(false);
        return a;
    }();
    return *made;
}

}  // namespace fuzz
