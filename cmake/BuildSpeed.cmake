# What a clean build costs. Most of a translation unit's time is the standard library's headers
# and the instantiations every file repeats (std::function, shared_ptr, variant, the Value
# conversions), not its own code, so the large targets compile in unity batches (one object for
# several sources) with the standard headers precompiled, and the programs link with lld.
#
# Each source still compiles on its own: the fuzz build (clang) turns both off, so a missing
# include that a batch or the precompiled header hides fails there. A source that cannot share
# a batch (a name it defines clashes with another file's) says so with
#   set_source_files_properties(FILE PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# beside its target; prefer naming its file-local helpers so that they do not clash.
include(CheckLinkerFlag)

if(SKYHOPPER_FUZZ)
  set(skyhopper_fast_default OFF)
else()
  set(skyhopper_fast_default ON)
endif()
option(SKYHOPPER_UNITY "Compile the large targets in unity batches" ${skyhopper_fast_default})
option(SKYHOPPER_PCH "Precompile the standard headers of the large targets" ${skyhopper_fast_default})
set(SKYHOPPER_UNITY_BATCH 16 CACHE STRING "Sources in one unity batch")

check_linker_flag(CXX -fuse-ld=lld SKYHOPPER_HAVE_LLD)
if(SKYHOPPER_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The standard headers that nearly every source of ours reaches through engine/Value.hpp and
# engine/Binding.hpp. Only standard and outside headers go here: a header of our own in the
# precompiled set would hide a missing include of it.
set(SKYHOPPER_PCH_HEADERS
  <algorithm> <atomic> <cmath> <cstddef> <cstdint> <functional> <limits> <map> <memory>
  <optional> <string> <string_view> <tuple> <type_traits> <unordered_map> <utility> <variant>
  <vector>)

# skyhopper_fast_build(TARGET [TESTS]): unity batches and precompiled headers for TARGET. A test
# program (TESTS) gets googletest's headers precompiled too, but no batches: its files are many
# small fixtures whose helper names (Rig, kFrame, catalogue()) would clash.
function(skyhopper_fast_build target)
  if(SKYHOPPER_UNITY AND NOT "TESTS" IN_LIST ARGN)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SKYHOPPER_UNITY_BATCH})
    # g++ takes a batched source for a header and would warn of every class of its own whose
    # member uses a type of its anonymous namespace; real headers are still checked, by the
    # unbatched test programs that include them.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  # Each precompiled header is some 100 MB, so targets share them: the engine has its own (its
  # private libraries define macros no other layer has), the library's serves the game and
  # bench/, the test support library's every test program. A user's definitions must include
  # its owner's (g++ refuses the header otherwise, with a warning), and none of them is read by
  # these headers.
  if(SKYHOPPER_PCH)
    if("TESTS" IN_LIST ARGN)
      set(owner skyhopper_test_support)
    elseif(target STREQUAL "skyhopper_engine")
      set(owner skyhopper_engine)
    else()
      set(owner vllibrary)
    endif()
    if(target STREQUAL owner)
      set(headers ${SKYHOPPER_PCH_HEADERS})
      if("TESTS" IN_LIST ARGN)
        list(APPEND headers <gtest/gtest.h>)
      endif()
      target_precompile_headers(${target} PRIVATE ${headers})
    else()
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
  endif()
endfunction()
