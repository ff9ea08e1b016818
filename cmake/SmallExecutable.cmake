# Every user downloads velomarch.exe, so the Windows build is optimised for size:
#   -Os                              smaller code; the native build keeps -O3 for the benchmarks
#   -ffunction-sections -fdata-sections + --gc-sections
#                                    lets the linker drop what nothing refers to
#   link-time optimisation of the exe
#                                    what actually removes dead code: binutils 2.40 keeps every
#                                    .pdata/.xdata section, which in turn keeps their functions
#   libstdc++ without its stream instantiations
#                                    see below
# Unwind tables stay (exceptions are used) and the runtime stays statically linked.
#
# Our libraries are compiled as fat LTO objects, holding both GCC's intermediate form and ordinary
# code: the exe links them with LTO, the GoogleTest programs link the same libraries without it
# (GCC 12's mingw LTO fails on them). It also fails on the exe with more than one partition and with
# -flto-partition=one ("two or more sections for ..."), so the exe is optimised as a single unit.
if(NOT WIN32)
  macro(velomarch_small_code)
  endmacro()
  function(velomarch_small_link target)
  endfunction()
  return()
endif()

foreach(lang C CXX)
  string(REGEX REPLACE "-O[0-9s]" "-Os" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
endforeach()

# GCC's linker plugin would run LTO on any link that meets our objects; only the exe asks for it.
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fno-lto")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -fno-lto")

# For the folders whose code goes into the exe.
macro(velomarch_small_code)
  add_compile_options(-ffunction-sections -fdata-sections -flto -ffat-lto-objects)
endmacro()

# Boost.JSON's and Boost.URL's implementations define stream operators we never call. LTO drops
# them, but the linker has already loaded the libstdc++ members they name, and with those comes the
# whole locale machinery (about 0.6 MB): libstdc++ is not built with one section per function, so
# nothing of it is collected. The exe therefore links a copy of libstdc++ without the stream
# instantiations; if live code ever uses a stream, the link fails with an undefined reference.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a
                OUTPUT_VARIABLE VELOMARCH_LIBSTDCXX OUTPUT_STRIP_TRAILING_WHITESPACE)
set(VELOMARCH_NO_STREAMS_DIR "${CMAKE_BINARY_DIR}/libstdc++-without-streams")
add_custom_command(
  OUTPUT "${VELOMARCH_NO_STREAMS_DIR}/libstdc++.a"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VELOMARCH_NO_STREAMS_DIR}"
  COMMAND ${CMAKE_COMMAND} -E copy "${VELOMARCH_LIBSTDCXX}" "${VELOMARCH_NO_STREAMS_DIR}/libstdc++.a"
  COMMAND ${CMAKE_AR} d "${VELOMARCH_NO_STREAMS_DIR}/libstdc++.a"
          ios-inst.o istream-inst.o ostream-inst.o streambuf-inst.o
  DEPENDS "${VELOMARCH_LIBSTDCXX}"
  VERBATIM)
add_custom_target(velomarch_libstdcxx_without_streams DEPENDS "${VELOMARCH_NO_STREAMS_DIR}/libstdc++.a")

# The map beside the exe feeds tools/exe_size_breakdown.py.
function(velomarch_small_link target)
  add_dependencies(${target} velomarch_libstdcxx_without_streams)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${VELOMARCH_NO_STREAMS_DIR}/libstdc++.a")
  target_link_options(${target} PRIVATE
    "-L${VELOMARCH_NO_STREAMS_DIR}"
    -flto -flto-partition=none -Os -ffunction-sections -fdata-sections -Wl,--gc-sections
    "-Wl,-Map=$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.map")
endfunction()
