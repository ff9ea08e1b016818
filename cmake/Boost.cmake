# Boost.JSON and Boost.URL are used header-only. The Windows toolchain must see Boost's headers
# and nothing else of the build machine's /usr/include, so it gets a folder holding only a link.
set(VELOMARCH_BOOST_ROOT "/usr/include/boost" CACHE PATH "Boost's header folder")
if(NOT EXISTS "${VELOMARCH_BOOST_ROOT}/json/src.hpp" OR NOT EXISTS "${VELOMARCH_BOOST_ROOT}/url/src.hpp")
  message(FATAL_ERROR "Boost.JSON/Boost.URL headers not found under ${VELOMARCH_BOOST_ROOT}; run scripts/setup.sh")
endif()
set(_boost_only "${CMAKE_BINARY_DIR}/boost-include")
file(MAKE_DIRECTORY "${_boost_only}")
file(CREATE_LINK "${VELOMARCH_BOOST_ROOT}" "${_boost_only}/boost" SYMBOLIC)

add_library(velomarch_boost INTERFACE)
target_include_directories(velomarch_boost SYSTEM INTERFACE "${_boost_only}")
target_compile_definitions(velomarch_boost INTERFACE
  BOOST_JSON_NO_LIB BOOST_URL_NO_LIB BOOST_CONTAINER_NO_LIB BOOST_ALL_NO_LIB
  BOOST_ASIO_NO_DEPRECATED)
