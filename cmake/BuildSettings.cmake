# The build settings that the library reads at run time: "VLBuildSettings.json" in the
# resource folder (the build's asset folder), written at configure time from these settings.
set(SKYHOPPER_APP_NAME "Skyhopper" CACHE STRING "The application's name, shown in dialogue texts")
set(SKYHOPPER_BUILD_NAME "Desktop" CACHE STRING "The build's name, shown by the debug overlay")
# The version name is the project's version, and the version code follows it (MAJOR.MINOR.PATCH
# gives MAJOR * 10000 + MINOR * 100 + PATCH, so 0.1.0 is 100 and every release counts higher), as
# a phone build's code does: the minimum-version gate compares it with the remote minimum.
if(PROJECT_VERSION_MINOR GREATER 99 OR PROJECT_VERSION_PATCH GREATER 99)
  message(FATAL_ERROR "the version code needs MINOR and PATCH below 100, not ${PROJECT_VERSION}")
endif()
math(EXPR SKYHOPPER_VERSION_CODE
  "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")

function(skyhopper_json_text out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# Every field is a JSON text; the version code is read back as a number.
set(value_appName "${SKYHOPPER_APP_NAME}")
set(value_buildName "${SKYHOPPER_BUILD_NAME}")
set(value_bundleId "${SKYHOPPER_ANDROID_BUNDLE}")
set(value_version "${PROJECT_VERSION}")
set(value_versionCode "${SKYHOPPER_VERSION_CODE}")
set(settings "{}")
foreach(field IN ITEMS appName buildName bundleId version versionCode)
  skyhopper_json_text(text "${value_${field}}")
  string(JSON settings SET "${settings}" ${field} "${text}")
endforeach()
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/assets/VLBuildSettings.json" CONTENT "${settings}\n")
