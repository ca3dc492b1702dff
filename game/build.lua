-- How `tvhtool build game OUT` makes the demo's folder (the same path a game
-- maker's own game takes; `tvhtool build --help` lists the keys). Folders are
-- taken whole, so a new script, level or text file needs no change here; a
-- new sprite needs its line in the sheet below, since its size is chosen.
config = "config.lua"
data = "data"

-- Scripts and the definition files they read before each level share one
-- folder in the data.
scripts = {
    { from = "scripts", to = "scripts" },
    { from = "definitions", to = "scripts" },
}
levels = { { from = "levels", to = "levels" } }
copy = { { from = "shaders", to = "shaders" } }
texts = { { from = "texts", to = "texts" } }

-- The texts are English and German, so the fonts carry Latin-1 as well,
-- and the dashes, quotation marks and ellipsis of written German and English.
local face = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
local latin1 = { "32-126", "160-255" }
local punctuation = "–—‘’‚“”„…•€"
fonts = {
    { to = "fonts/hud.fnt", size = 20, face = face, ranges = latin1, chars = punctuation },
    { to = "fonts/title.fnt", size = 40, face = face, ranges = latin1, chars = punctuation },
}

-- Sprites: name = { source, width, height [, pivotX, pivotY] } in pixels,
-- the pivot else the centre. Objects are drawn at 40 pixels a world unit
-- and shown at half scale, so a definition's size times 40. The theme
-- layers hang from their pivot on the game's y = 0, the ground's top. The
-- particle sprites are drawn at the scales their effects give
-- (definitions/particles.lua); the interface is drawn unscaled.
local sprites = {
    bird_red = { "bird_red.svg", 40, 40 },
    bird_heavy = { "bird_heavy.svg", 56, 56 },
    pig_small = { "pig.svg", 48, 48 },
    pig_large = { "pig.svg", 80, 80 },
    wood_plank = { "wood_plank.svg", 160, 20 },
    wood_post = { "wood_post.svg", 20, 120 },
    wood_square = { "wood_square.svg", 40, 40 },
    wood_wheel = { "wood_wheel.svg", 60, 60 },
    wood_triangle = { "wood_triangle.svg", 80, 80 },
    stone_slab = { "stone_slab.svg", 160, 20 },
    stone_pillar = { "stone_pillar.svg", 24, 120 },
    stone_block = { "stone_block.svg", 40, 40 },
    glass_pane = { "glass_pane.svg", 160, 16 },
    glass_post = { "glass_post.svg", 16, 120 },
    glass_square = { "glass_square.svg", 40, 40 },
    crate_fragile = { "crate_fragile.svg", 40, 40 },
    score_crate = { "score_crate.svg", 32, 32 },
    ledge = { "ledge.svg", 240, 40 },
    ice_ledge = { "ice_ledge.svg", 160, 20 },
    grass_tuft = { "grass_tuft.svg", 40, 20 },
    slingshot = { "slingshot.svg", 60, 160 },
    bird_split = { "bird_split.svg", 36, 36 },
    bird_split_small = { "bird_split.svg", 24, 24 },
    bird_fast = { "bird_fast.svg", 40, 40 },
    pig_helmet = { "pig_helmet.svg", 56, 56 },
    -- the meadow
    clouds = { "clouds.svg", 1024, 280, 0, 840 },
    hills_far = { "hills_far.svg", 1024, 320, 0, 280 },
    hills_near = { "hills_near.svg", 1024, 280, 0, 220 },
    grass_front = { "grass_front.svg", 512, 96, 0, 12 },
    sun = { "sun.svg", 192, 192 },
    -- the canyon
    wisps = { "wisps.svg", 1024, 280, 0, 840 },
    mesas_far = { "mesas_far.svg", 1024, 320, 0, 280 },
    mesas_near = { "mesas_near.svg", 1024, 280, 0, 220 },
    sand_front = { "sand_front.svg", 512, 96, 0, 12 },
    cactus = { "cactus.svg", 48, 96 },
    -- shots and particles
    TRAIL_WHITE_1 = { "trail_1.svg", 10, 10 },
    TRAIL_WHITE_2 = { "trail_2.svg", 10, 10 },
    TRAIL_WHITE_3 = { "trail_3.svg", 10, 10 },
    BIRD_SPECIAL = { "puff.svg", 21, 18 },
    splinter = { "splinter.svg", 28, 8 },
    shard = { "shard.svg", 16, 16 },
    feather = { "feather.svg", 24, 12 },
    dust = { "dust.svg", 32, 32 },
    sparkle_1 = { "sparkle.svg", 32, 32 },
    sparkle_2 = { "sparkle.svg", 22, 22 },
    sparkle_3 = { "sparkle.svg", 12, 12 },
    -- the interface, in screen pixels
    ui_button = { "ui_button.svg", 260, 64 },
    ui_button_round = { "ui_button_round.svg", 72, 72 },
    ui_panel = { "ui_panel.svg", 520, 400 },
    ui_tile = { "ui_tile.svg", 112, 112 },
    ui_tile_locked = { "ui_tile_locked.svg", 112, 112 },
    star_full = { "star_full.svg", 56, 56 },
    star_empty = { "star_empty.svg", 56, 56 },
    star_small_full = { "star_full.svg", 24, 24 },
    star_small_empty = { "star_empty.svg", 24, 24 },
    icon_pause = { "icon_pause.svg", 40, 40 },
    icon_restart = { "icon_restart.svg", 40, 40 },
    icon_levels = { "icon_levels.svg", 40, 40 },
    icon_next = { "icon_next.svg", 40, 40 },
    icon_play = { "icon_play.svg", 40, 40 },
    icon_back = { "icon_back.svg", 40, 40 },
    slider_track = { "slider_track.svg", 240, 12 },
    slider_knob = { "slider_knob.svg", 32, 32 },
    check_on = { "check_on.svg", 40, 40 },
    check_off = { "check_off.svg", 40, 40 },
    aim_dot = { "aim_dot.svg", 12, 12 },
    title_logo = { "title_logo.svg", 640, 160 },
    cursor_hand = { "cursor_hand.svg", 40, 40, 10, 3 },
}
sheets = { { from = "art", to = "images/demo.dat", svg = sprites } }

-- Effects as mono WAV, the music as stereo MP3, made with sox and lame;
-- made again only when the script changes.
run = { { "sh", "sounds/make-sounds.sh", "{data}/sounds", inputs = { "sounds" }, output = "sounds" } }
