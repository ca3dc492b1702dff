# Encrypted game data for the build tree. tvh_encrypt_scripts encrypts Lua
# sources with the script key, as the engine expects its scripts; the demo
# game's data folder is made with it for `make run`.

# tvh_encrypt_scripts(TARGET SOURCE_DIR dir OUTPUT_DIR dir FILES a.lua b.lua ...)
# Adds TARGET (built by default) that writes each file, encrypted, to the same
# relative path below OUTPUT_DIR.
function(tvh_encrypt_scripts target)
  cmake_parse_arguments(G "" "SOURCE_DIR;OUTPUT_DIR" "FILES" ${ARGN})
  set(outputs)
  foreach(f IN LISTS G_FILES)
    set(out ${G_OUTPUT_DIR}/${f})
    add_custom_command(OUTPUT ${out}
      COMMAND tvhtool encrypt --key script ${G_SOURCE_DIR}/${f} ${out}
      DEPENDS ${G_SOURCE_DIR}/${f} tvhtool
      COMMENT "Encrypting ${f}"
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# The demo game: <build>/game/config.lua and <build>/game/data/scripts/*.lua.
set(TVH_GAME_DIR ${PROJECT_BINARY_DIR}/game)
tvh_encrypt_scripts(game_scripts
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/game/scripts
  OUTPUT_DIR ${TVH_GAME_DIR}/data/scripts
  FILES starLimits.lua loadlist.lua gamelogic.lua)
add_custom_command(OUTPUT ${TVH_GAME_DIR}/config.lua
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/game/config.lua ${TVH_GAME_DIR}/config.lua
  DEPENDS ${PROJECT_SOURCE_DIR}/game/config.lua
  VERBATIM)
# The standard effects and their programs, shipped as plain text.
file(GLOB tvh_shader_files RELATIVE ${PROJECT_SOURCE_DIR}/game/shaders ${PROJECT_SOURCE_DIR}/game/shaders/*)
set(tvh_shader_outputs)
foreach(f IN LISTS tvh_shader_files)
  add_custom_command(OUTPUT ${TVH_GAME_DIR}/data/shaders/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/game/shaders/${f} ${TVH_GAME_DIR}/data/shaders/${f}
    DEPENDS ${PROJECT_SOURCE_DIR}/game/shaders/${f}
    VERBATIM)
  list(APPEND tvh_shader_outputs ${TVH_GAME_DIR}/data/shaders/${f})
endforeach()
# The seventeen definition files, read from the script folder before each level.
set(TVH_DEFINITION_FILES materials.lua damagefactors.lua pigs.lua levelgoals.lua scoreobjects.lua birds.lua
    blocks_hazard.lua blocks_wood.lua blocks_stone.lua blocks_glass.lua blocks_misc.lua blocks_static.lua
    blocks_staticfragile.lua blocks_decorations.lua themes.lua groups.lua particles.lua)
tvh_encrypt_scripts(game_definitions
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/game/definitions
  OUTPUT_DIR ${TVH_GAME_DIR}/data/scripts
  FILES ${TVH_DEFINITION_FILES})
# Levels are kept in the form saveLevel writes; tvhtool level names each after
# its file and encrypts it, as loadLevel requires.
set(tvh_level_outputs)
foreach(level level1.lua level2.lua)
  add_custom_command(OUTPUT ${TVH_GAME_DIR}/data/levels/${level}
    COMMAND tvhtool level ${PROJECT_SOURCE_DIR}/game/levels/${level} ${TVH_GAME_DIR}/data/levels/${level}
    DEPENDS ${PROJECT_SOURCE_DIR}/game/levels/${level} tvhtool
    COMMENT "Making level ${level}"
    VERBATIM)
  list(APPEND tvh_level_outputs ${TVH_GAME_DIR}/data/levels/${level})
endforeach()
add_custom_target(game_levels ALL DEPENDS ${tvh_level_outputs})
add_custom_target(game_data ALL DEPENDS ${TVH_GAME_DIR}/config.lua game_scripts game_definitions game_levels
  ${tvh_shader_outputs})
