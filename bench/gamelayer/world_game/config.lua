-- Headless benchmark level: a box stack hit by thrown circles. Run with
-- --frames 1200 --fixed-dt 0.0166667.
name = "Tarvenholt world benchmark"
width = 320
height = 200
fullscreen = false
showCursor = true
framerate = 1000
renderer = { "gl2", "gl1" }
singleton = false
publisher = "Tarvenholt"
product = "Tarvenholt World Benchmark"

datapath = "data/"
scriptPath = "scripts"
levelPath = "levels"
imagePath = "images"
fontPath = "fonts"
audioPath = "sounds"
localizationPath = "texts"
deviceModel = "desktop"
