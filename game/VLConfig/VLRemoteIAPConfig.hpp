#pragma once
// The configuration module "VLConfig.VLRemoteIAPConfig": the address of the remote purchase
// configuration, {url = its host + kRemoteIAPPath}; the host is a setting
// (vl::ServiceAddresses::remotePurchases). No module reads it.
#include <string_view>

#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace game {

inline constexpr std::string_view kRemoteIAPPath = "/remote-iaps/remote-iap-skyhopper.json";

vl::Value remoteIAPConfig(engine::App& app);

}  // namespace game
