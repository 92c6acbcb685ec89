/*
 * Hands each printed line to standard output, the kept lines and the observer, in that order, each
 * only when it is switched on or set.
 */
#include "engine/Console.hpp"

#include <cstdio>

namespace engine {

void Console::print(std::string_view line) {
    if (echo_) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (capturing_) lines_.emplace_back(line);
    if (observer_) observer_(line);
}

void Console::capture(bool echo) {
    capturing_ = true;
    echo_ = echo;
}

std::vector<std::string> Console::take() {
    std::vector<std::string> out;
    // The swap leaves lines_ empty while capturing goes on.
    out.swap(lines_);
    return out;
}

bool Console::contains(std::string_view needle) const {
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace engine
