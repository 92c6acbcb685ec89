#pragma once
// URL openers for NativeUi::setUrlOpener.
// desktopUrlOpener: hands an http(s) address to the desktop's opener: xdg-open started with
//   posix_spawnp and an argument vector (no shell; the address is one argument and nothing of
//   it is executed); any other address is refused.
// RecordingUrlOpener: tests and CI; records what it was handed and answers as told.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/NativeUi.hpp"

namespace engine {

UrlOpener desktopUrlOpener();

class RecordingUrlOpener {
public:
    // The opener to install; it records into this object while it lives.
    UrlOpener opener();
    const std::vector<std::string>& opened() const { return state_->opened; }
    void setAnswer(bool answer) { state_->answer = answer; }

private:
    struct State {
        std::vector<std::string> opened;
        bool answer = true;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
