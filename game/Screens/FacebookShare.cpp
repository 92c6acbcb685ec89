/*
 * Fetches share records from the Facebook configuration and hands them to the Facebook client. A
 * caller takes a record from shareRecord and passes it to post, which leaves early when a text is
 * missing.
 */
#include "game/Screens/FacebookShare.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTable.hpp"

namespace game::facebook {

namespace {
bool hasTexts(const vl::Value& share) {
    return share.get("name").isString() && share.get("caption").isString() && share.get("description").isString();
}
}  // namespace

vl::Value shareRecord(engine::App& app, Share which) {
    const vl::Value config = vl::require(app, vl::configModule(app, vl::modules::VLConfig::VLFBConfig));
    const vl::Value share = config.get(which == Share::Score ? "shareScore" : "shareInfo");
    // A copy, so a caller that changes a field of its record does not write into the configuration
    // table that later shares read.
    return share.isTable() ? vl::VLTable::copy(share) : vl::Value();
}

void post(engine::App& app, const vl::Value& share, std::weak_ptr<const void> owner,
          std::function<void(const vl::Value& answer)> answered) {
    if (!hasTexts(share)) return;
    app.get<vl::VLFB>().postToWall(
        {.requestParams = share,
         .callback = [owner = std::move(owner), answered = std::move(answered)](const vl::Value& event) {
             // The lock only tests that the owner still exists; its reference is released before
             // answered runs.
             if (owner.lock() && answered) answered(event);
         }});
}

void openMakerPage(engine::App& app) { app.get<vl::VLFB>().openVellorFBPage(); }

}  // namespace game::facebook
