// Blank-separated words and numbers of description values ("BOX 0 0 0 1 1 1",
// "0 -9.8 0").
#pragma once

namespace hgr {

// Skips blanks and tabs at text, then reads the word up to the next blank.
// Sets begin and end around it; returns false when only blanks are left.
bool nextWord(const char*& text, const char** begin, const char** end);

// Reads count numbers, each a whole word in the engine's decimal form
// (optional sign, digits with an optional fraction, optional exponent).
// False when a word is missing or is not such a number.
bool readNumbers(const char*& text, float* out, int count);

} // namespace hgr
