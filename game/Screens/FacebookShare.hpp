#pragma once
// The menus' Facebook shares, typed over the Facebook client VLFB: the game-over screen's score
// share and the shop's share-to-claim (the gift cell and any cell with a share record of its
// own) post a FacebookShare record to the player's wall, and the home screen opens the maker's
// page.
//
// A post goes through VLFB's postToWall: it logs the player in first when there is no access
// token, shows the feed dialog and blocks the interface while it runs; the answer is the
// Facebook response event, {isError, response}, a cancelled dialog an error with the response
// "User cancelled". On the desktop the simulator's Facebook backend answers: it asks once which
// fake user to log in as, then shows the post in a dialog of our own drawing whose "Share!" makes
// the post succeed and whose "No" makes it fail.
#include <functional>
#include <memory>

#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace game::facebook {

enum class Share {
    Game,   // `shareInfo` of VLConfig.VLFBConfig: the invitation to the game
    Score,  // `shareScore`: the same with the score ("%{score}")
};

// A copy of that share record of the Facebook configuration; nil when the configuration lacks it.
vl::Value shareRecord(engine::App& app, Share which);

// Posts `share` to the player's wall; `answered` gets the answer once, unless `owner` is gone by
// then. A share record without its three texts posts nothing and answers nothing.
void post(engine::App& app, const vl::Value& share, std::weak_ptr<const void> owner,
          std::function<void(const vl::Value& answer)> answered);

// The maker's Facebook page (its app link on Android and iOS, the web page on Windows Phone;
// on the desktop only the analytics of the visit).
void openMakerPage(engine::App& app);

}  // namespace game::facebook
