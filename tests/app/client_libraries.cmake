# The client starts without Qt WebEngine: its linked libraries (all of them, as
# the loader resolves them) hold none of the engine's, and the engine's plugin sits
# beside it, where the web view loads it from.
# cmake -DCLIENT=<program> -DMODULE=<plugin beside it> -P client_libraries.cmake
function(linked_libraries file out)
  execute_process(COMMAND ldd "${file}" OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ldd could not read ${file}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

linked_libraries("${CLIENT}" client)
if(NOT client MATCHES "libQt6Widgets")
  message(FATAL_ERROR "ldd's answer for ${CLIENT} names no Qt library:\n${client}")
endif()
if(client MATCHES "libQt6WebEngine[A-Za-z]*")
  message(FATAL_ERROR "${CLIENT} links ${CMAKE_MATCH_0}; the engine belongs in its plugin only")
endif()

if(NOT EXISTS "${MODULE}")
  message(FATAL_ERROR "the embedded browser's plugin is not beside the client: ${MODULE}")
endif()
linked_libraries("${MODULE}" module)
if(NOT module MATCHES "libQt6WebEngineWidgets")
  message(FATAL_ERROR "${MODULE} does not link Qt WebEngine:\n${module}")
endif()
