# Delay-loaded system DLLs for the exe: a DLL named here is loaded the first time one of its
# functions is called, not before the program starts. For DLLs that start-up does not need: common
# controls serve only the missing-runtime dialog and menus, bcrypt only stands in where ProcessPrng
# is missing. Under Wine, bcrypt loads GnuTLS and common controls 6 loads the theme engine.
#
# The import libraries come from Debian's mingw-w64 dlltool (--output-delaylib); the loading is
# done by mingw-w64's __delayLoadHelper2. cmake/delay-load/<dll>.def lists the functions we call:
# a function missing from it is imported the ordinary way, which the executable check reports.
if(NOT WIN32)
  function(velomarch_delay_load target)
  endfunction()
  return()
endif()

find_program(VELOMARCH_DLLTOOL NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-dlltool x86_64-w64-mingw32-dlltool REQUIRED)

function(velomarch_delay_load target)
  foreach(dll IN LISTS ARGN)
    set(def "${PROJECT_SOURCE_DIR}/cmake/delay-load/${dll}.def")
    set(lib "${CMAKE_BINARY_DIR}/delay-load/lib${dll}_delay.a")
    if(NOT TARGET velomarch_delay_${dll})
      add_custom_command(
        OUTPUT "${lib}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/delay-load"
        COMMAND ${VELOMARCH_DLLTOOL} --input-def "${def}" --output-delaylib "${lib}"
        DEPENDS "${def}"
        VERBATIM)
      add_custom_target(velomarch_delay_${dll} DEPENDS "${lib}")
    endif()
    add_dependencies(${target} velomarch_delay_${dll})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${lib}")
    target_link_libraries(${target} PRIVATE "${lib}")
    # The ordinary import library follows the library that calls the function on the link line,
    # while ours may come before it: naming each function undefined from the start makes the
    # linker take it from ours.
    file(STRINGS "${def}" lines)
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^(LIBRARY|EXPORTS)" AND line MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        target_link_options(${target} PRIVATE "LINKER:-u,__imp_${line}")
      endif()
    endforeach()
  endforeach()
endfunction()
