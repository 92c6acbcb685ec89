/*
 * Joins the library's rating stylesheet and the configuration's rating texts in one record, under
 * the two keys ContentRating::create reads.
 */
#include "vllibrary/VLContents/VLContentRating/VLContentRatingDefaultData.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl::rating {

Value defaultData(engine::App& app) {
    return Value::record(
        {{"stylesheet", require(app, libModule(app, modules::VLContents::VLContentRating::VLContentRatingStylesheet))},
         {"rateAlert", require(app, configModule(app, modules::VLConfig::VLRatingConfig))}});
}

// The lambda defers the work: both modules are required when this one is loaded, not when it is
// registered.
VL_REGISTER_MODULE(modules::VLContents::VLContentRating::VLContentRatingDefaultData,
                   [](engine::App& app) { return defaultData(app); });

}  // namespace vl::rating
