#pragma once
// VLContents.VLContentFeedback.VLContentFeedbackStylesheet: the stylesheet of the screening
// content (the five-star vote), drawn from the feedback sheet (vllibrary/VLAssets/
// VLContentFeedback): the box "box_rating", the stars "ratingstar_on" / "ratingstar_off", the
// short button pair for Later and the long pair for the vote (enabled; disabled shows the
// pressed frame in both states). Texts in the system font, black: the title at 12, the star
// label at 15; the buttons' labels at 15, black, pressed at 0.75 alpha (the disabled one black)
// and 3 units lower. The background dims the whole screen to 0.75 black. Positions from the
// box's centre: Title (0, -60), Stars (0, -15), StarsText (0, 17), LaterButton (-65, 53),
// ConfirmButton (65, 53); one star to the next (40, 0). The library's button sound.
//
// The screening module's own copy (VLContents.VLContentScreening.VLContentScreeningStylesheet)
// is the same in "helvetica" without the pressed label offset; nothing loads it.
#include <string_view>

#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl::feedback {

// A new stylesheet record in `font`, with or without the pressed label offset.
Value stylesheet(engine::App& app, std::string_view font, bool pressedLabelOffset);
// The feedback stylesheet itself (system font, pressed labels 3 units lower).
Value defaultStylesheet(engine::App& app);

}  // namespace vl::feedback
