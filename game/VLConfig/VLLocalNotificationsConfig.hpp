#pragma once
// The configuration module "VLConfig.VLLocalNotificationsConfig": the game's one notification
// record, the reminder `BasicLocalNotification`; reminders start enabled (no startsDisabled).
#include "engine/Value.hpp"

namespace game {

// {BasicLocalNotification = {alert = "Come and play Skyhopper!", badge = 1, sound = "default"}}
vl::Value localNotificationsConfig();

}  // namespace game
