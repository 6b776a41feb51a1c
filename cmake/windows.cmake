# The Windows programs and their tests.
#
# `make windows` configures this same project a second time, in
# build/windows, with the MinGW-w64 toolchain (cmake/mingw-w64-x86_64.cmake)
# and VELDRASK_WINDOWS_LIBS, the folder where scripts/windows-libs built SDL2,
# libspng and libzip. That build makes the three programs, the zip and a small
# probe of the host layer, nothing else: the tests stay in the Linux build,
# which runs the Windows programs under Wine (test_windows).

# ---- the cross build ------------------------------------------------------------
# SDL2, libspng, libzip and CLI11 under the names the Linux build gets from
# pkg-config and CMake, all linked statically.
macro(windows_libraries)
  enable_language(RC)
  set(VELDRASK_WINDOWS_LIBS "" CACHE PATH "the folder scripts/windows-libs built SDL2, libspng and libzip into")
  if(NOT EXISTS ${VELDRASK_WINDOWS_LIBS}/libs.cmake)
    message(FATAL_ERROR "no ${VELDRASK_WINDOWS_LIBS}/libs.cmake: the Windows build is started by `make windows`")
  endif()
  include(${VELDRASK_WINDOWS_LIBS}/libs.cmake)

  set(SDL2_DIR ${WINDOWS_SDL2_PREFIX}/lib/cmake/SDL2)
  find_package(SDL2 CONFIG REQUIRED NO_DEFAULT_PATH)
  add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
  target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)

  find_library(WINDOWS_ZLIB NAMES libz.a REQUIRED)
  add_library(PkgConfig::SPNG STATIC IMPORTED)
  set_target_properties(PkgConfig::SPNG PROPERTIES
    IMPORTED_LOCATION ${WINDOWS_SPNG_PREFIX}/lib/libspng_static.a
    INTERFACE_INCLUDE_DIRECTORIES ${WINDOWS_SPNG_PREFIX}/include
    INTERFACE_COMPILE_DEFINITIONS SPNG_STATIC
    INTERFACE_LINK_LIBRARIES ${WINDOWS_ZLIB})

  # libzip's random numbers (for the names of the files it writes) come from
  # advapi32.
  add_library(PkgConfig::LIBZIP STATIC IMPORTED)
  set_target_properties(PkgConfig::LIBZIP PROPERTIES
    IMPORTED_LOCATION ${WINDOWS_LIBZIP_PREFIX}/lib/libzip.a
    INTERFACE_INCLUDE_DIRECTORIES ${WINDOWS_LIBZIP_PREFIX}/include
    INTERFACE_COMPILE_DEFINITIONS ZIP_STATIC
    INTERFACE_LINK_LIBRARIES "${WINDOWS_ZLIB};advapi32")

  # CLI11 is headers only; Debian's are used as they are, from a folder of
  # their own, since the whole of the build machine's /usr/include would
  # hide the MinGW headers.
  if(NOT EXISTS /usr/include/CLI/CLI.hpp)
    message(FATAL_ERROR "CLI11's headers are missing (scripts/install-deps installs libcli11-dev)")
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11)
  file(CREATE_LINK /usr/include/CLI ${CMAKE_BINARY_DIR}/cli11/CLI SYMBOLIC)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/cli11)
endmacro()

# The programs' resources and link options, and the zip.
function(windows_programs)
  # The host layer's known folders and wide-character calls.
  target_link_libraries(veldrask_platform PUBLIC shell32 ole32 uuid)
  set(VELDRASK_DEMO_DIR "" CACHE PATH "the demo game, built by the Linux build's kit")
  string(REPLACE "." "," VERSION_COMMAS "${PROJECT_VERSION}.0")
  set(VERSION4 ${PROJECT_VERSION}.0)
  set(res ${CMAKE_BINARY_DIR}/resources)
  set(ico ${res}/veldrask.ico)
  add_custom_command(OUTPUT ${ico}
    COMMAND ${CMAKE_SOURCE_DIR}/windows/png-to-ico ${CMAKE_SOURCE_DIR}/games/demo/art/icon.png ${ico}
    DEPENDS ${CMAKE_SOURCE_DIR}/windows/png-to-ico ${CMAKE_SOURCE_DIR}/games/demo/art/icon.png)

  # What the host layer says under Wine, for test_windows; not shipped.
  add_executable(host-probe ${CMAKE_SOURCE_DIR}/tests/windows/probe/host_probe.cpp)
  target_link_libraries(host-probe PRIVATE veldrask_platform)

  foreach(entry "veldrask|The Veldrask game player" "veldrask-replay|Veldrask key-script replay"
                "veldrask-kit|Veldrask authoring kit" "host-probe|Veldrask host layer probe")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 NAME)
    list(GET entry 1 DESCRIPTION)
    set(MANIFEST ${res}/${NAME}.manifest)
    set(ICON_RESOURCE "")
    if(NAME STREQUAL "veldrask")
      # The first icon of the file is the one Explorer and the window show.
      set(ICON_RESOURCE "1 ICON \"${ico}\"")
    endif()
    configure_file(${CMAKE_SOURCE_DIR}/windows/veldrask.manifest ${MANIFEST} @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/windows/resources.rc.in ${res}/${NAME}.rc @ONLY)
    set_source_files_properties(${res}/${NAME}.rc PROPERTIES OBJECT_DEPENDS "${MANIFEST};${ico}")
    target_sources(${NAME} PRIVATE ${res}/${NAME}.rc)
    # One file each, with the C and C++ runtimes inside: nothing to install
    # beside it, and no other program's DLL of the same name to pick up.
    target_link_options(${NAME} PRIVATE -static)
  endforeach()
  # The player is a window program: no console opens with it.
  target_link_options(veldrask PRIVATE -mwindows)

  # ---- the zip: the programs, the demo beside the player, the read-me and the licences
  # What the Windows build installs is the zip's folder; `cpack` packs it.
  install(TARGETS veldrask veldrask-replay veldrask-kit RUNTIME DESTINATION .)
  set(demo_files ${VELDRASK_GAME_FOLDER_FILES})
  list(TRANSFORM demo_files PREPEND ${VELDRASK_DEMO_DIR}/ OUTPUT_VARIABLE demo_paths)
  install(FILES ${demo_paths} DESTINATION .)
  # The players that the kit's release puts beside a game, from the Linux
  # build that made the demo (web/build, make windows), where it has them.
  install(DIRECTORY ${VELDRASK_DEMO_DIR}/../../players/ DESTINATION players OPTIONAL)
  # The texts go with Windows line ends, which every Windows editor shows
  # right. configure_file fills in @NAME@ and #cmakedefine in each, not only
  # in README.txt's template: none of the others holds one.
  set(VERSION ${PROJECT_VERSION})
  set(texts README.txt=${CMAKE_SOURCE_DIR}/windows/README.txt.in LICENSE.txt=${CMAKE_SOURCE_DIR}/LICENSE
            authoring.md=${CMAKE_SOURCE_DIR}/docs/authoring.md
            licences/SDL2.txt=${WINDOWS_SDL2_PREFIX}/LICENSE.txt
            licences/libspng.txt=${WINDOWS_SPNG_PREFIX}/LICENSE.txt
            licences/libzip.txt=${WINDOWS_LIBZIP_PREFIX}/LICENSE.txt
            licences/zlib.txt=/usr/share/doc/libz-mingw-w64-dev/copyright
            licences/mingw-w64-runtime.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright)
  foreach(entry ${texts})
    string(REGEX MATCH "^[^=]*" name "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" source "${entry}")
    configure_file(${source} ${CMAKE_BINARY_DIR}/texts/${name} @ONLY NEWLINE_STYLE CRLF)
    get_filename_component(dir ${name} DIRECTORY)
    install(FILES ${CMAKE_BINARY_DIR}/texts/${name} DESTINATION ./${dir})
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME veldrask-${PROJECT_VERSION}-windows-x64)
  # The debugging information stays in build/windows/bin.
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endfunction()

# ---- the tests under Wine (the Linux build) --------------------------------------
# One test process for all of them: Wine's prefix, made in a temporary
# folder, is started once and removed at the end. The sanitized build leaves
# them out: nothing of them runs there that the plain build does not run.
function(windows_tests)
  if(SANITIZE)
    return()
  endif()
  file(GLOB windows_test_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*.cpp)
  find_program(WINE64 wine64 PATHS /usr/lib/wine NO_CACHE)
  find_program(MINGW_OBJDUMP x86_64-w64-mingw32-objdump NO_CACHE)
  find_program(MINGW_WINDRES x86_64-w64-mingw32-windres NO_CACHE)
  add_executable(test_windows ${windows_test_src})
  # The Windows build's folder is the Makefile's WINDOWS_BUILD.
  target_include_directories(test_windows PRIVATE tests)
  target_link_libraries(test_windows PRIVATE veldrask_kitlib veldrask_package GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_windows PRIVATE
    VELDRASK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VELDRASK_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    VELDRASK_DEMO_DIR="${DEMO_DIR}" VELDRASK_WINDOWS_DIR="${CMAKE_SOURCE_DIR}/build/windows"
    VELDRASK_ZIP_NAME="veldrask-${PROJECT_VERSION}-windows-x64" VELDRASK_WINE="${WINE64}"
    VELDRASK_OBJDUMP="${MINGW_OBJDUMP}" VELDRASK_WINDRES="${MINGW_WINDRES}" VELDRASK_VERSION="${PROJECT_VERSION}")
  add_dependencies(test_windows veldrask-replay veldrask-kit demo)
  add_test(NAME windows COMMAND test_windows)
  set_tests_properties(windows PROPERTIES TIMEOUT 900 COST 30 ${TEST_PROPERTIES})
endfunction()
