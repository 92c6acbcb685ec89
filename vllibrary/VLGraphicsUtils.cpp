/*
 * Applies a paint or a blend mode across display objects and exposes both to dynamic callers. The
 * paint functions share one recursive walk that differs only in whether texts are skipped, while
 * the blend mode goes a single level down. The module's functions turn dynamic arguments into a
 * paint or mode first and do nothing for a null object.
 */
#include "vllibrary/VLGraphicsUtils.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl::graphics {

namespace {
using Kind = engine::DisplayObject::Kind;

void fillTree(engine::DisplayObject& o, const engine::Paint& paint, bool skipTexts) {
    // Tested before the group case, so it covers both a text met in the walk and a text passed in
    // as the root.
    if (skipTexts && o.kind() == Kind::Text) return;
    if (o.kind() != Kind::Group) {
        o.setFill(paint);
        return;
    }
    // A copy of the list: a paint never changes the tree, but a listener might.
    const auto children = static_cast<engine::Group&>(o).children();
    for (const auto& c : children) fillTree(*c, paint, skipTexts);
}
}  // namespace

void setGroupFillColor(engine::DisplayObject& object, const engine::Paint& paint) { fillTree(object, paint, false); }

void setGroupFillColorNoText(engine::DisplayObject& object, const engine::Paint& paint) { fillTree(object, paint, true); }

void setGroupBlendMode(engine::DisplayObject& object, engine::BlendMode mode) {
    if (object.kind() != Kind::Group) {
        object.setBlendMode(mode);
        return;
    }
    // Iterates over a copy because a child's own setBlendMode function may add or remove children
    // of this group.
    const auto children = static_cast<engine::Group&>(object).children();
    for (const auto& c : children) {
        // The child's own function receives the child itself and the mode's name as text, not the
        // enumerator.
        const Value own = c->getField("setBlendMode");
        if (own.isFunction())
            own.call({Value(c), Value(engine::blendModeName(mode))});
        else
            c->setBlendMode(mode);
    }
}

}  // namespace vl::graphics

namespace vl {

namespace {
// A colour in the engine's argument forms: gray, (gray, alpha), (r, g, b) or (r, g, b, a).
engine::Paint paintOf(const Args& a, const Where& where) {
    auto n = [&](std::size_t i) { return fromValue<double>(a[i], where, "colour"); };
    // The count alone picks the form, and a missing alpha becomes 1: (0.5, 0.2) is gray 0.5 at
    // alpha 0.2, while (1, 0, 0) is opaque red.
    switch (a.size()) {
        case 1: return engine::Color{n(0), n(0), n(0), 1};
        case 2: return engine::Color{n(0), n(0), n(0), n(1)};
        case 3: return engine::Color{n(0), n(1), n(2), 1};
        case 4: return engine::Color{n(0), n(1), n(2), n(3)};
        default: throw Error(where.error("expected a colour of 1 to 4 numbers"));
    }
}
}  // namespace

void GraphicsUtilsModule::bind(Binder<GraphicsUtilsModule>& b) {
    b.name("VLGraphicsUtils")
        .function("setGroupFillColor",
                  [](engine::DisplayObjectPtr o, const Where& w, Args colour) {
                      if (o) graphics::setGroupFillColor(*o, paintOf(colour, w));
                  })
        .function("setGroupFillColorNoText",
                  [](engine::DisplayObjectPtr o, const Where& w, Args colour) {
                      if (o) graphics::setGroupFillColorNoText(*o, paintOf(colour, w));
                  })
        .function("setGroupBlendMode", [](engine::DisplayObjectPtr o, const std::string& name, const Where& w) {
            auto mode = engine::blendModeFromName(name);
            // The name is checked before the object, so an unknown mode raises even when the
            // object is null; a colour, by contrast, is read only when there is an object to
            // paint.
            if (!mode) throw Error(w.error("no blend mode '" + name + "'"));
            if (o) graphics::setGroupBlendMode(*o, *mode);
        });
}

VL_REGISTER_MODULE(modules::VLGraphicsUtils, moduleValue<GraphicsUtilsModule>);

}  // namespace vl
