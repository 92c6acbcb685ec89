/*
 * Tracks whether a connectivity request succeeds and runs callbacks according to the last answer.
 * Callers that come before the first answer wait in a queue, which that answer empties; later
 * callers are served at once from the stored answer, even when their call starts a new probe. The
 * popup half is separate and draws a rectangle or calls the platform, depending on a global flag.
 */
#include "vllibrary/VLInternet.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace vl {

namespace {
// The platform's own popup operations, as VL.old keeps them.
Value platformShow(engine::App& app) {
    return functionValue(app, "VLInternet", "showWebPopup",
                         [](engine::App& a, double x, double y, double w, double h, const std::string& url,
                            const Value& params) {
                             engine::WebPopupOptions options;
                             // A params table without `hasBackground` gives true; without a params
                             // table the option keeps its own default.
                             if (params.isTable()) options.hasBackground = params.get("hasBackground").boolOr(true);
                             (void)a.get<engine::NativeUi>().showWebPopup({x, y, w, h}, url, std::move(options));
                         });
}
Value platformCancel(engine::App& app) {
    return functionValue(app, "VLInternet", "cancelWebPopup",
                         [](engine::App& a) { return a.get<engine::NativeUi>().cancelWebPopup(); });
}
}  // namespace

Internet::Internet(engine::App& app) : ModuleObject(app) {
    // An existing `VL` table is extended, not replaced, so other entries in it survive.
    Value vl = global(app, "VL");
    if (!vl.isTable()) {
        vl = Value::table();
        setGlobal(app, "VL", vl);
    }
    Value old = vl.get("old");
    if (!old.isTable()) {
        old = Value::table();
        vl.set("old", old);
    }
    old.set("showWebPopup", platformShow(app));
    old.set("cancelWebPopup", platformCancel(app));
    setGlobal(app, "executeIfInternet", moduleFunction<Internet>(app, "executeIfInternet"));
    onResume_ = app.runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& e) {
        if (e.type == "applicationResume") probe();
        return false;
    });
    probe();
}

void Internet::probe() {
    // One request at a time: assigning `probe_` while a probe runs would drop the connection of
    // the one in flight.
    if (probing()) return;
    engine::HttpRequest request;
    request.url = app().get<ServiceAddresses>().connectivityProbe;
    request.timeoutSeconds = 10;
    // 1 << 20 is 1,048,576 bytes, a limit of 1 MiB on the answer's body.
    request.maxResponseBytes = 1u << 20;
    probe_ = app().get<engine::Http>().request(std::move(request),
                                               [this](const engine::HttpResponse& r) { answered(!r.isError); });
}

void Internet::answered(bool online) {
    // The answer and its time are stored before the callbacks run, so a callback that calls
    // executeIfInternet is served at once and does not join the queue.
    internet_ = online;
    answeredAt_ = app().runtime().ticks();
    setGlobal(app(), "internet", online);
    auto waiting = std::move(waiting_);
    waiting_.clear();
    // Pairs queued as A, B, C run as C, B, A. One half of a pair is called and the other is
    // dropped with the local list.
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
        const Callback& call = online ? it->first : it->second;
        if (call) call();
    }
}

std::optional<bool> Internet::executeIfInternet(Callback online, Callback offline) {
    if (!internet_) {
        waiting_.emplace_back(std::move(online), std::move(offline));
        return std::nullopt;
    }
    // With 60,000 ms, an answer received at 10 s still counts as fresh at 69 s, and a call at 70 s
    // sends a probe. That call does not wait for the new result.
    if (app().runtime().ticks() - answeredAt_ >= engine::Runtime::toTicks(kReprobeMs)) probe();
    const Callback& call = *internet_ ? online : offline;
    if (call) call();
    return internet_;
}

Value Internet::executeIfInternetValue(const Value& online, const Value& offline) {
    const auto wrap = [](const Value& f) -> Callback {
        // Anything but a function becomes an empty callback, which the callers test for and skip.
        if (!f.isFunction()) return {};
        return [f] { f.call(); };
    };
    const auto answer = executeIfInternet(wrap(online), wrap(offline));
    return answer ? Value(*answer) : Value();
}

void Internet::showWebPopup(double x, double y, double width, double height, const std::string& url,
                            const Value& params) {
    if (!global(app(), "simulator").truthy()) {
        platformShow(app()).call({Value(x), Value(y), Value(width), Value(height), Value(url), params});
        return;
    }
    if (placeholder_) placeholder_->removeSelf();
    placeholder_ = engine::Rect::create(width, height);
    // The rectangle is placed by its centre while the caller gives the top left corner: x 10 with
    // width 100 puts the centre at 60.
    placeholder_->setPosition(x + width / 2, y + height / 2);
    placeholder_->setFillColor(0.5, 0.5, 0.5, 1);
    app().get<engine::Display>().stage()->insert(placeholder_);
}

void Internet::cancelWebPopup() {
    // A placeholder that something else took off the stage does not count as showing, so the call
    // then goes on to the platform's popup.
    if (placeholder_ && !placeholder_->isRemoved()) {
        placeholder_->removeSelf();
        placeholder_.reset();
        return;
    }
    placeholder_.reset();
    (void)app().get<engine::NativeUi>().cancelWebPopup();
}

void Internet::bind(Binder<Internet>& b) {
    b.name("VLInternet")
        .function("executeIfInternet", &Internet::executeIfInternetValue)
        .function("showWebPopup", &Internet::showWebPopup)
        .function("cancelWebPopup", &Internet::cancelWebPopup)
        .property("internet", &Internet::internet);
}

VL_REGISTER_MODULE(modules::VLInternet, moduleValue<Internet>);

}  // namespace vl
