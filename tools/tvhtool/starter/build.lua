-- How `tvhtool build` turns this folder into the game the engine runs:
--     tvhtool build SOURCE OUT      then      tarvenholt OUT/config.lua
-- Paths on the left ("from") are in this folder, those on the right ("to")
-- in the data folder of the built game.

config = "config.lua"     -- copied to OUT/config.lua
data = "data"             -- the data folder in OUT; config.lua's datapath names it

-- Lua files checked, encrypted with the script key and written below "to".
scripts = {
    { from = "scripts", to = "scripts" },
    -- The seventeen definition files loadLevel reads from the script folder.
    { from = "definitions", to = "scripts" },
}
-- Levels as saveLevel writes them; each gets its file name and is encrypted.
levels = { { from = "levels", to = "levels" } }
-- The PNGs of a folder packed into one sprite sheet (sprite NAME from NAME.png,
-- its pivot from an optional NAME.pivot holding "x y").
sheets = { { from = "sprites", to = "images/sprites.dat" } }
-- A bitmap font rasterised from a TrueType face (DejaVu Sans unless face = "file.ttf").
fonts = { { to = "fonts/main.fnt", size = 18 } }
-- Text groups: languages and texts of a Lua table.
texts = { { from = "texts.lua", to = "texts/TEXTS_BASIC.dat" } }
-- Folders copied as they are: the effect files of the OpenGL 2 renderer.
copy = { { from = "shaders", to = "shaders" } }
-- Programs to run in this folder, for art or sounds made by other tools;
-- {src}, {out} and {data} stand for the folders.
run = {}
-- true packs the data folder into data files and bundleIndex.idx.
bundle = false

-- What `tvhtool package SOURCE OUT` needs to pack the game for players: its
-- version and its icon (a square PNG of a menu size, or an SVG). Optional:
-- id (the file and package name, else made from the name) and summary; the
-- .deb of `--deb` needs maintainer = "Name <address>" too.
package = { version = "0.1.0", icon = "sprites/box.png" }
