#pragma once
// The app's side of the Windows Phone host protocol, which every bridge of this folder speaks
// over the engine's host channel (engine/platform/HostChannel.hpp).
//
// A host message is a record {name = <message name>, <fields>}; a field whose value the app
// does not have (nil) is left out. A call is sent and its answer taken at once (the host
// computes it inside the call); a call nobody answers has no answer, which every bridge reads
// as its negative case (not ready, nobody logged in, not captured, not rated). News is heard by
// listeners the bridges attach when their caller registers or initialises them, and that stay
// for the life of the app. Before a call that may provoke news, the caller has stored what the
// news needs, so the host may send the news from inside the call or later.
//
// The message families, by bridge:
//   "WP8AdxFactory-new", "WPAdx-<n>-<suffix>"        AdX factory and instances  (AdxFactoryWrapper)
//   "WP8InMobi-<suffix>", "WP8Vmax-<suffix>"         InMobi, Vmax               (InMobiWrapper, VmaxWrapper)
//   "WP8IAP-<suffix>"                                the store
//   "WP8-WPFacebookWrapper.<operation>"              Facebook                   (WPFacebookWrapper)
//   "WP8-Display.<operation>"                        screen capture
//   "WP8-<operation>"                                services (anonymous id, rating, notifications, share, more games)
//   "WPShowWebView", "WP8-ClosedWebView-<module id>" the HTML interstitial's web view
// The calls and news of each family, their fields and answers, are told with their bridge.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Connection.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl::wp {

using Field = std::pair<std::string_view, Value>;

// The message `name` with `fields` (nil ones left out).
Value message(std::string_view name, std::initializer_list<Field> fields = {});
// Sends the call; the host's answer, nothing when no host answers it.
std::optional<Value> call(engine::App& app, std::string_view name, std::initializer_list<Field> fields = {});
// The answer as a value: nil when there is none.
Value callValue(engine::App& app, std::string_view name, std::initializer_list<Field> fields = {});
// Attaches a listener to the news `name`; what it returns answers the host. It stays as long as
// the app unless its connection is ended.
engine::Connection listen(engine::App& app, std::string_view name, std::function<Value(const Value& news)> listener);

}  // namespace vl::wp
