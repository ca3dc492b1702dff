// Sound files for the info and convert commands: what the engine's own
// readers see in a WAV or MP3 file, and its samples as 16-bit PCM.
#pragma once

#include "lang/String.h"

namespace tvhtool {

// A name ending in .wav or .mp3 (the engine's file kinds for sounds).
bool isClipFile(const lang::String& path);

// Prints the kind, channels, rate, bits per sample and length in sample
// frames. Throws the readers' exceptions.
void printClipInfo(const lang::String& path);

// Decodes the whole clip into interleaved signed 16-bit little-endian
// samples; 8-bit samples u become (u - 128) << 8. Throws IOException for
// other sample sizes and the readers' exceptions.
void convertClip(const lang::String& in, const lang::String& out);

} // namespace tvhtool
