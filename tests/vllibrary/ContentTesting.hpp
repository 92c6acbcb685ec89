#pragma once
// What the content tests share: the clock read from a mark, a tap and a back press through the
// engine's input, and the native UI where the store redirector can show a store page.
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/KeyInput.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLStoreRedirector.hpp"

namespace content_testing {

// The clock from a mark: at(ms) runs every frame up to `ms` after the mark.
class Clock {
public:
    explicit Clock(engine::App& app) : app_(app) { mark(); }
    void mark() { origin_ = app_.runtime().now(); }
    void at(double ms) {
        while (app_.runtime().now() + 1000.0 / 60 <= origin_ + ms + 1e-6) app_.runtime().advanceFrames(1);
    }

private:
    engine::App& app_;
    double origin_ = 0;
};

// A touch that begins and ends at one point, delivered in the next frame.
inline void tap(engine::App& app, double x, double y, engine::TouchId id = 1) {
    auto& touch = app.get<engine::TouchInput>();
    touch.touchBegan(id, x, y);
    touch.touchEnded(id, x, y);
    app.runtime().advanceFrames(1);
}

// The release of the back key, delivered in the next frame.
inline void pressBack(engine::App& app) {
    app.get<engine::KeyInput>().queue("back", engine::KeyPhase::Up);
    app.runtime().advanceFrames(1);
}

// The native UI of a test on the Google store, where the store-page popup can be shown; the
// options of every store page shown (VLStoreRedirector's redirects) are read back with
// storePages.
inline std::shared_ptr<engine::NativeUiDouble> installStorePage(engine::App& app) {
    auto ui = std::make_shared<engine::NativeUiDouble>(app);
    app.put<engine::NativeUi>(ui);
    ui->setPopupAvailable(vl::StoreRedirector::kStorePagePopup, true);
    vl::VLStore(app).google = true;
    return ui;
}
inline std::vector<vl::Value> storePages(const engine::NativeUiDouble& ui) {
    std::vector<vl::Value> out;
    for (const auto& p : ui.shownPopups())
        if (p.name == vl::StoreRedirector::kStorePagePopup) out.push_back(p.options);
    return out;
}

}  // namespace content_testing
