# `make deb`: veldrask_<version>_<arch>.deb, built by CPack from what
# `make install` installs, under /usr, laid out as Debian asks: the game in
# /usr/games (the tools stay in /usr/bin), the copyright file, a changelog,
# compressed manual pages and documents, and the AppStream description of the
# game for software centres. Dependencies are computed from the programs with
# dpkg-shlibdeps.
set(VELDRASK_CONTACT "The Veldrask developers <veldrask@users.noreply.example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

configure_file(${CMAKE_SOURCE_DIR}/packaging/org.veldrask.Veldrask.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/org.veldrask.Veldrask.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/org.veldrask.Veldrask.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(documents ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/authoring.md
              ${CMAKE_SOURCE_DIR}/docs/performance.md)
install(FILES ${documents} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT plain)

# ---- component deb: what the package has in place of component plain
set(games_dir games)
install(TARGETS veldrask RUNTIME DESTINATION ${games_dir} COMPONENT deb EXCLUDE_FROM_ALL)
set(VELDRASK_GAME_PATH ${CPACK_PACKAGING_INSTALL_PREFIX}/${games_dir}/veldrask)
configure_file(${VELDRASK_DESKTOP_ENTRY} ${CMAKE_BINARY_DIR}/packaging/veldrask.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/veldrask.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT deb EXCLUDE_FROM_ALL)

# Manual pages, the changelog and documents over 4 kB (each of these) go
# compressed, made with gzip -9n at build time: no name or time inside, so
# that builds repeat.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(compressed "")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/gz)
function(install_compressed file destination)
  get_filename_component(name ${file} NAME)
  set(gz ${CMAKE_BINARY_DIR}/packaging/gz/${name}.gz)
  add_custom_command(OUTPUT ${gz} COMMAND gzip -9n -c ${file} > ${gz} DEPENDS ${file} VERBATIM)
  install(FILES ${gz} DESTINATION ${destination} COMPONENT deb EXCLUDE_FROM_ALL)
  set(compressed ${compressed} ${gz} PARENT_SCOPE)
endfunction()
foreach(page ${VELDRASK_MAN_PAGES})
  man_section_dir(${page} dir)
  install_compressed(${page} ${dir})
endforeach()
foreach(file ${documents} ${CMAKE_BINARY_DIR}/packaging/changelog)
  install_compressed(${file} ${CMAKE_INSTALL_DOCDIR})
endforeach()
add_custom_target(deb_compressed ALL DEPENDS ${compressed})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veldrask)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELDRASK_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "graphic text adventure engine with a demo game")
set(CPACK_PACKAGE_DESCRIPTION "Veldrask plays graphic text adventures: a room picture above, a text
window below, and commands typed as a verb and an object. The package
brings the desktop player (veldrask), the demo game The Keep of Veldrask,
the authoring kit that builds games from source and PNG pictures
(veldrask-kit) and a headless player driven by key scripts
(veldrask-replay).")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The package holds the files of no named component and those of deb.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
                                 "${CMAKE_BINARY_DIR};${PROJECT_NAME};deb;/")
include(CPack)

# ---- veldrask-players: the players veldrask-kit release puts beside a game
# (component players), in a package of its own for every architecture, made
# by `cpack --config CPackPlayersConfig.cmake` beside the package above.
file(WRITE ${CMAKE_BINARY_DIR}/CPackPlayersConfig.cmake "
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veldrask-players)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT \"${VELDRASK_CONTACT}\")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS \"${CMAKE_BINARY_DIR};${PROJECT_NAME};players;/\")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY \"players that veldrask-kit release puts beside a game\")
set(CPACK_PACKAGE_DESCRIPTION \"The web player (its page, script and WebAssembly) and the Windows player
of Veldrask, from which veldrask-kit release makes a game's web page,
its one-file page and its Windows zip.\")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ENHANCES veldrask)
set(CPACK_PACKAGE_FILE_NAME veldrask-players_${PROJECT_VERSION}_all)
set(CPACK_CMAKE_GENERATOR \"${CMAKE_GENERATOR}\")
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackPlayersConfig.cmake)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
")
