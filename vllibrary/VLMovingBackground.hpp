#pragma once
// VLMovingBackground: a display group scrolling an endless strip of images along one axis. The
// images of a list follow each other in a ring, each placed against the one before it; images
// are made as they are needed and dropped once they leave the screen.
//
// The list given is extended at construction into the ring of slots: starting with the first
// info, infos are appended and their images placed (the first with its bottom, or right, edge
// on the screen's edge, each next one above, or left of, the one before) until an image lies
// out of the screen; then the infos from the current one to the last are appended, so the list
// ends with the last info. The first N slots (N infos given) stay empty.
//
// One step (moveBackground): for each slot in order, an empty slot whose neighbour against the
// direction of motion holds an image that is on screen and has a gap behind it gets the image of
// its info, placed against that neighbour; an image out of the screen is removed; whatever image
// the slot holds moves by the velocity along the sense. A velocity of the opposite sign flips
// the side on which new images are made.
//
// Screen edges come from vl::screenGeometry when the background is made. An image is out of the
// screen when it lies beyond an edge by at least its half extent (touching from outside counts).
//
// Images must advance the strip: an image list whose images (with their offsets) do not move
// the strip along in a whole cycle is refused instead of filling the screen forever.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Image.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace engine {
class App;
}

namespace vl {

class SheetInfo;

// An offset: a fixed number, or a range [min, max) drawn from anew for every image made.
struct MovingBackgroundOffset {
    double min = 0, max = 0;
    static MovingBackgroundOffset fixed(double v) { return {v, v}; }
};

// One image of the strip: a file at a size, a sheet frame, or a builder (tried in this order).
struct MovingBackgroundImage {
    std::string file{};
    std::optional<double> width{}, height{};
    engine::ImageSheetPtr imageSheet{};
    std::shared_ptr<const SheetInfo> sheetInfo{};
    std::string imageName{};
    std::function<engine::DisplayObjectPtr()> newImage{};
    MovingBackgroundOffset offsetX{}, offsetY{};
};

struct MovingBackgroundSense {
    double x = 0, y = 1;
};

struct MovingBackgroundParams {
    std::vector<MovingBackgroundImage> images{};
    MovingBackgroundSense sense{};
    double velocity = 0;
};

class MovingBackground : public engine::Group {
public:
    using Params = MovingBackgroundParams;
    // Raises "list of images is empty", "Sense must be either vertical or horizontal",
    // "ERROR: VLMovingBackground - Images info not provided correctly" for an info of none of
    // the three forms, and "ERROR: VLMovingBackground - images do not advance the strip".
    static std::shared_ptr<MovingBackground> create(engine::App& app, Params params);
    explicit MovingBackground(engine::App& app);
    std::string typeName() const override { return "movingBackground"; }
    VL_BOUND(MovingBackground);

    void setVelocity(double velocity);
    void moveBackground(std::optional<double> velocity = std::nullopt);

    double velocity() const { return velocity_; }
    int sign() const { return sign_; }
    const MovingBackgroundSense& sense() const { return sense_; }
    // The ring: the info index (0-based into the given list) and the image of every slot.
    std::size_t slotCount() const { return slots_.size(); }
    std::size_t slotInfo(std::size_t slot) const { return slots_.at(slot).info; }
    const engine::DisplayObjectPtr& slotImage(std::size_t slot) const { return slots_.at(slot).image; }

private:
    struct Slot {
        std::size_t info = 0;
        engine::DisplayObjectPtr image{};
        double offsetX = 0, offsetY = 0;
    };
    void initialize();
    // Makes the image of the slot's info (with its drawn offsets) without placing it.
    void makeImage(Slot& slot);
    bool infoToImage(std::size_t slot);
    bool isOut(const engine::DisplayObject& image) const;
    bool hasGapBehind(const engine::DisplayObject& image) const;
    bool vertical() const { return sense_.x == 0; }

    engine::App& app_;
    ScreenGeometry screen_;
    std::vector<MovingBackgroundImage> infos_;
    std::vector<Slot> slots_;
    MovingBackgroundSense sense_;
    int sign_ = 1;
    double velocity_ = 0;
};

// The module "vllibrary.VLMovingBackground" (loading also sets the global of that name):
// `new(params)`, params {images = {info...}, sense = {x, y}, velocity}; an info is {file, width,
// height} or {imageSheet, sheetInfo, imageName} or {newImage = function(info)}, each with
// `offsetX`/`offsetY` as a number or {min, max}. The background's methods: `setVelocity`,
// `moveBackground`.
class MovingBackgroundModule : public ModuleObject {
public:
    explicit MovingBackgroundModule(engine::App& app);
    VL_BOUND(MovingBackgroundModule);
};

}  // namespace vl
