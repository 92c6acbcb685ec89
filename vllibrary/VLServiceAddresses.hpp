#pragma once
// The addresses of the outside services the small device modules reach (App slot
// app.get<vl::ServiceAddresses>()); set them before the module that uses one is loaded.
#include <string>

namespace engine {
class App;
}

namespace vl {

struct ServiceAddresses {
    explicit ServiceAddresses(engine::App&) {}
    // The country lookup: answers {country = "<text>"} at its root.
    std::string geolocation = "https://geolocation.example.net/";
    // The connectivity probe: the root page of a well-known public site.
    std::string connectivityProbe = "https://www.example.com/";
    // The Facebook Graph API endpoint: the base of every page link of a paged answer.
    std::string facebookGraph = "https://graph.facebook.com/";
    // The Twitter API (the older Twitter client's OAuth pages and API, vllibrary/old/).
    std::string twitterApi = "https://api.twitter.com";
    // The maker's Facebook page: its id (for the Facebook app's page links) and its web address.
    std::string makerFacebookPageId = "000000000000000";
    std::string makerFacebookPage = "https://www.facebook.com/vellorgames";
    // The maker's legal pages (VLLegalLinks): the hosts whose root pages take ?app=&locale=.
    std::string termsOfService = "https://terms.example.net";
    std::string privacyPolicy = "https://privacy.example.net";
    // The Amazon store's web site (VLStoreRedirector's direct link: its Android download page).
    std::string amazonAppstore = "https://www.amazon.com";
    // The engagement service's channel where its plug-in is missing (the desktop): GET with
    // ?api_key=&uid=&channel_id= answers the channel's JSON list of records.
    std::string engagementChannel = "https://engagement.example.net/channel";
    // The maker's ad server, which serves the remote ad configuration of each store
    // (game/VLConfig/VLAdsConfig.hpp): scheme and host, without a trailing slash.
    std::string adServer = "https://ads.sollex.example.net";
    // The maker's web site, which a touch on a dummy ad opens (vllibrary/VLAds/Modules/).
    std::string makerWebsite = "https://www.sollex.example.net/";
    // Twitter's web site: VLTwitter opens its intent page "<twitterWeb>/intent/tweet?..." where
    // the platform has no Twitter sheet.
    std::string twitterWeb = "https://twitter.com";
    // The maker's short links (VLPush: the base a push text's "try ..." phrase is appended to).
    std::string makerShortLinks = "http://sollex.example.net/";
    // The push service (VLPush registers device tokens at "<pushService>/api/device_tokens/<token>").
    std::string pushService = "https://push.sollex.example.net";
    // The maker's promotions host (VLConfig.VLPromoConfig names its document there) and the host
    // of the remote purchase configuration (VLConfig.VLRemoteIAPConfig; nothing fetches it).
    std::string promotions = "https://promotions.example.net";
    std::string remotePurchases = "https://promotions.example.net";
    // The maker's games page (VLMoreGames, game/VLConfig/VLMoreGamesConfig.hpp): scheme and host.
    std::string makerGamesPage = "https://games.sollex.example.net";
    // The hosts of the two stores' web links, which the games page's store links name.
    std::string appStoreWebHost = "itunes.apple.com";
    std::string googlePlayWebHost = "play.google.com";
    // The PubNative network's native-ad request endpoint (VLPluginWrappers/VLPubNative.hpp).
    std::string pubNativeAds = "https://api.pubnative.example.net/api/partner/v2/promotions/native";
};

}  // namespace vl
