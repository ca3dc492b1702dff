// The one place that picks the device backend.
#include "audio/AudioDevice.h"
#include "audio/null/NullOutputDevice.h"
#include "audio/sdl/SdlCaptureDevice.h"
#include "audio/sdl/SdlOutputDevice.h"

#include <cstdlib>
#include <cstring>

namespace audio {

namespace {

// This is true only when the variable is set and equals exactly "null". An unset variable or any
// other value keeps the SDL backend for both output and capture.
bool silentOutputWanted() {
    const char* choice = std::getenv("TARVENHOLT_AUDIO");
    return choice && std::strcmp(choice, "null") == 0;
}

} // namespace

lang::Ptr<AudioOutputDevice> openOutputDevice(const AudioFormat& format, int ringBytes) {
    if (silentOutputWanted())
        return new null::NullOutputDevice(format, ringBytes);
    return new sdl::SdlOutputDevice(format, ringBytes);
}

lang::Ptr<AudioCaptureDevice> openCaptureDevice(const AudioFormat& format, int ringBytes) {
    // The silent backend has no recording side, so capture reports no device instead of opening
    // SDL. AudioInputImpl then refuses to start, and scripts see start return false rather than an
    // exception.
    if (silentOutputWanted())
        return nullptr;
    return sdl::SdlCaptureDevice::open(format, ringBytes);
}

} // namespace audio
