/*
 * Compares a run's state with a stored hash, so that only 16 digits need keeping. The full text is
 * written out only on a mismatch, when someone has to see what changed.
 */
#include "tests/support/GoldenHash.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace testing_support {

std::string hashOf(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    // Unsigned, so that bytes above 127 are not sign-extended into the upper bits of the hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // 16 digits and the terminating zero.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool matchesGoldenHash(const std::string& state, const std::string& name, std::string* message) {
    const std::string hash = hashOf(state);
    const std::string golden = std::string(SKYHOPPER_TEST_DATA) + "/golden/" + name + ".hash";
    const char* update = std::getenv("SKYHOPPER_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
        std::ofstream(golden) << hash << "\n";
        return true;
    }
    std::ifstream in(golden);
    std::string stored;
    in >> stored;
    // A missing file leaves the stored text empty, which never equals a 16-digit hash, so it
    // counts as a mismatch.
    if (stored == hash) return true;
    const std::string actual = (std::filesystem::current_path() / (name + ".actual.txt")).string();
    std::ofstream(actual) << state;
    if (message)
        *message = "the state hashes to " + hash + ", the stored value in " + golden + " is " +
                   (stored.empty() ? std::string("missing") : stored) + "; the state is in " + actual;
    return false;
}

}  // namespace testing_support
