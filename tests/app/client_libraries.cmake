# The client starts without Qt WebEngine: its linked libraries (all of them, as
# the loader resolves them) hold none of the engine's, and the browser's program,
# which alone links the engine, sits beside it, where the web view starts it from.
# cmake -DCLIENT=<program> -DBROWSER=<browser program beside it> -P client_libraries.cmake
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
  message(FATAL_ERROR "${CLIENT} links ${CMAKE_MATCH_0}; the engine belongs in the browser's program only")
endif()

if(NOT EXISTS "${BROWSER}")
  message(FATAL_ERROR "the browser's program is not beside the client: ${BROWSER}")
endif()
linked_libraries("${BROWSER}" browser)
if(NOT browser MATCHES "libQt6WebEngineWidgets")
  message(FATAL_ERROR "${BROWSER} does not link Qt WebEngine:\n${browser}")
endif()
