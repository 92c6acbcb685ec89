// The library's content sheets (one folder per content under vllibrary/VLAssets, frames in
// byte order of their names), the year picker's border tiles, and the single images: the
// year wheel's mask, the game's masks and the launch images.
#include "tools/art/Sheets.hpp"
#include "tools/art/paint/Painters.hpp"

namespace art {

namespace {

using namespace paint;

std::string contentFolder(const char* content) { return std::string("vllibrary/VLAssets/") + content; }

std::vector<FrameDef> longButton() {
    return {{"bt_vellorlong_notpressed", 110, 38, libraryButton(false), {}},
            {"bt_vellorlong_pressed", 110, 38, libraryButton(true), {}}};
}

FrameDef logo() { return {"vellorpop_logo", 58, 56, libraryLogo(), {}}; }

// The box and header border tiles of the parental gate and the year picker.
std::vector<FrameDef> borderTiles(const char* inside = nullptr) {
    return {{"box_vellor_left", 32, 30, libraryFramePiece(FramePiece::Left, inside), {}},
            {"box_vellor_top", 30, 32, libraryFramePiece(FramePiece::Top, inside), {}},
            {"box_vellor_topleft", 32, 32, libraryFramePiece(FramePiece::TopLeft, inside), {}},
            {"boxheaderbig_center", 32, 56, libraryFramePiece(FramePiece::HeaderCentre), {}},
            {"boxheaderbig_left", 32, 56, libraryFramePiece(FramePiece::HeaderLeft), {}}};
}

}  // namespace

std::vector<SheetDef> contentSheets() {
    return {
        {contentFolder("VLContentFeedback"), "VLContentFeedback", 444, 184,
         byName(join({{{"box_rating", 314, 184, ratingBox(), {}},
                       {"bt_vellorshort_notpressed", 86, 38, libraryButton(false), {}},
                       {"bt_vellorshort_pressed", 86, 38, libraryButton(true), {}},
                       {"ratingstar_off", 40, 40, ratingStar(false), {}},
                       {"ratingstar_on", 40, 40, ratingStar(true), {}}},
                      longButton()})),
         {}, {}},
        {contentFolder("VLContentLoading"), "VLContentLoading", 86, 110,
         series("loading", 1, 4, 1, "", 86, 26, loadingDots), {}, {}},
        {contentFolder("VLContentParentalGate"), "VLContentParentalGate", 62, 254,
         byName({{"bt_closesimple_notpressed", 36, 38, closeButton(false), {}},
                 {"bt_closesimple_pressed", 36, 38, closeButton(true), {}},
                 {"bt_number_notpressed", 38, 38, keyButton(false), {}},
                 {"bt_number_pressed", 38, 38, keyButton(true), {}},
                 {"calculatorback", 16, 20, eraseMark(), {}},
                 {"holder_result", 46, 32, resultHolder(), {}},
                 logo()}),
         {}, {}},
        {contentFolder("VLContentParentalGate"), "VLContentParentalGateTiles", 190, 64, byName(borderTiles()), {}, {}},
        {contentFolder("VLContentRating"), "VLContentRatingTiles", 100, 118,
         byName({{"box_vellorsimple_center", 44, 114, libraryFramePiece(FramePiece::SimpleCentre), {}},
                 {"box_vellorsimple_left", 46, 114, libraryFramePiece(FramePiece::SimpleLeft), {}}}),
         {}, {}},
        {contentFolder("VLContentYearPicker"), "VLContentYearPicker", 374, 124,
         byName(join({{{"bt_miniarrow_notpressed", 26, 24, miniArrow(false), {}},
                       {"bt_miniarrow_pressed", 26, 24, miniArrow(true), {}},
                       logo(),
                       {"wheel_base", 98, 120, wheelBase(), {}},
                       {"wheel_top", 98, 120, wheelTop(), {}}},
                      longButton()})),
         {}, {}},
        // Ours: the year picker's own copy of the border tiles, round the box's blue body (13,
        // 172, 248), so the white legal links under the wheel stand on blue.
        {contentFolder("VLContentYearPicker"), "VLContentYearPickerTiles", 190, 64, byName(borderTiles("#0DACF8")), {}, {}},
    };
}

std::vector<ImageDef> singleImages() {
    std::vector<ImageDef> out;
    // The year wheel's mask (white shows, black hides), with its larger twins. The picker shows
    // it at a quarter of its size, so it measures four times the 100 x 124 window it opens.
    for (const auto& r : kResolutions)
        out.push_back({contentFolder("VLContentYearPicker") + "/wheel_mask" + r.suffix + ".png", 400, 496,
                       400 * r.factor, 496 * r.factor, wheelMask()});
    // The web view's close button, beside the content folders.
    for (const auto& r : kResolutions)
        out.push_back({std::string("vllibrary/VLAssets/VLClose_button") + r.suffix + ".png", 44, 44, 44 * r.factor,
                       44 * r.factor, webViewClose()});
    // The freeze's frost over the game scene (a full-screen mask), the masks of the life bar's
    // and the loading bar's fill (named without an extension, as the bars name them), and the
    // shop lists' mask, the inside of their panel.
    struct Mask {
        std::string path;
        const char* extension;
        int w, h;
        Painter paint;
    };
    const Mask masks[] = {{"assets/ScreenGame/mask_frozen", ".png", 320, 480, frostMask()},
                          {"assets/General/mask_life_bar", "", 200, 24, barMask()},
                          {"assets/General/mask_loading_bar", "", 240, 20, barMask()},
                          {"assets/ScreenShop/mask_shop_list", ".png", 292, 264, panelMask()}};
    for (const Mask& m : masks)
        for (const auto& r : kResolutions)
            out.push_back({m.path + r.suffix + m.extension, m.w, m.h, m.w * r.factor, m.h * r.factor, m.paint});
    // The shop's own buttons, drawn as single images that its style sheet names as the buttons'
    // files: the store button in its two looks and the selection checkbox, empty and ticked.
    struct ShopButton {
        const char* name;
        int w, h;
        Painter paint;
    };
    const ShopButton shopButtons[] = {{"bt_store_notpressed", 100, 59, storeButton(false)},
                                      {"bt_store_pressed", 100, 59, storeButton(true)},
                                      {"bt_checkbox_off", 58, 58, checkButton(false)},
                                      {"bt_checkbox_on", 58, 58, checkButton(true)}};
    for (const ShopButton& b : shopButtons)
        for (const auto& r : kResolutions)
            out.push_back({std::string("assets/ScreenShop/") + b.name + r.suffix + ".png", b.w, b.h, b.w * r.factor,
                           b.h * r.factor, b.paint});
    // Launch images: name, content size, pixel size.
    struct Launch {
        const char* name;
        int cw, ch, pw, ph;
    };
    constexpr Launch launches[] = {
        {"Default.png", 320, 480, 320, 480},
        {"Default~iphone.png", 320, 480, 320, 480},
        {"Default@2x~iphone.png", 320, 480, 640, 960},
        {"Default-568h@2x.png", 320, 568, 640, 1136},
        {"Default~ipad.png", 360, 480, 768, 1024},
        {"Default-Portrait~ipad.png", 360, 480, 768, 1024},
        {"Default@2x~ipad.png", 360, 480, 1536, 2048},
        {"Default-Portrait@2x~ipad.png", 360, 480, 1536, 2048},
        {"Default-Landscape~ipad.png", 480, 360, 1024, 768},
        {"Default-Landscape@2x~ipad.png", 480, 360, 2048, 1536},
    };
    for (const auto& l : launches) out.push_back({l.name, l.cw, l.ch, l.pw, l.ph, launchScreen()});
    // The sample particle emitter's texture.
    out.push_back({"assets/Particles/particle_spark.png", 64, 64, 64, 64, sparkParticle()});
    return out;
}

std::vector<DataFile> dataFiles() {
    // A fountain of warm sparks: two seconds of emission, each spark living about a second and
    // a half, rising, slowing under gravity, shrinking and fading from gold to ember red.
    return {{"assets/Particles/VLSampleSparks.json", R"({
  "configName": "VLSampleSparks",
  "textureFileName": "particle_spark.png",
  "emitterType": 0,
  "maxParticles": 180,
  "duration": 2,
  "particleLifespan": 1.4,
  "particleLifespanVariance": 0.4,
  "angle": 90,
  "angleVariance": 22,
  "speed": 290,
  "speedVariance": 60,
  "sourcePositionVariancex": 10,
  "sourcePositionVariancey": 2,
  "gravityx": 0,
  "gravityy": -240,
  "startParticleSize": 30,
  "startParticleSizeVariance": 10,
  "finishParticleSize": 6,
  "finishParticleSizeVariance": 3,
  "rotationStart": 0,
  "rotationStartVariance": 180,
  "rotationEnd": 0,
  "rotationEndVariance": 180,
  "startColorRed": 1,
  "startColorGreen": 0.82,
  "startColorBlue": 0.35,
  "startColorAlpha": 1,
  "startColorVarianceRed": 0,
  "startColorVarianceGreen": 0.1,
  "startColorVarianceBlue": 0.1,
  "startColorVarianceAlpha": 0,
  "finishColorRed": 0.95,
  "finishColorGreen": 0.25,
  "finishColorBlue": 0.12,
  "finishColorAlpha": 0,
  "blendFuncSource": 770,
  "blendFuncDestination": 1
}
)"}};
}

}  // namespace art
