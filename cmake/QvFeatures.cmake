# Features and what each one may use.
#
# A feature declares once, in src/features/<name>/CMakeLists.txt, which parts of
# the tree it builds on, and adds its libraries through qv_add_feature_library:
#
#   qv_add_feature(forex DEPENDS core)
#   qv_add_feature_library(forex qv_forex SOURCES ... LIBS Qt6::Network ...)
#   qv_add_feature_library(forex qv_forex_pages SOURCES ... LIBS qv_forex qv_design)
#
# "core" stands for the libraries under src/core (named with qv_module_libraries).
# Every feature may link qv_registry, for its registration unit only.
#
# When the configuration ends, every qv_ library a feature library links is
# checked against the declaration (the configuration fails on an undeclared
# link), and the declarations are written to QV_FEATURE_MAP, which the
# feature_dependencies test (tools/dependency_check) reads to check the
# #include lines of the sources the same way.

set(QV_FEATURE_MAP "${PROJECT_BINARY_DIR}/feature_dependencies.txt")

# qv_add_feature(<name> [DEPENDS <core | feature>...])
function(qv_add_feature name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  get_property(features GLOBAL PROPERTY QV_FEATURES)
  if(name IN_LIST features)
    message(FATAL_ERROR "Feature ${name} is declared twice")
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_FEATURES ${name})
  set_property(GLOBAL PROPERTY QV_FEATURE_DEPENDS_${name} ${ARG_DEPENDS})
endfunction()

# qv_add_feature_library(<feature> <target> SOURCES ... LIBS ...): a library of a
# declared feature, built like every other library.
function(qv_add_feature_library feature name)
  get_property(features GLOBAL PROPERTY QV_FEATURES)
  if(NOT feature IN_LIST features)
    message(FATAL_ERROR "${name}: feature ${feature} is not declared with qv_add_feature")
  endif()
  qv_add_library(${name} ${ARGN})
  qv_module_libraries(${feature} ${name})
endfunction()

# qv_module_libraries(<module> <target>...): names the module that owns libraries
# made without qv_add_feature_library (the core's).
function(qv_module_libraries module)
  foreach(target IN LISTS ARGN)
    set_property(GLOBAL PROPERTY QV_LIBRARY_OWNER_${target} ${module})
    set_property(GLOBAL APPEND PROPERTY QV_MODULE_LIBRARIES_${module} ${target})
  endforeach()
endfunction()

function(qv_check_feature_links)
  get_property(features GLOBAL PROPERTY QV_FEATURES)
  set(map "# Written by the configuration from the qv_add_feature declarations.\ncore:\n")
  set(problems "")
  foreach(feature IN LISTS features)
    get_property(depends GLOBAL PROPERTY QV_FEATURE_DEPENDS_${feature})
    foreach(dependency IN LISTS depends)
      if(NOT dependency STREQUAL "core" AND NOT dependency IN_LIST features)
        string(APPEND problems "\n  feature ${feature} depends on ${dependency}, which is not declared")
      endif()
    endforeach()
    list(JOIN depends " " line)
    string(APPEND map "${feature}: ${line}\n")

    get_property(libraries GLOBAL PROPERTY QV_MODULE_LIBRARIES_${feature})
    foreach(library IN LISTS libraries)
      get_target_property(direct ${library} LINK_LIBRARIES)
      get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
      set(links ${direct} ${interface})
      list(REMOVE_DUPLICATES links)
      foreach(linked IN LISTS links)
        # Resources bundled into a library (qt_add_resources) are its own object libraries.
        if(NOT linked MATCHES "^qv_" OR linked STREQUAL "qv_registry" OR linked MATCHES "^${library}_resources_[0-9]+$")
          continue()
        endif()
        get_property(owner GLOBAL PROPERTY QV_LIBRARY_OWNER_${linked})
        if(NOT owner)
          string(APPEND problems "\n  ${library} (feature ${feature}) links ${linked}, which belongs to no declared module")
        elseif(NOT owner STREQUAL feature AND NOT owner IN_LIST depends)
          string(APPEND problems "\n  ${library} (feature ${feature}) links ${linked} of ${owner}, which ${feature} does not declare")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Feature libraries link outside their declared dependencies:${problems}")
  endif()
  file(CONFIGURE OUTPUT "${QV_FEATURE_MAP}" CONTENT "${map}" @ONLY)
endfunction()

# Runs once everything below the top directory is configured.
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL qv_check_feature_links)
