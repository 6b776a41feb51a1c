# `make install`: the four programs, the demo game, a desktop entry that
# starts the demo in its own folder, an icon and the manual pages.
# Included from the top-level CMakeLists.txt after the programs and the demo
# target are defined.
include(GNUInstallDirs)

install(TARGETS veldrask veldrask-replay veldrask-text veldrask-kit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(VELDRASK_DEMO_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/veldrask/demo)
if(TARGET demo)
  foreach(f GAME.DAT CHAR.DAT begin.gfx END.gfx end1.gfx end2.gfx end3.gfx end4.gfx end5.gfx)
    install(FILES ${DEMO_DIR}/${f} DESTINATION ${VELDRASK_DEMO_INSTALL_DIR})
  endforeach()
endif()

install(FILES ${CMAKE_SOURCE_DIR}/games/demo/art/icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME veldrask.png)

# The manual pages carry the project's version, filled in here.
foreach(page veldrask.6 veldrask-text.6 veldrask-replay.1 veldrask-kit.1)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/man/veldrask.6 ${CMAKE_BINARY_DIR}/man/veldrask-text.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/man/veldrask-replay.1 ${CMAKE_BINARY_DIR}/man/veldrask-kit.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The engine reads its game from the current directory, so the entry sets the
# working directory (Path) to the installed demo. The file is written at
# install time, so that a prefix given to `cmake --install --prefix` is the
# one it names.
set(entry_code [[
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  set(entry "[Desktop Entry]
Type=Application
Name=Veldrask
GenericName=Text adventure
Comment=The Keep of Veldrask: a graphic text adventure
Exec=${prefix}/@BINDIR@/veldrask
Path=${prefix}/@DEMODIR@
Icon=veldrask
Terminal=false
Categories=Game;AdventureGame;
Keywords=adventure;text adventure;interactive fiction;
")
  file(WRITE "$ENV{DESTDIR}${prefix}/@APPDIR@/veldrask.desktop" "${entry}")
  message(STATUS "Installing: $ENV{DESTDIR}${prefix}/@APPDIR@/veldrask.desktop")
]])
string(REPLACE "@BINDIR@" "${CMAKE_INSTALL_BINDIR}" entry_code "${entry_code}")
string(REPLACE "@DEMODIR@" "${VELDRASK_DEMO_INSTALL_DIR}" entry_code "${entry_code}")
string(REPLACE "@APPDIR@" "${CMAKE_INSTALL_DATADIR}/applications" entry_code "${entry_code}")
install(CODE "${entry_code}")
