-- Tarvenholt demo game: start-up configuration.
-- The program makes the folder of this file its working directory, so every
-- path below is relative to this folder.
name = "Tarvenholt"
width = 1024
height = 640
fullscreen = false
showCursor = true
framerate = 60
renderer = { "gl2", "gl1" }
singleton = true
-- Settings and high scores go to $XDG_DATA_HOME/<publisher>/<product>.
publisher = "Tarvenholt"
product = "Tarvenholt Demo"

datapath = "data/"
scriptPath = "data/scripts"
levelPath = "data/levels"
imagePath = "data/images"
fontPath = "data/fonts"
audioPath = "data/sounds"
localizationPath = "data/texts"
deviceModel = "desktop"
