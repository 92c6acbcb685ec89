# Warnings and sanitizers for our own targets only. With SKYHOPPER_WERROR a warning fails the
# build, so a new one cannot land unseen (the builds of scripts/test, scripts/fuzz and CI);
# scripts/play leaves it off, so that a newer compiler's new warning never stops a player.
add_compile_definitions(SDL_DISABLE_IMMINTRIN_H)
function(skyhopper_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(SKYHOPPER_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # g++ 12's flow warnings of the optimiser take some inlined standard-library string and
    # variant code for overlapping or out-of-bounds accesses that cannot happen; in optimised
    # builds they are printed but do not fail the build (every other warning does).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE
        $<$<NOT:$<CONFIG:Debug>>:-Wno-error=array-bounds -Wno-error=stringop-overflow
                                 -Wno-error=restrict -Wno-error=maybe-uninitialized>)
    endif()
  endif()
endfunction()

set(skyhopper_sanitizer_builds 0)
foreach(choice SKYHOPPER_SANITIZE SKYHOPPER_TSAN SKYHOPPER_FUZZ)
  if(${choice})
    math(EXPR skyhopper_sanitizer_builds "${skyhopper_sanitizer_builds} + 1")
  endif()
endforeach()
if(skyhopper_sanitizer_builds GREATER 1)
  message(FATAL_ERROR "SKYHOPPER_SANITIZE, SKYHOPPER_TSAN and SKYHOPPER_FUZZ exclude each other")
endif()

if(SKYHOPPER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SKYHOPPER_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(SKYHOPPER_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SKYHOPPER_FUZZ needs clang (libFuzzer): configure with CXX=clang++ CC=clang")
  endif()
  # Every library is instrumented for the fuzzer's coverage; only the fuzz programs link its main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
