/*
 * Builds the game's whole style sheet: one record with a table per kind of widget, in which styles
 * are found by number or constant. Small helpers turn sheets, frames and colours into records, and
 * one function per widget kind fills its table. Styles refer to one another by key, as a cell does
 * to its buttons, so a key must be changed in both places. The VLStyleConfig constructor assembles
 * the tables, keeps the general sheet it loads, and finally publishes the text styles and the full
 * sheet as globals.
 */
#include "game/VLStyleConfig.hpp"

#include <string>
#include <string_view>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace game {

namespace {

using vl::Value;

// Fractions of 8-bit components.
Value rgb(int r, int g, int b, double a = 1) { return Value::array({r / 255.0, g / 255.0, b / 255.0, a}); }

// One of the game's sheets: the image path and the base data module.
struct Sheet {
    // `image` is a file path, while `info` is the name of the data module that describes the
    // frames. Neither is loaded by making a Sheet.
    std::string image, info;
};
// The name "General" gives the folder followed by "General-sheet.png", so the file name must
// follow this pattern.
Sheet sheet(std::string_view folder, const engine::ModuleId& data, std::string_view name) {
    return {std::string(folder) + std::string(name) + "-sheet.png", std::string(data.full())};
}
// Built at the first call and kept until the program ends, so callers may hold the reference. The
// five accessors below work the same way.
const Sheet& general() {
    static const Sheet s = sheet(generalResourcesFolder, modules::assets::General::GeneralSheet, "General");
    return s;
}
// The tiles lie in the general folder too; only the file name and data module differ from
// general().
const Sheet& tiles() {
    static const Sheet s = sheet(generalResourcesFolder, modules::assets::General::TilesSheet, "Tiles");
    return s;
}
const Sheet& home() {
    static const Sheet s = sheet(homeResourcesFolder, modules::assets::ScreenHome::HomeSheet, "Home");
    return s;
}
const Sheet& gameScene() {
    static const Sheet s = sheet(gameResourcesFolder, modules::assets::ScreenGame::GameSheet, "Game");
    return s;
}
const Sheet& shop() {
    static const Sheet s = sheet(shopResourcesFolder, modules::assets::ScreenShop::ShopSheet, "Shop");
    return s;
}
const Sheet& tutorial() {
    static const Sheet s = sheet(tutorialResourcesFolder, modules::assets::ScreenTutorial::TutorialSheet, "Tutorial");
    return s;
}

// An image params record of a frame.
Value frame(const Sheet& s, std::string_view name) {
    // Holds names only, so a misspelt frame name is not noticed here but when the image is made.
    return Value::record({{"imageSheet", s.image}, {"sheetInfo", s.info}, {"name", std::string(name)}});
}

// ---- text ----

struct TextRow {
    // A double because one style is numbered 5.1. Look it up with the double 5.1; the float 5.1f
    // is a different number.
    double id;
    // Colour components run from 0 to 255; textStyleTable() turns them into fractions.
    int size, r, g, b;
};
// Ids are keys, not positions: 18 is absent, and 5.1 sits between 5 and 6. Rows can be reordered,
// but changing an id breaks the styles that name it by number.
constexpr TextRow kTextStyles[] = {
    {1, 25, 90, 49, 15},    {2, 25, 251, 217, 119}, {3, 20, 255, 255, 255}, {4, 18, 255, 255, 255},
    {5, 22, 90, 49, 15},    {5.1, 18, 90, 49, 15},  {6, 16, 118, 71, 23},   {7, 12, 255, 255, 255},
    {8, 18, 200, 50, 55},   {9, 15, 255, 200, 140}, {10, 16, 255, 255, 255}, {11, 22, 255, 226, 92},
    {12, 14, 255, 255, 255}, {13, 10, 0, 0, 0},     {14, 19, 66, 28, 15},   {15, 14, 255, 255, 255},
    {16, 30, 61, 27, 0},    {17, 13, 66, 28, 15},   {19, 27, 90, 49, 15},   {20, 30, 14, 34, 0},
    {21, 28, 255, 226, 92},
};

// ---- buttons ----

// A two-state button of frames "<stem>_notpressed" and "<stem>_pressed" (or the two frames
// given), with a white label in the game's font that dims and drops a little while pressed.
Value button(const Sheet& s, const std::string& released, const std::string& pressed, int fontSize = 0) {
    Value b = Value::record({{"imageSheet", s.image}, {"sheetInfo", s.info}, {"defaultImage", released},
                             {"overImage", pressed}});
    // A size of 0 means a picture-only button: the record then has no font, size, colour or label
    // offset at all.
    if (fontSize > 0) {
        b.set("font", "cartwheel");
        b.set("fontSize", fontSize);
        // The pressed colour comes to about 0.92, 0.88, 0.80 as fractions, slightly darker and
        // warmer than the white of the released state.
        b.set("labelColor", Value::record({{"default", rgb(255, 255, 255)}, {"over", rgb(235, 225, 205)}}));
        b.set("labelYOffset", -2);
    }
    return b;
}
// The stem "bt_play" gives the frames "bt_play_notpressed" and "bt_play_pressed". The type of the
// third argument picks the overload: a number is a font size here, a string is the pressed frame
// of the version above.
Value button(const Sheet& s, const std::string& stem, int fontSize = 0) {
    return button(s, stem + "_notpressed", stem + "_pressed", fontSize);
}

// A button of two image files of the shop's folder, at its size in content units.
Value imageFileButton(const std::string& released, const std::string& pressed, double width, double height) {
    // These records carry "defaultFile" and "overFile" in place of a sheet and frame names. The
    // size is given because there is no sheet data to take it from.
    const std::string folder(shopResourcesFolder);
    return Value::record({{"defaultFile", folder + released + ".png"}, {"overFile", folder + pressed + ".png"},
                          {"width", width}, {"height", height}});
}

Value buttonStyles() {
    // Bare numbers and style constants are keys of the same table, so a new number must not equal
    // the value of a constant used here.
    Value t = Value::table();
    t.set(style::kButtonMenu, button(general(), "bt_style1", 26));
    t.set(style::kButtonPause, button(general(), "bt_style2", 26));
    t.set(3, button(general(), "bt_style3", 18));
    t.set(5, button(general(), "bt_style5", 18));
    t.set(6, button(general(), "bt_style6", 18));
    // cellStyles() names this style by its number as the Facebook purchase button; renumber both
    // together.
    t.set(10, button(general(), "bt_style10", 18));
    t.set(style::kButtonFacebook, button(general(), "bt_facebook"));
    t.set(style::kButtonGameCenter, button(general(), "bt_gamecenter"));
    t.set(style::kButtonOptions, button(general(), "bt_options"));
    t.set(style::kButtonPlay, button(home(), "bt_play"));
    t.set(style::kButtonMoreGames, button(general(), "bt_moregames"));
    t.set(style::kButtonContinueRun, button(gameScene(), "bt_continue", 40));
    t.set(style::kButtonHudPause, button(gameScene(), "bt_pause"));
    t.set(style::kButtonStartRun, button(gameScene(), "bt_start"));
    // Shares its frames with style 5 and differs only in the larger label, 20 instead of 18.
    t.set(style::kButtonToggle, button(general(), "bt_style5", 20));
    // The shop cells' own buttons: buying with coins (a green pill labelled with the price), in
    // the store (a blue pill with a cart, drawn as image files) and the selection checkbox,
    // empty and ticked.
    Value coins = button(general(), "bt_style5", 20);
    coins.set("labelXOffset", 10);  // beside the coin the cell puts left of the price
    t.set(style::kButtonBuyCoins, coins);
    t.set(style::kButtonBuyStore, imageFileButton("bt_store_notpressed", "bt_store_pressed", 100, 59));
    // Both states use the same file, so pressing changes nothing on screen. The tick appears by
    // switching between this style and kButtonCheckboxSelected, which has the same 58 by 58 size
    // and so does not shift.
    t.set(style::kButtonCheckbox, imageFileButton("bt_checkbox_off", "bt_checkbox_off", 58, 58));
    t.set(style::kButtonCheckboxSelected, imageFileButton("bt_checkbox_on", "bt_checkbox_on", 58, 58));
    // The frames are named in full because the selected tab below needs "bt_tab_pressed" for both
    // states, which a stem cannot express.
    t.set(style::kButtonTab, button(shop(), "bt_tab_notpressed", "bt_tab_pressed", 16));
    t.set(style::kButtonTabSelected, button(shop(), "bt_tab_pressed", "bt_tab_pressed", 16));
    return t;
}

// ---- borders, boxes, headers, holders ----

// An edge of the box tiles, stretched along its side between the corners (the piece is the
// same all along its length).
Value stretchedEdge(std::string_view name, bool horizontal) {
    Value piece = Value::record({{"scaled", true}, {"image", frame(tiles(), name)}});
    // The insets of 52 keep an edge clear of the corners at its two ends: left and right for a
    // horizontal edge, top and bottom for a vertical one. The commas make each unbraced branch a
    // single statement; a semicolon in the first would cut off the else.
    if (horizontal) piece.set("insetLeft", 52), piece.set("insetRight", 52);
    else piece.set("insetTop", 52), piece.set("insetBottom", 52);
    return piece;
}

Value borderStyles() {
    Value t = Value::table();
    // The HUD's frame: the bar along the top, between the score and coin plaques.
    t.set(style::kBorderHud,
          Value::record({
              {"topBorder", Value::record({{"tiled", true}, {"image", frame(gameScene(), "hud_border_top")},
                                           {"height", 45}, {"insetLeft", 110}, {"insetRight", 110}})},
              {"topLeftCorner", Value::record({{"image", frame(gameScene(), "hud_corner_topleft")}})},
              {"topRightCorner", Value::record({{"image", frame(gameScene(), "hud_corner_topright")}})},
          }));
    // The panels' frame: the blue box tiles.
    Value box = Value::record({
        {"topBorder", stretchedEdge("box_border_top", true)},
        {"bottomBorder", stretchedEdge("box_border_bottom", true)},
        {"leftBorder", stretchedEdge("box_border_left", false)},
        {"rightBorder", stretchedEdge("box_border_right", false)},
        {"topLeftCorner", Value::record({{"image", frame(tiles(), "box_corner_topleft")}})},
        {"topRightCorner", Value::record({{"image", frame(tiles(), "box_corner_topright")}})},
        {"bottomRightCorner", Value::record({{"image", frame(tiles(), "box_corner_botright")}})},
        {"bottomLeftCorner", Value::record({{"image", frame(tiles(), "box_corner_botleft")}})},
    });
    // boxStyles() refers to this frame by the number 2 in its "border" field, so the two must
    // change together.
    t.set(2, box);
    return t;
}

Value boxStyles() {
    // Each call builds its own colour and inset records, so adjusting one panel later cannot alter
    // another through a shared table.
    auto panel = [](Value colour) {
        return Value::record({{"color", std::move(colour)},
                              {"inset", Value::record({{"left", 12}, {"top", 12}, {"right", 12}, {"bottom", 12}})},
                              {"border", 2}});
    };
    Value t = Value::table();
    // The three boxes look alike today but keep separate keys, so that one can be restyled without
    // touching the screens that use the others.
    t.set(style::kBoxShopPanel, panel(rgb(255, 246, 226)));
    t.set(style::kBoxPanel, panel(rgb(255, 246, 226)));
    t.set(style::kBoxShopCard, panel(rgb(255, 246, 226)));
    return t;
}

// "text" is the number of a style in kTextStyles: 3 is white at size 20, and 4, used for the
// narrower cell titles, is white at size 18.
Value headerStyles() {
    Value t = Value::table();
    t.set(style::kHeaderTitle, Value::record({{"image", frame(general(), "header_bg")}, {"text", 3}, {"yOffset", -3}}));
    t.set(style::kHeaderStartBox, Value::record({{"image", frame(tiles(), "box_title")}, {"text", 3}, {"yOffset", -4}}));
    t.set(style::kHeaderCellTitle, Value::record({{"image", frame(tiles(), "box_title")}, {"text", 4}, {"yOffset", -4}}));
    return t;
}

// The text numbers point into kTextStyles as in the headers: 16 is dark brown at size 30 and 14 a
// brown at size 19. Each offset is tied to its own background picture, so changing a frame means
// checking its offset.
Value holderStyles() {
    Value t = Value::table();
    t.set(style::kHolderHighScore, Value::record({{"image", frame(general(), "holder_bg_highscore")}, {"text", 16},
                                                  {"align", "center"}, {"yOffset", 18}}));
    t.set(style::kHolderScore, Value::record({{"image", frame(general(), "holder_bg_score")}, {"text", 16},
                                              {"align", "center"}, {"yOffset", -2}}));
    t.set(style::kHolderAmount, Value::record({{"image", frame(shop(), "holder_bg_amount")}, {"text", 14},
                                               {"align", "center"}, {"yOffset", 14}}));
    return t;
}

Value backgroundStyles() {
    Value t = Value::table();
    // The lobby wall, repeated over a screen and more, so that wide screens are covered too.
    t.set(style::kBackgroundBackdrop, Value::record({{"tiled", true}, {"image", frame(tiles(), "lobby_back")},
                                                     {"tileOffsetX", -1}, {"tileOffsetY", -1},
                                                     {"width", 416}, {"height", 576}}));
    return t;
}

Value cellStyles() {
    // Only the box varies between cells. The other fields hold keys into the header, text and
    // button tables, not the styles themselves, so restyling a button there reaches the cells
    // without a change here.
    auto cell = [](int box) {
        return Value::record({{"boxStyle", box}, {"titleStyle", style::kHeaderCellTitle},
                              {"descriptionStyle", style::kTextCellDescription},
                              {"buyCoinsButtonStyle", style::kButtonBuyCoins}, {"buyIAPButtonStyle", style::kButtonBuyStore},
                              {"buyFacebookButtonStyle", 10}, {"checkboxStyle1", style::kButtonCheckbox},
                              {"checkboxStyle2", style::kButtonCheckboxSelected}});
    };
    Value t = Value::table();
    t.set(style::kCellShop, cell(style::kBoxShopCard));
    // Uses the same card as kCellShop for now; the key of its own lets the all-characters cell
    // differ later.
    t.set(style::kCellAllCharacters, cell(style::kBoxShopCard));
    return t;
}

Value tableViewStyles() {
    Value t = Value::table();
    // The shop's lists run across, clipped to the inside of their panel.
    t.set(style::kTableViewShop, Value::record({{"orientation", "horizontal"}, {"xOffset", 8}, {"yOffset", 0},
                                                {"mask", std::string(shopResourcesFolder) + "mask_shop_list.png"}}));
    return t;
}

// Pages are keyed from 1, matching the frame names "tutorial_1" to "tutorial_6". A further page
// needs both its frame in the sheet and a higher bound in the loop.
Value tutorialPages() {
    Value pages = Value::table();
    for (int i = 1; i <= 6; ++i) pages.set(i, frame(tutorial(), "tutorial_" + std::to_string(i)));
    return pages;
}

// An array even for a single logo, so a reader has to go through its elements. The picture comes
// from the library's parental gate sheet, not from one of the game's own.
Value logos() {
    const Sheet maker{"vllibrary/VLAssets/VLContentParentalGate/VLContentParentalGate-sheet.png",
                      std::string(vl::modules::VLAssets::VLContentParentalGate::VLContentParentalGateSheet.full())};
    return Value::array({frame(maker, "vellorpop_logo")});
}

}  // namespace

// Builds a new table at each call. Row 2, for example, becomes size 25 with the colour 0.984,
// 0.851, 0.467 and the default alpha of 1.
Value textStyleTable() {
    Value t = Value::table();
    for (const TextRow& row : kTextStyles)
        t.set(row.id, Value::record({{"font", "cartwheel"}, {"size", row.size}, {"color", rgb(row.r, row.g, row.b)}}));
    return t;
}

VLStyleConfig::VLStyleConfig(engine::App& app) {
    // Only the general sheet is loaded here and kept in members. The other sheets appear in the
    // styles just as names.
    auto [sheetImage, info] = vl::newImageSheet(app, general().image, general().info);
    generalSheet_ = std::move(sheetImage);
    generalInfo_ = std::move(info);

    // Filled before the style sheet, which includes it under "text".
    textStyles_ = textStyleTable();
    // Kinds for which the game defines no style still get an empty table, so a lookup by kind
    // finds a table to search instead of a missing key.
    styleSheet_ = Value::record({
        {"text", textStyles_},
        {"background", backgroundStyles()},
        {"border", borderStyles()},
        {"header", headerStyles()},
        {"scrollView", Value::table()},
        {"buttons", buttonStyles()},
        {"box", boxStyles()},
        {"tableView", tableViewStyles()},
        {"cell", cellStyles()},
        {"pageMarker", Value::table()},
        {"holder", holderStyles()},
        {"levelBar", Value::table()},
        {"gameTitle", frame(home(), "game_title")},
        {"logo", logos()},
        {"tutorial", tutorialPages()},
        {"achievements", Value::table()},
        {"achievementsDisplay", Value::table()},
        {"newHighScore", Value::table()},
    });
    // Published last, once both records are complete. The text styles can thus be reached by their
    // own global or through "text" in the full sheet.
    vl::setGlobal(app, "configVLTextStyle", textStyles_);
    vl::setGlobal(app, "configVLStyle", styleSheet_);
}

VL_REGISTER_MODULE(modules::VLStyleConfig, vl::moduleValue<VLStyleConfig>);

}  // namespace game
