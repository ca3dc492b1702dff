-- The engine reads this file first. Paths are relative to this file's folder.
name = "@NAME@"
width = 640
height = 400
renderer = { "gl2", "gl1" }
framerate = 60
-- Settings and high scores are saved in $XDG_DATA_HOME/<publisher>/<product>.
publisher = "Tarvenholt Games"
product = "@NAME@"

datapath = "data/"
scriptPath = "scripts"
levelPath = "levels"
imagePath = "images"
fontPath = "fonts"
localizationPath = "texts"
deviceModel = "desktop"
