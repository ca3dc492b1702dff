// A sound the mixer reads from at any byte position of its decoded PCM: a
// stream (a file, or a memory copy) paired with the reader of its format.
//
// Clips are made on the main thread and read on the output's feeder thread.
// The reader keeps one stream position, so playbacks of the same clip each
// seek before they read; the mixer reads them one after another, never at
// once.
#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioReader.h"
#include "io/InputStream.h"
#include "lang/Object.h"
#include "lang/String.h"

#include <cstdint>

namespace audio {

// Where one playback stands inside its clip, in bytes of decoded PCM.
class AudioClipCursor : public lang::Object {
public:
    int64_t position = 0;

    void rewind() { position = 0; }
};

class AudioClip : public lang::Object {
public:
    // Streams the file: MP3 always decodes on demand, WAV re-reads the file on
    // every playback. The file stays open for the clip's life. Throws the
    // stream's and the reader's exceptions.
    explicit AudioClip(const lang::String& path);
    // A copy of bytes (count of them) held in memory as PCM of format.
    AudioClip(const void* bytes, int count, const AudioFormat& format);
    ~AudioClip() override;

    // Delivers up to bytes bytes at the cursor and moves the cursor past them.
    virtual int read(void* destination, int bytes, AudioClipCursor* cursor);

    int encoding() const { return m_reader->encoding(); }
    int channels() const { return m_reader->channels(); }
    int samplesPerSecond() const { return m_reader->samplesPerSecond(); }
    int bytesPerSecond() const { return m_reader->bytesPerSecond(); }
    int blockAlign() const { return m_reader->blockAlign(); }
    int bitsPerSample() const { return m_reader->bitsPerSample(); }
    // Bytes of PCM; -1 for MP3.
    int dataSize() const { return m_reader->dataSize(); }

    AudioReader* reader() const { return m_reader.get(); }

private:
    lang::Ptr<io::InputStream> m_stream;
    // Declared after the stream it reads, so it is destroyed first.
    lang::Ptr<AudioReader> m_reader;
};

} // namespace audio
