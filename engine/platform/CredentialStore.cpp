/*
 * Maps each secret to one file in a private folder, checking the name before the path is built. A
 * write goes to a neighbouring file that is then renamed over the old one, so a failed write
 * leaves the previous secret in place.
 */
#include "engine/platform/CredentialStore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/App.hpp"
#include "engine/Files.hpp"

namespace engine {

CredentialStore::CredentialStore(App& app) : folder_(app.files().pathFor(".credentials", Directory::Documents)) {}

bool CredentialStore::acceptableName(std::string_view name) {
    // The character test below would let "." and ".." through, and both name directories. A slash
    // fails that test.
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

std::optional<std::string> CredentialStore::secret(std::string_view name) {
    if (!acceptableName(name)) return std::nullopt;
    std::ifstream in(folder_ + "/" + std::string(name), std::ios::binary);
    if (!in) return std::nullopt;
    // Bytes are taken as they are, and an empty file gives an empty string rather than nothing.
    std::string value((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return value;
}

bool CredentialStore::setSecret(std::string_view name, std::string_view value) {
    if (!acceptableName(name)) return false;
    struct stat folder {};
    // A failed mkdir is accepted when the path is already a directory, as on every save after the
    // first.
    if (::mkdir(folder_.c_str(), 0700) != 0 && (::stat(folder_.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)))
        return false;
    ::chmod(folder_.c_str(), 0700);
    const std::string path = folder_ + "/" + std::string(name);
    const std::string temporary = path + ".new";
    // Made private before a byte is written, then moved into place whole.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    // From here the stream owns the descriptor, and fclose closes both.
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        std::remove(temporary.c_str());
        return false;
    }
    const bool written = std::fwrite(value.data(), 1, value.size(), f) == value.size();
    // fclose comes first so that the file is closed in every case and a late flush error still
    // prevents the rename.
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool CredentialStore::removeSecret(std::string_view name) {
    if (!acceptableName(name)) return false;
    return std::remove((folder_ + "/" + std::string(name)).c_str()) == 0;
}

}  // namespace engine
