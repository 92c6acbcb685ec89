#pragma once
// VLLevelIndicator: a row of discrete markers, each showing an empty or a full image, of which
// the first `level` are full; the shop's upgrade cells show a power-up's level with one (four
// markers 30 units apart, "upgrade_bullet_off" and "upgrade_bullet_on").
//
// Marker i (from 1) stands at (i - 1) steps from the group's origin; a step is `offset.x` and
// `offset.y`, or, when `offset.width` (`height`) is given, that distance between the first and the
// last marker shared out: width / max(1, n - 1). setLevel clamps to 0 .. n.
#include <memory>
#include <optional>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLStyle.hpp"

namespace engine {
class App;
}

namespace vl {

struct LevelMarkerImages {
    ImageParams emptyImage{}, fullImage{};
    static void schema(Schema<LevelMarkerImages>& s);
};
struct LevelIndicatorOffset {
    double x = 0, y = 0;
    std::optional<double> width{}, height{};
    static void schema(Schema<LevelIndicatorOffset>& s);
};
struct LevelIndicatorOptions {
    std::vector<LevelMarkerImages> levels{};
    LevelIndicatorOffset offset{};
    double initialLevel = 1;
    static void schema(Schema<LevelIndicatorOptions>& s);
};

// A marker: the empty image, and the full image above it, both at its origin.
class LevelMarker : public engine::Group {
public:
    VL_BOUND(LevelMarker);
    std::string typeName() const override { return "levelMarker"; }
    void setFull(bool full);
    bool isFull() const { return fullImage_->isVisible(); }
    const engine::DisplayObjectPtr& emptyImage() const { return emptyImage_; }
    const engine::DisplayObjectPtr& fullImage() const { return fullImage_; }

private:
    friend class LevelIndicator;
    LevelMarker() = default;
    engine::DisplayObjectPtr emptyImage_, fullImage_;
};

class LevelIndicator : public engine::Group {
public:
    using Options = LevelIndicatorOptions;
    // `newDiscreteIndicator`. Raises "ERROR : VLLevelIndicator : newDiscreteIndicator - <emptyImage|
    // fullImage> of marker <i> could not be made" for an image it cannot make.
    static std::shared_ptr<LevelIndicator> create(engine::App& app, Options options = {});
    VL_BOUND(LevelIndicator);
    std::string typeName() const override { return "levelIndicator"; }

    // Markers 1 .. level full, the others empty.
    void setLevel(double level);
    double level() const { return level_; }
    const std::vector<std::shared_ptr<LevelMarker>>& markers() const { return markers_; }

private:
    LevelIndicator() = default;
    std::vector<std::shared_ptr<LevelMarker>> markers_;
    double level_ = 0;
};

// The module "vllibrary.VLLevelIndicator": `newDiscreteIndicator(params)`.
class LevelIndicatorModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(LevelIndicatorModule);
    std::string typeName() const override { return "VLLevelIndicator"; }
    std::shared_ptr<LevelIndicator> newDiscreteIndicator(LevelIndicatorOptions options = {}) const {
        return LevelIndicator::create(app(), std::move(options));
    }
};

}  // namespace vl
