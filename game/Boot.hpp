#pragma once
// The game's start: what the entry script does once the App exists (load the vocabulary and
// configuration, boot the library, enter the first scene). A build in which two modules claim
// one name does not start (vl::Error naming them).
namespace engine {
class App;
}

namespace game {

void boot(engine::App& app);

}  // namespace game
