/*
 * Keeps the reading and writing folders in one function-local static, created on first use, which
 * every set overload and getter shares. The single-argument set assigns the same path to both
 * folders.
 */
#include "io/AppDataFolder.h"

namespace io {

namespace {

struct Folders {
    lang::String reading;
    lang::String writing;
};

Folders& folders() {
    static Folders instance;
    return instance;
}

} // namespace

void AppDataFolder::set(const lang::String& folder) { set(folder, folder); }

void AppDataFolder::set(const lang::String& readingFolder, const lang::String& writingFolder) {
    folders().reading = readingFolder;
    folders().writing = writingFolder;
}

const lang::String& AppDataFolder::reading() { return folders().reading; }

const lang::String& AppDataFolder::writing() { return folders().writing; }

} // namespace io
