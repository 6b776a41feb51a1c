# The source lists of the libraries, for the three projects that compile
# them: the desktop build (the top-level CMakeLists.txt), the fuzz targets
# (fuzz/) and the browser version (web/). Each list is the .cpp files of its
# folders, less main.cpp, which a program provides.
get_filename_component(VELDRASK_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/game_files.cmake)

function(veldrask_sources out)
  set(files "")
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${VELDRASK_ROOT}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  list(FILTER files EXCLUDE REGEX "/main\\.cpp$")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

veldrask_sources(VELDRASK_FORMAT_SOURCES src/format)
# The reader of game files: libzip, which each project finds or builds.
set(VELDRASK_PACKAGE_SOURCES ${VELDRASK_ROOT}/src/format/package.cpp)
list(REMOVE_ITEM VELDRASK_FORMAT_SOURCES ${VELDRASK_PACKAGE_SOURCES})
# The engine's layers, lowest first (docs/architecture.md): one list each,
# VELDRASK_BASE_SOURCES ... VELDRASK_GAME_SOURCES, and all of them in one.
set(VELDRASK_LAYERS base display database ui language game)
set(VELDRASK_ENGINE_SOURCES "")
foreach(layer ${VELDRASK_LAYERS})
  string(TOUPPER ${layer} LAYER)
  veldrask_sources(VELDRASK_${LAYER}_SOURCES src/${layer})
  list(APPEND VELDRASK_ENGINE_SOURCES ${VELDRASK_${LAYER}_SOURCES})
endforeach()
# What the backends and the kit share: the key map, files on the C library,
# the timer and frame arithmetic, the letter-case lookup of file names.
veldrask_sources(VELDRASK_PLATFORM_SOURCES src/platform)
# The screen as a PNG, for the backends that write one (headless, desktop):
# libspng, which the browser's build has not.
set(VELDRASK_SNAPSHOT_SOURCES ${VELDRASK_ROOT}/src/platform/snapshot.cpp)
list(REMOVE_ITEM VELDRASK_PLATFORM_SOURCES ${VELDRASK_SNAPSHOT_SOURCES})
# Opening the game a player names, a folder or a game file: the game file's
# reader comes with it, for the programs that play on the desktop.
set(VELDRASK_OPEN_GAME_SOURCES ${VELDRASK_ROOT}/src/platform/open_game.cpp ${VELDRASK_ROOT}/src/platform/shelf.cpp)
list(REMOVE_ITEM VELDRASK_PLATFORM_SOURCES ${VELDRASK_OPEN_GAME_SOURCES})
# Paths, folders and the console of the system the programs run on.
if(WIN32)
  list(APPEND VELDRASK_PLATFORM_SOURCES ${VELDRASK_ROOT}/src/platform/host/windows.cpp)
else()
  list(APPEND VELDRASK_PLATFORM_SOURCES ${VELDRASK_ROOT}/src/platform/host/posix.cpp)
endif()
# The file functions of the backends whose files are real ones (desktop, web).
veldrask_sources(VELDRASK_STDIO_SOURCES src/platform/stdio)
veldrask_sources(VELDRASK_HEADLESS_SOURCES src/platform/headless)
veldrask_sources(VELDRASK_SDL_SOURCES src/platform/sdl)
# What the desktop player sets up for the libraries below SDL is Linux's;
# Windows has its own, empty, start.
if(WIN32)
  list(REMOVE_ITEM VELDRASK_SDL_SOURCES ${VELDRASK_ROOT}/src/platform/sdl/start_up.cpp)
  list(APPEND VELDRASK_SDL_SOURCES ${VELDRASK_ROOT}/src/platform/sdl/windows/start_up.cpp)
endif()
veldrask_sources(VELDRASK_WEB_SOURCES src/platform/web)
veldrask_sources(VELDRASK_REPLAY_SOURCES tools/replay)
veldrask_sources(VELDRASK_KIT_SOURCES tools/kit)
veldrask_sources(VELDRASK_TEXT_SOURCES tools/text)
# What each program that plays with main.cpp does around the game.
veldrask_sources(VELDRASK_DESKTOP_SOURCES src/game/desktop)
veldrask_sources(VELDRASK_WEB_FRONT_END_SOURCES src/game/web)

set(VELDRASK_GAME_MAIN ${VELDRASK_ROOT}/src/game/main.cpp)
