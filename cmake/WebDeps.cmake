# The libraries of the WebAssembly build, from the prefix that scripts/build-web-deps.sh fills.
# They get the names the desktop build finds through pkg-config and find_package, so the engine's
# and the game's CMake files stay the same for both builds.
# A prefix the script made (its folders are named deps_...) is looked up again when the script, and
# so the libraries' options and the folder's name, changed since; one given by hand is kept.
file(SHA256 "${CMAKE_SOURCE_DIR}/scripts/build-web-deps.sh" _web_deps_script)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/scripts/build-web-deps.sh")
get_filename_component(_web_deps_folder "${TALLOWBRINE_WEB_DEPS}" NAME)
if(_web_deps_folder MATCHES "^deps_" AND NOT TALLOWBRINE_WEB_DEPS_FOUND_BY STREQUAL _web_deps_script)
  unset(TALLOWBRINE_WEB_DEPS CACHE)
endif()
if(NOT TALLOWBRINE_WEB_DEPS)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-web-deps.sh
                  OUTPUT_VARIABLE _web_deps OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _web_deps_rc)
  if(NOT _web_deps_rc EQUAL 0)
    message(FATAL_ERROR "scripts/build-web-deps.sh failed")
  endif()
  string(REGEX REPLACE ".*\n" "" _web_deps "${_web_deps}")
  set(TALLOWBRINE_WEB_DEPS "${_web_deps}" CACHE PATH "Prefix of the web libraries")
  set(TALLOWBRINE_WEB_DEPS_FOUND_BY "${_web_deps_script}" CACHE INTERNAL "")
endif()
if(NOT EXISTS "${TALLOWBRINE_WEB_DEPS}/.complete")
  message(FATAL_ERROR "no finished web libraries in '${TALLOWBRINE_WEB_DEPS}'")
endif()
message(STATUS "web libraries: ${TALLOWBRINE_WEB_DEPS}")

function(tallowbrine_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(_archives)
  foreach(_lib ${ARGN})
    list(APPEND _archives "${TALLOWBRINE_WEB_DEPS}/lib/${_lib}")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TALLOWBRINE_WEB_DEPS}/include;${TALLOWBRINE_WEB_DEPS}/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${_archives}")
endfunction()

# Full archive paths: emcc reads -lSDL2_mixer and friends as its own ports, which need a download.
tallowbrine_web_library(PkgConfig::SDL2 libSDL2.a)
tallowbrine_web_library(PkgConfig::SDL2_IMAGE libSDL2_image.a)
tallowbrine_web_library(PkgConfig::SDL2_TTF libSDL2_ttf.a libharfbuzz.a libfreetype.a)
tallowbrine_web_library(PkgConfig::SDL2_MIXER libSDL2_mixer.a)
tallowbrine_web_library(PkgConfig::PUGIXML libpugixml.a)
tallowbrine_web_library(SQLite::SQLite3 libsqlite3.a)
# No threads in the page: they need cross-origin isolation that a plain host does not send.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# RapidJSON and CLI11 are header-only: Debian's copies in a folder of their own, so the desktop's
# /usr/include stays out of the sysroot.
set(_rapidjson_root "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${_rapidjson_root}")
foreach(_headers rapidjson CLI)
  if(NOT EXISTS "/usr/include/${_headers}")
    message(FATAL_ERROR "/usr/include/${_headers} is missing: run scripts/install-deps.sh build")
  endif()
  file(CREATE_LINK "/usr/include/${_headers}" "${_rapidjson_root}/${_headers}" SYMBOLIC)
endforeach()
# A system folder, as /usr/include is on the desktop: its warnings are not ours.
include_directories(SYSTEM "${_rapidjson_root}")
set(RAPIDJSON_INCLUDE_DIR "")

# Exceptions on, so error paths behave as on the desktop (emcc turns catching off by default):
# "wasm" is WebAssembly's own exception handling, "js" emscripten's older one through JavaScript
# (every call that may throw goes out through an invoke_ trampoline). The optimisation level and
# LTO are for the page's own code; the libraries are built for size (scripts/build-web-deps.sh).
# bench/web/BYTES.md has what each choice weighs and costs.
set(TALLOWBRINE_WEB_EXCEPTIONS "wasm" CACHE STRING "Exceptions in the page: wasm or js")
set_property(CACHE TALLOWBRINE_WEB_EXCEPTIONS PROPERTY STRINGS wasm js)
set(TALLOWBRINE_WEB_OPT "-O3" CACHE STRING "Optimisation of the page's code: -O3, -O2, -Os or -Oz")
option(TALLOWBRINE_WEB_LTO "Link-time optimisation of the page's code" OFF)
if(TALLOWBRINE_WEB_EXCEPTIONS STREQUAL "wasm")
  set(_web_eh -fwasm-exceptions)
elseif(TALLOWBRINE_WEB_EXCEPTIONS STREQUAL "js")
  set(_web_eh -fexceptions)
else()
  message(FATAL_ERROR "TALLOWBRINE_WEB_EXCEPTIONS is wasm or js, not '${TALLOWBRINE_WEB_EXCEPTIONS}'")
endif()
add_compile_options(${_web_eh})
add_link_options(${_web_eh})
foreach(_lang C CXX)
  set(CMAKE_${_lang}_FLAGS_RELEASE "${TALLOWBRINE_WEB_OPT} -DNDEBUG")
endforeach()
if(TALLOWBRINE_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto)
endif()

# find_package(CLI11) in app/ finds this stand-in: the emscripten toolchain searches only its own
# sysroot, and Debian's config would put /usr/include on the page's include path.
set(_web_cmake "${CMAKE_BINARY_DIR}/web-cmake")
file(WRITE "${_web_cmake}/CLI11Config.cmake"
     "if(NOT TARGET CLI11::CLI11)\n  add_library(CLI11::CLI11 INTERFACE IMPORTED)\nendif()\n")
set(CLI11_DIR "${_web_cmake}" CACHE PATH "CLI11 for the page: Debian's headers in web-include" FORCE)
