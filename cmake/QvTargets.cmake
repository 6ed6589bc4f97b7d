# Helpers that keep every target built the same way: warnings, the shared
# precompiled headers, unity batches, and the headless test environment.

set(QV_SCREENS_DIR "${PROJECT_BINARY_DIR}/screens")

option(QV_UNITY_BUILD "Compile the sources of each target in batches (unity build)" ON)
set(QV_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
# Warnings fail the build only where asked: the default preset (what scripts/test
# and CI build) turns it on. Optimised and sanitized builds see warnings the
# compiler raises about its own inlined library code (GCC 12 at -O3 reports a
# std::string concatenation out of bounds), which must not stop a user's build.
option(QV_WARNINGS_AS_ERRORS "Treat warnings as errors in the client's code and its tools" OFF)

# lld links the large test programs several times faster than ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" QV_HAVE_LLD)
if(QV_HAVE_LLD)
  add_link_options("-fuse-ld=lld")
  # Release programs keep the compiler's start-up, hot and cold code in sections of
  # their own, as ld.bfd does, instead of mixed into one: the code a start runs sits
  # on fewer pages (a signed-out client holds about 2.3 MB less of its program).
  add_link_options("$<$<CONFIG:Release>:LINKER:-z,keep-text-section-prefix>")
  # Release programs also lay out the functions a start runs side by side, in the
  # order cmake/start-order.txt gives (written by scripts/start-order): the start
  # then maps a few hundred kilobytes of code instead of pages spread over the
  # whole text (a signed-out client holds about 3 MB less of its program). Each
  # function gets a section of its own for that; names the program no longer has
  # are skipped.
  set(QV_START_ORDER "${CMAKE_SOURCE_DIR}/cmake/start-order.txt")
  if(EXISTS "${QV_START_ORDER}")
    add_compile_options("$<$<CONFIG:Release>:-ffunction-sections>")
    add_link_options("$<$<CONFIG:Release>:LINKER:--symbol-ordering-file=${QV_START_ORDER},--no-warn-symbol-ordering>")
    set(QV_START_ORDERED ON)
  endif()
endif()

# What the client's programs (the client and its probe) get beyond other programs.
function(qv_client_program target)
  # The dynamic loader looks each symbol up in the program's libraries in the
  # order the program names them, then in theirs. Most symbols the program and its
  # libraries look up are Qt Core's, Gui's and Widgets', which the link would name
  # after the others: named first, the loader does a tenth less work at start.
  target_link_options(${target} PRIVATE "$<TARGET_LINKER_FILE:Qt6::Core>" "$<TARGET_LINKER_FILE:Qt6::Gui>"
                      "$<TARGET_LINKER_FILE:Qt6::Widgets>")
  # The programs link again when the start order changes.
  if(QV_START_ORDERED)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${QV_START_ORDER}")
  endif()
  # In Release the symbol table moves to <program>.debug beside the program,
  # which debuggers, profilers and scripts/start-order find through the program's
  # debug link: the table is a third of the file, and a first start after boot
  # reads the program in large blocks, so the table was read from disk with the
  # code (about 4 ms of a cold start).
  if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_OBJCOPY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>.debug"
      COMMAND "${CMAKE_OBJCOPY}" --strip-all "--add-gnu-debuglink=$<TARGET_FILE:${target}>.debug"
              "$<TARGET_FILE:${target}>"
      VERBATIM)
  endif()
endfunction()

function(qv_warnings target)
  # Designated initializers may leave members at their defaults.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
endfunction()

# qv_warnings_as_errors(target): a warning fails the build of the target (the
# client's libraries and programs and the tools beside them; QV_WARNINGS_AS_ERRORS).
function(qv_warnings_as_errors target)
  if(QV_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(qv_unity target)
  if(QV_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH_SIZE})
    # A source included into a batch counts as a header to g++, which then flags
    # coroutine frames holding types of that source's unnamed namespace.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    qv_moc_in_batch(${target})
  endif()
endfunction()

# Compiles the target's moc output (automoc's mocs_compilation.cpp) in its last
# unity batch instead of as a unit of its own. Every unit that uses a
# precompiled header pays a fixed five or so CPU-seconds for it whatever its
# own code (loading the header, then instantiating the templates that the
# header's inline functions use), and the moc unit parses again the headers the
# batches already read; in a batch it costs only its own code. A target with no
# meta-object has an empty moc unit, which then costs nothing.
function(qv_moc_in_batch target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(moc_unit "${binary_dir}/${target}_autogen/mocs_compilation.cpp")
  set(moc_batch "${binary_dir}/${target}_moc_batch.cpp")
  file(CONFIGURE OUTPUT "${moc_batch}" CONTENT "// The moc output of ${target}, compiled in its last unity batch.\n#include \"${moc_unit}\"\n")
  # Added after all of the target's own sources (at the end of the folder's
  # CMakeLists), so their batches stay as they were.
  # (A deferred call reads variables when it runs, hence the values written in.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL target_sources [[${target}]] PRIVATE [[${moc_batch}]])")
  set_source_files_properties("${moc_unit}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# The precompiled headers are compiled once, by these two small targets, and
# reused by every target built with the same flags: one for library code and
# one for the test programs.
add_library(qv_pch OBJECT "${PROJECT_SOURCE_DIR}/cmake/qv_pch.cpp")
target_link_libraries(qv_pch PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
target_precompile_headers(qv_pch PRIVATE "${PROJECT_SOURCE_DIR}/cmake/qv_pch.h")
qv_warnings(qv_pch)
# Neither declares a meta-object: no moc unit to build.
set_target_properties(qv_pch PROPERTIES AUTOMOC OFF)

# qv_common_options(target [OWN_PCH]): OWN_PCH for a target whose flags differ
# from the shared header's (it then compiles the header for itself).
function(qv_common_options target)
  cmake_parse_arguments(ARG "OWN_PCH;TEST_PCH" "" "" ${ARGN})
  qv_warnings(${target})
  qv_unity(${target})
  if(ARG_OWN_PCH)
    target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/qv_pch.h")
  elseif(ARG_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM qv_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM qv_pch)
  endif()
endfunction()

# qv_add_library(name SOURCES ... LIBS ... [OWN_PCH])
function(qv_add_library name)
  cmake_parse_arguments(ARG "OWN_PCH" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(ARG_OWN_PCH)
    qv_common_options(${name} OWN_PCH)
  else()
    qv_common_options(${name})
  endif()
  if(name MATCHES "^qv_" AND CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/(src|tools)")
    qv_warnings_as_errors(${name})
  endif()
endfunction()

# Qt Test defines the test's own build and source folders, which differ per
# folder and would make the shared header unusable; nothing here looks up test
# data by them.
set(QV_TEST_UNDEFINES -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

# The test programs' own sources drive the libraries, which keep the preset's
# optimisation; compiled unoptimised they build about a third faster. Their
# shared header is compiled the same way, or the compiler would not use it.
set(QV_TEST_OPTIMIZATION "-O0" CACHE STRING "Optimisation flag of the test programs' own sources")
set(QV_TEST_OPTIONS ${QV_TEST_UNDEFINES} ${QV_TEST_OPTIMIZATION})

# The test programs' header: Qt Test, Widgets and the shared test support.
function(qv_add_test_pch)
  add_library(qv_test_pch OBJECT "${PROJECT_SOURCE_DIR}/cmake/qv_pch.cpp")
  target_link_libraries(qv_test_pch PRIVATE Qt6::Test qv_test_support)
  target_include_directories(qv_test_pch PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_precompile_headers(qv_test_pch PRIVATE "${PROJECT_SOURCE_DIR}/cmake/qv_test_pch.h")
  target_compile_options(qv_test_pch PRIVATE ${QV_TEST_OPTIONS})
  qv_warnings(qv_test_pch)
  set_target_properties(qv_test_pch PROPERTIES AUTOMOC OFF)
endfunction()

set(QV_TEST_TIMEOUT_FACTOR 1 CACHE STRING "Multiplies every test program's time limit (the sanitizer build sets 3)")

# qv_add_test(name SOURCES ... LIBS ...): one Qt Test program, run headless by ctest.
# XVFB: run on a virtual X server (xvfb-run) instead, for what needs a real
# display with OpenGL, and without the browser's sandbox preset.
function(qv_add_test name)
  cmake_parse_arguments(ARG "XVFB" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test qv_test_support ${ARG_LIBS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_options(${name} PRIVATE ${QV_TEST_OPTIONS})
  qv_common_options(${name} TEST_PCH)
  set(platform "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
  if(ARG_XVFB)
    find_program(QV_XVFB_RUN xvfb-run REQUIRED)
    add_test(NAME ${name} COMMAND ${QV_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
    set(platform "QT_QPA_PLATFORM=xcb")
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # Sanitized programs run several times slower: their builds stretch every limit.
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${QV_TEST_TIMEOUT_FACTOR}")
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "${platform};QV_SCREENS_DIR=${QV_SCREENS_DIR};QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};QT_LOGGING_RULES=*.debug=false")
endfunction()

# qv_add_display_test(name PROGRAM program CLASS class SCREENS 1280x800 ... [ARGS ...]):
# one class of a test program run again on a virtual X server that has an X screen
# of each size given, for what only a window system shows (where a popup opens on
# the screen and how much of it fits there). ARGS go to the class as QTest takes them.
function(qv_add_display_test name)
  cmake_parse_arguments(ARG "" "PROGRAM;CLASS" "SCREENS;ARGS" ${ARGN})
  find_program(QV_XVFB_RUN xvfb-run REQUIRED)
  set(server "")
  set(index 0)
  foreach(size IN LISTS ARG_SCREENS)
    string(APPEND server " -screen ${index} ${size}x24")
    math(EXPR index "${index} + 1")
  endforeach()
  string(STRIP "${server}" server)
  add_test(NAME ${name} COMMAND ${QV_XVFB_RUN} -a -s "${server}" $<TARGET_FILE:${ARG_PROGRAM}> ${ARG_ARGS})
  math(EXPR timeout "300 * ${QV_TEST_TIMEOUT_FACTOR}")
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${timeout}
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;QV_TEST_CLASS=${ARG_CLASS};QV_SCREENS_DIR=${QV_SCREENS_DIR};QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};QT_LOGGING_RULES=*.debug=false")
endfunction()
