/*
 * Holds the App's two optional back ends in one slot struct, where a pointer stays null until its
 * setter runs, and turns answers that are not tables into error records.
 */
#include "engine/platform/Backends.hpp"

#include "engine/App.hpp"

namespace engine {

namespace {
struct BackendSlots {
    std::shared_ptr<GameNetwork> gameNetwork;
    std::shared_ptr<SocialNetwork> social;
};
}  // namespace

// The pointer is borrowed: the slot keeps ownership, and setting another network may destroy this
// one.
GameNetwork* gameNetwork(App& app) { return app.get<BackendSlots>().gameNetwork.get(); }
void setGameNetwork(App& app, std::shared_ptr<GameNetwork> network) {
    app.get<BackendSlots>().gameNetwork = std::move(network);
}
SocialNetwork* socialNetwork(App& app) { return app.get<BackendSlots>().social.get(); }
void setSocialNetwork(App& app, std::shared_ptr<SocialNetwork> network) {
    app.get<BackendSlots>().social = std::move(network);
}

vl::Value wellFormedAnswer(const vl::Value& answer) {
    if (answer.isTable()) return answer;
    vl::Value e = vl::Value::table();
    e.set("isError", true);
    e.set("errorCode", -1);
    e.set("errorMessage", "malformed answer");
    // Social listeners read the error text from `response`, so it is set beside errorMessage.
    e.set("response", "malformed answer");
    return e;
}

}  // namespace engine
