/*
 * Replaces an App's notification and store services with the desktop's and gives the UI service
 * already in its slot a URL opener, unless the App is headless.
 */
#include "engine/platform/Platform.hpp"

#include <memory>

#include "engine/App.hpp"
#include "engine/platform/DesktopStore.hpp"
#include "engine/platform/LocalNotifications.hpp"
#include "engine/platform/NativeUi.hpp"
#include "engine/platform/UrlOpener.hpp"

namespace engine {

void installPlatformServices(App& app) {
    if (app.options().headless) return;
    app.put<LocalNotifications>(std::make_shared<DesktopLocalNotifications>(app));
    app.put<AppStore>(std::make_shared<DesktopStore>(app));
    app.get<NativeUi>().setUrlOpener(desktopUrlOpener());
}

}  // namespace engine
