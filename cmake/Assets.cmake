# Copies a layer's resource files into the build's asset folder (the engine's resource
# directory, SKYHOPPER_ASSET_DIR): every file under SOURCE_DIR matching GLOB goes to
# ${PROJECT_BINARY_DIR}/assets/DESTINATION with its path below SOURCE_DIR, and TARGET waits for
# the copies. A changed source file is copied again at the next build.
function(skyhopper_copy_assets target source_dir glob destination)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${source_dir}/${glob})
  set(outputs)
  foreach(file ${files})
    file(RELATIVE_PATH relative ${source_dir} ${file})
    set(output ${PROJECT_BINARY_DIR}/assets/${destination}${relative})
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${output}
      DEPENDS ${file}
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target}_assets ALL DEPENDS ${outputs})
  add_dependencies(${target} ${target}_assets)
endfunction()
