#pragma once
// The sprite-sheet data record `SheetInfo` as the localisation service asks it: whether a sheet
// holds a frame. A sheet-data module's value is an object implementing it.
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Value.hpp"

namespace vl {

class SheetInfo {
public:
    virtual ~SheetInfo() = default;
    // The frame's number in the sheet; nothing when the sheet has no frame of that name.
    virtual std::optional<int> getFrameIndex(std::string_view frameName) const = 0;
};

// The sheet data of a module's value; nullptr when the value is none.
inline std::shared_ptr<const SheetInfo> sheetInfoOf(const Value& module) {
    return module.isObject() ? std::dynamic_pointer_cast<const SheetInfo>(module.asObject()) : nullptr;
}

}  // namespace vl
