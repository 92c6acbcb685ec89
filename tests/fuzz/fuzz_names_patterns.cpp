// Module and file names, and text patterns. The first byte sets how many of the following bytes
// (up to 64) are a pattern; the rest is the text it splits. The whole input after the first
// byte is also taken as a module name and a file name. No crash; a malformed pattern raises
// vl::Error; splitting stays within the matcher's bound on steps; a versioned module name tries
// the library's legacy copy first.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "tests/fuzz/FuzzSupport.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLString.hpp"

namespace {
void splitWithin(std::string_view text, std::string_view pattern) {
    std::size_t steps = 0;
    std::vector<std::string> parts;
    try {
        parts = vl::VLString::split(text, pattern, steps);
    } catch (const vl::Error&) {
        return;  // a malformed pattern
    }
    fuzz::check(steps <= vl::TextPattern::kStepFactor * (pattern.size() + 1) * (text.size() + 1),
                "split took more steps than its bound");
    std::size_t total = 0;
    for (const auto& p : parts) total += p.size();
    fuzz::check(total <= text.size(), "split gave more text than it was given");

    // Every start in one shared matcher (not split's order, so without its bound on steps)
    // ends where a fresh matcher for that start alone ends.
    if (text.size() > 256) return;
    vl::TextPattern compiled(pattern);
    vl::TextPattern::Matcher matcher(compiled, text);
    for (std::size_t at = 0; at <= text.size(); ++at) {
        auto end = matcher.matchAt(at);
        fuzz::check(!end || (*end >= at && *end <= text.size()), "a match ends outside the text");
        fuzz::check(end == compiled.matchAt(text, at), "a shared matcher and a fresh one disagree");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest = fuzz::text(data + 1, size - 1);
    const std::size_t patternLength = std::min<std::size_t>(data[0] % 65, rest.size());
    splitWithin(rest.substr(patternLength), rest.substr(0, patternLength));

    const std::string name(rest);
    vl::ModuleName parsed = vl::parseModuleName(name);
    auto attempts = vl::vlRequire(fuzz::app()).attempts(name);
    fuzz::check(!attempts.empty(), "a name is not tried at all");
    if (parsed.version)
        fuzz::check(attempts.front().silent && attempts.front().name.rfind(vl::kLegacyPrefix, 0) == 0,
                    "a versioned name does not try the legacy copy first");
    (void)fuzz::app().modules().exists(name);
    (void)fuzz::app().files().pathFor(name, engine::Directory::Documents);
    return 0;
}
