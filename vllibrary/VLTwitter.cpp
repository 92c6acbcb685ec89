/*
 * Shares a message either through the iOS popup or by opening a web address. `tweet` checks its
 * input, reports the analytics hit and then branches on the platform; the callback fires from the
 * popup's listener in one branch and directly in the other. `intentAddress` builds the address for
 * the second branch alone.
 */
#include "vllibrary/VLTwitter.hpp"

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace vl {

void TweetParams::schema(Schema<TweetParams>& s) {
    s.field("requestParams", &TweetParams::requestParams).field("callback", &TweetParams::callback);
}

bool Twitter::canTraceTweet() const { return platformFlag(app(), "ios"); }

std::string Twitter::intentAddress(const Value& p) const {
    std::string query;
    auto add = [&query](const char* name, const std::string& escaped) {
        // The first part gets "?" and later ones "&", so absent parts leave no stray separator:
        // message "hi" with tags a and b gives "?text=hi&hashtags=a,b".
        query += (query.empty() ? "?" : "&") + std::string(name) + "=" + escaped;
    };
    if (!p.get("message").isNil()) add("text", engine::url::escape(p.get("message").toString()));
    if (!p.get("url").isNil()) add("url", engine::url::escape(p.get("url").toString()));
    // An empty list is skipped here, since it would otherwise add a bare "hashtags=".
    if (const Value tags = p.get("hashtags"); tags.isTable() && tags.asTable()->length() > 0) {
        std::string joined;
        // Tags are escaped one by one so that the commas between them stay literal while a comma
        // inside a tag is escaped.
        for (const Value& tag : tags.asTable()->array())
            joined += (joined.empty() ? "" : ",") + engine::url::escape(tag.toString());
        add("hashtags", joined);
    }
    return app().get<ServiceAddresses>().twitterWeb + "/intent/tweet" + query;
}

void Twitter::tweet(TweetParams params) {
    // Raised before the analytics hit, so a refused call is not counted.
    if (!params.requestParams.isTable()) throw Error("ERROR : VLTwitter : tweet - requestParams is required");
    // A missing callback becomes one that does nothing, so both branches can call it without a
    // test.
    auto callback = params.callback ? params.callback : [](const Value&) {};
    app().get<VLAnalytics>().sendSocialHit("Twitter", "VL-Post Tweet");
    auto& ui = app().get<engine::NativeUi>();
    const Value& p = params.requestParams;
    if (platformFlag(app(), "ios")) {
        // The popup gets an empty table when the hashtags are absent or not a list.
        const Value hashtags = p.get("hashtags").isTable() ? p.get("hashtags") : Value::table();
        ui.showPopup("social",
                     Value::record({{"service", "twitter"}, {"message", p.get("message")}, {"url", p.get("url")},
                                    {"hashtags", hashtags}}),
                     {weak_from_this(), [callback](const Value& event) {
                          callback(Value::record({{"isError", event.get("action") != Value("sent")}, {"traceable", true}}));
                      }});
        return;
    }
    // Opening a page gives no word of what the user does there, so the answer has no `isError`.
    ui.openUrl(intentAddress(p));
    callback(Value::record({{"traceable", false}}));
}

void Twitter::bind(Binder<Twitter>& b) {
    b.name("VLTwitter")
        .function("tweet", [](Twitter& t, const TweetParams& p) { t.tweet(p); })
        .function("canTraceTweet", &Twitter::canTraceTweet);
}

VL_REGISTER_MODULE(modules::VLTwitter, moduleValue<Twitter>);

}  // namespace vl
