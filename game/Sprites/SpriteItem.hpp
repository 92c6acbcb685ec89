#pragma once
// SpriteItem (module "Sprites.SpriteItem", app.get<SpriteItem>()): coins, the golden
// watermelon, the power-ups and the sparkle overlay, from the Items sheet, which it makes when
// it loads, with every item's sequences resolved then. Each item has two sequences: first
// kItemRotateSequence (coins: "coin1" three times, "coin2", "coin3", "coin5" in 700 ms; the
// watermelon: "golden_watermelon1".."5" in 800 ms; both endless) or kItemIdleSequence (a
// power-up's one frame), then kItemCollectSequence (the three explosion frames in 300 ms, once).
// The overlay plays kSparkleOverlaySequence ("sparkle1".."6" in 500 ms, endless).
#include <map>
#include <string>
#include <string_view>

#include "engine/Value.hpp"
#include "engine/display/Sprite.hpp"
#include "game/Constants.hpp"
#include "game/Sprites/SpriteFactory.hpp"

namespace engine {
class App;
}

namespace game {

inline constexpr std::string_view kItemIdleSequence = "kItemIdleSequence";
// The one sequence global whose value is not its name.
inline constexpr std::string_view kItemRotateSequence = "kCoinSequenceRotate";
inline constexpr std::string_view kItemCollectSequence = "kItemCollectSequence";
inline constexpr std::string_view kSparkleOverlaySequence = "kSparkleOverlaySequence";

class SpriteItem : public vl::Object {
public:
    struct Params {
        std::string type{kCoinType1};  // kCoinType1, kCoinType2 or a power-up type
    };

    explicit SpriteItem(engine::App& app);
    std::string typeName() const override { return "SpriteItem"; }

    // A new sprite of the item type; another type raises "ERROR : SpriteItem : new - no item
    // type <type>".
    engine::SpritePtr create(std::string_view type);
    engine::SpritePtr create(const Params& params) { return create(std::string_view(params.type)); }
    engine::SpritePtr create() { return create(Params{}); }
    // A new sparkle overlay.
    engine::SpritePtr newOverlay();

    // The prepared configuration of an item type, or nullptr.
    const sprites::SpriteConfiguration* configuration(std::string_view type) const;

private:
    engine::App& app_;
    std::map<std::string, sprites::SpriteConfiguration, std::less<>> items_;
    sprites::SpriteConfiguration overlay_;
};

}  // namespace game
