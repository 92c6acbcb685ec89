/*
 * Puts the engine's mail popup behind a yes/no check and builds up the options record it is given.
 * compose asks canMail first and then returns the popup's own answer, so a debug build can pass
 * the check and still get false.
 */
#include "vllibrary/VLMail.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

bool Mail::canMail() const {
    return configVL(app()).debug || app().get<engine::NativeUi>().canShowPopup(kMailPopup);
}

bool Mail::compose(const Value& options) {
    if (!canMail()) return false;
    return app().get<engine::NativeUi>().showPopup(kMailPopup, options.isNil() ? Value::table() : options);
}

void Mail::insertAttachment(const Value& options, const Value& attachment) {
    if (!options.isTable()) throw Error("ERROR : VLMail : insertAttachment - options expected a table");
    const Value current = options.get("attachment");
    if (current.isNil()) {
        options.set("attachment", attachment);
    } else if (current.isTable() && (current.asTable()->length() > 0 || current.asTable()->entries().empty())) {
        // Lists count from 1: two entries put the new one at key 3, an empty table at key 1.
        current.set(static_cast<double>(current.asTable()->length() + 1), attachment);
    } else {
        // A table with named fields but no list part has length 0 and some entries, so it is
        // wrapped here instead of being appended to.
        options.set("attachment", Value::array({current, attachment}));
    }
}

void Mail::bind(Binder<Mail>& b) {
    b.name("VLMail")
        .function("canMail", [](const Mail& m) { return m.canMail(); })
        .function("new", [](Mail& m, const Value& options) { return m.compose(options); })
        .function("insertAttachment", [](const Value& options, const Value& attachment) {
            Mail::insertAttachment(options, attachment);
        });
}

VL_REGISTER_MODULE(modules::VLMail, moduleValue<Mail>);

}  // namespace vl
