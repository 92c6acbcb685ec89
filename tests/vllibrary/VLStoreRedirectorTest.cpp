// Store redirection on each store over the native UI double: the store-page popup with the
// current store as the one Android store, the Amazon download page when the popup is refused,
// and nothing on a store with neither.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLStoreRedirector.hpp"

namespace {

using vl::StoreRedirector;
using vl::Value;

// Runs one redirect per row and compares what the UI double recorded: the popups shown, the
// addresses opened and the returned answer.
TEST(VLStoreRedirector, EachStoreShowsItsPopupOrOpensItsPageOrNothing) {
    struct Case {
        const char* store;
        bool popupAvailable;
        std::vector<std::string> popups;  // the androidStores of each popup shown
        std::vector<std::string> opened;
        // True exactly when something was shown or opened; a row with both lists empty expects
        // false.
        bool answer;
    };
    const std::string amazonPage = "https://amazon.example/gp/mas/dl/android?p=com.example.game";
    // Availability alone does not decide the outcome: microsoft gets nothing although the popup is
    // available, and without the popup only amazon has a page to fall back on, while google has
    // none.
    const std::vector<Case> cases = {
        {"google", true, {"google"}, {}, true},
        {"google", false, {}, {}, false},
        {"apple", true, {"apple"}, {}, true},
        {"amazon", true, {"amazon"}, {}, true},
        {"amazon", false, {}, {amazonPage}, true},
        {"microsoft", true, {}, {}, false},
    };
    for (const auto& c : cases) {
        testing_support::TestApp t;
        const std::string store = c.store;
        // A reference into the app's own flags, so the assignments take effect there. Comparing
        // with one name leaves exactly one flag set per row.
        vl::StoreFlags& flags = vl::VLStore(*t);
        flags.google = store == "google";
        flags.apple = store == "apple";
        flags.amazon = store == "amazon";
        flags.microsoft = store == "microsoft";
        // Only the base of the address is configured; the redirector adds the path and the bundle
        // id, which gives `amazonPage` above.
        t->get<vl::ServiceAddresses>().amazonAppstore = "https://amazon.example";
        auto ui = std::make_shared<engine::NativeUiDouble>(*t);
        t->put<engine::NativeUi>(ui);
        ui->setPopupAvailable(StoreRedirector::kStorePagePopup, c.popupAvailable);
        const std::string what = store + (c.popupAvailable ? " with the popup" : " without it");
        EXPECT_EQ(t->get<StoreRedirector>().redirect({.appleID = "123", .nookAppEAN = {}, .bundleID = "com.example.game"}),
                  c.answer)
            << what;
        std::vector<std::string> popups;
        for (const auto& p : ui->shownPopups()) {
            EXPECT_EQ(p.options["androidPackageName"], Value("com.example.game")) << what;
            EXPECT_EQ(p.options["iOSAppId"], Value("123")) << what;
            // Script tables count from 1, so this is the first entry; the length check after it
            // rules out a second store in the list.
            popups.push_back(p.options["androidStores"][1].toString());
            EXPECT_EQ(p.options["androidStores"].asTable()->length(), 1u) << what;
        }
        // The loop checks nothing when no popup was shown, so this comparison is what catches a
        // missing popup or an unwanted one.
        EXPECT_EQ(popups, c.popups) << what;
        EXPECT_EQ(ui->openedUrls(), c.opened) << what;
    }
}

}  // namespace
