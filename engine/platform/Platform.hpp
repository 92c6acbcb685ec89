#pragma once
// The platform services of one App, at a glance, and the switch to the desktop's.
//
//   service                         slot / accessor                  desktop            test double
//   web requests                    app.get<Http>()                  libcurl            HttpDouble
//   alerts, indicator, web, popups  app.get<NativeUi>()              drawn overlay      NativeUiDouble
//   native text fields              app.get<TextFields>()            drawn overlay      TextFieldsDouble
//   app-store purchases             app.get<AppStore>()              DesktopStore       StoreDouble
//   local notifications, badge      app.get<LocalNotifications>()    Desktop...         LocalNotificationsDouble
//   device facts                    app.get<DeviceInfo>()            gathered values    facts() overrides
//   native modules and plug-ins     app.get<NativeModules>()         none               ScriptedModule
//   vibration                       app.get<Vibration>()             counted            count()
//   game network, social library    gameNetwork(app), socialNetwork(app)   none         BackendDoubles.hpp
//
// A headless App keeps the base services: in-memory notifications, a store that cannot make
// purchases, no URL opener, HTTP to the loopback interface only. Tests replace any slot with
// its double through app.put<T>(...) before the code under test first reaches it.
//
// Every answer of these services reaches its listener on a later frame, and only while the
// listener's owner is there (engine/Listener.hpp): give `{weak_from_this(), fn}`, or keep the
// request's connection (or the listener's) in a ScopedConnection member.
namespace engine {

class App;

// For an App that is not headless, installs the desktop's services: the persistent local
// notifications, the desktop store and the desktop URL opener. Call it once, right after
// making the App and before anything reaches these services; a headless App is left as is.
void installPlatformServices(App& app);

}  // namespace engine
