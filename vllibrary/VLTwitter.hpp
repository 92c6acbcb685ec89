#pragma once
// VLTwitter: posts a tweet through the iOS Twitter sheet, or opens Twitter's web intent page
// elsewhere. Every `tweet` first sends the social hit "Twitter" / "VL-Post Tweet".
//
// - iOS: the "social" popup {service = "twitter", message, url, hashtags}; when it reports back
//   the callback gets {isError = the reported action is not "sent", traceable = true}.
// - Elsewhere: "<ServiceAddresses::twitterWeb>/intent/tweet", with the query built from up to
//   three parts in this order, each only when present — "text=" the message, "url=" the url,
//   "hashtags=" the tags joined by "," (a non-empty list) — each text URL-escaped — joined by
//   "&" after "?" (no part: the bare address); opened with the system's URL opener, and the
//   callback gets {traceable = false} at once, before `tweet` returns.
// `canTraceTweet()` is true only on iOS, where the callback tells whether the tweet was sent.
#include <functional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

struct TweetParams {
    Value requestParams{};  // {message, url, hashtags}; required
    std::function<void(const Value&)> callback{};
    static void schema(Schema<TweetParams>& s);
};

class Twitter : public ModuleObject {
public:
    explicit Twitter(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(Twitter);

    void tweet(TweetParams params);
    bool canTraceTweet() const;
    // The intent page's address for a message, a url and hashtags (each may be absent).
    std::string intentAddress(const Value& requestParams) const;
};

}  // namespace vl
