#pragma once
// The print sink: every console line of the system goes through one Console, owned by the App.
// Lines go to standard output unless captured; tests capture and assert on them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Console {
public:
    // Prints one line (a trailing newline is added on output, never stored).
    void print(std::string_view line);
    // Starts keeping lines (and, when `echo` is false, stops writing them to stdout).
    void capture(bool echo = false);
    // Lines kept since capture() or the last take().
    const std::vector<std::string>& lines() const { return lines_; }
    // Returns the kept lines and forgets them.
    std::vector<std::string> take();
    // True when some kept line contains `needle`.
    bool contains(std::string_view needle) const;
    // An extra observer of every line (the logger and debug overlays use it).
    void setObserver(std::function<void(std::string_view)> observer) { observer_ = std::move(observer); }

private:
    bool capturing_ = false;
    bool echo_ = true;
    std::vector<std::string> lines_;
    std::function<void(std::string_view)> observer_;
};

}  // namespace engine
