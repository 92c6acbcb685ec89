#pragma once
// Golden hashes: a run's state, as text, kept as its FNV-1a hash under tests/data/golden/.
#include <string>

namespace testing_support {

// FNV-1a, 64 bits, as 16 hex digits.
std::string hashOf(const std::string& text);

// Checks the hash of `state` against tests/data/golden/<name>.hash: true when they agree. With
// SKYHOPPER_UPDATE_GOLDEN=1 it (re)writes the file instead and passes. On a mismatch it writes
// the state in the working directory (<name>.actual.txt) and explains in `message`.
bool matchesGoldenHash(const std::string& state, const std::string& name, std::string* message);

}  // namespace testing_support
