/*
 * Forwards body lookups to the physics world and sound requests to the app's audio service; a null
 * sound is ignored, and the service's results are discarded.
 */
#include "game/Screens/ScreenGame/RunObjects.hpp"

#include "engine/App.hpp"
#include "engine/display/DisplayObject.hpp"

namespace game {

std::shared_ptr<engine::Body> bodyOf(const engine::DisplayObject& object) {
    return engine::PhysicsWorld::bodyOf(object);
}

void playGameSound(engine::App& app, const vl::SoundInfoPtr& sound, double volume, double pitch) {
    if (sound) (void)app.get<vl::VLAudio>().playSound(sound, volume, pitch);
}

void stopGameSound(engine::App& app, const vl::SoundInfoPtr& sound) {
    if (sound) (void)app.get<vl::VLAudio>().stopSound(sound);
}

}  // namespace game
