/*
 * Forwards a share request to the host as one message and ignores the answer.
 */
#include "vllibrary/VLWPWrappers/WPShareWrapper.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLWPWrappers/WPHost.hpp"

namespace vl {

void WPShareWrapper::share(const Value&, const Value& options) {
    const Value image = options.get("image");
    // Without an image table this is nil and goes out as an empty string, whereas a nil message or
    // url is omitted.
    const Value filename = image.isTable() ? image.get("filename") : Value();
    (void)wp::call(app(), "WP8-VLShare",
                   {{"message", options.get("message")},
                    {"url", options.get("url")},
                    {"filename", filename.isNil() ? Value("") : filename}});
}

void WPShareWrapper::bind(Binder<WPShareWrapper>& b) { b.name("WPShareWrapper").function("share", &WPShareWrapper::share); }

VL_REGISTER_MODULE(modules::VLWPWrappers::WPShareWrapper, moduleValue<WPShareWrapper>);

}  // namespace vl
