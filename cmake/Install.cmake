# cmake --install: the program in bin/, its assets in share/tallowbrine/assets (where the program
# looks beside itself), the desktop entry, the icons and the metainfo; CPack turns that into a .deb.
include(GNUInstallDirs)
# Two packages from one CPack run: the game (component game) and the scores service (scores).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

set(TALLOWBRINE_APP_ID games.corvalune.tallowbrine)

install(TARGETS tallowbrine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tallowbrine/assets)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${TALLOWBRINE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${TALLOWBRINE_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/${TALLOWBRINE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TALLOWBRINE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/tallowbrine-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${TALLOWBRINE_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/tallowbrine.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TALLOWBRINE_APP_ID}.svg)

# The scores service: the program, the game's fonts (display names may use only what they draw),
# its systemd unit and its API's documentation.
if(TARGET tallowbrine-scores)
  install(TARGETS tallowbrine-scores RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT scores)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/fonts/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tallowbrine-scores/fonts
          COMPONENT scores)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/tallowbrine-scores.service DESTINATION lib/systemd/system
          COMPONENT scores)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/SCORES-API.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tallowbrine-scores
          COMPONENT scores)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game scores)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME tallowbrine)
set(CPACK_DEBIAN_SCORES_PACKAGE_NAME tallowbrine-scores)
set(CPACK_DEBIAN_SCORES_PACKAGE_SECTION net)
# Each package's description: its summary line, then the rest.
set(CPACK_DEBIAN_SCORES_DESCRIPTION "Tallowbrine's shared scores service\nAn HTTP/JSON service that every player's game submits to. It proves each score by\nreplaying the game, and keeps its boards in SQLite or PostgreSQL.")
set(CPACK_DEBIAN_GAME_DESCRIPTION "Colour-matching stick puzzle\nDrag pieces of coloured sticks onto a 3x3 board and clear rows,\ncolumns and diagonals of one colour. Endless, moves and timed modes.")
set(CPACK_PACKAGE_NAME tallowbrine)
set(CPACK_PACKAGE_VENDOR "Corvalune Games")
set(CPACK_PACKAGE_CONTACT "Corvalune Games <games@corvalune.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The libraries it links, as dpkg-shlibdeps finds them; xdg-utils opens the web pages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS xdg-utils)
include(CPack)
