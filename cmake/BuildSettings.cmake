# The build settings that the library reads at run time: "VLBuildSettings.json" in the
# resource folder (the build's asset folder), written at configure time from these settings.
set(SKYHOPPER_APP_NAME "Skyhopper" CACHE STRING "The application's name, shown in dialogue texts")
set(SKYHOPPER_BUILD_NAME "Desktop" CACHE STRING "The build's name, shown by the debug overlay")
set(SKYHOPPER_VERSION_CODE "1" CACHE STRING "The version code, a whole number")
if(NOT SKYHOPPER_VERSION_CODE MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SKYHOPPER_VERSION_CODE must be a whole number, not '${SKYHOPPER_VERSION_CODE}'")
endif()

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
