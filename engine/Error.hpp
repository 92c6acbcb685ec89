#pragma once
// vl::Error: a programming error with the exact message the caller must see.
#include <stdexcept>
#include <string>

namespace vl {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vl

#include <functional>
#include <optional>

namespace vl {

// Runs `fn`, catching any exception: nothing on success, the error's message otherwise.
// The library's safeCall stands on this.
inline std::optional<std::string> protectedCall(const std::function<void()>& fn) {
    try {
        fn();
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("unknown error");
    }
}

}  // namespace vl
