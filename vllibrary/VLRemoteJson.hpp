#pragma once
// VLRemoteJson: downloads a JSON document over the engine's HTTP and keeps the last good copy in
// a cache file, which answers when a download fails. The cache is the logical file
// "VLRemoteJson-<SHA-1 of the URL in hex>.json" (a plain file name whatever the URL holds) in
// the download's base directory (the temporary directory unless given).
//
// A download is bounded: its body to kMaxRemoteJsonBytes, its document to kMaxRemoteJsonDepth
// nested arrays and objects; a larger or deeper one counts as not JSON. A download that fails
// (no answer, a status other than 2xx, an empty body, no JSON document: the text null included)
// is reported, with one console line "WARNING : VLRemoteJson : download - <url>: <why>", and
// answered from the cache: `success` gets the cached document and the reason; with no cache,
// `error` gets the reason.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Files.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

inline constexpr std::size_t kMaxRemoteJsonBytes = 4u << 20;
inline constexpr int kMaxRemoteJsonDepth = 64;

// The cache file's name for a URL.
std::string remoteJsonCacheName(std::string_view url);

struct RemoteJsonRequest {
    std::string url;
    // The document; `failure` is empty for a fresh download, else why the cached copy answers.
    std::function<void(const Value& document, const std::string& failure)> success;
    // No fresh document and no cached one; why the download failed.
    std::function<void(const std::string& failure)> error;
    engine::Directory baseDirectory = engine::Directory::Temporary;
};

// The module "vllibrary.VLRemoteJson".
class RemoteJson : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(RemoteJson);
    // Starts the GET; the answer comes through one of the callbacks on a later frame.
    void download(RemoteJsonRequest request);
    // `download` (params) for dynamic callers: {url, callbacks = {success, error}, baseDirectory}
    // (a directory by its name, "temporary" when absent); success(document, failure or nil),
    // error(failure). Raises "VLRemoteJson :: Error :: URL is not a string." for a URL that is
    // not a text.
    void downloadRecord(const Value& params);

private:
    void answerFromCache(const RemoteJsonRequest& request, const std::string& failure);
};

}  // namespace vl
