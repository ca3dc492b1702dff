#pragma once
// The process-wide per-user application-data folder: one place holds it. The
// start-up sets it once (the framework asks SDL_GetPrefPath); until then it is
// empty and application-data names resolve against the working directory.

#include "lang/String.h"

namespace io {

class AppDataFolder {
public:
    // Sets both the reading and the writing folder.
    static void set(const lang::String& folder);
    static void set(const lang::String& readingFolder, const lang::String& writingFolder);
    static const lang::String& reading();
    static const lang::String& writing();
};

} // namespace io
