# The demo game's data folder in the build tree, for `make run`: scripts,
# definitions and levels encrypted by tvhtool, shaders, the sprite sheet, the
# font and the texts.

# The demo game: <build>/game/config.lua and <build>/game/data/scripts/*.lua.
set(TVH_GAME_DIR ${PROJECT_BINARY_DIR}/game)
tvh_encrypt_scripts(game_scripts
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/game/scripts
  OUTPUT_DIR ${TVH_GAME_DIR}/data/scripts
  FILES starLimits.lua loadlist.lua ui.lua assets.lua progress.lua stage.lua sling.lua rules.lua screens.lua
        gamelogic.lua)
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
foreach(level level1.lua level2.lua level3.lua level4.lua level5.lua level6.lua level7.lua level8.lua level9.lua
    level10.lua level11.lua level12.lua)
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

# Sprites: each SVG under game/art becomes a PNG of the size given here
# (40 pixels a world unit, so the definitions' sizes times 40; the objects are
# drawn at half scale), and tvhtool packs them into data/images/demo.dat with
# its atlas demo.png. A sprite is named after the definition it shows;
# "NAME:SOURCE:WIDTH:HEIGHT", optionally followed by ":PIVOTX:PIVOTY" (else
# the centre). The theme layers are drawn at half scale too, with their pivot
# on the game's y = 0, the ground's top. The particle sprites are drawn at the
# scales their effects give (game/definitions/particles.lua).
find_program(TVH_RSVG_CONVERT rsvg-convert REQUIRED)
set(TVH_SPRITES
  bird_red:bird_red.svg:40:40 bird_heavy:bird_heavy.svg:56:56
  pig_small:pig.svg:48:48 pig_large:pig.svg:80:80
  wood_plank:wood_plank.svg:160:20 wood_post:wood_post.svg:20:120 wood_square:wood_square.svg:40:40
  wood_wheel:wood_wheel.svg:60:60 wood_triangle:wood_triangle.svg:80:80
  stone_slab:stone_slab.svg:160:20 stone_pillar:stone_pillar.svg:24:120 stone_block:stone_block.svg:40:40
  glass_pane:glass_pane.svg:160:16 glass_post:glass_post.svg:16:120 glass_square:glass_square.svg:40:40
  crate_fragile:crate_fragile.svg:40:40 score_crate:score_crate.svg:32:32
  ledge:ledge.svg:240:40 ice_ledge:ice_ledge.svg:160:20 grass_tuft:grass_tuft.svg:40:20
  slingshot:slingshot.svg:60:160
  clouds:clouds.svg:1024:280:0:840 hills_far:hills_far.svg:1024:320:0:280
  hills_near:hills_near.svg:1024:280:0:220 grass_front:grass_front.svg:512:96:0:12 sun:sun.svg:192:192
  TRAIL_WHITE_1:trail_1.svg:10:10 TRAIL_WHITE_2:trail_2.svg:10:10 TRAIL_WHITE_3:trail_3.svg:10:10
  BIRD_SPECIAL:puff.svg:21:18
  splinter:splinter.svg:28:8 shard:shard.svg:16:16 feather:feather.svg:24:12 dust:dust.svg:32:32
  sparkle_1:sparkle.svg:32:32 sparkle_2:sparkle.svg:22:22 sparkle_3:sparkle.svg:12:12)
set(tvh_sprite_dir ${PROJECT_BINARY_DIR}/game/art/sprites)
set(tvh_sprite_pngs)
foreach(entry IN LISTS TVH_SPRITES)
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 name)
  list(GET parts 1 source)
  list(GET parts 2 width)
  list(GET parts 3 height)
  add_custom_command(OUTPUT ${tvh_sprite_dir}/${name}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tvh_sprite_dir}
    COMMAND ${TVH_RSVG_CONVERT} -w ${width} -h ${height} -o ${tvh_sprite_dir}/${name}.png
            ${PROJECT_SOURCE_DIR}/game/art/${source}
    DEPENDS ${PROJECT_SOURCE_DIR}/game/art/${source}
    COMMENT "Drawing sprite ${name}"
    VERBATIM)
  list(APPEND tvh_sprite_pngs ${tvh_sprite_dir}/${name}.png)
  list(LENGTH parts count)
  if(count EQUAL 6)
    list(GET parts 4 pivot_x)
    list(GET parts 5 pivot_y)
    file(GENERATE OUTPUT ${tvh_sprite_dir}/${name}.pivot CONTENT "${pivot_x} ${pivot_y}\n")
    list(APPEND tvh_sprite_pngs ${tvh_sprite_dir}/${name}.pivot)
  endif()
endforeach()
add_custom_command(OUTPUT ${TVH_GAME_DIR}/data/images/demo.dat ${TVH_GAME_DIR}/data/images/demo.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TVH_GAME_DIR}/data/images
  COMMAND tvhtool sheet ${tvh_sprite_dir} ${TVH_GAME_DIR}/data/images/demo.dat
  DEPENDS ${tvh_sprite_pngs} tvhtool
  COMMENT "Packing the demo sprite sheet"
  VERBATIM)
# The font of the score and help lines.
add_custom_command(OUTPUT ${TVH_GAME_DIR}/data/fonts/hud.fnt ${TVH_GAME_DIR}/data/fonts/hud.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TVH_GAME_DIR}/data/fonts
  COMMAND tvhtool font --size 20 ${TVH_GAME_DIR}/data/fonts/hud.fnt
  DEPENDS tvhtool
  COMMENT "Rasterising the demo font"
  VERBATIM)
# The texts the program loads at start-up; the scripts register the set.
add_custom_command(OUTPUT ${TVH_GAME_DIR}/data/texts/TEXTS_BASIC.dat
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TVH_GAME_DIR}/data/texts
  COMMAND tvhtool texts ${PROJECT_SOURCE_DIR}/game/texts/texts_basic.lua ${TVH_GAME_DIR}/data/texts/TEXTS_BASIC.dat
  DEPENDS ${PROJECT_SOURCE_DIR}/game/texts/texts_basic.lua tvhtool
  COMMENT "Building the demo texts"
  VERBATIM)
add_custom_target(game_art ALL DEPENDS ${TVH_GAME_DIR}/data/images/demo.dat ${TVH_GAME_DIR}/data/fonts/hud.fnt
  ${TVH_GAME_DIR}/data/texts/TEXTS_BASIC.dat)
add_dependencies(game_data game_art)

# Sounds, made with sox and lame by game/sounds/make-sounds.sh: the effects
# the scripts play on throws, impacts and destruction, the rolling loops the
# physics sync plays, and the music.
set(TVH_SOUND_FILES impact.wav destroy.wav throw.wav wood_rolling.wav rock_rolling.wav light_rolling.wav music.mp3)
list(TRANSFORM TVH_SOUND_FILES PREPEND ${TVH_GAME_DIR}/data/sounds/ OUTPUT_VARIABLE tvh_sound_outputs)
find_program(TVH_SOX sox REQUIRED)
find_program(TVH_LAME lame REQUIRED)
add_custom_command(OUTPUT ${tvh_sound_outputs}
  COMMAND sh ${PROJECT_SOURCE_DIR}/game/sounds/make-sounds.sh ${TVH_GAME_DIR}/data/sounds
  DEPENDS ${PROJECT_SOURCE_DIR}/game/sounds/make-sounds.sh
  COMMENT "Making the demo sounds"
  VERBATIM)
add_custom_target(game_sounds ALL DEPENDS ${tvh_sound_outputs})
add_dependencies(game_data game_sounds)
