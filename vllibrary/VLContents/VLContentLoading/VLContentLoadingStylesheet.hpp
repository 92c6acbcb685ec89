#pragma once
// The loading content's stylesheet (the module
// "vllibrary.VLContents.VLContentLoading.VLContentLoadingStylesheet"): {imageSheet, sheetInfo} of
// the loading sheet "VLContentLoading-sheet" in the library's assets, whose four frames
// "loading1" .. "loading4" the loading sprite plays.
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl::loadingContent {

// A new stylesheet record.
Value stylesheet(engine::App& app);

}  // namespace vl::loadingContent
