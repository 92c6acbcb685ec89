# Warnings and sanitizers for our own targets only.
add_compile_definitions(SDL_DISABLE_IMMINTRIN_H)
function(skyhopper_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
if(SKYHOPPER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
