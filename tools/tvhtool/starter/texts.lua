-- Texts by key and language; the engine starts in en_EN.
languages = { "en_EN" }
texts = {
    HELP = { en_EN = "Space: drop a box   Esc: quit" },
    SCORE = { en_EN = "Landed" },
    BEST = { en_EN = "Best" },
}
