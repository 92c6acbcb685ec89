#pragma once
// The birth-year picker's default data, the module
// "vllibrary.VLContents.VLContentYearPicker.VLContentYearPickerDefaultData": {stylesheet}, the
// stylesheet over the picker's two sheets (VLAssets/VLContentYearPicker/: the arrows, the long
// confirm button, the logo, the wheel's base and glass; its own copy of the border tiles) and the
// wheel's mask "VLAssets/VLContentYearPicker/wheel_mask.png". Loading it loads the bitmap font
// "VLkomikatitle". The blue 220 x 310 box under the same frame and header as the parental gate;
// the wheel (`scrollPicker`: entries 80 x 24 in a window from -60 to 70, a 120-unit scroll
// area) at (0, -10), the confirm button at (0, 100), the legal links at (0, 140).
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl::yearPicker {

Value defaultStylesheet(engine::App& app);
Value defaultData(engine::App& app);

}  // namespace vl::yearPicker
