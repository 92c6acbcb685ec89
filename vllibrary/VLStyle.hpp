#pragma once
// VLStyle: the style-sheet factories. So far only `newImage` is built (the power bar draws
// with it); the module registers no value until its factories are here, so the start-up step
// that binds the global VLStyle still finds it absent.
#include <functional>
#include <optional>
#include <string>

#include "engine/Value.hpp"
#include "engine/display/Geometry.hpp"
#include "engine/display/Image.hpp"

namespace engine {
class App;
}

namespace vl {

// An image params record.
struct ImageParams {
    // With a sheet and its data, `name` is a frame of the sheet.
    engine::ImageSheetPtr imageSheet{};
    Value sheetInfo{};  // the sheet's data record: its `frameIndex` maps frame names to numbers
    // The frame's name, or else the image file's (in the resources).
    std::string name{};
    // A file image's size; absent: its natural size.
    std::optional<double> width{}, height{};
    std::optional<engine::Color> color{};  // tints the image
    double rotation = 0;                   // degrees
    // A builder given instead of the fields above: called, and its result is the image.
    std::function<engine::DisplayObjectPtr()> builder{};
};

namespace VLStyle {

// The image of `params`. A frame the sheet lacks raises "ERROR : VLStyle : newImage - cant
// find image <name>"; a missing image file gives nullptr.
engine::DisplayObjectPtr newImage(engine::App& app, const ImageParams& params);

}  // namespace VLStyle
}  // namespace vl
