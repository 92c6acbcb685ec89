#pragma once
// Files and the base directories of the application.
// documents: the player's data (saves), under XDG_DATA_HOME/skyhopper unless overridden;
// resource: the read-only assets of the build; temporary and caches: scratch space.
//
// Every call refuses a path that holds a NUL byte (the system would act on the shorter path
// before it): false or nothing, the error EINVAL, and nothing done.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Directory { Documents, Resource, Temporary, Caches };

// The step of a file operation that failed.
enum class FileStep { None, Open, Read, Write, Close };

struct FileError {
    int code = -1;              // errno of the failing step, -1 when none is known
    std::string reason = "Unk"; // the system's text for it
    FileStep step = FileStep::None;  // set by read and writeInPlace
};

class Files {
public:
    // An atomic write's temporary file that is older than this (seconds) belongs to a write
    // that was interrupted; the next start removes it.
    static constexpr double kStaleTemporarySeconds = 3600;

    // `documentsOverride` replaces the XDG location (the --data-dir option, tests). Makes the
    // documents, caches and temporary directories when missing and removes stale temporaries
    // of atomic writes from them. A TMPDIR that is not a usable directory falls back to /tmp.
    explicit Files(std::optional<std::string> documentsOverride = std::nullopt,
                   std::optional<std::string> resourceOverride = std::nullopt);

    const std::string& directory(Directory d) const;
    // The full path of `name` in `d`; an absolute name is returned unchanged.
    std::string pathFor(std::string_view name, Directory d = Directory::Resource) const;

    static bool exists(const std::string& path);
    // True when something stands at `path` that is no regular file and no link to one: a
    // directory, a link to nothing, a device.
    static bool blockedByNonFile(const std::string& path);
    // The whole file. On failure `error` says whether it did not open (FileStep::Open) or
    // failed while being read (FileStep::Read).
    static std::optional<std::string> read(const std::string& path, FileError* error = nullptr);
    // Writes `data` to `path` itself: created when absent, truncated, written, synced to the
    // disk, closed. Not atomic (a crash midway leaves part of it): for protocols that stage
    // their own temporary file and rename it. `error` names the failing step (Open, Write for
    // the write and the sync, Close).
    static bool writeInPlace(const std::string& path, std::string_view data, FileError* error = nullptr);
    // Writes through a temporary file beside the target, synced, then renamed over it: either
    // the whole new content is there afterwards or the old file is untouched, after a crash of
    // the program and after a power cut alike (one sync a write: the rename itself is not
    // synced, so a power cut may bring back the copy before it, whole). The new file keeps the
    // mode of the one it replaces; a new file gets the permissions the umask allows. Any name
    // the directory takes can be written.
    static bool writeAtomic(const std::string& path, std::string_view data, FileError* error = nullptr);
    static bool remove(const std::string& path, FileError* error = nullptr);
    // Renames, replacing `to` atomically. The rename is not synced: it survives a crash of the
    // program, and a power cut may undo it (the file synced before it then stays whole).
    static bool rename(const std::string& from, const std::string& to, FileError* error = nullptr);
    // Creates a directory and its parents; true when it exists afterwards.
    static bool makeDirectories(const std::string& path);
    // True for a file name found in data that stays inside the folder it is read from: not
    // empty, not absolute, no ".." component ("/" and "\\" both separate components).
    static bool isContainedName(std::string_view name);
    // Creates `path` when missing and checks it is a directory this process may write in;
    // false and the reason otherwise.
    static bool usableDirectory(const std::string& path, FileError* error = nullptr);
    // Moves a damaged file aside, to "<path>.damaged" or, when that is taken, the first free
    // "<path>.damaged-2", "-3", ...; an earlier copy is never replaced. The path it now has, or
    // nothing when it could not be moved.
    static std::optional<std::string> keepAside(const std::string& path, FileError* error = nullptr);
    // Removes the stale temporaries of atomic writes ("<name>.tmp-" and six letters or digits,
    // older than kStaleTemporarySeconds) from `directory` itself, not its subdirectories;
    // returns how many were removed.
    static int sweepTemporaries(const std::string& directory);

private:
    std::string documents_, resource_, temporary_, caches_;
};

}  // namespace engine
