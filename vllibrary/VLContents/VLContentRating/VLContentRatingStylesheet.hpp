#pragma once
// VLContents.VLContentRating.VLContentRatingStylesheet: the rate popup's stylesheet. The box
// `Default` (320 x 112, `boxDimensions`) is a clear area inset 44 on each side inside the border
// `Box` from the rating tiles sheet (vllibrary/VLAssets/VLContentRating/VLContentRatingTiles):
// "box_vellorsimple_center" tiled along the top between insets of 44, "box_vellorsimple_left" at
// the top-left corner and the same mirrored at the top-right. The background dims the screen to
// 0.75 black; the title is the system font at 14, black, at (0, -23) from the box's centre. The
// buttons: `rateLaterButton` and `rateCancelButton` the feedback stylesheet's Later button at
// font size 10, `rateButton` its enabled vote button; `buttonScales` 1 for each. No `offsets`:
// the buttons stand 5 units apart. The library's button sound. `imageSheet` and `sheetInfo` name
// the content's own sheet, which it never draws from.
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl::rating {

inline constexpr double kBoxWidth = 320, kBoxHeight = 112;
inline constexpr double kBoxInset = 44;

// A new stylesheet record.
Value defaultStylesheet(engine::App& app);

}  // namespace vl::rating
