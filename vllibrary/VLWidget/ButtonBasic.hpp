#pragma once
// VLWidget.ButtonBasic: the basic look (ButtonBaseBasic) with the touch-area core over it.
#include <memory>

#include "vllibrary/VLWidget/ButtonBaseBasic.hpp"

namespace vl {

// `ButtonBasic.new`: the look, then VLButton.addFeaturesTo(look, look.config).
std::shared_ptr<ButtonBaseBasic> newButtonBasic(engine::App& app, std::shared_ptr<ButtonBasicConfig> config);

class ButtonBasicModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ButtonBasicModule);
    std::string typeName() const override { return "ButtonBasic"; }
};

}  // namespace vl
