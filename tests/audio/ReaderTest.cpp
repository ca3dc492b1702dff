// WAV headers, raw PCM, the file kinds, and MP3 decoding and seeking checked
// against the mpg123 program's own decode of a file lame makes here.
#include "support/audio/AudioTestSupport.h"

#include "audio/AudioClip.h"
#include "audio/AudioReader.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace audio_test;

namespace {

// Builds a reader over an in-memory copy of file with the given kind and returns the message of
// the lang::Throwable its constructor throws, or "no error" when construction succeeds. Only the
// constructor runs, so a failure that a later read would raise is not seen here. The default kind
// parses a WAV header.
std::string messageOf(const std::vector<uint8_t>& file, int kind = audio::AudioReader::KIND_PCM) {
    io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
    try {
        audio::AudioReader reader(&in, kind);
    } catch (const lang::Throwable& e) {
        return e.getMessage().c_str();
    }
    return "no error";
}

// Asks readAt for bytes bytes starting at byte offset from, then shrinks the buffer to the count
// returned. A read that meets the end of the data comes back shorter, and one at or past the end
// comes back empty.
std::vector<uint8_t> readAll(audio::AudioReader& reader, int64_t from, int bytes) {
    std::vector<uint8_t> out(static_cast<size_t>(bytes));
    int got = reader.readAt(out.data(), from, bytes);
    out.resize(static_cast<size_t>(got));
    return out;
}

// A "fmt " chunk in the extensible layout (40 bytes) whose sub-format GUID
// starts with the tag subTag, as many tools write 16-bit stereo files.
std::vector<uint8_t> extensibleFmt(int subTag, int channels, int rate, int bits) {
    Wav w;
    // The fields added after fmtBody's are a size of 22, the valid bits, a 32-bit mask of 3, the
    // two-byte subTag and 14 more GUID bytes: 2 + 2 + 4 + 2 + 14 = 24 bytes.
    w.bytes(fmtBody(0xFFFE, channels, rate, bits)).u16(22).u16(bits).u32(3).u16(subTag);
    w.bytes({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return w.data;
}

} // namespace

TEST(WavReader, ChunksBeforeTheFormatAndPadBytesAreSkipped) {
    const std::vector<uint8_t> pcm = pcm16({100, -200, 300, -400});
    // An odd-sized LIST chunk with its pad byte, then an odd "fmt " of 17
    // bytes (also padded): misreading either pad shifts every chunk after it.
    std::vector<uint8_t> fmt17 = fmtBody(1, 2, 22050, 16);
    // The extra byte makes the body 17 bytes, one more than a plain PCM body needs. The reader
    // must skip both that surplus byte and the pad byte after it before it meets "data".
    fmt17.push_back(0x55);
    Wav w;
    // The LIST body is 5 bytes, so the pad rule applies before "fmt " as well as after it.
    w.riff().chunk("LIST", {'I', 'N', 'F', 'O', 'x'}).chunk("fmt ", fmt17).chunk("data", pcm);
    io::ByteArrayInputStream in(w.data.data(), static_cast<int>(w.data.size()));
    audio::AudioReader reader(&in, audio::AudioReader::KIND_PCM);
    EXPECT_EQ(reader.channels(), 2);
    EXPECT_EQ(reader.samplesPerSecond(), 22050);
    EXPECT_EQ(reader.bitsPerSample(), 16);
    // 2 channels of 16 bits give 4 bytes a frame, and 22050 frames a second of 4 bytes give the
    // 88200 checked next.
    EXPECT_EQ(reader.blockAlign(), 4);
    EXPECT_EQ(reader.bytesPerSecond(), 88200);
    EXPECT_EQ(reader.encoding(), 1);
    // Four 16-bit samples are 8 bytes.
    EXPECT_EQ(reader.dataSize(), 8);
    // "data" is the last chunk, so its body is the final 8 bytes of the file, and dataStart is the
    // file offset where they begin.
    EXPECT_EQ(reader.dataStart(), static_cast<int>(w.data.size()) - 8);
    EXPECT_EQ(readAll(reader, 0, 100), pcm);
    // From offset 6 only the last 2 of the 8 bytes remain, though 100 were asked for.
    EXPECT_EQ(readAll(reader, 6, 100), std::vector<uint8_t>(pcm.begin() + 6, pcm.end()));
    EXPECT_TRUE(readAll(reader, 8, 100).empty()) << "a read at the data size delivers nothing";
    EXPECT_TRUE(readAll(reader, 9, 100).empty());
}

// Each case runs through messageOf with the PCM kind and must fail with exactly this text. For an
// extensible header, the tag reported is the sub-format (3) when the GUID is present. When the
// chunk stops after the plain 16 bytes, the tag reported is 0xFFFE itself, in lower-case hex. The
// two short-read messages name the size being read: the 12-byte RIFF/WAVE header and an 8-byte
// chunk header.
TEST(WavReader, HeaderErrorsHaveTheirMessages) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::string message;
    } cases[] = {
        {"data before fmt", Wav().riff().chunk("data", {1, 2}).chunk("fmt ", fmtBody(1, 1, 8000, 8)).data,
         "Missing fmt chunk before data chunk in wav file"},
        {"floating point", Wav().riff().chunk("fmt ", fmtBody(3, 1, 8000, 32)).chunk("data", {0, 0, 0, 0}).data,
         "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x3"},
        {"extensible floating point", Wav().riff().chunk("fmt ", extensibleFmt(3, 2, 8000, 32)).data,
         "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x3"},
        {"extensible tag without its sub-format", Wav().riff().chunk("fmt ", fmtBody(0xFFFE, 2, 8000, 16)).data,
         "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0xfffe"},
        {"not RIFF", Wav().tag("RIFX").u32(0).tag("WAVE").data, "Only RIFF/WAVE sounds are currently supported"},
        {"not WAVE", Wav().tag("RIFF").u32(0).tag("AVI ").data, "Only RIFF/WAVE sounds are currently supported"},
        {"shorter than a RIFF header", Wav().tag("RIFF").data, "Failed to read 12 bytes from ByteArrayInputStream"},
        {"cut inside a chunk header", Wav().riff().tag("fm").data, "Failed to read 8 bytes from ByteArrayInputStream"},
        {"fmt of 14 bytes", Wav().riff().chunk("fmt ", std::vector<uint8_t>(14, 1)).data,
         "WAV fmt chunk of 14 bytes is shorter than 16 bytes in ByteArrayInputStream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(messageOf(c.file), c.message);
    }
}

// The 0xFFFE wrapper tag must not show: encoding() reports the sub-format tag 1, and the samples
// read back unchanged.
TEST(WavReader, ExtensibleLayoutWithThePcmSubFormatIsPcm) {
    const std::vector<uint8_t> pcm = pcm16({1000, -1000, 2000, -2000});
    Wav w;
    w.riff().chunk("fmt ", extensibleFmt(1, 2, 44100, 16)).chunk("data", pcm);
    io::ByteArrayInputStream in(w.data.data(), static_cast<int>(w.data.size()));
    audio::AudioReader reader(&in, audio::AudioReader::KIND_PCM);
    EXPECT_EQ(reader.encoding(), 1);
    EXPECT_EQ(reader.channels(), 2);
    EXPECT_EQ(reader.samplesPerSecond(), 44100);
    EXPECT_EQ(reader.bitsPerSample(), 16);
    EXPECT_EQ(reader.dataSize(), 8);
    EXPECT_EQ(readAll(reader, 0, 100), pcm);
}

TEST(WavReader, DataRunningPastTheEndPlaysWhatIsThere) {
    Wav w;
    // The header claims 1,000,000 data bytes, but only three 16-bit samples (6 bytes) follow.
    // dataSize reports 6, and a 4096-byte read returns just those bytes.
    w.riff().chunk("fmt ", fmtBody(1, 1, 8000, 16)).tag("data").u32(1000000).bytes(pcm16({7, 8, 9}));
    io::ByteArrayInputStream in(w.data.data(), static_cast<int>(w.data.size()));
    audio::AudioReader reader(&in, audio::AudioReader::KIND_PCM);
    EXPECT_EQ(reader.dataSize(), 6);
    EXPECT_EQ(readAll(reader, 0, 4096), pcm16({7, 8, 9}));
    EXPECT_TRUE(readAll(reader, 6, 4096).empty());
}

TEST(WavReader, NoDataChunkMeansAnEmptyClip) {
    // The LIST chunk after "fmt " is passed over to the end of the stream without an error. With
    // no "data" chunk, the size is 0 and reads return nothing.
    Wav w;
    w.riff().chunk("fmt ", fmtBody(1, 1, 8000, 8)).chunk("LIST", {1, 2, 3, 4});
    io::ByteArrayInputStream in(w.data.data(), static_cast<int>(w.data.size()));
    audio::AudioReader reader(&in, audio::AudioReader::KIND_PCM);
    EXPECT_EQ(reader.dataSize(), 0);
    EXPECT_TRUE(readAll(reader, 0, 16).empty());
}

TEST(AudioReaderKinds, RawPcmFromAFormatRecord) {
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    io::ByteArrayInputStream in(bytes.data(), 6);
    // With no header, the whole stream is sample data. 2 channels of 8 bits make a 2-byte block,
    // and 11025 blocks a second make 22050 bytes a second. dataSize is the 6 bytes in the stream,
    // and byte offset 2 is the third byte.
    audio::AudioReader reader(&in, audio::AudioFormat{2, 8, 11025});
    EXPECT_EQ(reader.kind(), 13);
    EXPECT_EQ(reader.encoding(), 1);
    EXPECT_EQ(reader.blockAlign(), 2);
    EXPECT_EQ(reader.bytesPerSecond(), 22050);
    EXPECT_EQ(reader.dataSize(), 6);
    EXPECT_EQ(readAll(reader, 2, 3), (std::vector<uint8_t>{3, 4, 5}));
}

TEST(AudioReaderKinds, FileEndingsPickTheReader) {
    // The .ogg file is accepted when the clip is made, with kind 0 and every format field 0, and
    // fails only when read. The .png file fails in the constructor itself. Both messages end with
    // the path.
    std::string dir = scratchDir("kinds");
    writeFile(dir + "/sound.ogg", {1, 2, 3, 4});
    writeFile(dir + "/sound.png", {1, 2, 3, 4});
    lang::Ptr<audio::AudioClip> ogg = new audio::AudioClip(lang::String((dir + "/sound.ogg").c_str()));
    EXPECT_EQ(ogg->reader()->kind(), 0);
    EXPECT_EQ(ogg->channels(), 0);
    EXPECT_EQ(ogg->samplesPerSecond(), 0);
    EXPECT_EQ(ogg->bitsPerSample(), 0);
    EXPECT_EQ(ogg->dataSize(), 0);
    uint8_t buffer[4];
    audio::AudioClipCursor cursor;
    try {
        ogg->read(buffer, 4, &cursor);
        // Reached only if read returns instead of throwing.
        ADD_FAILURE() << "reading a raw-kind clip must throw";
    } catch (const lang::IOException& e) {
        EXPECT_EQ(std::string(e.getMessage().c_str()),
                  "Unsupported audio file format while reading " + dir + "/sound.ogg");
    }
    try {
        audio::AudioClip png(lang::String((dir + "/sound.png").c_str()));
        ADD_FAILURE() << "a .png file is no sound";
    } catch (const lang::IOException& e) {
        EXPECT_EQ(std::string(e.getMessage().c_str()),
                  "Unsupported audio file format while reading " + dir + "/sound.png");
    }
}

TEST(AudioClipTest, ReadingMovesTheCursor) {
    // The three 16-bit mono samples are 6 bytes. The first read fills 4 and the second gets the
    // last 2. The third returns 0 and leaves the cursor at 6, the end.
    lang::Ptr<audio::AudioClip> clip = clip16({1, 2, 3}, 1);
    audio::AudioClipCursor cursor;
    uint8_t buffer[4];
    EXPECT_EQ(clip->read(buffer, 4, &cursor), 4);
    EXPECT_EQ(cursor.position, 4);
    EXPECT_EQ(clip->read(buffer, 4, &cursor), 2);
    EXPECT_EQ(cursor.position, 6);
    EXPECT_EQ(clip->read(buffer, 4, &cursor), 0);
    EXPECT_EQ(cursor.position, 6);
}

// MP3: a 1.5 s stereo tone sweep that lame encodes here, decoded by the
// engine and by the mpg123 program (the reference).
class Mp3Reader : public ::testing::Test {
protected:
    // Runs once for the whole suite. sox writes the tone as 44.1 kHz stereo 16-bit WAV, lame
    // encodes it at 128 kbit/s, and mpg123 decodes the MP3 as signed 16-bit samples to stdout,
    // redirected into reference.raw. The commands are joined by &&, so shell returns 0 only if all
    // three succeed.
    static void SetUpTestSuite() {
        dir = new std::string(scratchDir("mp3"));
        std::string d = *dir;
        int made = shell("sox -q -n -r 44100 -c 2 -b 16 '" + d +
                         "/tone.wav' synth 1.5 sine 300-2000 sine 500 vol 0.5"
                         " && lame --quiet -b 128 '" +
                         d + "/tone.wav' '" + d +
                         "/tone.mp3'"
                         " && mpg123 -q -e s16 -s '" +
                         d + "/tone.mp3' > '" + d + "/reference.raw'");
        ASSERT_EQ(made, 0) << "sox, lame or mpg123 failed";
    }
    static void TearDownTestSuite() { delete dir; }

    // Held by pointer so it is created in SetUpTestSuite, freed in TearDownTestSuite and shared by
    // every test in the suite.
    static std::string* dir;

    std::vector<uint8_t> reference() { return readFile(*dir + "/reference.raw"); }
};

std::string* Mp3Reader::dir = nullptr;

TEST_F(Mp3Reader, DecodesLikeTheReferenceDecoder) {
    lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(lang::String((*dir + "/tone.mp3").c_str()));
    // An MP3 clip has no data size up front (-1) and reports 0 for block align and bytes per
    // second, so callers read until a read returns 0.
    EXPECT_EQ(clip->dataSize(), -1);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->samplesPerSecond(), 44100);
    EXPECT_EQ(clip->bitsPerSample(), 16);
    EXPECT_EQ(clip->blockAlign(), 0);
    EXPECT_EQ(clip->bytesPerSecond(), 0);

    // Pieces of an odd size, as a mixer of a mono output would ask for.
    std::vector<uint8_t> decoded;
    audio::AudioClipCursor cursor;
    // 3530 bytes are 882.5 stereo frames of 4 bytes. Every second piece therefore starts halfway
    // through a frame, and the decoder must resume at the exact byte where it stopped.
    std::vector<uint8_t> piece(3530);
    for (int got; (got = clip->read(piece.data(), static_cast<int>(piece.size()), &cursor)) > 0;)
        decoded.insert(decoded.end(), piece.begin(), piece.begin() + got);

    std::vector<uint8_t> expected = reference();
    // One second of 44.1 kHz stereo 16-bit audio is 176,400 bytes; a reference shorter than that
    // means the tools did not produce the sound.
    ASSERT_GT(expected.size(), 44100u * 4);
    // The lengths must match exactly, so the engine neither drops nor adds samples at either end.
    ASSERT_EQ(decoded.size(), expected.size());
    std::vector<int16_t> a = samples16(decoded.data(), static_cast<int>(decoded.size()));
    std::vector<int16_t> b = samples16(expected.data(), static_cast<int>(expected.size()));
    // Largest absolute difference between corresponding 16-bit samples; a limit of 1 allows one
    // rounding step between the two decoders.
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    EXPECT_LE(worst, 1);
}

TEST_F(Mp3Reader, SeekingReadsWhatAStraightDecodeReads) {
    std::vector<uint8_t> expected = reference();
    lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(lang::String((*dir + "/tone.mp3").c_str()));
    audio::AudioReader* reader = clip->reader();
    // Forwards past decoded data, backwards, inside one MPEG frame, to 0.
    for (int64_t frame : {40000, 1153, 1200, 60000, 0, 33333}) {
        SCOPED_TRACE(frame);
        std::vector<uint8_t> got = readAll(*reader, frame * 4, 4000);
        ASSERT_EQ(got.size(), 4000u);
        // 4000 bytes are 2000 samples (1000 stereo frames), compared against the reference from
        // the same byte offset.
        std::vector<int16_t> a = samples16(got.data(), 4000);
        std::vector<int16_t> b = samples16(expected.data() + frame * 4, 4000);
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, std::abs(a[i] - b[i]));
        EXPECT_LE(worst, 1);
    }
}

TEST_F(Mp3Reader, PositionsAtAndPastTheEndGiveNothing) {
    // length is the reference decode's byte count, the first offset that holds no sound.
    int64_t length = static_cast<int64_t>(reference().size());
    lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(lang::String((*dir + "/tone.mp3").c_str()));
    uint8_t buffer[4096];
    EXPECT_EQ(clip->reader()->readAt(buffer, length, 4096), 0);
    EXPECT_EQ(clip->reader()->readAt(buffer, length * 10, 4096), 0);
    // And the clip still reads from its start afterwards.
    EXPECT_EQ(clip->reader()->readAt(buffer, 0, 4096), 4096);
}

TEST_F(Mp3Reader, NotAnMp3HasTheHeaderMessage) {
    // Both 10000 bytes that hold no MP3 header and an empty stream must fail in the constructor
    // with the same message.
    std::vector<uint8_t> noise(10000, 0x11);
    EXPECT_EQ(messageOf(noise, audio::AudioReader::KIND_MP3),
              "Failed to read MP3 header while reading ByteArrayInputStream");
    EXPECT_EQ(messageOf({}, audio::AudioReader::KIND_MP3),
              "Failed to read MP3 header while reading ByteArrayInputStream");
}
