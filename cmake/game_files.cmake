# The files of a game folder, read from the engine's own list
# (src/format/game_files.def) when the project is configured:
#   VELDRASK_GAME_FILES           the files a game needs
#   VELDRASK_OPTIONAL_GAME_FILES  the ones it may leave out (GAME.TXT)
#   VELDRASK_GAME_FOLDER_FILES    both, in the engine's order
set(game_files_def ${CMAKE_CURRENT_LIST_DIR}/../src/format/game_files.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${game_files_def})
file(STRINGS ${game_files_def} game_file_lines REGEX "^GAME_FILE\\(")
set(VELDRASK_GAME_FILES "")
set(VELDRASK_OPTIONAL_GAME_FILES "")
set(VELDRASK_GAME_FOLDER_FILES "")
foreach(line ${game_file_lines})
  if(NOT line MATCHES "^GAME_FILE\\([A-Z0-9_]+, \"([^\"]+)\", (NEEDED|OPTIONAL)\\)$")
    message(FATAL_ERROR "${game_files_def}: cannot read the line '${line}'")
  endif()
  list(APPEND VELDRASK_GAME_FOLDER_FILES ${CMAKE_MATCH_1})
  if(CMAKE_MATCH_2 STREQUAL NEEDED)
    list(APPEND VELDRASK_GAME_FILES ${CMAKE_MATCH_1})
  else()
    list(APPEND VELDRASK_OPTIONAL_GAME_FILES ${CMAKE_MATCH_1})
  endif()
endforeach()
