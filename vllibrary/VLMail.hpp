#pragma once
// VLMail: the engine's mail composer popup ("mail"). `canMail` is true in debug builds
// (configVL.debug) or where the engine can show the composer. `new(options)` shows the composer
// with the options as they are (recipients, `subject`, body, `attachment`: one record or a list)
// when `canMail`, and answers whether the composer was shown (in a debug build on a machine
// without a composer: false, so nobody takes a mail for written that was never offered).
// `insertAttachment(options, attachment)` adds an attachment: the first becomes `attachment`,
// a single record becomes a list of the old and the new, a list is appended to (an empty list
// takes the new one as its only entry).
#include "engine/Binding.hpp"

namespace vl {

class Mail : public ModuleObject {
public:
    static constexpr const char* kMailPopup = "mail";

    using ModuleObject::ModuleObject;
    VL_BOUND(Mail);

    bool canMail() const;
    // True when the composer was shown.
    bool compose(const Value& options);
    static void insertAttachment(const Value& options, const Value& attachment);
};

}  // namespace vl
