# Helpers that keep every target built the same way: warnings, the shared
# precompiled header, and the headless test environment.

set(QV_PCH_HEADER "${PROJECT_SOURCE_DIR}/cmake/qv_pch.h")
set(QV_SCREENS_DIR "${PROJECT_BINARY_DIR}/screens")

function(qv_common_options target)
  # Designated initializers may leave members at their defaults.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  target_precompile_headers(${target} PRIVATE "${QV_PCH_HEADER}")
endfunction()

# qv_add_library(name SOURCES ... LIBS ...)
function(qv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  qv_common_options(${name})
endfunction()

# qv_add_test(name SOURCES ... LIBS ...): one Qt Test program, run headless by ctest.
function(qv_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test qv_test_support ${ARG_LIBS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  qv_common_options(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QV_SCREENS_DIR=${QV_SCREENS_DIR};QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};QT_LOGGING_RULES=*.debug=false")
endfunction()
