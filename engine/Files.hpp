#pragma once
// Files and the base directories of the application.
// documents: the player's data (saves), under XDG_DATA_HOME/skyhopper unless overridden;
// resource: the read-only assets of the build; temporary and caches: scratch space.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Directory { Documents, Resource, Temporary, Caches };

struct FileError {
    int code = -1;              // errno of the failing step, -1 when none is known
    std::string reason = "Unk"; // the system's text for it
};

class Files {
public:
    // `documentsOverride` replaces the XDG location (the --data-dir option, tests).
    explicit Files(std::optional<std::string> documentsOverride = std::nullopt,
                   std::optional<std::string> resourceOverride = std::nullopt);

    const std::string& directory(Directory d) const;
    // The full path of `name` in `d`; an absolute name is returned unchanged.
    std::string pathFor(std::string_view name, Directory d = Directory::Resource) const;

    static bool exists(const std::string& path);
    static std::optional<std::string> read(const std::string& path, FileError* error = nullptr);
    // Writes through a temporary file beside the target and a rename: either the whole new
    // content is there afterwards or the old file is untouched.
    static bool writeAtomic(const std::string& path, std::string_view data, FileError* error = nullptr);
    static bool remove(const std::string& path, FileError* error = nullptr);
    static bool rename(const std::string& from, const std::string& to, FileError* error = nullptr);
    // Creates a directory and its parents; true when it exists afterwards.
    static bool makeDirectories(const std::string& path);

private:
    std::string documents_, resource_, temporary_, caches_;
};

}  // namespace engine
