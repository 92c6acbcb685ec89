#include "engine/platform/Http.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <curl/curl.h>

#include "engine/App.hpp"

namespace engine {

// ---- records ----

const char* directoryName(Directory d) {
    switch (d) {
        case Directory::Documents: return "documents";
        case Directory::Resource: return "resource";
        case Directory::Temporary: return "temporary";
        case Directory::Caches: return "caches";
    }
    return "temporary";
}

vl::Value HttpResponse::toEvent() const {
    vl::Value e = makeEvent("httpResponse");
    e.set("isError", isError);
    e.set("status", status);
    if (downloaded) {
        e.set("response", vl::Value::record({{"filename", filename}, {"baseDirectory", directoryName(directory)}}));
    } else {
        e.set("response", response);
    }
    vl::Value h = vl::Value::table();
    for (const auto& [name, value] : headers) h.set(name, value);
    e.set("headers", h);
    e.set("url", url);
    e.set("requestId", static_cast<double>(requestId));
    e.set("bytesTransferred", static_cast<double>(bytesTransferred));
    return e;
}

// ---- validation ----

namespace {
bool isTokenChar(unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}
bool hasLineBreakOrNul(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string lowerScheme(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    return lower(url.substr(0, colon));
}
}  // namespace

std::string Http::validate(const HttpRequest& r) {
    if (r.method != "GET" && r.method != "POST" && r.method != "PUT") return "unsupported method " + r.method;
    std::string scheme = lowerScheme(r.url);
    if (scheme != "http" && scheme != "https") return "unsupported URL " + r.url;
    if (hasLineBreakOrNul(r.url) || r.url.find(' ') != std::string::npos) return "malformed URL";
    for (const auto& h : r.headers) {
        if (h.name.empty()) return "empty header name";
        for (unsigned char c : h.name)
            if (!isTokenChar(c)) return "invalid header name " + h.name;
        if (hasLineBreakOrNul(h.value)) return "invalid value of header " + h.name;
    }
    if (!r.downloadName.empty()) {
        const std::string& n = r.downloadName;
        if (n == "." || n == ".." || n.find('/') != std::string::npos || hasLineBreakOrNul(n))
            return "invalid download file name " + n;
        if (r.downloadDirectory == Directory::Resource) return "a download cannot go to the resource directory";
    }
    if (!(r.timeoutSeconds > 0)) return "invalid time-out";
    return {};
}

// ---- URLs ----

namespace {
// A URL as libcurl parses it, so that what is checked here is what libcurl will reach.
class Url {
public:
    Url() : handle_(curl_url()) {}
    ~Url() { curl_url_cleanup(handle_); }
    Url(const Url&) = delete;
    Url& operator=(const Url&) = delete;

    // An absolute URL, or one relative to the URL held.
    bool set(const std::string& text, unsigned flags = 0) {
        return handle_ && curl_url_set(handle_, CURLUPART_URL, text.c_str(), flags) == CURLUE_OK;
    }
    std::string part(CURLUPart which, unsigned flags = 0) const {
        char* text = nullptr;
        if (!handle_ || curl_url_get(handle_, which, &text, flags) != CURLUE_OK) return {};
        std::string out(text);
        curl_free(text);
        return out;
    }
    std::string scheme() const { return lower(part(CURLUPART_SCHEME)); }
    std::string host() const { return lower(part(CURLUPART_HOST)); }  // an IPv6 address in brackets
    std::string port() const { return part(CURLUPART_PORT, CURLU_DEFAULT_PORT); }
    CURLU* handle() const { return handle_; }

private:
    CURLU* handle_;
};

bool isLoopback(const in_addr& a) { return (ntohl(a.s_addr) >> 24) == 127; }
bool isLoopback(const in6_addr& a) {
    return IN6_IS_ADDR_LOOPBACK(&a) || (IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127);
}

bool isLoopback(const struct sockaddr* sa) {
    if (sa->sa_family == AF_INET) return isLoopback(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr);
    if (sa->sa_family == AF_INET6) return isLoopback(reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr);
    return false;
}

// A host of a parsed URL that needs no name resolution to be known as this machine: a numeric
// loopback address, or "localhost" (which the transfer resolves to the loopback itself).
bool isLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr a6{};
        return ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &a6) == 1 && isLoopback(a6);
    }
    in_addr a4{};
    return ::inet_pton(AF_INET, host.c_str(), &a4) == 1 && isLoopback(a4);
}

bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
}  // namespace

HttpRedirect Http::redirect(const std::string& from, const std::string& location, int status,
                            const std::string& method) {
    HttpRedirect r;
    Url base, next;
    if (!base.set(from) || !next.set(from)) {
        r.refusal = "malformed URL " + from;
        return r;
    }
    if (!next.set(location, CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE)) {
        r.refusal = "malformed redirect to " + location;
        return r;
    }
    const std::string scheme = next.scheme();
    if (scheme != "http" && scheme != "https") {
        r.refusal = "redirect to an unsupported URL " + location;
        return r;
    }
    if (base.scheme() == "https" && scheme == "http") {
        r.refusal = "redirect from https to http refused: " + location;
        return r;
    }
    r.url = next.part(CURLUPART_URL);
    r.sameOrigin = scheme == base.scheme() && next.host() == base.host() && next.port() == base.port();
    const bool asGet = status == 303 ? method != "GET" : (status == 301 || status == 302) && method == "POST";
    r.method = asGet ? "GET" : method;
    return r;
}

// ---- the transfers ----

namespace {
constexpr const char* kRefusedText = "network access beyond the loopback interface is off in a headless run";
constexpr int kMaxRedirects = 5;

std::once_flag curlInit;

std::string systemReason(int error) { return std::system_category().message(error); }

std::string headerValue(const std::vector<HttpHeader>& headers, const std::string& lowerName) {
    for (const auto& h : headers)
        if (lower(h.name) == lowerName) return h.value;
    return {};
}

// One request from its first step to its response, on the worker thread. A redirect is one
// more step on the same easy handle.
struct Transfer {
    HttpRequestId id = 0;
    HttpRequest request;  // method and body as the current step sends them; url as asked
    std::string directoryPath;  // downloads
    bool loopbackOnly = false;
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::weak_ptr<const void> record;  // the request's record at the service: its answer's owner

    // the current step
    std::string url;
    std::unique_ptr<Url> target;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* resolve = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    bool redirecting = false;  // the response coming in is a redirect to follow: its body is dropped
    std::size_t dropped = 0;
    std::vector<HttpHeader> headers;

    // across steps
    int redirects = 0;
    bool sendHeaders = true;   // the given headers, while the origin stays that of the request
    curl_off_t spentUs = 0;    // the steps before this one

    // the body
    std::string body;
    std::FILE* file = nullptr;
    std::string tempPath;
    std::size_t received = 0;
    bool tooLarge = false;
    bool refused = false;
    int writeError = 0;  // errno of a failed write of the download

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        endStep();
        if (file) std::fclose(file);
        if (!tempPath.empty()) ::unlink(tempPath.c_str());
    }
    void endStep() {
        curl_slist_free_all(headerList);
        curl_slist_free_all(resolve);
        headerList = resolve = nullptr;
        target.reset();
    }
};

std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * n;
    if (t->redirecting) {
        t->dropped += bytes;
        if (t->dropped > t->request.maxResponseBytes) {
            t->tooLarge = true;
            return 0;
        }
        return bytes;
    }
    if (t->received + bytes > t->request.maxResponseBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->received += bytes;
    if (t->file) {
        if (std::fwrite(data, 1, bytes, t->file) != bytes) {
            t->writeError = errno ? errno : EIO;
            return 0;
        }
    } else {
        t->body.append(data, bytes);
    }
    return bytes;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * n;
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        t->headers.clear();  // a new response (after a 1xx one)
        t->redirecting = false;
    } else if (line.empty()) {  // the end of a response's header
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        t->redirecting = isRedirectStatus(status) && !headerValue(t->headers, "location").empty();
    } else if (auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
        std::string value = line.substr(colon + 1);
        auto first = value.find_first_not_of(" \t");
        value = first == std::string::npos ? std::string() : value.substr(first);
        t->headers.push_back({line.substr(0, colon), value});
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

curl_socket_t onOpenSocket(void* user, curlsocktype, struct curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(user);
    if (t->loopbackOnly && !isLoopback(&address->addr)) {
        t->refused = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// The time left for a step in whole milliseconds, rounded up (libcurl reads 0 as no limit);
// 0 when the exchange has used it all. At most a day: a larger time-out is no time-out a
// player would wait for.
long timeLeftMs(double seconds, curl_off_t spentUs) {
    double left = std::min(seconds, 86400.0) * 1000 - static_cast<double>(spentUs) / 1000;
    if (!(left > 0)) return 0;
    return std::max(1L, static_cast<long>(std::ceil(left)));
}

// The header line as libcurl takes it: "Name: value", or "Name;" for an empty value (libcurl
// drops "Name:" and, for a header of its own such as Host, stops sending it).
std::string headerLine(const HttpHeader& h) {
    if (h.value.find_first_not_of(" \t") == std::string::npos) return h.name + ";";
    return h.name + ": " + h.value;
}

// "." + the name + ".part-XXXXXX", the name shortened (never inside a UTF-8 sequence) so that
// the whole fits the directory's limit on name length.
std::string temporaryName(const std::string& directory, const std::string& name) {
    constexpr std::size_t kAdded = 13;  // "." and ".part-XXXXXX"
    long max = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    std::size_t limit = max > 0 ? static_cast<std::size_t>(max) : NAME_MAX;
    std::size_t keep = limit > kAdded ? std::min(name.size(), limit - kAdded) : 0;
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    std::string temporary = ".";
    temporary.append(name, 0, keep).append(".part-XXXXXX");
    return temporary;
}

// Opens the temporary file of a download; the reason when it cannot.
std::string openDownload(Transfer& t) {
    t.tempPath = t.directoryPath + "/" + temporaryName(t.directoryPath, t.request.downloadName);
    int fd = ::mkstemp(t.tempPath.data());
    if (fd < 0) {
        int error = errno;
        t.tempPath.clear();
        return "cannot write the download: " + systemReason(error);
    }
    t.file = ::fdopen(fd, "wb");
    if (!t.file) {
        int error = errno;
        ::close(fd);
        ::unlink(t.tempPath.c_str());
        t.tempPath.clear();
        return "cannot write the download: " + systemReason(error);
    }
    return {};
}

// Sets the easy handle up for the step to t.url; the reason when it cannot be taken.
std::string configureStep(Transfer& t) {
    CURL* curl = t.easy;
    curl_easy_reset(curl);
    t.endStep();
    t.target = std::make_unique<Url>();
    if (!t.target->set(t.url)) return "malformed URL " + t.url;
    const std::string host = t.target->host();
    if (t.loopbackOnly) {
        if (!isLoopbackHost(host)) {
            t.refused = true;
            return kRefusedText;
        }
        if (host == "localhost") {
            t.resolve = curl_slist_append(nullptr, ("localhost:" + t.target->port() + ":127.0.0.1,[::1]").c_str());
            if (!t.resolve) return "could not start the request";
        }
    }
    long timeout = timeLeftMs(t.request.timeoutSeconds, t.spentUs);
    if (timeout == 0) return "timed out after " + std::to_string(t.spentUs / 1000) + " milliseconds";

    t.headerList = curl_slist_append(nullptr, "Expect:");
    if (t.sendHeaders)
        for (const auto& h : t.request.headers) {
            curl_slist* more = t.headerList ? curl_slist_append(t.headerList, headerLine(h).c_str()) : nullptr;
            if (!more) return "could not start the request";
            t.headerList = more;
        }
    if (!t.headerList) return "could not start the request";

    t.errbuf[0] = '\0';
    t.headers.clear();
    t.redirecting = false;
    t.dropped = 0;
    curl_easy_setopt(curl, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(curl, CURLOPT_CURLU, t.target->handle());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, t.errbuf);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, t.headerList);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.request.maxResponseBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &t);
    if (t.loopbackOnly) curl_easy_setopt(curl, CURLOPT_PROXY, "");
    if (t.resolve) curl_easy_setopt(curl, CURLOPT_RESOLVE, t.resolve);
    if (t.request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
    } else if (t.request.method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
    }
    if (t.request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, t.request.body.data());
    }
    return {};
}

// The error text of a step that ended with `code`; empty for success.
std::string errorText(const Transfer& t, CURLcode code) {
    if (code == CURLE_OK) return {};
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return "response larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
    if (t.refused) return kRefusedText;
    if (t.writeError) return "cannot write the download: " + systemReason(t.writeError);
    return t.errbuf[0] ? t.errbuf : curl_easy_strerror(code);
}

// The response of a transfer that ended with `status` and `error` (empty: success); a download
// lands now or its temporary file goes.
HttpResponse conclude(Transfer& t, long status, std::string error) {
    HttpResponse out;
    out.requestId = t.id;
    out.url = t.request.url;
    out.status = static_cast<int>(status);
    out.headers = std::move(t.headers);
    out.bytesTransferred = t.received;
    out.isError = !error.empty();
    out.response = out.isError ? std::move(error) : std::move(t.body);
    if (!t.file) return out;
    const bool ok = !out.isError && status >= 200 && status < 300;
    int failure = 0;
    if (std::fflush(t.file) != 0 || ::fsync(::fileno(t.file)) != 0) failure = errno;
    if (std::fclose(t.file) != 0 && !failure) failure = errno;
    t.file = nullptr;
    const std::string target = t.directoryPath + "/" + t.request.downloadName;
    if (ok && !failure && ::rename(t.tempPath.c_str(), target.c_str()) != 0) failure = errno;
    if (ok && !failure) {
        out.downloaded = true;
        out.filename = t.request.downloadName;
        out.directory = t.request.downloadDirectory;
        out.response.clear();
    } else {
        ::unlink(t.tempPath.c_str());
        if (!out.isError) {
            out.isError = true;
            out.response = ok ? "cannot write the download: " + systemReason(failure) : "HTTP status " + std::to_string(status);
        }
    }
    t.tempPath.clear();
    return out;
}
}  // namespace

// ---- the worker: one thread, one multi handle, every transfer of the service ----

class Http::Worker {
public:
    using Post = std::function<void(HttpRequestId, std::weak_ptr<const void>, HttpResponse)>;

    // Throws when the thread or the multi handle cannot be made.
    explicit Worker(Post post) : post_(std::move(post)) {
        std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        if (!multi_) throw std::runtime_error("no transfer handle");
        try {
            thread_ = std::thread([this] { run(); });
        } catch (...) {
            curl_multi_cleanup(multi_);
            throw;
        }
    }

    // Transfers still running are dropped unanswered; their temporary files go with them.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        incoming_.clear();
        curl_multi_cleanup(multi_);
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void submit(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(t));
        }
        wake();
    }
    // A request was cancelled, or work came in.
    void wake() { curl_multi_wakeup(multi_); }

private:
    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
                fresh.swap(incoming_);
            }
            for (auto& t : fresh) begin(std::move(t));
            std::erase_if(running_, [this](const std::unique_ptr<Transfer>& t) {
                if (!t->cancelled->load()) return false;
                curl_multi_remove_handle(multi_, t->easy);
                return true;
            });
            int active = 0;
            curl_multi_perform(multi_, &active);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                CURL* easy = m->easy_handle;
                CURLcode code = m->data.result;
                curl_multi_remove_handle(multi_, easy);
                auto it = std::find_if(running_.begin(), running_.end(), [easy](const auto& t) { return t->easy == easy; });
                if (it != running_.end() && !stepDone(**it, code)) running_.erase(it);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        for (auto& t : running_) curl_multi_remove_handle(multi_, t->easy);
        running_.clear();
    }

    void begin(std::unique_ptr<Transfer> t) {
        if (!t->request.downloadName.empty())
            if (std::string why = openDownload(*t); !why.empty()) return answer(*t, 0, std::move(why));
        t->easy = curl_easy_init();
        if (!t->easy) return answer(*t, 0, "could not start the request");
        if (std::string why = startStep(*t); !why.empty()) return answer(*t, 0, std::move(why));
        running_.push_back(std::move(t));
    }

    std::string startStep(Transfer& t) {
        if (std::string why = configureStep(t); !why.empty()) return why;
        if (curl_multi_add_handle(multi_, t.easy) != CURLM_OK) return "could not start the request";
        return {};
    }

    // A step ended: true when the transfer goes on with a redirect, false when it is answered.
    bool stepDone(Transfer& t, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t us = 0;
        curl_easy_getinfo(t.easy, CURLINFO_TOTAL_TIME_T, &us);
        t.spentUs += us;
        if (code != CURLE_OK || !t.redirecting) {
            answer(t, status, errorText(t, code));
            return false;
        }
        if (++t.redirects > kMaxRedirects) {
            answer(t, status, "too many redirects (more than " + std::to_string(kMaxRedirects) + ")");
            return false;
        }
        HttpRedirect next = Http::redirect(t.url, headerValue(t.headers, "location"), static_cast<int>(status), t.request.method);
        if (!next.refusal.empty()) {
            answer(t, status, std::move(next.refusal));
            return false;
        }
        t.url = std::move(next.url);
        if (next.method != t.request.method) {
            t.request.method = std::move(next.method);
            t.request.body.clear();
        }
        t.sendHeaders = t.sendHeaders && next.sameOrigin;
        if (std::string why = startStep(t); !why.empty()) {
            answer(t, status, std::move(why));
            return false;
        }
        return true;
    }

    // Answers the transfer (`error` empty: it succeeded).
    void answer(Transfer& t, long status, std::string error) { post_(t.id, t.record, conclude(t, status, std::move(error))); }

    Post post_;
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    bool stop_ = false;
    std::vector<std::unique_ptr<Transfer>> running_;  // the worker's own
    std::thread thread_;
};

// ---- Http ----

// One request from its start to its answer or end; the connection request() returns refers to it.
struct Http::Job final : ConnectionLink {
    Http* http = nullptr;
    HttpRequestId id = 0;
    HttpListener listener;
    void disconnect() override { http->end(id); }
    bool connected() const override { return listener.live(); }
};

Http::Http(App& app) : app_(app), loopbackOnly_(app.options().headless) {}

Http::~Http() {
    for (auto& [id, cancelled] : cancels_) cancelled->store(true);
    worker_.reset();
}

Connection Http::request(HttpRequest request, HttpListener listener) {
    const HttpRequestId id = nextId_++;
    auto job = std::make_shared<Job>();
    job->http = this;
    job->id = id;
    job->listener = std::move(listener);
    jobs_.emplace(id, job);
    send(id, std::move(request));
    return Connection(job);
}

std::weak_ptr<const void> Http::recordOf(HttpRequestId id) const {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return {};
    return it->second;
}

void Http::end(HttpRequestId id) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    auto job = std::move(it->second);  // held to the end of this call: its connection may be ending
    jobs_.erase(it);
    drop(id);
}

void Http::respond(HttpRequestId id, const HttpResponse& response) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    HttpListener listener = std::move(it->second->listener);
    jobs_.erase(it);
    listener(response);
}

void Http::post(HttpRequestId id, std::weak_ptr<const void> record, HttpResponse response) {
    // From the worker thread: the record is looked at only on the event thread, where it lives.
    app_.runtime().post(std::move(record), [this, id, r = std::move(response)] {
        cancels_.erase(id);
        respond(id, r);
    });
}

void Http::send(HttpRequestId id, HttpRequest request) {
    auto refuse = [&](std::string why) {
        HttpResponse r;
        r.requestId = id;
        r.url = request.url;
        r.isError = true;
        r.response = std::move(why);
        post(id, recordOf(id), std::move(r));
    };
    if (std::string why = validate(request); !why.empty()) return refuse(std::move(why));
    // A host off the loopback is refused here, on the event thread, so the refusal reaches its
    // listener on the next frame, the same frame in every run (the worker checks redirects).
    if (loopbackOnly_) {
        Url target;
        if (target.set(request.url) && !isLoopbackHost(target.host())) return refuse(kRefusedText);
    }
    if (!worker_) {
        try {
            worker_ = std::make_unique<Worker>([this](HttpRequestId done, std::weak_ptr<const void> record, HttpResponse r) {
                post(done, std::move(record), std::move(r));
            });
        } catch (const std::exception& e) {
            return refuse(std::string("could not start the request: ") + e.what());
        }
    }
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->url = request.url;
    t->request = std::move(request);
    t->loopbackOnly = loopbackOnly_;
    t->cancelled = std::make_shared<std::atomic<bool>>(false);
    t->record = recordOf(id);
    cancels_.emplace(id, t->cancelled);
    if (!t->request.downloadName.empty()) {
        t->directoryPath = app_.files().directory(t->request.downloadDirectory);
        Files::makeDirectories(t->directoryPath);
    }
    worker_->submit(std::move(t));
}

void Http::drop(HttpRequestId id) {
    auto it = cancels_.find(id);
    if (it == cancels_.end()) return;
    it->second->store(true);
    cancels_.erase(it);
    if (worker_) worker_->wake();
}

}  // namespace engine
