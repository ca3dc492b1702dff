/*
 * Reads a clip's decoded PCM at a per-playback cursor. The clip is built over either a file stream
 * or an in-memory byte stream, and the reader sits on that stream. Each read advances the cursor
 * by exactly the bytes the reader delivered.
 */
#include "audio/AudioClip.h"

#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"

namespace audio {

AudioClip::AudioClip(const lang::String& path) {
    m_stream = new io::FileInputStream(path);
    // The stream must exist before the reader, because the reader is handed its raw pointer. The
    // format is judged from the path.
    m_reader = new AudioReader(m_stream.get(), io::fileFormat(path));
}

AudioClip::AudioClip(const void* bytes, int count, const AudioFormat& format) {
    m_stream = new io::ByteArrayInputStream(bytes, count);
    m_reader = new AudioReader(m_stream.get(), format);
}

AudioClip::~AudioClip() {}

int AudioClip::read(void* destination, int bytes, AudioClipCursor* cursor) {
    // The reader is asked at this cursor's own position, so each playback reads from its own place
    // regardless of where another playback left the shared stream.
    int got = m_reader->readAt(destination, cursor->position, bytes);
    // A zero or negative result leaves the cursor where it was. The mixer takes that as the end of
    // the clip.
    if (got > 0)
        cursor->position += got;
    return got;
}

} // namespace audio
