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

std::string lowerScheme(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string s = url.substr(0, colon);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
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

// ---- the worker ----

namespace {
constexpr const char* kRefusedText = "network access beyond the loopback interface is off in a headless run";

std::once_flag curlInit;

struct Transfer {
    HttpRequest request;
    std::string directoryPath;  // downloads
    bool loopbackOnly = false;
    std::shared_ptr<std::atomic<bool>> cancelled;

    // filled while running
    std::string body;
    std::FILE* file = nullptr;
    std::string tempPath;
    std::size_t received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    bool refused = false;
    std::vector<HttpHeader> headers;
};

std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * n;
    if (t->received + bytes > t->request.maxResponseBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->received += bytes;
    if (t->file) {
        if (std::fwrite(data, 1, bytes, t->file) != bytes) {
            t->writeFailed = true;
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
        t->headers.clear();  // a new response (after a redirect or a 100 Continue)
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

bool isLoopback(const struct sockaddr* sa) {
    if (sa->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (sa->sa_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) return in6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

curl_socket_t onOpenSocket(void* user, curlsocktype, struct curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(user);
    if (t->loopbackOnly && !isLoopback(&address->addr)) {
        t->refused = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::string systemReason(int error) { return std::system_category().message(error); }

// The time-out in whole milliseconds, rounded up (libcurl reads 0 as no limit). At most a day:
// a larger time-out is no time-out a player would wait for.
long timeoutMs(double seconds) { return std::max(1L, static_cast<long>(std::ceil(std::min(seconds, 86400.0) * 1000))); }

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
    return "." + name.substr(0, keep) + ".part-XXXXXX";
}

HttpResponse perform(Transfer& t) {
    HttpResponse out;
    out.url = t.request.url;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.isError = true;
        out.response = "could not start the request";
        return out;
    }
    if (!t.request.downloadName.empty()) {
        t.tempPath = t.directoryPath + "/" + temporaryName(t.directoryPath, t.request.downloadName);
        int fd = ::mkstemp(t.tempPath.data());
        int error = fd < 0 ? errno : 0;  // before any other call can change it
        if (fd >= 0) {
            t.file = ::fdopen(fd, "wb");
            if (!t.file) {
                error = errno;
                ::close(fd);
                ::unlink(t.tempPath.c_str());
            }
        }
        if (!t.file) {
            curl_easy_cleanup(curl);
            out.isError = true;
            out.response = "cannot write the download: " + systemReason(error);
            return out;
        }
    }
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Expect:");
    for (const auto& h : t.request.headers) headers = curl_slist_append(headers, headerLine(h).c_str());

    curl_easy_setopt(curl, CURLOPT_URL, t.request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs(t.request.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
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
    if (t.request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
    } else if (t.request.method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
    }
    if (t.request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, t.request.body.data());
    }

    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    out.status = static_cast<int>(status);
    out.headers = std::move(t.headers);
    out.bytesTransferred = t.received;
    if (code != CURLE_OK) {
        out.isError = true;
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            out.response = "response larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
        else if (t.refused)
            out.response = kRefusedText;
        else if (t.writeFailed)
            out.response = "cannot write the download";
        else
            out.response = errbuf[0] ? errbuf : curl_easy_strerror(code);
    } else {
        out.response = std::move(t.body);
    }
    if (t.file) {
        bool ok = !out.isError && status >= 200 && status < 300;
        bool flushed = std::fflush(t.file) == 0 && ::fsync(::fileno(t.file)) == 0;
        bool closed = std::fclose(t.file) == 0;
        t.file = nullptr;
        std::string target = t.directoryPath + "/" + t.request.downloadName;
        if (ok && flushed && closed && ::rename(t.tempPath.c_str(), target.c_str()) == 0) {
            out.downloaded = true;
            out.filename = t.request.downloadName;
            out.directory = t.request.downloadDirectory;
            out.response.clear();
        } else {
            ::unlink(t.tempPath.c_str());
            if (!out.isError) {
                out.isError = true;
                out.response = ok ? "cannot write the download" : "HTTP status " + std::to_string(status);
            }
        }
    }
    return out;
}
}  // namespace

// ---- Http ----

struct Http::Job {
    HttpListener listener;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    std::thread worker;
};

Http::Http(App& app) : app_(app), alive_(std::make_shared<bool>(true)), loopbackOnly_(app.options().headless) {}

Http::~Http() {
    for (auto& [id, job] : jobs_) job->cancelled->store(true);
    for (auto& [id, job] : jobs_)
        if (job->worker.joinable()) job->worker.join();
}

HttpRequestId Http::request(HttpRequest request, HttpListener listener) {
    HttpRequestId id = nextId_++;
    auto job = std::make_unique<Job>();
    job->listener = std::move(listener);
    Runtime& rt = app_.runtime();
    std::weak_ptr<bool> alive = alive_;
    auto post = [&rt, alive, this, id](HttpResponse r) {
        rt.post([alive, this, id, r = std::move(r)]() mutable {
            if (alive.lock()) finish(id, std::move(r));
        });
    };
    if (std::string why = validate(request); !why.empty()) {
        HttpResponse r;
        r.requestId = id;
        r.url = request.url;
        r.isError = true;
        r.response = why;
        jobs_.emplace(id, std::move(job));
        post(std::move(r));
        return id;
    }
    auto t = std::make_shared<Transfer>();
    t->request = std::move(request);
    t->loopbackOnly = loopbackOnly_;
    t->cancelled = job->cancelled;
    if (!t->request.downloadName.empty()) {
        t->directoryPath = app_.files().directory(t->request.downloadDirectory);
        Files::makeDirectories(t->directoryPath);
    }
    job->worker = std::thread([t, post, id] {
        HttpResponse r = perform(*t);
        r.requestId = id;
        post(std::move(r));
    });
    jobs_.emplace(id, std::move(job));
    return id;
}

void Http::finish(HttpRequestId id, HttpResponse response) {
    auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    std::unique_ptr<Job> job = std::move(it->second);
    jobs_.erase(it);
    if (job->worker.joinable()) job->worker.join();  // it has posted: its last act
    if (!job->cancelled->load() && job->listener) job->listener(response);
}

bool Http::cancel(HttpRequestId id) {
    auto it = jobs_.find(id);
    if (it == jobs_.end() || it->second->cancelled->load()) return false;
    it->second->cancelled->store(true);
    it->second->listener = nullptr;
    return true;
}

std::size_t Http::pending() const {
    std::size_t n = 0;
    for (const auto& [id, job] : jobs_)
        if (!job->cancelled->load()) ++n;
    return n;
}

}  // namespace engine
