#pragma once
// VLShare: shares a message, a link or an image through the platform's own share sheet, and
// through a Facebook post where there is none. `share(params)` returns at once; everything runs
// from a 0 ms timer (an error raised there goes out as an unhandled-error event):
//
// 1. The share parameters (`requestParams`, deep-copied; the caller's record is not changed)
//    get their defaults — messageOptions.store_name = the translation of VLFB's store name,
//    captionOptions.device_name = the translation of its supported devices, the link = `url`,
//    else `link`, else the maker's web site (ServiceAddresses::makerWebsite), `appName` = the
//    build settings' appName, `serviceName` "" — and the message, when given, is localised by
//    the "VLShare" format (messageOptions are its variables; the caption stays as given).
// 2. Neither a text message nor an image record: "[ERROR - VLShare] Configure 'message' or
//    'image' on 'VLShare params'."; an image without a text `filename` and a directory `baseDir`:
//    "[ERROR - VLShare] Image table must have fields 'filename' and 'baseDir'."
// 3. Each hashtag, in order, is appended to the message as " #<tag>".
// 4. iOS 7 and later: the "activity" popup with the items {image}, {string = the message},
//    {url = the link} and the arrow directions up and down. Android: the "social" popup with
//    {service, message, url, image = {the image}}. Windows Phone: `share("WinPhone", {service,
//    message, url, image})` of the host's share wrapper (VLWPWrappers.WPShareWrapper; nothing when
//    it is missing). Elsewhere a Facebook post: with an image VLFB's postPhotoToUserAlbum
//    {source = the image}; else with a caption postToWall {name = appName, caption, description
//    = the message, link}; else only "Error :: VLShare :: postToWall is missing field 'caption'".
//    The post's answer shows the alert "Facebook Share" ("Error sharing on Facebook" or
//    "Facebook shared sucessfully.", button "Ok").
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

struct ShareParams {
    Value requestParams{};
    static void schema(Schema<ShareParams>& s);
};

class Share : public ModuleObject {
public:
    static constexpr const char* kFacebookAlertTitle = "Facebook Share";

    explicit Share(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(Share);

    void share(ShareParams params);

private:
    void shareNow(const Value& requestParams);
    void postToFacebook(const Value& p);
};

}  // namespace vl
