#include "vllibrary/VLStyle.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"

namespace vl::VLStyle {

engine::DisplayObjectPtr newImage(engine::App& app, const ImageParams& params) {
    if (params.builder) return params.builder();
    engine::DisplayObjectPtr image;
    if (params.imageSheet && !params.sheetInfo.isNil()) {
        const Value frame = params.sheetInfo.get("frameIndex").get(params.name);
        if (frame.isNumber() && frame.asNumber() >= 1)
            image = engine::Image::fromFrame(params.imageSheet, static_cast<std::size_t>(frame.asNumber()));
        if (!image) throw Error("ERROR : VLStyle : newImage - cant find image " + params.name);
    } else {
        auto file = engine::Image::create(app, params.name);
        if (file && params.width) file->setWidth(*params.width);
        if (file && params.height) file->setHeight(*params.height);
        image = file;
    }
    if (!image) return nullptr;
    if (params.color) image->setFillColor(params.color->r, params.color->g, params.color->b, params.color->a);
    image->setRotation(params.rotation);
    return image;
}

}  // namespace vl::VLStyle
