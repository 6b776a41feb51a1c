# `make deb`: veldrask_<version>_<arch>.deb, built by CPack from what
# `make install` installs, under /usr, plus what Debian asks of every
# package (the copyright file, a changelog, compressed manual pages) and the
# AppStream description of the game for software centres. Dependencies are
# computed from the programs with dpkg-shlibdeps.
set(VELDRASK_CONTACT "The Veldrask developers <veldrask@users.noreply.example.org>")

configure_file(${CMAKE_SOURCE_DIR}/packaging/org.veldrask.Veldrask.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/org.veldrask.Veldrask.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/org.veldrask.Veldrask.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/authoring.md
              ${CMAKE_SOURCE_DIR}/docs/performance.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
# The desktop entry names its final places; with DESTDIR the install code
# sees the real prefix, /usr, while the files land in CPack's staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(VELDRASK_DEB_DOCDIR ${CMAKE_INSTALL_DOCDIR})
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/deb-finish.cmake.in ${CMAKE_BINARY_DIR}/packaging/deb-finish.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/deb-finish.cmake)
include(CPack)
