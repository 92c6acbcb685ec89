/*
 * Gives the current style factories their earlier behaviour, mostly by changing the parameters and
 * then calling the base factory. The text changes are made in the bound functions, so C++ callers
 * of the inherited text factories do not get them. The style sheet look-up, the gradient and the
 * level bar are changed in the class itself.
 */
#include "vllibrary/old/VLStyle-v1.hpp"

#include "engine/App.hpp"
#include "engine/display/Shapes.hpp"
#include "vllibrary/VLUtil.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"

namespace vl {

namespace {
// What the older text factories read of the text members: a reference point, no anchors, no
// translation, one colour.
template <class P>
P legacyText(P p) {
    // The record was taken by value, so the caller's own copy keeps its settings.
    p.anchorX = p.anchorY = 0.5;
    p.localize = false;
    p.labelOptions = {};
    p.colorForCharacter = {};
    return p;
}
}  // namespace

Value StyleModuleV1::getStyleSheet(const Value& styleSheet, std::string_view styleType) {
    // Anything but a name or a record, nothing included, means the default sheet, where a missing
    // category is an error.
    if (styleSheet.isString() || styleSheet.isTable()) return StyleModule::getStyleSheet(styleSheet, styleType);
    const Value sheet = defaultStyleSheet();
    const Value category = sheet.isTable() ? sheet.get(std::string(styleType)) : Value();
    if (!category.isTable())
        throw Error("ERROR : VLStyle : getStyleSheet - default style sheet " + injectiveToString(sheet) +
                    " has the value " + injectiveToString(category) + " in the field " + std::string(styleType) +
                    ", expected a table instead");
    return category;
}

std::shared_ptr<engine::Rect> StyleModuleV1::newGradient(GradientParams params) {
    if (params.style.absent()) params.style = 1;
    auto rect = StyleModule::newGradient(params);
    // Half the size as the centre puts the corner at the parent's origin: a 200 by 100 rectangle
    // goes to (100, 50).
    rect->setPosition(rect->contentWidth() / 2, rect->contentHeight() / 2);
    return rect;
}

std::shared_ptr<LevelBar> StyleModuleV1::newLevelBar(LevelBarParams params) {
    params.animateInitialPercent = true;
    return StyleModule::newLevelBar(params);
}

void StyleModuleV1::bind(Binder<StyleModuleV1>& b) {
    using M = StyleModuleV1;
    // The two empty constants at the end hide inherited factories the earlier form did not have.
    b.name("VLStyle-v1")
        .include<StyleModule>()
        .function("newText", [](M& m, const TextParams& p) { return m.newText(legacyText(p)); })
        .function("newMultilineText", [](M& m, const TextParams& p) { return m.newMultilineText(legacyText(p)); })
        .function("newAlignedText", [](M& m, const TextParams& p) { return m.newAlignedText(legacyText(p)); })
        .function("newUpdatableText",
                  [](M& m, const UpdatableTextStyleParams& p) { return m.newUpdatableText(legacyText(p)); })
        .function("newGradient", [](M& m, const GradientParams& p) { return m.newGradient(p); })
        .function("newLevelBar", [](M& m, const LevelBarParams& p) { return m.newLevelBar(p); })
        .constant("newLineSpacedText", Value())
        .constant("newTiledTexturedImage", Value());
}

VL_REGISTER_MODULE(modules::old::VLStyle_v1, moduleValue<StyleModuleV1>);

}  // namespace vl
