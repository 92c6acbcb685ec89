#pragma once
// VLWidget.ButtonOld: the style-record look (ButtonBaseOld) with the touch-area core over it;
// the content screens' keys, choices, arrows and close buttons are made of it.
#include <memory>

#include "vllibrary/VLWidget/ButtonBaseOld.hpp"

namespace vl {

// `ButtonOld.new`: the look, then VLButton.addFeaturesTo(look, look.config).
std::shared_ptr<ButtonBaseOld> newButtonOld(engine::App& app, std::shared_ptr<ButtonOldConfig> config);

class ButtonOldModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ButtonOldModule);
    std::string typeName() const override { return "ButtonOld"; }
};

}  // namespace vl
