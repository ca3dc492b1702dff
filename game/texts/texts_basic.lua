-- The demo's texts, built into data/texts/TEXTS_BASIC.dat by tvhtool texts.
-- The program loads this set for en_EN at start-up.
languages = { "en_EN" }
texts = {
    HELP = { en_EN = "Space: throw  N: next level  Esc: quit" },
    SCORE = { en_EN = "Score" },
    BIRDS = { en_EN = "Birds" },
    LEVEL = { en_EN = "Level" },
    LEVEL_TITLE_1 = { en_EN = "The glass roof" },
    LEVEL_TITLE_2 = { en_EN = "The stone fortress" },
    LEVEL_CLEARED = { en_EN = "Level cleared!" },
}
