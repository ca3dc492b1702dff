-- Themes: background colours of the demo levels (red, green, blue).
meadow = { sky = { 120, 190, 235 }, ground = { 90, 150, 60 } }
dusk = { sky = { 60, 40, 90 }, ground = { 40, 60, 40 } }
