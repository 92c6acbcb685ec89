/*
 * Sends the player to an app's store page by trying a native popup first and a web link second.
 * Both steps read the current store from the config selector at each call, so nothing is
 * remembered between redirects.
 */
#include "vllibrary/VLStoreRedirector.hpp"

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLConfigSelectorByStore.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace vl {

namespace {
bool hasStorePopup(const std::string& store) { return store == "apple" || store == "google" || store == "amazon"; }
}  // namespace

void RedirectParams::schema(Schema<RedirectParams>& s) {
    s.field("appleID", &RedirectParams::appleID)
        .field("nookAppEAN", &RedirectParams::nookAppEAN)
        .field("bundleID", &RedirectParams::bundleID);
}

// The store is tested for presence before it is dereferenced, and an empty bundleID gives no link,
// since the address would name no package.
std::optional<std::string> StoreRedirector::directLink(const std::string& bundleID) const {
    const auto& store = app().get<VLConfigSelectorByStore>().getCurrentStore();
    if (!store || *store != "amazon" || bundleID.empty()) return std::nullopt;
    return app().get<ServiceAddresses>().amazonAppstore + kAmazonDownloadPath + "?p=" + engine::url::escape(bundleID);
}

bool StoreRedirector::redirect(const RedirectParams& params) {
    const auto& store = app().get<VLConfigSelectorByStore>().getCurrentStore();
    if (!store) return false;
    auto& ui = app().get<engine::NativeUi>();
    if (hasStorePopup(*store)) {
        // An absent nookAppEAN goes in as a nil value, while an empty appleID or bundleID is
        // passed on as an empty string.
        const Value options = Value::record({{"iOSAppId", params.appleID},
                                             {"nookAppEAN", params.nookAppEAN ? Value(*params.nookAppEAN) : Value()},
                                             {"androidPackageName", params.bundleID},
                                             {"androidStores", Value::array({*store})}});
        // A false answer falls through to the link: "amazon" with a bundleID then opens its web
        // page, while "apple" and "google" have no link and end in false.
        if (ui.showPopup(kStorePagePopup, options)) return true;
    }
    if (auto link = directLink(params.bundleID)) return ui.openUrl(*link);
    return false;
}

void StoreRedirector::bind(Binder<StoreRedirector>& b) {
    b.name("VLStoreRedirector").function("redirect", [](StoreRedirector& r, const RedirectParams& params) {
        return r.redirect(params);
    });
}

VL_REGISTER_MODULE(modules::VLStoreRedirector, moduleValue<StoreRedirector>);

}  // namespace vl
