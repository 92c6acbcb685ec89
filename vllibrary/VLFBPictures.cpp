// VLFB: profile pictures (the module's narrative is in VLFB.hpp).
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/Http.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {

// Letters, digits, "-", "_" and "." kept; anything else becomes "_" (a plain file name).
std::string plainName(std::string_view text) {
    std::string out;
    for (char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        // One character goes out for each byte that comes in, so "a b/c" gives "a_b_c" and a UTF-8
        // letter of two bytes gives two underscores.
        out += keep ? c : '_';
    }
    return out;
}

// Gives the text after the last slash of the URL's path: "/a/b.jpg?x=1" gives "b.jpg". A URL that
// does not parse is treated as a plain path, and a path of slashes alone gives an empty string,
// which pictureFileName replaces.
std::string lastSegment(const std::string& url) {
    std::string path = url;
    if (auto parts = engine::url::parse(url)) path = parts->path;
    // The query goes before the search for the last slash, because a query may hold slashes of its
    // own.
    const std::size_t query = path.find_first_of("?#");
    if (query != std::string::npos) path.resize(query);
    while (!path.empty() && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Shared by the cache keys, the query and the user ids, so that a number is spelled the same way
// in each.
std::string paramText(const Value& v) { return v.isNumber() ? formatNumber(v.asNumber()) : v.toString(); }

}  // namespace

// The state of one getUserListPictures.
struct PictureSequence {
    std::vector<Value> users;
    // Index of the next user to ask for; nextPicture advances it before the request goes out.
    std::size_t next = 0;
    Value requestParams, results = Value::table();
    FacebookCallback callback;
};

// One type serves both halves of getPicture: requestPictureURL reads requestParams,
// downloadPictureURL reads data, and getPicture fills data in between.
void FBPictureParams::schema(Schema<FBPictureParams>& s) {
    s.field("userId", &FBPictureParams::userId)
        .field("requestParams", &FBPictureParams::requestParams)
        .field("invalidateCache", &FBPictureParams::invalidateCache)
        .field("callback", &FBPictureParams::callback)
        .field("data", &FBPictureParams::data);
}

void FBPictureListParams::schema(Schema<FBPictureListParams>& s) {
    s.field("userList", &FBPictureListParams::userList)
        .field("requestParams", &FBPictureListParams::requestParams)
        .field("callback", &FBPictureListParams::callback);
}

// Each requested size has its own cache entry. A type wins over width and height ("large" gives
// "pictureURL_large"), and width and height count only as a pair. The key uses the sizes as the
// caller gave them, before scaling to pixels.
std::string VLFB::pictureSizeKey(const Value& p) {
    if (!p.isTable()) return "pictureURL";
    if (!p.get("type").isNil()) return "pictureURL_" + paramText(p.get("type"));
    if (!p.get("width").isNil() && !p.get("height").isNil())
        return "pictureURL_" + paramText(p.get("width")) + "x" + paramText(p.get("height"));
    return "pictureURL";
}

// The digest covers the whole URL, so two URLs that end in the same segment still get different
// names, while the same user and URL give the same name again. User "12" and a URL ending in
// "/p.jpg" give "fbpicture-12-", 16 hex digits, then "-p.jpg".
std::string VLFB::pictureFileName(const std::string& userId, const std::string& url) {
    std::string segment = plainName(lastSegment(url));
    // plainName keeps dots, so "." and ".." would come through unchanged; they and an empty
    // segment get a fixed word.
    if (segment.empty() || segment == "." || segment == "..") segment = "picture";
    const std::string digest = engine::crypto::toHex(engine::crypto::sha1(url)).substr(0, 16);
    return "fbpicture-" + plainName(userId) + "-" + digest + "-" + segment;
}

// Answers with the picture's data table, or nil on failure. A cached answer reaches the callback
// before this method returns, a fetched one later, so callers must cope with both.
void VLFB::requestPictureURL(FBPictureParams params) {
    const std::string key = pictureSizeKey(params.requestParams);
    const Value cache = getCacheForId(params.userId);
    // Clearing the entry first makes the lookup below miss, which forces a new request.
    if (params.invalidateCache) cache.set(key, Value());
    if (const Value cached = cache.get(key); !cached.isNil()) {
        if (params.callback) params.callback(cached);
        return;
    }
    // The sizes in device pixels: content units divided by the content scale (units per pixel).
    const auto& facts = app().get<engine::DeviceInfo>().facts();
    // With redirect=false the Graph API answers with JSON that describes the picture instead of
    // redirecting to the image.
    std::string query = "?redirect=false";
    if (params.requestParams.isTable()) {
        for (const auto& [name, value] : params.requestParams.asTable()->entries()) {
            Value sent = value;
            const bool width = name == Value("width"), height = name == Value("height");
            if ((width || height) && value.isNumber()) {
                // Width and height have separate scales. With a scale of 0.5 units per pixel, a
                // width of 50 is sent as 100; a scale of zero or less counts as 1, which avoids
                // dividing by zero.
                const double scale = width ? facts.contentScaleX : facts.contentScaleY;
                sent = Value(std::round(value.asNumber() / (scale > 0 ? scale : 1)));
            }
            query += "&" + engine::url::escape(paramText(name)) + "=" + engine::url::escape(paramText(sent));
        }
    }
    query += "&";
    engine::HttpRequest request;
    request.url = app().get<ServiceAddresses>().facebookGraph + std::string(kGraphVersion) + "/" +
                  engine::url::escape(params.userId) + "/picture" + query;
    (void)app().get<engine::Http>().request(
        std::move(request),
        {weak_from_this(), [cache, key, callback = params.callback](const engine::HttpResponse& r) {
             Value data;
             // The data stays nil unless the status is 200 and the body has a data table and no
             // error.
             if (!r.isError && r.status == 200) {
                 const Value body = decodeJson(r.response);
                 if (body.isTable() && body.get("error").isNil() && body.get("data").isTable()) data = body.get("data");
             }
             // Failures are not cached, so the next call asks again.
             if (!data.isNil()) cache.set(key, data);
             if (callback) callback(data);
         }});
}

// Answers with a record of filename and baseDirectory, or nil when there is no URL or the download
// fails. Records are cached by URL, apart from the per-user entries that requestPictureURL keeps.
void VLFB::downloadPictureURL(FBPictureParams params) {
    engine::App& app = this->app();
    // The caller's callback, protected: an error in it is printed and goes no further.
    auto answer = [&app, callback = params.callback](const Value& record) {
        if (!callback) return;
        try {
            callback(record);
        } catch (const std::exception& e) {
            app.console().print(std::string("Failed in downloadPictureCallback callback: ") + "\t" + e.what());
        }
    };
    const Value url = params.data.isTable() ? params.data.get("url") : Value();
    if (!url.isString() || url.asString().empty()) return answer(Value());
    const Value files = getCacheForId(std::string(kPicturesCacheId));
    if (params.invalidateCache) files.set(url, Value());
    if (const Value cached = files.get(url); cached.isTable()) {
        // A cached record counts only while its file exists, because the system may empty the
        // temporary directory; otherwise the picture is downloaded again.
        const auto dir = directoryNamed(cached.get("baseDirectory").stringOr(""));
        if (dir && doesFileExist(app, cached.get("filename").stringOr(""), *dir)) return answer(cached);
    }
    engine::HttpRequest request;
    request.url = url.asString();
    request.downloadName = pictureFileName(params.userId, url.asString());
    request.downloadDirectory = engine::Directory::Temporary;
    (void)app.get<engine::Http>().request(
        std::move(request), {weak_from_this(), [files, url, answer](const engine::HttpResponse& r) {
                                 Value record;
                                 if (!r.isError && r.downloaded) {
                                     record = Value::record({{"filename", r.filename},
                                                             {"baseDirectory", toValue(r.directory)}});
                                     files.set(url, record);
                                 }
                                 answer(record);
                             }});
}

void VLFB::getPicture(FBPictureParams params) {
    // Two copies are needed: address gets the inner callback, while params keeps the caller's
    // callback for the download. Both carry invalidateCache, so it applies to the URL and to the
    // file.
    FBPictureParams address = params;
    address.callback = [this, params](const Value& data) mutable {
        params.data = data;
        // A nil answer is passed on too; downloadPictureURL then finds no URL and answers nil. The
        // move empties the captured params, so this callback can serve one answer only.
        downloadPictureURL(std::move(params));
    };
    requestPictureURL(std::move(address));
}

// Fetches the pictures one after another, not in parallel. A userList that is not a table counts
// as empty, and the callback then gets an empty table at once.
void VLFB::getUserListPictures(FBPictureListParams params) {
    auto seq = std::make_shared<PictureSequence>();
    if (params.userList.isTable()) seq->users = params.userList.asTable()->array();
    seq->requestParams = params.requestParams;
    seq->callback = std::move(params.callback);
    nextPicture(seq);
}

// One step of a list: the next user's picture, whose answer is appended and resumes the list
// from a 0 ms timer (a picture answered at once from the caches never resumes it from inside
// itself); after the last user, the caller's callback.
void VLFB::nextPicture(const std::shared_ptr<PictureSequence>& seq) {
    if (seq->next >= seq->users.size()) {
        if (seq->callback) seq->callback(seq->results);
        return;
    }
    const Value user = seq->users[seq->next++];
    FBPictureParams p;
    // A user without an id is asked for as "me", the Graph API's name for the logged-in user.
    p.userId = user.get("id").isNil() ? "me" : paramText(user.get("id"));
    p.requestParams = seq->requestParams;
    std::weak_ptr<Object> self = weak_from_this();
    // The callback and the timer hold seq, which keeps the list's state alive between steps.
    p.callback = [this, self, seq, user](const Value& picture) {
        // A failed picture is recorded as well, so the results follow the order of the users.
        seq->results.asTable()->push(Value::record({{"user", user}, {"picture", picture}}));
        timer::performWithDelay(
            app(), 0,
            [this, self, seq](const TimerEvent&) {
                // If the VLFB object is gone by now, the list ends here without calling the
                // caller's callback.
                if (self.lock()) nextPicture(seq);
            },
            1, false);
    };
    getPicture(std::move(p));
}

}  // namespace vl
