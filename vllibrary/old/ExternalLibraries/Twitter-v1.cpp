/*
 * Signs a user in to Twitter through the three-step OAuth 1 flow and sends signed API calls with
 * keys the caller already holds. A login asks for a request token, shows the service's login page
 * in a web popup, watches the URLs the popup visits, and trades the token and verifier found in
 * the callback URL for an access token. The steps are chained by callbacks: the request token's
 * secret travels in the closures from the first reply to the last request, while the popup's
 * connection and the running requests are kept in members. Direct API calls skip the login and
 * share only the signing step with it.
 */
#include "vllibrary/old/ExternalLibraries/Twitter-v1.hpp"

#include <cmath>
#include <cstdio>

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLActivityIndicator.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace vl {

namespace {

// The format must hold one "%d" and one "%s", since a failed find would make replace throw. The
// status goes in first, so a "%d" inside the content is never taken for the placeholder.
std::string formatted(const char* format, int status, const std::string& content) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d", status);
    std::string out = format;
    out.replace(out.find("%d"), 2, buffer);
    out.replace(out.find("%s"), 2, content);
    return out;
}

// The first match wins. An absent key and a key with an empty value both give an empty string, so
// callers that must tell them apart have to look through the pairs themselves, as decide does.
std::string valueOf(const std::vector<std::pair<std::string, std::string>>& pairs, std::string_view key) {
    for (const auto& [k, v] : pairs)
        if (k == key) return v;
    return {};
}

}  // namespace

void TwitterClientV1::Configuration::schema(Schema<Configuration>& s) {
    s.field("key", &Configuration::key).field("secret", &Configuration::secret).field("webURL", &Configuration::webURL);
}
void TwitterClientV1::Callbacks::schema(Schema<Callbacks>& s) {
    s.field("onSuccess", &Callbacks::onSuccess).field("onError", &Callbacks::onError).field("onCancel", &Callbacks::onCancel);
}
void TwitterClientV1::RequestParams::schema(Schema<RequestParams>& s) {
    s.field("key", &RequestParams::key)
        .field("secret", &RequestParams::secret)
        .field("access_token", &RequestParams::access_token)
        .field("access_token_secret", &RequestParams::access_token_secret)
        .field("callback", &RequestParams::callback)
        .field("values", &RequestParams::values);
}

// Splits before unescaping, so an escaped "&" or "=" inside a value does not cut it. For
// "a=1&b=2", eq is 1 and amp is 3, giving a → 1; four characters are then dropped and "b=2" gives
// b → 2 with no "&" left, which ends the loop. A tail without "=" is dropped, and text without any
// "=" gives an empty list.
std::vector<std::pair<std::string, std::string>> TwitterClientV1::pairs(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    while (text.find('=') != std::string_view::npos) {
        const std::size_t eq = text.find('=');
        const std::size_t amp = text.find('&', eq);
        out.emplace_back(engine::url::unescape(text.substr(0, eq)),
                         engine::url::unescape(text.substr(eq + 1, amp == std::string_view::npos ? amp : amp - eq - 1)));
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return out;
}

// Trailing slashes are removed because every path appended to this begins with its own "/".
std::string TwitterClientV1::endpoint() const {
    std::string base = app().get<ServiceAddresses>().twitterApi;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

// The shared path of login and API calls. Each call gets a fresh nonce and the current time in
// whole seconds, and `done` receives a failure flag, the status and the body.
void TwitterClientV1::signedRequest(const std::string& method, const std::string& path,
                                    const engine::oauth1::Params& params,
                                    const engine::oauth1::Credentials& credentials,
                                    const engine::oauth1::Params& extra, Done done) {
    const auto seconds = static_cast<long long>(std::floor(app().get<engine::WallClock>().now()));
    engine::HttpRequest request =
        engine::oauth1::request(method, endpoint() + path, params, credentials, extra, engine::oauth1::makeNonce(), seconds);
    requests_.push_back(app().get<engine::Http>().request(std::move(request), [done](const engine::HttpResponse& r) {
        // Failure is a transport error or any status outside 200 to 299, so 304 counts as failed.
        done(r.isError || r.status < 200 || r.status >= 300, r.status, r.response);
    }));
}

void TwitterClientV1::login(const Configuration& configuration, Callbacks given) {
    // Shared because several closures outlive this call. Empty callbacks are replaced by ones that
    // do nothing, so the later steps call them without checking.
    auto callbacks = std::make_shared<Callbacks>(std::move(given));
    if (!callbacks->onSuccess) callbacks->onSuccess = [](const Value&) {};
    if (!callbacks->onError) callbacks->onError = [](const std::string&) {};
    if (!callbacks->onCancel) callbacks->onCancel = [] {};
    // Checked before anything starts: the later steps dereference both values, and the early
    // return leaves the activity indicator untouched.
    if (!configuration.key || !configuration.secret) {
        callbacks->onError("Missing API keys");
        return;
    }
    auto& indicator = app().get<ActivityIndicator>();
    indicator.setActivityIndicator(true);
    // The reply holds only a weak reference, so a pending request does not keep the client alive;
    // if the client is gone, no callback is called.
    std::weak_ptr<TwitterClientV1> self = std::static_pointer_cast<TwitterClientV1>(shared_from_this());
    signedRequest("POST", "/oauth/request_token", {}, {*configuration.key, *configuration.secret, "", ""},
                  {{"oauth_callback", configuration.webURL}},
                  [self, configuration, callbacks](bool failed, int status, const std::string& text) {
                      auto client = self.lock();
                      if (!client) return;
                      // Switched off before the outcome is examined, so the error returns below
                      // need not do it.
                      client->app().get<ActivityIndicator>().setActivityIndicator(false);
                      if (failed) {
                          callbacks->onError(formatted("Network error getting Request Token. Status: %d, Content: %s",
                                                       status, text.empty() ? "nil" : text));
                          return;
                      }
                      const auto answer = pairs(text);
                      const std::string token = valueOf(answer, "oauth_token");
                      if (token.empty()) {
                          callbacks->onError("Missing request token in oAuth request. Got: " + text);
                          return;
                      }
                      client->authenticate(configuration, callbacks, token, valueOf(answer, "oauth_token_secret"));
                  });
}

// The listener carries the token secret along, because the callback URL brings back only the token
// and verifier. Its connection is stored so that decide can cut it.
void TwitterClientV1::authenticate(const Configuration& configuration, const std::shared_ptr<Callbacks>& callbacks,
                                   const std::string& token, const std::string& tokenSecret) {
    const ScreenGeometry screen = screenGeometry(app());
    std::weak_ptr<TwitterClientV1> self = std::static_pointer_cast<TwitterClientV1>(shared_from_this());
    engine::WebRequestListener listener([self, configuration, callbacks, tokenSecret](const engine::WebRequest& r) {
        auto client = self.lock();
        return client && client->decide(configuration, callbacks, tokenSecret, r.url);
    });
    popup_ = listener.connection();
    engine::WebPopupOptions options;
    options.urlRequest = listener;
    (void)app().get<engine::NativeUi>().showWebPopup(
        {screen.screenLeft, screen.screenTop, screen.screenWidth, screen.screenHeight},
        endpoint() + "/oauth/authenticate?oauth_token=" + engine::url::escape(token), std::move(options));
}

// Returns true while the popup is still on the login pages and false once it has left them. The
// arguments are copies, so they stay valid even if disconnecting releases the listener they were
// captured in.
bool TwitterClientV1::decide(Configuration configuration, std::shared_ptr<Callbacks> callbacks,
                             std::string tokenSecret, std::string url) {
    // An empty webURL would be a prefix of every URL, so it is ruled out first; without one, a
    // login can end only in onCancel.
    const bool toCallback = !configuration.webURL.empty() && url.rfind(configuration.webURL, 0) == 0;
    const std::string oauthPages = endpoint() + "/oauth";
    if (!toCallback && url.rfind(oauthPages, 0) == 0) return true;
    // Leaving the login pages, whichever way: the popup closes and hears nothing more.
    popup_.disconnect();
    app().get<engine::NativeUi>().cancelWebPopup();
    const std::size_t q = url.find('?');
    const auto query = pairs(q == std::string::npos ? std::string_view() : std::string_view(url).substr(q + 1));
    bool hasToken = false;
    for (const auto& [k, v] : query) hasToken = hasToken || k == "oauth_token";
    // Leaving for some other page, or returning to webURL without an oauth_token key, counts as
    // the user cancelling.
    if (!toCallback || !hasToken) {
        callbacks->onCancel();
        return false;
    }
    signedRequest("POST", "/oauth/access_token", {},
                  {*configuration.key, *configuration.secret, valueOf(query, "oauth_token"), tokenSecret},
                  {{"oauth_verifier", valueOf(query, "oauth_verifier")}},
                  [callbacks](bool failed, int status, const std::string& text) {
                      if (failed) {
                          callbacks->onError(formatted("Network error getting Access Token. Status: %d, Content: %s",
                                                       status, text.empty() ? "nil" : text));
                          return;
                      }
                      const auto answer = pairs(text);
                      if (answer.empty()) {
                          callbacks->onError("Request -> Access Token conversion response in unexpect format: " + text);
                          return;
                      }
                      Value fields = Value::table();
                      for (const auto& [k, v] : answer) fields.set(k, v);
                      callbacks->onSuccess(fields);
                  });
    return false;
}

// `values` is read by position, counted from 1: 2 is the path, 3 the method (GET if absent), and
// from 4 on each entry is a name and value list. With "a/b.json", "POST" and {"x", "1"} there, it
// posts x = 1 to /1.1/a/b.json. Entries from 4 on that are no tables are skipped.
void TwitterClientV1::send_request(RequestParams params) {
    RequestCallback callback = params.callback ? std::move(params.callback) : [](const Value&, bool, const std::string&) {};
    const Value& values = params.values;
    engine::oauth1::Params requestParams;
    std::string path, method = "GET";
    if (values.isTable()) {
        path = values.get(2).stringOr("");
        method = values.get(3).stringOr("GET");
        const auto& list = values.asTable()->array();
        // Index 3 of the array is position 4 of the list.
        for (std::size_t i = 3; i < list.size(); ++i)
            if (list[i].isTable()) requestParams.emplace_back(list[i].get(1).toString(), list[i].get(2).toString());
    }
    signedRequest(method, "/1.1/" + path, requestParams,
                  {params.key, params.secret, params.access_token, params.access_token_secret}, {},
                  [callback](bool, int, const std::string& text) {
                      // The error flag depends on decoding alone: an HTTP error whose body is
                      // valid JSON reaches the callback as a response with the flag false, and
                      // only a body that decodes to nil sets it and passes the raw text.
                      const Value response = decodeJson(text);
                      if (response.isNil())
                          callback(Value::table(), true, text);
                      else
                          callback(response, false, "");
                  });
}

void TwitterClientV1::bind(Binder<TwitterClientV1>& b) {
    using M = TwitterClientV1;
    b.name("Twitter-v1")
        .function("login", [](M& m, const Configuration& c, const std::optional<Callbacks>& cb) {
            m.login(c, cb.value_or(Callbacks{}));
        })
        .function("send_request", [](M& m, const RequestParams& p) { m.send_request(p); });
}

VL_REGISTER_MODULE(modules::old::Twitter_v1, moduleValue<TwitterClientV1>);

}  // namespace vl
