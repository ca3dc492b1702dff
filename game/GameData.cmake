# The demo game's folder in the build tree, for `make run`, the tests and
# `make install`: `tvhtool build` makes it from game/ as game/build.lua says,
# the path a game maker's own game takes too. Any file under game/ changing,
# appearing or going away runs the build again.
set(TVH_GAME_DIR ${PROJECT_BINARY_DIR}/game)
find_program(TVH_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(TVH_SOX sox REQUIRED)
find_program(TVH_LAME lame REQUIRED)
file(GLOB_RECURSE tvh_game_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/*)
list(REMOVE_ITEM tvh_game_sources ${PROJECT_SOURCE_DIR}/game/GameData.cmake)
# A file that went away leaves nothing newer behind, so the list of sources is
# a dependency too; it is rewritten only when the list changes.
string(REPLACE ";" "\n" tvh_game_source_lines "${tvh_game_sources}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/game-sources.txt CONTENT "${tvh_game_source_lines}\n")
# The build tree's copy is ours whoever made it (build trees from before
# tvhtool build made the demo hold one without its mark, which the tool would
# rightly refuse to replace), so it goes first.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/game.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TVH_GAME_DIR}/data ${TVH_GAME_DIR}/art
  COMMAND tvhtool build ${PROJECT_SOURCE_DIR}/game ${TVH_GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/game.stamp
  DEPENDS ${tvh_game_sources} ${PROJECT_BINARY_DIR}/game-sources.txt tvhtool
  COMMENT "Building the demo game with tvhtool build"
  VERBATIM)
add_custom_target(game_data ALL DEPENDS ${PROJECT_BINARY_DIR}/game.stamp)
