#pragma once
// VLStoreRedirector: opens an app's page in the store this build targets (the current store of
// VLConfigSelectorByStore). On "apple", "google" and "amazon" it asks the engine for its native
// store-page popup ("storePage") with the options {iOSAppId = appleID, nookAppEAN,
// androidPackageName = bundleID, androidStores = {the current store}}; when no popup was shown
// and the store has a direct link (only "amazon": the Amazon store's Android download page,
// "<ServiceAddresses::amazonAppstore>/gp/mas/dl/android?p=<bundleID escaped>"), it opens that
// link through the engine's open-URL. Any other store, or no store, shows and opens nothing.
//
// `redirect` answers whether a page was shown or opened, so a caller can tell a redirect that
// did nothing (the dynamic face returns the same boolean; callers that ignore it lose nothing).
#include <optional>
#include <string>

#include "engine/Binding.hpp"

namespace engine {
class App;
}

namespace vl {

struct RedirectParams {
    std::string appleID{};                    // the App Store id
    std::optional<std::string> nookAppEAN{};  // the Nook store's product number
    std::string bundleID{};                   // the Android package name
    static void schema(Schema<RedirectParams>& s);
};

class StoreRedirector : public ModuleObject {
public:
    static constexpr const char* kStorePagePopup = "storePage";
    static constexpr const char* kAmazonDownloadPath = "/gp/mas/dl/android";

    using ModuleObject::ModuleObject;
    VL_BOUND(StoreRedirector);

    // True when the store's page popup was shown or its web page was handed to the system.
    bool redirect(const RedirectParams& params);
    // The direct link of the current store for the package; nothing for a store without one.
    std::optional<std::string> directLink(const std::string& bundleID) const;
};

}  // namespace vl
