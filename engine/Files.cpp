#include "engine/Files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}
void setError(FileError* error, int code) {
    if (!error) return;
    error->code = code;
    error->reason = code > 0 ? std::strerror(code) : "Unk";
}
}  // namespace

Files::Files(std::optional<std::string> documentsOverride, std::optional<std::string> resourceOverride) {
    const std::string home = envOr("HOME", "/tmp");
    documents_ = documentsOverride ? *documentsOverride
                                   : envOr("XDG_DATA_HOME", home + "/.local/share") + "/skyhopper";
    caches_ = envOr("XDG_CACHE_HOME", home + "/.cache") + "/skyhopper";
    if (documentsOverride) caches_ = *documentsOverride + "/.caches";
    temporary_ = (fs::temp_directory_path() / ("skyhopper-" + std::to_string(::getuid()))).string();
    if (documentsOverride) temporary_ = *documentsOverride + "/.tmp";
    resource_ = resourceOverride ? *resourceOverride : envOr("SKYHOPPER_ASSETS", SKYHOPPER_ASSET_DIR);
    for (const auto* d : {&documents_, &caches_, &temporary_}) makeDirectories(*d);
}

const std::string& Files::directory(Directory d) const {
    switch (d) {
        case Directory::Documents: return documents_;
        case Directory::Resource: return resource_;
        case Directory::Temporary: return temporary_;
        case Directory::Caches: return caches_;
    }
    return resource_;
}

std::string Files::pathFor(std::string_view name, Directory d) const {
    if (!name.empty() && name.front() == '/') return std::string(name);
    return directory(d) + "/" + std::string(name);
}

bool Files::exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::string> Files::read(const std::string& path, FileError* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        setError(error, errno);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool bad = std::ferror(f);
    int code = errno;
    std::fclose(f);
    if (bad) {
        setError(error, code);
        return std::nullopt;
    }
    return out;
}

bool Files::writeAtomic(const std::string& path, std::string_view data, FileError* error) {
    std::string tmp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        setError(error, errno);
        return false;
    }
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            setError(error, code);
            return false;
        }
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int code = errno;
        ::unlink(tmp.c_str());
        setError(error, code);
        return false;
    }
    ::chmod(tmp.c_str(), 0644);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(tmp.c_str());
        setError(error, code);
        return false;
    }
    return true;
}

bool Files::remove(const std::string& path, FileError* error) {
    if (::unlink(path.c_str()) != 0) {
        setError(error, errno);
        return false;
    }
    return true;
}

bool Files::rename(const std::string& from, const std::string& to, FileError* error) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        setError(error, errno);
        return false;
    }
    return true;
}

bool Files::makeDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

}  // namespace engine
