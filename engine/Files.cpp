/*
 * Resolves the application's base directories once, at construction, and offers static file
 * operations that work on full paths and keep no state between calls. Callers turn a directory and
 * a name into a path, then pass that path to a read, write, rename or check. Failures come back as
 * false or an empty optional, with the errno copied into an optional FileError before later calls
 * can change it. Atomic writes and the startup sweep depend on one temporary-name pattern, so the
 * code that makes such names and the code that recognises them must change together.
 */
#include "engine/Files.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {
// An atomic write's temporary: "<name>.tmp-" and six letters or digits.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryLetters = 6;
constexpr std::string_view kTemporaryAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A variable that is set but empty counts as unset, so it can't turn a base directory into a bare
// suffix.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}
// Callers may pass a null `error`. A code of zero or less gets "Unk", since strerror has no useful
// text for it.
void setError(FileError* error, int code, FileStep step = FileStep::None) {
    if (!error) return;
    error->code = code;
    error->reason = code > 0 ? std::strerror(code) : "Unk";
    error->step = step;
}

// Writes all of `data` to `fd`; 0 or the errno of the failed write.
int writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // write may accept only part of the data, so the loop advances by what was taken; a signal
        // before any byte went out just repeats the call.
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    return 0;
}
// A path with a NUL byte names a shorter path to the system: refused.
bool refused(const std::string& path, FileError* error = nullptr) {
    if (path.find('\0') == std::string::npos) return false;
    setError(error, EINVAL);
    return true;
}

bool isTemporaryName(std::string_view name) {
    const std::size_t tail = kTemporaryMark.size() + kTemporaryLetters;
    // The tail is 5 + 6 = 11 characters, and something must stand before it. "a.tmp-Ab3dE9" has
    // 12, so the mark is read at index 1 and the letters at index 6; ".tmp-Ab3dE9" alone is
    // refused.
    if (name.size() <= tail) return false;
    std::string_view mark = name.substr(name.size() - tail, kTemporaryMark.size());
    std::string_view letters = name.substr(name.size() - kTemporaryLetters);
    return mark == kTemporaryMark && letters.find_first_not_of(kTemporaryAlphabet) == std::string_view::npos;
}

// Creates a new temporary file beside `path` (`tmp` receives its name), with `mode` less the
// umask. The target's name is shortened as needed so that the temporary's fits NAME_MAX too.
int openTemporary(const std::string& path, mode_t mode, std::string& tmp) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // With a NAME_MAX of 255 this leaves 244 bytes, so a 250-byte name loses its last 6 in the
    // temporary only; the final rename still uses the full name.
    const std::size_t room = NAME_MAX - kTemporaryMark.size() - kTemporaryLetters;
    if (name.size() > room) name.resize(room);
    std::random_device entropy;
    std::uniform_int_distribution<std::size_t> pick(0, kTemporaryAlphabet.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = dir + name + std::string(kTemporaryMark);
        for (std::size_t i = 0; i < kTemporaryLetters; ++i) tmp += kTemporaryAlphabet[pick(entropy)];
        // O_EXCL makes creation fail if the name is taken, so another write's temporary is never
        // opened. Only that case draws new letters; other errors return at once with errno intact
        // for the caller.
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

Files::Files(std::optional<std::string> documentsOverride, std::optional<std::string> resourceOverride) {
    const std::string home = envOr("HOME", "/tmp");
    if (documentsOverride) {
        documents_ = *documentsOverride;
        caches_ = *documentsOverride + "/.caches";
        temporary_ = *documentsOverride + "/.tmp";
    } else {
        documents_ = envOr("XDG_DATA_HOME", home + "/.local/share") + "/skyhopper";
        caches_ = envOr("XDG_CACHE_HOME", home + "/.cache") + "/skyhopper";
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);  // fails when TMPDIR names no directory
        if (ec) base = "/tmp";
        // The user id keeps the scratch directories of several users apart when they share one
        // temporary directory.
        temporary_ = (base / ("skyhopper-" + std::to_string(::getuid()))).string();
    }
    resource_ = resourceOverride ? *resourceOverride : envOr("SKYHOPPER_ASSETS", SKYHOPPER_ASSET_DIR);
    // The resource directory is left out, being neither created nor swept. Results are ignored
    // here, so a directory that can't be made doesn't stop construction.
    for (const auto* d : {&documents_, &caches_, &temporary_}) {
        makeDirectories(*d);
        sweepTemporaries(*d);
    }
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
    if (refused(path)) return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Files::blockedByNonFile(const std::string& path) {
    if (refused(path)) return false;
    struct stat st {};
    // lstat sees a link itself; the stat below then overwrites `st` with the link's target, so a
    // link to a regular file ends as false and a link to a directory as true.
    if (::lstat(path.c_str(), &st) != 0) return false;  // nothing there
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return true;  // a link to nothing
    return !S_ISREG(st.st_mode);
}

std::optional<std::string> Files::read(const std::string& path, FileError* error) {
    if (refused(path, error)) return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        setError(error, errno, FileStep::Open);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart. errno
    // is saved before fclose can overwrite it, and a partly read file is discarded.
    bool bad = std::ferror(f);
    int code = errno;
    std::fclose(f);
    if (bad) {
        setError(error, code, FileStep::Read);
        return std::nullopt;
    }
    return out;
}

bool Files::writeInPlace(const std::string& path, std::string_view data, FileError* error) {
    if (refused(path, error)) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(error, errno, FileStep::Open);
        return false;
    }
    int code = writeAll(fd, data);
    // Skipped after a failed write, so the first error is the one reported.
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (code != 0) {
        ::close(fd);
        setError(error, code, FileStep::Write);
        return false;
    }
    if (::close(fd) != 0) {
        setError(error, errno, FileStep::Close);
        return false;
    }
    return true;
}

bool Files::writeAtomic(const std::string& path, std::string_view data, FileError* error) {
    if (refused(path, error)) return false;
    // The replaced file's permissions carry over; a new file gets what the umask leaves.
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string tmp;
    int fd = openTemporary(path, 0666, tmp);
    if (fd < 0) {
        setError(error, errno);
        return false;
    }
    // `code` is taken by value, so the caller's errno is read before close and unlink can change
    // it.
    auto fail = [&](int code) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        setError(error, code);
        return false;
    };
    // fchmod ignores the umask, which creation did not: replacing a 0664 file under umask 022, the
    // temporary starts as 0644 and becomes 0664 here.
    if (replacing && ::fchmod(fd, old.st_mode & 0777) != 0) return fail(errno);
    if (int code = writeAll(fd, data)) return fail(code);
    // Must come before the rename; otherwise a power cut could leave the new name on incomplete
    // content.
    if (::fsync(fd) != 0) return fail(errno);
    const int closed = ::close(fd);
    // Marks the descriptor as given up, even when close failed, so `fail` doesn't close it a
    // second time.
    fd = -1;
    if (closed != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
    return true;
}

bool Files::remove(const std::string& path, FileError* error) {
    if (refused(path, error)) return false;
    if (::unlink(path.c_str()) != 0) {
        setError(error, errno);
        return false;
    }
    return true;
}

bool Files::rename(const std::string& from, const std::string& to, FileError* error) {
    if (refused(from, error) || refused(to, error)) return false;
    if (::rename(from.c_str(), to.c_str()) != 0) {
        setError(error, errno);
        return false;
    }
    return true;
}

bool Files::makeDirectories(const std::string& path) {
    if (refused(path)) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories also returns false when the directory already existed, so the answer
    // comes from looking afterwards.
    return fs::is_directory(path, ec);
}

bool Files::isContainedName(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    std::size_t from = 0;
    // Whole components are compared: "a/../b" yields "a", then ".." and is refused, while "a..b"
    // passes. Without a further separator `to` becomes the size, and `from` then steps past it and
    // ends the loop.
    while (from <= name.size()) {
        const std::size_t to = std::min(name.find_first_of("/\\", from), name.size());
        if (name.substr(from, to - from) == "..") return false;
        from = to + 1;
    }
    return true;
}

bool Files::usableDirectory(const std::string& path, FileError* error) {
    if (refused(path, error)) return false;
    std::error_code made;
    fs::create_directories(path, made);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // The creation error is preferred because it tells why the path is missing, where stat
        // would only tell that it is.
        setError(error, made ? made.value() : errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        setError(error, ENOTDIR);
        return false;
    }
    // Creating files in a directory needs search as well as write permission; AT_EACCESS checks
    // with the effective ids, as real file operations do.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        setError(error, errno);
        return false;
    }
    return true;
}

std::optional<std::string> Files::keepAside(const std::string& path, FileError* error) {
    if (refused(path, error)) return std::nullopt;
    for (int n = 1; n <= 1000; ++n) {
        std::string to = path + ".damaged";
        if (n > 1) to.append("-").append(std::to_string(n));
        // Checking and moving are one step here, so a copy that appears in between is not
        // overwritten.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system that cannot refuse to replace: look before moving.
            struct stat st {};
            if (::lstat(to.c_str(), &st) == 0) continue;
            if (::rename(path.c_str(), to.c_str()) == 0) return to;
        }
        setError(error, errno);
        return std::nullopt;
    }
    setError(error, EEXIST);
    return std::nullopt;
}

int Files::sweepTemporaries(const std::string& directory) {
    if (refused(directory)) return 0;
    // Read once, so the whole sweep uses one moment: a file 3599 seconds old stays, one of 3600
    // goes, and one dated in the future has a negative age and stays.
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isTemporaryName(it->path().filename().native())) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (std::difftime(now, st.st_mtime) < kStaleTemporarySeconds) continue;  // a write may be under way
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace engine
