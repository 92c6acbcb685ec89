/*
 * Builds a row of two-image markers and switches each between its pictures so that a number reads
 * as lit markers. Options go from the module's function to create, which makes and places the
 * markers and then applies the starting level through setLevel, the route later changes take too.
 * Each marker is held twice, as a child of the group and in markers_, which setLevel walks by
 * index, so the order in markers_ must stay the order along the row.
 */
#include "vllibrary/VLLevelIndicator.hpp"

#include <algorithm>
#include <string>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

void LevelMarkerImages::schema(Schema<LevelMarkerImages>& s) {
    s.field("emptyImage", &LevelMarkerImages::emptyImage).field("fullImage", &LevelMarkerImages::fullImage);
}

void LevelIndicatorOffset::schema(Schema<LevelIndicatorOffset>& s) {
    using O = LevelIndicatorOffset;
    s.field("x", &O::x).field("y", &O::y).field("width", &O::width).field("height", &O::height);
}

void LevelIndicatorOptions::schema(Schema<LevelIndicatorOptions>& s) {
    using O = LevelIndicatorOptions;
    s.field("levels", &O::levels).field("offset", &O::offset).field("initialLevel", &O::initialLevel);
}

void LevelMarker::setFull(bool full) {
    fullImage_->setVisible(full);
    emptyImage_->setVisible(!full);
}

std::shared_ptr<LevelIndicator> LevelIndicator::create(engine::App& app, Options o) {
    auto indicator = std::shared_ptr<LevelIndicator>(new LevelIndicator());
    const double n = static_cast<double>(o.levels.size());
    // The floor of 1 keeps a single marker (n - 1 = 0) from dividing by zero. Four markers with a
    // width of 90 have 3 steps of 30 and stand at 0, 30, 60 and 90.
    const double steps = std::max(1.0, n - 1);
    // Presence decides, not size: a given width of 0 puts the markers on one x, and offset.x is
    // ignored.
    const double dx = o.offset.width ? *o.offset.width / steps : o.offset.x;
    const double dy = o.offset.height ? *o.offset.height / steps : o.offset.y;
    for (std::size_t i = 0; i < o.levels.size(); ++i) {
        auto image = [&](const ImageParams& params, const char* which) {
            auto made = VLStyle::newImage(app, params);
            if (!made)
                throw Error(std::string("ERROR : VLLevelIndicator : newDiscreteIndicator - ") + which + " of marker " +
                            std::to_string(i + 1) + " could not be made");
            made->setPosition(0, 0);
            return made;
        };
        auto marker = std::shared_ptr<LevelMarker>(new LevelMarker());
        marker->emptyImage_ = image(o.levels[i].emptyImage, "emptyImage");
        marker->insert(marker->emptyImage_);
        marker->fullImage_ = image(o.levels[i].fullImage, "fullImage");
        marker->insert(marker->fullImage_);
        marker->setPosition(static_cast<double>(i) * dx, static_cast<double>(i) * dy);
        indicator->insert(marker);
        indicator->markers_.push_back(marker);
    }
    // Has to follow the loop, because setLevel clamps to the number of markers made so far. With
    // no levels the default initial level of 1 becomes 0.
    indicator->setLevel(o.initialLevel);
    return indicator;
}

void LevelIndicator::setLevel(double level) {
    level_ = std::clamp(level, 0.0, static_cast<double>(markers_.size()));
    // A fraction is kept in level_ but lights nothing: 2.5 of 4 fills markers 1 and 2, since 3 <=
    // 2.5 fails, and level() still returns 2.5.
    for (std::size_t i = 0; i < markers_.size(); ++i) markers_[i]->setFull(static_cast<double>(i + 1) <= level_);
}

void LevelMarker::bind(Binder<LevelMarker>& b) {
    b.name("VLLevelIndicator")
        .include<engine::Group>()
        .method("setFull", &LevelMarker::setFull)
        .property("emptyImage", [](const LevelMarker& m) { return m.emptyImage(); })
        .property("fullImage", [](const LevelMarker& m) { return m.fullImage(); });
}

void LevelIndicator::bind(Binder<LevelIndicator>& b) {
    b.name("VLLevelIndicator")
        .include<engine::Group>()
        .method("setLevel", &LevelIndicator::setLevel)
        .property("markers", [](const LevelIndicator& l) { return l.markers(); });
}

void LevelIndicatorModule::bind(Binder<LevelIndicatorModule>& b) {
    b.name("VLLevelIndicator").function("newDiscreteIndicator", [](LevelIndicatorModule& m, const LevelIndicatorOptions& o) {
        return m.newDiscreteIndicator(o);
    });
}

VL_REGISTER_MODULE(modules::VLLevelIndicator, moduleValue<LevelIndicatorModule>);

}  // namespace vl
