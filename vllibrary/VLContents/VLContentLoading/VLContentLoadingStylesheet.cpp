/*
 * Turns the library's module name for the loading sheet into the sheet's image and frame-info
 * paths, and registers a builder for the record of the two, which needs the app to resolve them.
 */
#include "vllibrary/VLContents/VLContentLoading/VLContentLoadingStylesheet.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLContents/VLPopupContent.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl::loadingContent {

Value stylesheet(engine::App& app) {
    const ContentSheetPaths sheet = contentSheetPaths(app, modules::VLAssets::VLContentLoading::VLContentLoadingSheet);
    return Value::record({{"imageSheet", sheet.imageSheet}, {"sheetInfo", sheet.sheetInfo}});
}

VL_REGISTER_MODULE(modules::VLContents::VLContentLoading::VLContentLoadingStylesheet,
                   [](engine::App& app) { return stylesheet(app); });

}  // namespace vl::loadingContent
