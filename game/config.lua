-- Tarvenholt demo game: start-up configuration.
title = "Tarvenholt"
windowWidth = 1024
windowHeight = 640
fullscreen = false
