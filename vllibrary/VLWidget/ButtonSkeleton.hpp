#pragma once
// VLWidget.ButtonSkeleton: the skeletal look (ButtonBaseSkeleton) with the touch-area core over
// it. Nothing in the game loads it; it needs the skeletal-animation runtime.
#include <memory>

#include "vllibrary/VLWidget/ButtonBaseSkeleton.hpp"

namespace vl {

// `ButtonSkeleton.new`: the look, then VLButton.addFeaturesTo(look, look.config).
std::shared_ptr<ButtonBaseSkeleton> newButtonSkeleton(engine::App& app, std::shared_ptr<ButtonSkeletonConfig> config);

class ButtonSkeletonModule : public ModuleObject {
public:
    explicit ButtonSkeletonModule(engine::App& app);
    VL_BOUND(ButtonSkeletonModule);
    std::string typeName() const override { return "ButtonSkeleton"; }
};

}  // namespace vl
