// The starting game of `tvhtool new`, built into the tool from
// tools/tvhtool/starter and the engine's effect files (EmbedFiles.cmake).
#pragma once

namespace tvhtool {

struct StarterFile {
    const char* path; // relative to the new game's folder
    const char* text;
};

// Ended by an entry with a null path.
extern const StarterFile STARTER_FILES[];

} // namespace tvhtool
