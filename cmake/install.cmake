# `make install`: the four programs, the demo game (a folder, and a game file
# on the system's shelf of games), a desktop entry that opens the shelf, an
# icon, the game file's type and its
# thumbnailer, and the manual pages.
# Included from the top-level CMakeLists.txt after the programs and the demo
# target are defined.
#
# The Debian package (cmake/package.cmake) holds the same, with the game,
# the manual pages and the desktop entry laid out as Debian asks: those are
# component `plain` here, which the package leaves out, and component `deb`
# there, which `make install` leaves out.
include(GNUInstallDirs)

install(TARGETS veldrask-replay veldrask-text veldrask-kit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS veldrask RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT plain)

set(VELDRASK_DEMO_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/veldrask/demo)
if(TARGET demo)
  foreach(f ${VELDRASK_GAME_FOLDER_FILES})
    install(FILES ${DEMO_DIR}/${f} DESTINATION ${VELDRASK_DEMO_INSTALL_DIR})
  endforeach()
  install(FILES ${DEMO_GAME_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/veldrask/games)
endif()

# The players that veldrask-kit release puts beside a game: the web page's
# files (web/build) and the Windows player (make windows), where the build
# has made them. Component players, which the veldrask package leaves to a
# package of its own (veldrask-players), so that the player stays small.
install(DIRECTORY ${CMAKE_BINARY_DIR}/players/ DESTINATION ${CMAKE_INSTALL_DATADIR}/veldrask/players
        COMPONENT players OPTIONAL)

install(FILES ${CMAKE_SOURCE_DIR}/games/demo/art/icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME veldrask.png)

# A game file (NAME.veldrask) is a file type of its own, opened by the game
# and shown in file managers by its cover, which the kit draws. Debian's
# triggers rebuild the type database when the package puts the file there.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/veldrask-game.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME veldrask.xml)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/veldrask.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)

# The manual pages carry the project's version, filled in here.
set(VELDRASK_MAN_PAGES "")
foreach(page veldrask.6 veldrask-text.6 veldrask-replay.1 veldrask-kit.1)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  list(APPEND VELDRASK_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page})
endforeach()
# A page's section is its file name's last extension.
function(man_section_dir page out)
  get_filename_component(section ${page} LAST_EXT)
  string(SUBSTRING ${section} 1 -1 section)
  set(${out} ${CMAKE_INSTALL_MANDIR}/man${section} PARENT_SCOPE)
endfunction()
foreach(page ${VELDRASK_MAN_PAGES})
  man_section_dir(${page} dir)
  install(FILES ${page} DESTINATION ${dir} COMPONENT plain)
endforeach()

# The entry names the installed player, which opens a game file it is given
# and, from the menu, with none, the shelf (the demo on it). The file is
# written at install time, so that a prefix given to `cmake --install
# --prefix` is the one it names.
set(VELDRASK_DESKTOP_ENTRY ${CMAKE_SOURCE_DIR}/packaging/veldrask.desktop.in)
set(entry_code [[
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  set(VELDRASK_GAME_PATH "${prefix}/@CMAKE_INSTALL_BINDIR@/veldrask")
  set(entry "$ENV{DESTDIR}${prefix}/@CMAKE_INSTALL_DATADIR@/applications/veldrask.desktop")
  configure_file("@VELDRASK_DESKTOP_ENTRY@" "${entry}" @ONLY)
  message(STATUS "Installing: ${entry}")
]])
string(CONFIGURE "${entry_code}" entry_code @ONLY)
install(CODE "${entry_code}" COMPONENT plain)
