# Turns files into C++ constants at build time, so scripts and pixels live in the repository as
# ordinary files and the binary refers to them in place.
#   velomarch_embed(<target> <c++ name> <file> [TEXT])
# declares `extern const std::string_view <name>;` (TEXT) or
# `extern const std::span<const std::uint8_t, N> <name>;` in embedded/<name>.hpp.
set(VELOMARCH_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake")

function(velomarch_embed target name file)
  cmake_parse_arguments(EMB "TEXT" "" "" ${ARGN})
  set(out_dir "${CMAKE_BINARY_DIR}/embedded")
  set(kind BYTES)
  if(EMB_TEXT)
    set(kind TEXT)
  endif()
  get_filename_component(abs "${file}" ABSOLUTE)
  add_custom_command(
    OUTPUT "${out_dir}/embedded/${name}.cpp" "${out_dir}/embedded/${name}.hpp"
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DINPUT=${abs} -DOUT_DIR=${out_dir}/embedded -DKIND=${kind}
            -P "${VELOMARCH_EMBED_SCRIPT}"
    DEPENDS "${abs}" "${VELOMARCH_EMBED_SCRIPT}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out_dir}/embedded/${name}.cpp" "${out_dir}/embedded/${name}.hpp")
  target_include_directories(${target} PUBLIC "${out_dir}")
endfunction()
