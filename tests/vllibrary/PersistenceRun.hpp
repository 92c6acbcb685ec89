#pragma once
// One start of the application over a data directory that outlives it, for the tests of table
// persistence and the stores built on it: a fresh App per start (device or simulator), its own
// resource directory, and the error hits it sends.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/Value.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"

namespace persistence_testing {

struct Run {
    // A start over `dataDir` (the documents directory) with `resources` as the resource directory.
    Run(const std::string& dataDir, bool simulator, const std::string& resources) {
        engine::AppOptions options;
        options.dataDir = dataDir;
        options.resourceDir = resources;
        options.simulator = simulator;
        t = std::make_unique<testing_support::TestApp>(options);
        captureHits();
    }
    // The error hits from now on are kept here (again after a loaded analytics facade set its own).
    void captureHits() {
        vl::setGlobal(app(), "__vlSendErrorHit", vl::Function([this](const vl::Args& a) {
                          hits.push_back(a.empty() ? "" : a[0].toString());
                          return vl::Value();
                      }));
    }
    engine::App& app() { return **t; }
    std::string path(const std::string& name, engine::Directory d = engine::Directory::Documents) {
        return app().files().pathFor(name, d);
    }
    std::vector<std::string> takeHits() { return std::exchange(hits, {}); }

    std::unique_ptr<testing_support::TestApp> t;
    std::vector<std::string> hits;
};

// The data directory and the resources of a series of starts.
struct Installation {
    testing_support::TempDir dir;
    std::string data() const { return dir.path() + "/documents"; }
    std::string resources() const { return dir.path() + "/resources"; }
    std::unique_ptr<Run> start(bool simulator = false) {
        engine::Files::makeDirectories(resources());
        return std::make_unique<Run>(data(), simulator, resources());
    }
};

}  // namespace persistence_testing
