#pragma once
// engine::KeyInput (app.get<engine::KeyInput>()): where hardware keys enter the engine. Each
// press is queued for stage 1 of the next frame as a runtime "key" event
// {name = "key", keyName, phase = "down" | "up"}; a listener returning true handles it.
// The back key ("back") keeps the phone's default: when no listener handles its "up", the
// application closes (the driver stops after the frame), unless that default is turned off.
#include <string>

namespace engine {

class App;

enum class KeyPhase { Down, Up };

class KeyInput {
public:
    explicit KeyInput(App& app) : app_(app) {}
    void queue(const std::string& keyName, KeyPhase phase);
    // The back key's default of closing the application (on by default).
    bool backClosesApp() const { return backCloses_; }
    void setBackClosesApp(bool on) { backCloses_ = on; }

private:
    App& app_;
    bool backCloses_ = true;
};

}  // namespace engine
