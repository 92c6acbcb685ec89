/*
 * Scrolls a strip of images built from a ring of slots, creating and removing the images as they
 * cross the screen. A script's parameter record is turned into typed parameters, which create()
 * checks and normalises before initialize() lays out the ring. After that the owner calls
 * moveBackground() once per step; it fills empty slots, empties those whose image has left, and
 * shifts the rest. Layout and stepping share slots_, the direction in sense_ and the screen edges
 * taken at construction. Each image is placed from its neighbour's position, half extents and
 * drawn offsets.
 */
#include "vllibrary/VLMovingBackground.hpp"

#include <cmath>
#include <utility>
#include <variant>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSheetInfo.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace vl {

namespace {
// Half the extent after scaling. The placement and edge tests add it on both sides of x or y, so
// they take an image's position to be its centre.
double halfWidth(const engine::DisplayObject& o) { return o.width() * o.xScale() / 2; }
double halfHeight(const engine::DisplayObject& o) { return o.height() * o.yScale() / 2; }
}  // namespace

// Leaves the ring empty; create() must set the infos and the sense and then call initialize()
// before the object is of use.
MovingBackground::MovingBackground(engine::App& app) : app_(app), screen_(screenGeometry(app)) {}

std::shared_ptr<MovingBackground> MovingBackground::create(engine::App& app, Params params) {
    if (params.images.empty()) throw Error("list of images is empty");
    // Exactly one component must be non-zero: {0, 0} and {3, 4} both raise, while {0, -5} passes.
    if ((params.sense.x == 0) == (params.sense.y == 0)) throw Error("Sense must be either vertical or horizontal");
    auto bg = std::make_shared<MovingBackground>(app);
    bg->infos_ = std::move(params.images);
    // Normalising keeps the velocity the distance moved per step. {0, -5} has length 5 and becomes
    // {0, -1}, with sign_ -1.
    const double length = std::hypot(params.sense.x, params.sense.y);
    bg->sense_ = {params.sense.x / length, params.sense.y / length};
    bg->sign_ = (bg->sense_.x < 0 || bg->sense_.y < 0) ? -1 : 1;
    bg->velocity_ = params.velocity;
    // Must come last: the layout reads infos_ and, through vertical(), sense_.
    bg->initialize();
    return bg;
}

void MovingBackground::setVelocity(double velocity) {
    // Old and new velocity of opposite signs give a negative product: 2 to -3 gives -6 and flips
    // the side, 2 to 5 gives 10 and keeps it. sense_ itself is not changed.
    if (velocity * velocity_ < 0) sign_ = -sign_;
    velocity_ = velocity;
}

// The first form that is complete wins, so a file without a width or height falls through to the
// next one. Every failure raises before slot.image is assigned, so the slot keeps its former
// state.
void MovingBackground::makeImage(Slot& slot) {
    const MovingBackgroundImage& info = infos_[slot.info];
    engine::DisplayObjectPtr image;
    if (!info.file.empty() && info.width && info.height) {
        image = engine::Image::create(app_, info.file, *info.width, *info.height);
        if (image) image->setAnchor(0.5, 0.5);
    } else if (info.imageSheet && info.sheetInfo && !info.imageName.empty()) {
        image = imageFromImageSheet(app_, info.imageSheet, *info.sheetInfo, info.imageName);
        if (image) image->setAnchor(0.5, 0.5);
    } else if (info.newImage) {
        // A builder's image keeps its own anchor, unlike the two forms above; the placement still
        // treats its position as the centre.
        image = info.newImage();
    } else {
        throw Error("ERROR: VLMovingBackground - Images info not provided correctly");
    }
    if (!image) throw Error("ERROR: VLMovingBackground - Images info not provided correctly");
    auto draw = [this](const MovingBackgroundOffset& o) {
        // A range of 10 to 20 with a random value of 0.25 gives 12.5. A fixed offset has max equal
        // to min and takes no random number.
        return o.max > o.min ? o.min + (o.max - o.min) * app_.random().real() : o.min;
    };
    slot.image = std::move(image);
    slot.offsetX = draw(info.offsetX);
    slot.offsetY = draw(info.offsetY);
    slot.image->setField("offsetX", slot.offsetX);
    slot.image->setField("offsetY", slot.offsetY);
}

bool MovingBackground::infoToImage(std::size_t index) {
    Slot& slot = slots_[index];
    makeImage(slot);
    engine::DisplayObject& image = *slot.image;
    // The very first image follows a slot left empty on purpose, so it has no predecessor here and
    // goes to the screen's edge.
    const Slot* prev = index > 0 && slots_[index - 1].image ? &slots_[index - 1] : nullptr;
    if (vertical()) {
        // The gap comes from the previous slot's offset, not this one's. With the previous image
        // at y 400, offset 10 and half heights 50 and 30, the new y is 400 - 90 = 310.
        if (prev)
            image.setY(prev->image->y() - (prev->offsetY + halfHeight(*prev->image) + halfHeight(image)));
        else
            image.setY(screen_.screenBottom - halfHeight(image));
        image.setX(screen_.centerX);
    } else {
        if (prev)
            image.setX(prev->image->x() - (prev->offsetX + halfWidth(*prev->image) + halfWidth(image)));
        else
            image.setX(screen_.screenRight - halfWidth(image));
        image.setY(screen_.centerY);
    }
    insert(slot.image);
    return isOut(image);
}

// Keeps the slot count a multiple of n and the info of slot k equal to k % n, so stepping from the
// last slot round to the first continues the order of infos.
void MovingBackground::initialize() {
    const std::size_t n = infos_.size();
    slots_.resize(n);
    for (std::size_t i = 0; i < n; ++i) slots_[i].info = i;
    std::size_t current = 0;
    // The strip's leading edge after each whole cycle of infos: a cycle that does not move it on
    // (images without extent along the axis, or offsets that cancel it) would never leave the
    // screen.
    auto edge = [this](const engine::DisplayObject& o) { return vertical() ? o.y() : o.x(); };
    std::optional<double> cycleStart;
    std::size_t placed = 0;
    for (;;) {
        slots_.push_back({current, {}, 0, 0});
        current = (current + 1) % n;
        // The image that ends the loop, the first one out of the screen, stays in its slot and in
        // the group.
        if (infoToImage(slots_.size() - 1)) break;
        if (++placed % n == 0) {
            const double now = edge(*slots_.back().image);
            // The strip grows towards smaller coordinates, so each cycle must end lower than the
            // one before. The first cycle only records its edge. The negated test also refuses a
            // NaN position.
            if (cycleStart && !(now < *cycleStart))
                throw Error("ERROR: VLMovingBackground - images do not advance the strip");
            cycleStart = now;
        }
    }
    // Completes the cycle. With three infos and a stop after info 0, infos 1 and 2 are added; a
    // stop after info 2 adds a whole further cycle, since the body runs at least once.
    do {
        slots_.push_back({current, {}, 0, 0});
        current = (current + 1) % n;
    } while (current != 0);
}

bool MovingBackground::isOut(const engine::DisplayObject& image) const {
    // Image positions are relative to the group, so the group's own position is added to compare
    // with the screen edges. With a right edge of 320 and a half width of 50, an image is out from
    // x 370 on.
    const double x = image.x() + this->x(), y = image.y() + this->y();
    const double hw = halfWidth(image), hh = halfHeight(image);
    return x >= screen_.screenRight + hw || x <= screen_.screenLeft - hw || y <= screen_.screenTop - hh ||
           y >= screen_.screenBottom + hh;
}

bool MovingBackground::hasGapBehind(const engine::DisplayObject& image) const {
    const double hw = halfWidth(image), hh = halfHeight(image);
    // Tests the edge that leads along the sense. With a top of 0 and a half height of 50, an image
    // moving down qualifies from y -50, so its successor is made while its own trailing edge may
    // still be outside.
    return (sense_.x > 0 && image.x() + hw >= screen_.screenLeft) || (sense_.x < 0 && image.x() - hw <= screen_.screenRight) ||
           (sense_.y > 0 && image.y() + hh >= screen_.screenTop) || (sense_.y < 0 && image.y() - hh <= screen_.screenBottom);
}

void MovingBackground::moveBackground(std::optional<double> velocity) {
    // Set first, so that a change of direction already decides which neighbour is used in this
    // step.
    if (velocity) setVelocity(*velocity);
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = slots_[i];
        if (!slot.image) {
            // Adding count before subtracting avoids unsigned wrap-around: with 8 slots, slot 0
            // gets neighbour 7. In the other direction slot 7 gets neighbour 0.
            const std::size_t p = sign_ > 0 ? (i + count - 1) % count : (i + 1) % count;
            const Slot& prev = slots_[p];
            if (prev.image && !isOut(*prev.image) && hasGapBehind(*prev.image)) {
                makeImage(slot);
                engine::DisplayObject& image = *slot.image;
                const engine::DisplayObject& against = *prev.image;
                if (vertical()) {
                    // sign_ picks the side. With the neighbour at y 100, offset 10 and both half
                    // heights 50, the image goes to -10 for sign 1 and to 210 for sign -1.
                    image.setY(against.y() - sign_ * (prev.offsetY + halfHeight(against) + halfHeight(image)));
                    image.setX(screen_.centerX + prev.offsetX);
                } else {
                    image.setX(against.x() - sign_ * (prev.offsetX + halfWidth(against) + halfWidth(image)));
                    image.setY(screen_.centerY + prev.offsetY);
                }
                insert(slot.image);
            }
        } else if (isOut(*slot.image)) {
            // The image is taken out of the group before the pointer is dropped, as the group
            // would otherwise go on showing it. The slot is refilled in a later step at the
            // earliest.
            slot.image->removeSelf();
            slot.image.reset();
        }
        if (slot.image) slot.image->translate(velocity_ * sense_.x, velocity_ * sense_.y);
    }
}

void MovingBackground::bind(Binder<MovingBackground>& b) {
    b.name("VLMovingBackground")
        .include<engine::Group>()
        .method("setVelocity", &MovingBackground::setVelocity)
        .method("moveBackground", &MovingBackground::moveBackground)
        .property("velocity", &MovingBackground::velocity);
}

// ---- the module ----

namespace {

// An offset: a number, or a range {min, max}.
struct OffsetRange {
    double min = 0, max = 0;
    static void schema(Schema<OffsetRange>& s) { s.field("min", &OffsetRange::min).field("max", &OffsetRange::max); }
};
using Offset = std::variant<double, OffsetRange>;
MovingBackgroundOffset offsetOf(const Offset& v) {
    if (const double* fixed = std::get_if<double>(&v)) return MovingBackgroundOffset::fixed(*fixed);
    const auto& range = std::get<OffsetRange>(v);
    return {range.min, range.max};
}

// One image info record; its builder is called with the record.
struct ImageRecord {
    MovingBackgroundImage image{};
    // Kept apart from image.newImage because this builder takes the record as an argument, while
    // the typed one takes none; fromRecord() joins the two.
    std::function<Value(const Value&)> newImage{};
    static void schema(Schema<ImageRecord>& s) {
        using R = ImageRecord;
        using I = MovingBackgroundImage;
        s.field("file", &R::image, &I::file).field("width", &R::image, &I::width).field("height", &R::image, &I::height);
        s.field("imageSheet", &R::image, &I::imageSheet);
        s.field<std::shared_ptr<const SheetInfo>>("sheetInfo", [](R& r, std::shared_ptr<const SheetInfo> info) {
            r.image.sheetInfo = std::move(info);
        });
        s.field("imageName", &R::image, &I::imageName).field("newImage", &R::newImage);
        s.field<Offset>("offsetX", [](R& r, const Offset& o) { r.image.offsetX = offsetOf(o); });
        s.field<Offset>("offsetY", [](R& r, const Offset& o) { r.image.offsetY = offsetOf(o); });
    }
};

// Starts at {0, 0}, which create() refuses, whereas the typed MovingBackgroundSense starts at {0,
// 1}.
struct SenseRecord {
    double x = 0, y = 0;
    static void schema(Schema<SenseRecord>& s) { s.field("x", &SenseRecord::x).field("y", &SenseRecord::y); }
};
struct ParamsRecord {
    std::vector<Value> images{};
    SenseRecord sense{};
    double velocity = 0;
    static void schema(Schema<ParamsRecord>& s) {
        s.field("images", &ParamsRecord::images).field("sense", &ParamsRecord::sense).field("velocity", &ParamsRecord::velocity);
    }
};

std::shared_ptr<MovingBackground> fromRecord(engine::App& app, const Value& params, const Where& where) {
    const auto record = schemaOf<ParamsRecord>().read(params, where);
    MovingBackgroundParams p;
    for (const auto& info : record.images) {
        auto r = fromValue<ImageRecord>(info.isTable() ? info : Value(), where);
        // An info without a builder leaves newImage empty, so makeImage() can tell that this form
        // is not offered. The closure keeps the record, as the builder is called anew for every
        // image; a null result makes makeImage() raise.
        if (auto builder = std::move(r.newImage))
            r.image.newImage = [builder, info] { return objectOf<engine::DisplayObject>(builder(info)); };
        p.images.push_back(std::move(r.image));
    }
    p.sense = {record.sense.x, record.sense.y};
    p.velocity = record.velocity;
    auto bg = MovingBackground::create(app, std::move(p));
    // The caller's sense record is normalised in place.
    if (const Value sense = params.isTable() ? params.get("sense") : Value(); sense.isTable()) {
        // Written only after create() has succeeded, so a raised error leaves the caller's record
        // as it was. A sense of {0, -5} reads {0, -1} afterwards.
        sense.set("x", bg->sense().x);
        sense.set("y", bg->sense().y);
    }
    return bg;
}

}  // namespace

MovingBackgroundModule::MovingBackgroundModule(engine::App& app) : ModuleObject(app) {}

void MovingBackgroundModule::bind(Binder<MovingBackgroundModule>& b) {
    b.name("VLMovingBackground").function("new", &fromRecord);
}

VL_REGISTER_MODULE(modules::VLMovingBackground, moduleValueAsGlobal<MovingBackgroundModule>("VLMovingBackground"));

}  // namespace vl
