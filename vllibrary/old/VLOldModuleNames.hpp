#pragma once
// The names of the library's older module versions, reached only by their versioned names (the
// loader, VLRequire.hpp, maps "VLTrialsManager-v1" to "vllibrary.old.VLTrialsManager-v1"). Their
// folder is fixed, so their names carry no configurable prefix.
#include "engine/Modules.hpp"

namespace vl::modules::old {

inline constexpr engine::ModuleId VLAnalytics_v1{"vllibrary.old.VLAnalytics-v1"};
inline constexpr engine::ModuleId VLFB_v1{"vllibrary.old.VLFB-v1"};
inline constexpr engine::ModuleId VLFB_v2{"vllibrary.old.VLFB-v2"};
inline constexpr engine::ModuleId VLProductsDB_v1{"vllibrary.old.VLProductsDB-v1"};
inline constexpr engine::ModuleId VLStyle_v1{"vllibrary.old.VLStyle-v1"};
inline constexpr engine::ModuleId VLTransition_v1{"vllibrary.old.VLTransition-v1"};
inline constexpr engine::ModuleId VLTwitter_v1{"vllibrary.old.VLTwitter-v1"};
inline constexpr engine::ModuleId VLTrialsManager_v1{"vllibrary.old.VLTrialsManager-v1"};

}  // namespace vl::modules::old
