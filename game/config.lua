-- Tarvenholt demo game: start-up configuration.
-- The program makes the folder of this file its working directory, so
-- datapath is relative to this folder; the game's paths below (scripts,
-- levels, art, sounds, texts) are relative to the data folder.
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
scriptPath = "scripts"
levelPath = "levels"
imagePath = "images"
fontPath = "fonts"
audioPath = "sounds"
localizationPath = "texts"
deviceModel = "desktop"
