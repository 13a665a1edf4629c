# Copies the page's files into the build's dist folder, writes the service worker (the list of
# every file the page needs with its digest, and a cache name made from their contents), then
# writes FILE.br and FILE.gz beside every file that compresses.
#   cmake -DPAGE=<page sources> -DDIST=<dist folder> -P WebDist.cmake
file(GLOB_RECURSE _sources RELATIVE "${PAGE}" "${PAGE}/*")
list(REMOVE_ITEM _sources "sw.js.in" "index.html")
foreach(_f ${_sources})
  get_filename_component(_dir "${DIST}/${_f}" DIRECTORY)
  file(MAKE_DIRECTORY "${_dir}")
  file(COPY_FILE "${PAGE}/${_f}" "${DIST}/${_f}" ONLY_IF_DIFFERENT)
endforeach()

# The loading screen's bar counts decoded bytes, which a compressed response's length is not:
# the page learns each download's size from here.
set(_sizes "")
foreach(_f tallowbrine.wasm tallowbrine.data)
  if(EXISTS "${DIST}/${_f}")
    file(SIZE "${DIST}/${_f}" _n)
    string(APPEND _sizes "\"${_f}\":${_n},")
  endif()
endforeach()
string(REGEX REPLACE ",$" "" _sizes "${_sizes}")
set(DOWNLOAD_SIZES "{${_sizes}}")
configure_file("${PAGE}/index.html" "${DIST}/index.html" @ONLY)

file(GLOB_RECURSE _files RELATIVE "${DIST}" "${DIST}/*")
# The compressed copies are the same files. What only the manifest names (the installed app's
# icons, the install prompt's screenshots) the browser fetches itself when it installs the page:
# the worker would only download it once more on every first visit.
list(FILTER _files EXCLUDE REGEX "(^sw\\.js|\\.br|\\.gz)$")
list(FILTER _files EXCLUDE REGEX "^screenshots/|^icons/icon-(192|512|maskable-512)\\.png$")
# The host edits config.json after a deploy: no digest of this build's copy holds for it, and the
# worker keeps the last one it fetched instead.
list(FILTER _files EXCLUDE REGEX "^config\\.json$")
list(SORT _files)
set(_digests "")
set(_list "")
foreach(_f ${_files})
  file(SHA256 "${DIST}/${_f}" _h)
  string(APPEND _digests "${_f} ${_h}\n")
  string(APPEND _list "  ['./${_f}', '${_h}'],\n")
  if(_f STREQUAL "index.html")
    set(INDEX_DIGEST "${_h}")
  endif()
endforeach()
string(SHA256 _all "${_digests}")
string(SUBSTRING "${_all}" 0 16 BUILD_HASH)
set(FILE_LIST "${_list}")
configure_file("${PAGE}/sw.js.in" "${DIST}/sw.js" @ONLY)
message(STATUS "service worker cache tallowbrine-${BUILD_HASH}: ${_files}")

find_program(_node node REQUIRED)
execute_process(COMMAND "${_node}" "${CMAKE_CURRENT_LIST_DIR}/../scripts/precompress-web.mjs" "${DIST}"
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "precompressing ${DIST} failed")
endif()
