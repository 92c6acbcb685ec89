/*
 * Turns one share request into a call of the platform's share popup, its share wrapper or a
 * Facebook post. share defers the work to a timer, where shareNow fills in defaults on a copy,
 * localises the message, checks the result, appends the hashtags and picks the way out by
 * platform. postToFacebook takes what is left over and reports the answer in an alert. Both
 * deferred callbacks hold the module weakly and do nothing once it is gone.
 */
#include "vllibrary/VLShare.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLFB.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLTable.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {

// The record's `field` table, made empty when it holds none.
Value optionsOf(const Value& record, const char* field) {
    // The new table is put into the record as well as returned, so fields the caller sets on it
    // afterwards are seen through the record.
    Value options = record.get(field);
    if (!options.isTable()) {
        options = Value::table();
        record.set(field, options);
    }
    return options;
}

// Either sign is enough: a truthy isError, or an error field that is present, even one holding
// false.
bool isError(const Value& event) { return event.get("isError").truthy() || !event.get("error").isNil(); }

}  // namespace

void ShareParams::schema(Schema<ShareParams>& s) { s.field("requestParams", &ShareParams::requestParams); }

void Share::share(ShareParams params) {
    // The timer may fire after the module is released; the weak pointer is tested before `this` is
    // used.
    std::weak_ptr<Object> self = weak_from_this();
    const Value requestParams = params.requestParams;
    timer::performWithDelay(
        app(), 0,
        [this, self, requestParams](const TimerEvent&) {
            if (!self.lock()) return;
            (void)safeCall(app(), [&] { shareNow(requestParams); }, "VLShare share");
        },
        1, false);
}

void Share::shareNow(const Value& requestParams) {
    engine::App& app = this->app();
    auto& fb = app.get<VLFB>();
    auto& i18n = app.get<VLI18n>();
    // The copy has to reach nested tables, because store_name and device_name are written into
    // messageOptions and captionOptions, which would otherwise be the caller's own.
    Value p = requestParams.isTable() ? VLTable::copy(requestParams) : Value::table();
    Value messageOptions = optionsOf(p, "messageOptions");
    if (messageOptions.get("store_name").isNil()) messageOptions.set("store_name", i18n.t(fb.getStoreName()));
    Value captionOptions = optionsOf(p, "captionOptions");
    if (captionOptions.get("device_name").isNil()) captionOptions.set("device_name", i18n.t(fb.getSupportedDevices()));
    if (p.get("url").isNil()) p.set("url", p.get("link").isNil() ? Value(app.get<ServiceAddresses>().makerWebsite) : p.get("link"));
    if (p.get("appName").isNil())
        if (auto name = app.get<VLBuildSettingsInfo>().text("appName")) p.set("appName", *name);
    if (p.get("serviceName").isNil()) p.set("serviceName", "");
    // This comes after the defaults because the format draws on messageOptions, store_name
    // included. The result replaces p, so everything below must read from p again.
    if (!p.get("message").isNil()) p = i18n.lt(VLI18n::formats().VLShare, p);

    const Value image = p.get("image");
    if (!p.get("message").isString() && !image.isTable())
        throw Error("[ERROR - VLShare] Configure 'message' or 'image' on 'VLShare params'.");
    // The order of the tests matters: baseDir is known to be text before asString and
    // directoryNamed use it.
    if (image.isTable() && (!image.get("filename").isString() || !image.get("baseDir").isString() ||
                            !directoryNamed(image.get("baseDir").asString())))
        throw Error("[ERROR - VLShare] Image table must have fields 'filename' and 'baseDir'.");
    if (p.get("message").isString()) {
        std::string message = p.get("message").asString();
        // A message "Hi" with the tags "a" and "b" becomes "Hi #a #b". An image shared without a
        // text message skips this block, so its hashtags are not used.
        if (const Value tags = p.get("hashtags"); tags.isTable())
            for (const Value& tag : tags.asTable()->array()) message += " #" + tag.toString();
        p.set("message", message);
    }

    // Read only now, so that message carries the hashtags; with an image alone it may still be
    // nil.
    const Value message = p.get("message"), url = p.get("url"), service = p.get("serviceName");
    auto& ui = app.get<engine::NativeUi>();
    const auto& platform = app.get<engine::DeviceInfo>().facts();
    // An iOS version below 7 fails this test and, matching neither platform below, ends in the
    // Facebook post.
    if (platformFlag(app, "ios") && majorVersionOf(platform.osVersion) >= 7) {
        const Value items = Value::table();
        Value imageItem = Value::record({{"type", "image"}});
        // Without an image the item is still pushed, holding its type alone, so the list has three
        // items either way.
        if (!image.isNil()) imageItem.set("value", image);
        items.asTable()->push(imageItem);
        items.asTable()->push(Value::record({{"type", "string"}, {"value", message}}));
        items.asTable()->push(Value::record({{"type", "url"}, {"value", url}}));
        ui.showPopup("activity", Value::record({{"items", items},
                                                {"permittedArrowDirections", Value::array({"up", "down"})}}));
    } else if (platformFlag(app, "android")) {
        // The popup takes images as a list: one entry when there is an image, an empty table when
        // there is none.
        ui.showPopup("social", Value::record({{"service", service},
                                              {"message", message},
                                              {"url", url},
                                              {"image", image.isNil() ? Value::table() : Value::array({image})}}));
    } else if (platformFlag(app, "winphone")) {
        // Loaded only on this branch, so other platforms do not need the wrapper module.
        const Value wrapper = require(app, libModule(app, modules::VLWPWrappers::WPShareWrapper));
        const Value share = wrapper.get("share");
        if (share.isFunction())
            share.call({Value("WinPhone"),
                        Value::record({{"service", service}, {"message", message}, {"url", url}, {"image", image}})});
    } else {
        postToFacebook(p);
    }
}

void Share::postToFacebook(const Value& p) {
    engine::App& app = this->app();
    auto& fb = app.get<VLFB>();
    std::weak_ptr<Object> self = weak_from_this();
    // The answer arrives later, so the callback holds the app by reference and the module weakly;
    // if the module has gone by then, no alert is shown.
    FacebookCallback answered = [&app, self](const Value& event) {
        if (!self.lock()) return;
        app.get<engine::NativeUi>().showAlert(
            kFacebookAlertTitle, isError(event) ? "Error sharing on Facebook" : "Facebook shared sucessfully.", {"Ok"});
    };
    FBDialogParams post;
    post.callback = std::move(answered);
    // The image wins over a caption when both are given, and the photo post carries only the
    // image: message, caption and link are left out.
    if (p.get("image").isTable()) {
        post.requestParams = Value::record({{"source", p.get("image")}});
        fb.postPhotoToUserAlbum(std::move(post));
    } else if (!p.get("caption").isNil()) {
        post.requestParams = Value::record(
            {{"name", p.get("appName")}, {"caption", p.get("caption")}, {"description", p.get("message")}, {"link", p.get("url")}});
        fb.postToWall(std::move(post));
    } else {
        // Nothing is posted here, so the callback is never handed on and no alert follows.
        app.console().print("Error :: VLShare :: postToWall is missing field 'caption'");
    }
}

void Share::bind(Binder<Share>& b) {
    b.name("VLShare").function("share", [](Share& s, const ShareParams& p) { s.share(p); });
}

VL_REGISTER_MODULE(modules::VLShare, moduleValue<Share>);

}  // namespace vl
