# `make install` (cmake --install with a prefix and DESTDIR): the program and
# the data tool, the demo game, a menu entry with its icon, man pages and the
# game makers' documents. The program finds the installed demo through the
# relative path from its own folder, so the installation can be moved.
include(GNUInstallDirs)
find_program(TVH_RSVG_CONVERT rsvg-convert REQUIRED)

set(TVH_DEMO_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/tarvenholt/game)
file(RELATIVE_PATH TVH_DEMO_FROM_BIN ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${TVH_DEMO_INSTALL_DIR}/config.lua)
target_compile_definitions(tarvenholt PRIVATE TVH_DEMO_FROM_BIN="${TVH_DEMO_FROM_BIN}")

install(TARGETS tarvenholt tvhtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The demo as the build made it for `make run`, without the build's own marks.
install(DIRECTORY ${PROJECT_BINARY_DIR}/game/ DESTINATION ${TVH_DEMO_INSTALL_DIR}
        PATTERN .tvhtool-* EXCLUDE)

install(FILES ${PROJECT_SOURCE_DIR}/docs/desktop/tarvenholt.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/docs/desktop/tarvenholt.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# A bitmap icon too, for menus that do not draw SVG.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/docs/tarvenholt-128.png
  COMMAND ${TVH_RSVG_CONVERT} -w 128 -h 128 -o ${PROJECT_BINARY_DIR}/docs/tarvenholt-128.png
          ${PROJECT_SOURCE_DIR}/docs/desktop/tarvenholt.svg
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/desktop/tarvenholt.svg
  COMMENT "Drawing the 128-pixel icon"
  VERBATIM)
add_custom_target(tvh_icon ALL DEPENDS ${PROJECT_BINARY_DIR}/docs/tarvenholt-128.png)
install(FILES ${PROJECT_BINARY_DIR}/docs/tarvenholt-128.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME tarvenholt.png)

install(FILES ${PROJECT_SOURCE_DIR}/docs/man/tarvenholt.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/tvhtool.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/docs/making-a-game.md ${PROJECT_BINARY_DIR}/docs/scripting-api.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvenholt)
