#pragma once
// VLStyle: the style engine. Screens build their texts and images from styles of a style sheet:
// a record from category ("text", "background", "gradient", ...) to a map from style id (a
// number, 5 and 5.1 being distinct, or a text such as "Default") to style record. A factory
// names its style by a StyleRef (an id, an inline record or a builder) and, optionally, the sheet
// (a module path or a record); without one the default sheet is used, which is the global
// `configVLStyle` as the first lookup finds it unless configureDefaultStyleSheet set another.
//
// Each factory takes a parameter struct whose members carry the factory's defaults; dynamic
// callers hand records, which convert through the structs' field schemas and are completed in
// place with the defaults (fresh values each time, so a later write through one caller's record
// never reaches the defaults or another caller's record). Values come from the caller first,
// then the style, then the built-in default.
//
// Lookups: getStyle raises or warns with the module's messages ("ERROR : VLStyle : newText -
// Style ID 42 gave rise to non-table style nil"); only shadow lookups allow nothing (an absent
// reference: no shadow; a missing id: a warning). A builder is called at every lookup (values
// here are no resumable sequences, so a builder is never refused as one).
//
// Texts (VLText.hpp): newText and newMultilineText give an engine::Text, or a ShadowText when a
// shadow style applies; newAlignedText never shadows; newUpdatableText counts in ceil(time/tick)
// steps on the virtual clock, the first at once and the last showing the value exactly (each
// step due a tick after the last was planned, so frame-bound timers keep the cadence);
// newLineSpacedText's lines are reused and hidden, never removed. Fonts by name through
// engine::Fonts. With `localize`, newText shows the translation of its label (VLI18n's Text
// format, `labelOptions` its variables) while the caller's record keeps the key, and newImage
// takes the sheet pair of the first locale of the fallback chain whose sheet holds the frame
// (paths only). `colorForCharacter` is honoured by bitmap-font texts; the engine's own texts
// draw in one colour.
//
// Images: a sheet pair (module name, sheet data or a hand-made `frameIndex` record) wins over a
// size; trimmed frames give TrimmedImages unless `usePlainImage`; a name alone warns and gives
// nothing; a builder's result is returned untouched. newTiledImage lays a row, a column or a
// block (the tile-step and tile-image assertions make every line advance); newGradient
// completes an inline style from the white-to-clear default; newBackground is tiled, an image
// or a colour rectangle of the caller's or the style's size; newStateImage shows one
// single-frame sequence per state, named by the state's injectiveToString (from a record,
// `states` maps a state to its frame name); newTiledTexturedImage repeats an image fill per tile
// size and restores the engine's default wrap modes afterwards, also when the record is
// refused; newTiledSprite's sprites play, pause and change sequence together; newParallax makes
// a VLParallax group from a "parallax" style record.
//
// Controls (VLStyleControls.cpp): getButtonParamsForStyle (a deep copy of the style with frame
// numbers, the released frame's untrimmed size, the localised copy for `localize`), newButton
// (the caller's size and label box first; `labelAlign` the caller's alone), newStateButton
// (writes the option records into the caller's record, then raises: no state button control in
// this build yet), newBorder (edges stretched or tiled between their insets, corners at their
// insets, an invisible rectangle giving the full bounds), newHeader, newBox (inset background,
// full-size border, both looked up in the box's own sheet; `inset` completed in the sheet),
// newHolder, newPageMarker, getCellStyle; newScrollView (the widget library's scroll view of its
// style, the screen's bounds unless given) and newTableView (a scroll list of the style's
// orientation with its mask, gaps, borders and header offsets; a table-view style of another
// orientation gives nil).
//
// Level bar (newLevelBar, LevelBar below): a "levelBar" style (`text`, `background`, `fill`,
// `mask`; a dynamic record is completed in place: format "LEVEL %02d", level 1, 0 %, offsets 5
// and -3, minX and maxX 0). The label is a styled text anchored at its right end at the origin;
// the background's left edge lies `xOffset` right of the label's end and its centre `yOffset`
// off the label's centre line (y downward); above it a group clipped by the mask file holds the
// fill at x = minX + p/100 x (maxX - minX). A background, fill or mask that cannot be made stops
// with "ERROR : VLStyle : newLevelBar - Cant find level bar background" (fill, mask), a line
// break and the cause. A fill tweens the fill's x ("kFillTransition", linear) over `timeFactor`
// (12) ms per point risen; a fall arrives at the next frame; a fill that is not animated arrives
// at once, records its percent first and plays no sound. An animated fill's sound (a VLAudio
// record) plays at its volume while it runs and leaves `sounds` when it arrives; pause and resume
// hold and continue the timers, tweens and those sounds; stop leaves `currentPercent` where the
// fill stood. The dynamic face (`levelBar`) takes a request as a number and a callback, or as a
// record whose `callback` is used.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "engine/display/ColorValue.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Fonts.hpp"
#include "engine/display/Geometry.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/widget/Button.hpp"
#include "engine/widget/ScrollView.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLText.hpp"
#include "vllibrary/VLTransitionImproved.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace engine {
class App;
}

namespace vl {

// A style reference: an id (a number or a text), an inline style record, or a builder called at
// every lookup that returns the style record. Absent by default.
struct StyleRef {
    Value value{};                       // an id, a record, or a function value (a dynamic builder)
    std::function<Value()> builder{};    // a C++ builder

    StyleRef() = default;
    StyleRef(int id) : value(static_cast<double>(id)) {}
    StyleRef(double id) : value(id) {}
    StyleRef(const char* id) : value(std::string(id)) {}
    StyleRef(std::string id) : value(std::move(id)) {}
    StyleRef(Value v) : value(std::move(v)) {}
    StyleRef(std::function<Value()> b) : builder(std::move(b)) {}
    bool absent() const { return value.isNil() && !builder; }
};
template <>
struct Convert<StyleRef> {
    static constexpr std::string_view kind = "value";
    static bool fits(const Value&) { return true; }
    static StyleRef from(const Value& v, const Where&) { return StyleRef(v); }
    static Value to(const StyleRef& r) { return r.value; }
};

// An image params record. With `imageSheet` and `sheetInfo` (the sheet pair), `name` is a frame
// of the sheet; without, it is the image file, shown at `width` x `height` (both needed).
struct ImageParams {
    ImageSheetSource imageSheet{};  // an image path, or a sheet made before; "" = none
    Value sheetInfo{};              // a sheet-data module name, or the sheet data
    std::string name{};
    std::optional<double> width{}, height{};
    std::optional<engine::Color> color{};  // tints the image
    double rotation = 0;                   // degrees
    bool usePlainImage = false;            // with a sheet pair: no trimmed-image behaviour
    bool localize = false;                 // the sheet pair of the player's locale that holds `name`
    // A builder given instead of the fields above: called, and its result is the image.
    std::function<engine::DisplayObjectPtr()> builder{};

    bool hasSheetPair() const;
    // The record's fields (the Convert below reads a builder too, and writes the image fields).
    static void schema(Schema<ImageParams>& s);
};
template <>
struct Convert<ImageParams> {
    static constexpr std::string_view kind = "table";
    static bool fits(const Value& v) { return v.isNil() || v.isTable() || v.isFunction(); }
    static ImageParams from(const Value& v, const Where& w);
    static Value to(const ImageParams& p);
};

// A text style, as the "text" category holds it. `color` is required.
struct TextStyle {
    std::string font = engine::Fonts::kSystemFont;
    double size = 14;
    std::optional<engine::Color> color{};
    Value shadowStyle{};   // a style reference into "text"
    Value shadowOffset{};  // an offset record {x, y} or a list of them
    static void schema(Schema<TextStyle>& s);
};

// One offset record (one with an `x` or a `y` entry) or a list of them; a wrong-kind entry is one
// warning at `where` and reads 0.
std::vector<TextOffset> textOffsets(const Value& offsets, const Where& where);

// The members every text factory reads (a list, so that each parameter struct stays one flat
// aggregate that screens fill with designated initializers).
#define VL_TEXT_PARAM_MEMBERS                                                                        \
    StyleRef style = 1;                                                                              \
    Value styleSheet{}; /* a module path or a sheet record; nil: the default sheet */               \
    std::string label{};                                                                             \
    double x = 0, y = 0;                                                                             \
    std::optional<double> width{}, height{};                                                         \
    std::optional<std::string> align{};                                                              \
    Value referencePoint{}; /* a reference-point constant; wins over the anchor */                   \
    double anchorX = 0.5, anchorY = 0.5;                                                             \
    StyleRef shadowStyle{}; /* else the style's */                                                   \
    Value shadowOffset{};   /* else the style's */                                                   \
    bool localize = false;  /* newText: the label is a key translated through VLI18n */              \
    Value labelOptions{};   /* the translation's variables */                                         \
    /* newText without a shadow: a colour per character position (bitmap-font texts honour it) */  \
    Value colorForCharacter{};

// The parameters of the text factories.
struct TextParams {
    VL_TEXT_PARAM_MEMBERS
    static void schema(Schema<TextParams>& s);
};
// newUpdatableText's: the text members, then the number and its format.
struct UpdatableTextStyleParams {
    VL_TEXT_PARAM_MEMBERS
    double value = 0;
    std::string stringFormat = "%d";
    static void schema(Schema<UpdatableTextStyleParams>& s);
    TextParams text() const {
        return {style,   styleSheet,  label,       x,        y,           width,       height,           align,
                referencePoint, anchorX, anchorY, shadowStyle, shadowOffset, localize, labelOptions, colorForCharacter};
    }
};
// newLineSpacedText's: the text members, then the distance between line origins.
struct LineSpacedTextParams {
    VL_TEXT_PARAM_MEMBERS
    double lineSpacing = 20;
    static void schema(Schema<LineSpacedTextParams>& s);
    TextParams text() const {
        return {style,   styleSheet,  label,       x,        y,           width,       height,           align,
                referencePoint, anchorX, anchorY, shadowStyle, shadowOffset, localize, labelOptions, colorForCharacter};
    }
};
#undef VL_TEXT_PARAM_MEMBERS

class StyleModule;
class StateButton;
class ScrollList;

// Lines of one text style at a fixed spacing, in a group anchored at the centre of its content.
// Lines are made on demand and never removed: a cleared line is emptied and hidden.
class LineSpacedText : public engine::Group {
public:
    std::string typeName() const override { return "lineSpacedText"; }
    // Every line made, the first at the top (an engine::Text or a ShadowText each).
    const std::vector<engine::DisplayObjectPtr>& lines() const { return lines_; }
    engine::DisplayObjectPtr addLine();
    // Line `index` (from 1; a new line is appended when there is none) shows `text`.
    void setLineText(std::size_t index, const std::string& text);
    void clearLine(std::size_t index);
    // One line per run of characters other than "\r" and "\n" (empty lines dropped); the lines
    // after the last run are cleared.
    void setText(const std::string& text);
    void setFillColor(const engine::Color& c);

private:
    friend class StyleModule;
    LineSpacedText(StyleModule& style, LineSpacedTextParams params) : style_(&style), params_(std::move(params)) {}
    StyleModule* style_;
    LineSpacedTextParams params_;
    std::vector<engine::DisplayObjectPtr> lines_;
};

// Writes the wording of a text the text factories made (an engine::Text or a ShadowText).
void setTextOf(engine::DisplayObject& text, const std::string& wording);

// A tiled image: copies of `image` in a row, a column or a block covering width x height (and at
// least the tile counts), each step widened by the tile offset; unless `constrainScale`, the row
// is squeezed to `width` and the column or block to `height`.
struct TiledImageParams {
    ImageParams image{};
    double tileOffsetX = 0, tileOffsetY = 0;
    double width = 0, height = 0;
    double horizontalTiles = 0, verticalTiles = 0;
    bool constrainScale = false;
    bool mirrorHorizontally = false, mirrorVertically = false;
    static void schema(Schema<TiledImageParams>& s);
};

// The group of tiles, children-anchored at the centre of its content.
class TiledImage : public engine::Group {
public:
    static std::shared_ptr<TiledImage> create() { return std::shared_ptr<TiledImage>(new TiledImage()); }
    // The tiles that are sprites play, pause or take a sequence together.
    void play();
    void pause();
    void setSequence(const std::string& name);
    std::string typeName() const override { return "tiledImage"; }
    VL_BOUND(TiledImage);
    // Every tile in the order made.
    const std::vector<engine::DisplayObjectPtr>& images() const { return images_; }
    void setFillColor(const engine::Color& c);

private:
    TiledImage() = default;
    friend struct TileBuilder;
    std::vector<engine::DisplayObjectPtr> images_;
};

// A tiled image of sprites: each tile is a sprite of `imageSheet` and `sequenceData`, set to
// `sequenceName`.
struct TiledSpriteParams {
    engine::ImageSheetPtr imageSheet{};
    std::vector<engine::SpriteSequence> sequenceData{};
    std::string sequenceName{};
    double tileOffsetX = 0, tileOffsetY = 0;
    double width = 0, height = 0;
    // A record: `imageSheet` (a sheet made before), `sequenceData` (a list of sequence records),
    // `sequenceName`, the offsets and the size; completed in place.
    static void schema(Schema<TiledSpriteParams>& s);
};

struct GradientParams {
    StyleRef style{};  // absent: the inline default {white opaque up to black clear}
    Value styleSheet{};
    std::optional<double> width{}, height{};  // else the screen's, as the module found it
    static void schema(Schema<GradientParams>& s);
};

struct BackgroundParams {
    StyleRef style = 1;
    Value styleSheet{};
    std::optional<double> width{}, height{};
    static void schema(Schema<BackgroundParams>& s);
};

// A parallax group made from a style of the "parallax" category: the style record is the
// group's parameter record (VLParallax), completed in place.
struct ParallaxParams {
    StyleRef style = 1;
    Value styleSheet{};
    static void schema(Schema<ParallaxParams>& s);
};
class Parallax;
class StyleModule;
// newParallax's result as a value (made in VLGridController.cpp, where parallax groups live).
Value parallaxValue(StyleModule& style, const ParallaxParams& params);

// One rectangle whose image fill repeats every tileWidth x tileHeight. With a sheet pair the
// texture is the sheet's first frame (`name` only gives the default sizes: the frame's
// untrimmed size); without, the image file `name`, and every size must be given.
struct TexturedImageParams {
    ImageParams image{};
    std::optional<double> width{}, height{}, tileWidth{}, tileHeight{};
    std::string xTextureWrapMode = "repeat", yTextureWrapMode = "repeat";
    static void schema(Schema<TexturedImageParams>& s);
};

// An image that switches between named frames: one single-frame sequence per state, named by
// the state's text form ("true", "2", "\"on\"" as injectiveToString writes it).
struct StateImageParams {
    ImageSheetSource imageSheet{};
    Value sheetInfo{};  // a sheet-data module name or the sheet data
    std::vector<std::pair<Value, std::string>> states{};  // state -> frame name, in order
    Value initialState{};  // shown at once when a true value
    // A record: `imageSheet` and `sheetInfo` (paths or loaded), `states` (state -> frame name, in
    // the record's order), `initialState`.
    static void schema(Schema<StateImageParams>& s);
};

// A children-anchored group holding the sprite of the states.
class StateImage : public engine::Group {
public:
    std::string typeName() const override { return "stateImage"; }
    VL_BOUND(StateImage);
    const engine::SpritePtr& sprite() const { return sprite_; }
    // The sequence name of each state.
    const std::vector<std::pair<Value, std::string>>& stateToSequenceKey() const { return keys_; }
    const Value& imageState() const { return state_; }
    // Shows the frame of `state`; a state the image lacks changes nothing.
    void setImageState(const Value& state);

private:
    friend class StyleModule;
    StateImage() = default;
    engine::SpritePtr sprite_;
    std::vector<std::pair<Value, std::string>> keys_;
    Value state_{};
};


// ---- buttons ----

// The parameters of newButton, and one state of newStateButton (whose x, y, width, height and
// onReleaseOutside are not read).
struct ButtonParams {
    std::string id = "bt";
    StyleRef style = 1;
    Value styleSheet{};
    std::string label{};
    double x = 0, y = 0;
    std::optional<double> width{}, height{}, labelWidth{}, labelHeight{};
    std::optional<std::string> labelAlign{};
    engine::widget::ButtonCallback onPress{}, onRelease{}, onDrag{}, onEvent{}, onReleaseOutside{};
    std::optional<engine::widget::ButtonExtraContent> extraContent{};
    Value state{};
    std::optional<double> pressedOffsetX{}, pressedOffsetY{};
    static void schema(Schema<ButtonParams>& s);
};
struct StateButtonParams {
    std::vector<ButtonParams> states{};
    Value initialState = 1.0;  // an index or a state value
    double x = 0, y = 0;
    static void schema(Schema<StateButtonParams>& s);
};

// The parameters of newScrollView: the region (the visible screen by default) and the
// content's size; the style's `hideBackground`, `maskFile` and `bgColor` join them.
struct ScrollViewParams {
    StyleRef style = 1;
    Value styleSheet{};
    std::optional<double> top{}, left{}, width{}, height{};
    std::optional<double> scrollWidth{}, scrollHeight{};
    static void schema(Schema<ScrollViewParams>& s);
};

// ---- border, header, box, holder, page marker ----

struct BorderParams {
    StyleRef style = 1;
    Value styleSheet{};
    std::optional<double> x{}, y{}, width{}, height{};  // else the screen's centre and size
    static void schema(Schema<BorderParams>& s);
};

struct HeaderParams {
    StyleRef style{};  // absent: an inline style {xOffset 0, yOffset 0}
    Value styleSheet{};
    std::string label{};
    std::optional<double> x{}, y{};  // else the screen's centre x and top
    std::optional<double> width{}, height{};  // a tiled background's area
    static void schema(Schema<HeaderParams>& s);
};
// A title plate: its background and the label centred on (xOffset, yOffset) from its centre.
class Header : public engine::Group {
public:
    VL_BOUND(Header);
    std::string typeName() const override { return "header"; }
    const engine::DisplayObjectPtr& label() const { return label_; }
    void setText(const std::string& text) { setTextOf(*label_, text); }

private:
    friend class StyleModule;
    engine::DisplayObjectPtr label_;
};

struct BoxParams {
    StyleRef style = 1;
    Value styleSheet{};
    std::optional<double> x{}, y{}, width{}, height{};  // else the screen's centre and size
    static void schema(Schema<BoxParams>& s);
};
// A panel: the background inset from the sides, and the border frame of the full size.
class Box : public engine::Group {
public:
    VL_BOUND(Box);
    std::string typeName() const override { return "box"; }
    const engine::DisplayObjectPtr& background() const { return background_; }
    const engine::GroupPtr& border() const { return border_; }

private:
    friend class StyleModule;
    engine::DisplayObjectPtr background_;
    engine::GroupPtr border_;
};

struct HolderParams {
    StyleRef style = 1;
    Value styleSheet{};
    std::string label{};
    std::optional<double> x{}, y{};  // else the screen's right and top
    static void schema(Schema<HolderParams>& s);
};
// A plate showing a value; the label's anchored point stays where it is when the value changes.
class Holder : public engine::Group {
public:
    VL_BOUND(Holder);
    std::string typeName() const override { return "holder"; }
    const engine::DisplayObjectPtr& background() const { return background_; }
    const engine::DisplayObjectPtr& label() const { return label_; }
    void setValue(const std::string& text);

private:
    friend class StyleModule;
    engine::DisplayObjectPtr background_, label_;
};

struct PageMarkerParams {
    StyleRef style = 1;
    Value styleSheet{};
    double pageNumber = 0;
    std::optional<double> x{}, y{};  // else the screen's centre x and bottom
    double xOffset = 10, yOffset = 0;
    static void schema(Schema<PageMarkerParams>& s);
};
// A row of page dots and the current page's dot over one of them.
class PageMarker : public engine::Group {
public:
    VL_BOUND(PageMarker);
    std::string typeName() const override { return "pageMarker"; }
    const std::vector<engine::DisplayObjectPtr>& markers() const { return markers_; }
    const engine::DisplayObjectPtr& currentMarker() const { return current_; }
    // Moves the current dot onto dot `index` (from 1); nothing outside 1..number of dots.
    void setIndex(double index);

private:
    friend class StyleModule;
    std::vector<engine::DisplayObjectPtr> markers_;
    engine::DisplayObjectPtr current_;
};

// ---- level bar ----

struct LevelBarParams {
    StyleRef style = 1;
    Value styleSheet{};
    std::string levelStringFormat = "LEVEL %02d";
    double initialLevel = 1, initialPercent = 0;
    std::optional<double> x{}, y{};  // else the screen's centre
    double xOffset = 5, yOffset = -3;  // the background's from the label's right end and centre line
    double minX = 0, maxX = 0;         // the fill's x at 0 % and at 100 %
    // The initial percentage through a fill of no length (the bar busy until the next frame)
    // rather than at once; C++ callers only (the older module's bar).
    bool animateInitialPercent = false;
    static void schema(Schema<LevelBarParams>& s);
};
// One fill of a level bar. `timeFactor` is milliseconds per percent point; `sound` plays while
// an animated fill runs and stops when it arrives.
struct LevelFillParams {
    double percent = 0;
    std::function<void()> callback{};
    SoundInfoPtr sound{};
    std::optional<double> soundVolume{};
    bool notAnimated = false;
    double timeFactor = 12;
    std::function<void()> onStart{};
    static void schema(Schema<LevelFillParams>& s);
};
// A level-up: the bar fills (with `barSound`), `sound` plays when it is full, the label shows
// `level` and the bar empties again.
struct LevelUpParams {
    double level = 0;
    std::function<void()> callback{};
    SoundInfoPtr sound{}, barSound{};
    std::optional<double> soundVolume{}, barSoundVolume{};
    std::function<void()> onStart{};
    static void schema(Schema<LevelUpParams>& s);
};

// A level label and a bar whose fill slides under a mask to show a percentage. Requests made
// while a fill runs wait in the action queue, oldest first, and play one after another: each
// fill's arrival starts the oldest waiting request unless the fill's callback started another
// fill. The bar is anchored at the centre of what it held when built (the background and the
// empty fill), so it stands still while its label and fill change.
class LevelBar : public engine::Group, public TimerControls, public ImprovedTransitionControls {
public:
    using Action = std::function<void()>;
    static constexpr const char* kFillTransition = "kFillTransition";
    VL_BOUND(LevelBar);
    std::string typeName() const override { return "levelBar"; }
    engine::Matrix localMatrix() const override;
    engine::App& app() const { return *app_; }

    std::string levelString(double level) const { return format_(level); }
    // The label shows the level; its right end stays where it is.
    void setLevelString(double level);
    void setPercentComplete(double percent, Action callback = {});
    void setPercentComplete(LevelFillParams params);
    void levelUp(double level, Action callback = {});
    void levelUp(LevelUpParams params);
    void addCallbackToActionBuffer(Action action) { actionBuffer_.push_back(std::move(action)); }
    // The oldest waiting request, taken out of the queue; empty when none waits.
    Action getCallbackFromActionBuffer();
    // The timers, the tweens and the sounds of running fills.
    void pause();
    void resume();
    // Ends the running fill where it stands (its callback never runs) and drops the waiting
    // requests; the next request plays at once.
    void stop();
    void stopAllSounds();

    // ---- fields ----
    const engine::DisplayObjectPtr& levelTextLabel() const { return label_; }
    const engine::DisplayObjectPtr& fill() const { return fill_; }
    double minX() const { return minX_; }
    double maxX() const { return maxX_; }
    const std::string& levelStringFormat() const { return format_.text(); }
    const std::deque<Action>& actionBuffer() const { return actionBuffer_; }
    // The sounds of the fills now running (a fill's sound leaves when it stops).
    const std::vector<SoundInfoPtr>& sounds() const { return sounds_; }
    bool isBusy() const { return busy_; }
    std::optional<double> currentPercent() const { return currentPercent_; }
    double fillXFor(double percent) const { return minX_ + percent / 100 * (maxX_ - minX_); }

private:
    friend class StyleModule;
    LevelBar(engine::App& app, NumberFormat format) : TimerControls(app), app_(&app), format_(std::move(format)) {}
    std::weak_ptr<LevelBar> weakSelf();
    // While a fill runs, the request waits in the queue (true); else it is for the caller to run.
    template <class P>
    bool waitIfBusy(void (LevelBar::*request)(P), const P& p);
    void fillArrived(const LevelFillParams& p, double target, bool playedSound);
    void runNext();
    engine::App* app_;
    NumberFormat format_;
    engine::DisplayObjectPtr label_, fill_;
    double minX_ = 0, maxX_ = 0;
    std::deque<Action> actionBuffer_;
    std::vector<SoundInfoPtr> sounds_;
    bool busy_ = false;
    std::optional<double> currentPercent_{};
    std::optional<engine::Point> anchor_{};  // the content's centre when built
};

// The module "vllibrary.VLStyle" (app.get<StyleModule>()): the default style sheet, the lookup
// and every factory, also as the global `VLStyle`.
class StyleModule : public ModuleObject {
public:
    explicit StyleModule(engine::App& app);
    VL_BOUND(StyleModule);

    // A module path (loaded, must give a record) or a record replaces the default sheet; on a
    // failure the previous sheet stays.
    void configureDefaultStyleSheet(const Value& pathOrTable);
    // The default sheet, taken from `configVLStyle` when none is set yet; nil while none exists.
    Value defaultStyleSheet();

    // The category `styleType` of the sheet `styleSheet` designates (nil: the default sheet).
    // The category of a sheet; virtual, so an older version of the module resolves every
    // factory's sheet by its own rule.
    virtual Value getStyleSheet(const Value& styleSheet, std::string_view styleType);
    // The style record `ref` designates within `category`; nil only when `allowNil`.
    Value getStyle(const StyleRef& ref, const Value& category, std::string_view functionName, bool allowNil = false);
    // The text style `ref` designates, typed.
    TextStyle textStyle(const StyleRef& ref, const Value& styleSheet, std::string_view functionName);

    // ---- texts ----
    // A text (an engine::Text, or a ShadowText when a shadow style applies).
    engine::DisplayObjectPtr newText(const TextParams& params);
    // As newText, the box and alignment passed as they are.
    engine::DisplayObjectPtr newMultilineText(const TextParams& params);
    // A plain text, never shadowed, no alignment.
    engine::TextPtr newAlignedText(const TextParams& params);
    std::shared_ptr<UpdatableText> newUpdatableText(const UpdatableTextStyleParams& params);
    // Lines made with newMultilineText of the same parameters, `lineSpacing` apart; shows `label`.
    std::shared_ptr<LineSpacedText> newLineSpacedText(const LineSpacedTextParams& params);

    // ---- images ----
    std::optional<std::pair<double, double>> getImageSize(const ImageParams& params);
    engine::DisplayObjectPtr newImage(const ImageParams& params);
    std::shared_ptr<TiledImage> newTiledImage(const TiledImageParams& params);
    std::shared_ptr<TiledImage> newTiledSprite(const TiledSpriteParams& params);
    std::shared_ptr<engine::Rect> newGradient(const GradientParams& params);
    engine::DisplayObjectPtr newBackgroundImage(const ImageParams& params);
    engine::DisplayObjectPtr newBackground(const BackgroundParams& params);
    std::shared_ptr<Parallax> newParallax(const ParallaxParams& params);
    std::shared_ptr<StateImage> newStateImage(const StateImageParams& params);
    std::shared_ptr<engine::Rect> newTiledTexturedImage(const TexturedImageParams& params);

    // ---- buttons ----
    // The widget button options of a button style: a deep copy of the style with the frames
    // turned into numbers of its sheet and the size taken from the released frame.
    Value getButtonParamsForStyle(const StyleRef& style, const Value& styleSheet);
    engine::widget::ButtonPtr newButton(const ButtonParams& params);
    // The state button (VLStateButton) of the states' button styles, placed at x, y; the option
    // records of the states (what a caller's record's `states` becomes) go to `optionRecords`.
    std::shared_ptr<StateButton> newStateButton(const StateButtonParams& params, std::vector<Value>* optionRecords = nullptr);

    // ---- frames and panels ----
    engine::GroupPtr newBorder(const BorderParams& params);
    std::shared_ptr<Header> newHeader(const HeaderParams& params);
    std::shared_ptr<Box> newBox(const BoxParams& params);
    std::shared_ptr<Holder> newHolder(const HolderParams& params);
    std::shared_ptr<PageMarker> newPageMarker(const PageMarkerParams& params);
    std::shared_ptr<LevelBar> newLevelBar(const LevelBarParams& params);
    // The cell style record of the sheet itself.
    Value getCellStyle(const StyleRef& style, const Value& styleSheet);
    // The UI controls' scroll view (engine/widget/ScrollView.hpp) from a "scrollView" style.
    engine::widget::ScrollViewPtr newScrollView(const ScrollViewParams& params);
    // A scroll list (VLScrollList) from a "tableView" style; nullptr for a style of another
    // orientation. The caller's record becomes the list's options.
    std::shared_ptr<ScrollList> newTableView(const Value& params);

private:
    engine::DisplayObjectPtr makeText(const TextParams& p, std::string_view fn, bool alignDefault);
    Value defaultSheet_{};
    double screenWidth_, screenHeight_;  // as the screen was when the module loaded
    ScreenGeometry screen_;              // likewise
};

// The factories on the App's module, for C++ screens: VLStyle::newText(app, {.style = 11, .label = "PLAY"}).
namespace VLStyle {
StyleModule& of(engine::App& app);
inline engine::DisplayObjectPtr newText(engine::App& app, const TextParams& p) { return of(app).newText(p); }
inline engine::DisplayObjectPtr newMultilineText(engine::App& app, const TextParams& p) { return of(app).newMultilineText(p); }
inline std::shared_ptr<UpdatableText> newUpdatableText(engine::App& app, const UpdatableTextStyleParams& p) {
    return of(app).newUpdatableText(p);
}
inline std::shared_ptr<LineSpacedText> newLineSpacedText(engine::App& app, const LineSpacedTextParams& p) {
    return of(app).newLineSpacedText(p);
}
inline engine::DisplayObjectPtr newImage(engine::App& app, const ImageParams& p) { return of(app).newImage(p); }
inline std::shared_ptr<TiledImage> newTiledImage(engine::App& app, const TiledImageParams& p) {
    return of(app).newTiledImage(p);
}
inline std::shared_ptr<engine::Rect> newGradient(engine::App& app, const GradientParams& p) { return of(app).newGradient(p); }
inline engine::DisplayObjectPtr newBackground(engine::App& app, const BackgroundParams& p) { return of(app).newBackground(p); }
inline engine::widget::ButtonPtr newButton(engine::App& app, const ButtonParams& p) { return of(app).newButton(p); }
inline std::shared_ptr<StateButton> newStateButton(engine::App& app, const StateButtonParams& p) {
    return of(app).newStateButton(p);
}
inline engine::GroupPtr newBorder(engine::App& app, const BorderParams& p) { return of(app).newBorder(p); }
inline std::shared_ptr<Header> newHeader(engine::App& app, const HeaderParams& p) { return of(app).newHeader(p); }
inline std::shared_ptr<Box> newBox(engine::App& app, const BoxParams& p) { return of(app).newBox(p); }
inline std::shared_ptr<Holder> newHolder(engine::App& app, const HolderParams& p) { return of(app).newHolder(p); }
inline std::shared_ptr<PageMarker> newPageMarker(engine::App& app, const PageMarkerParams& p) { return of(app).newPageMarker(p); }
inline std::shared_ptr<LevelBar> newLevelBar(engine::App& app, const LevelBarParams& p) { return of(app).newLevelBar(p); }
}  // namespace VLStyle

}  // namespace vl
