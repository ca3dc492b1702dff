// tvhtool info and convert on sounds: the engine's readers' view of WAV and
// MP3 files, and their samples as raw 16-bit PCM.
#include "support/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>

using namespace audio_test;

namespace {

// The tool's standard output and exit status.
int tool(const std::string& args, std::string* out) {
    // Standard error is merged into the pipe, so the tool's failure messages land in out with its
    // normal output.
    std::string command = std::string(TVHTOOL_PATH) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    out->clear();
    // Reads 512-byte pieces until fread returns 0, collecting the whole output.
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        out->append(buffer, n);
    // pclose gives the wait status; WEXITSTATUS takes the exit code from it, which the tests
    // compare with 0 or 1.
    return WEXITSTATUS(pclose(pipe));
}

} // namespace

TEST(ClipTool, InfoAndConvertOfWavFiles) {
    std::string dir = scratchDir("tool");
    writeFile(dir + "/mono8.wav", wavFile(1, 11025, 8, {0, 128, 255, 127, 129}));
    writeFile(dir + "/stereo16.wav", wavFile(2, 48000, 16, pcm16({-32768, 32767, 5, -5})));
    std::string out;
    ASSERT_EQ(tool("info " + dir + "/mono8.wav", &out), 0) << out;
    EXPECT_NE(out.find("kind: WAV\nchannels: 1\nrate: 11025\nbits: 8\nframes: 5\n"), std::string::npos) << out;
    ASSERT_EQ(tool("info " + dir + "/stereo16.wav", &out), 0) << out;
    // Four 16-bit stereo samples are two frames, because a frame holds one sample per channel.
    EXPECT_NE(out.find("channels: 2\nrate: 48000\nbits: 16\nframes: 2\n"), std::string::npos) << out;

    ASSERT_EQ(tool("convert " + dir + "/mono8.wav " + dir + "/mono8.s16", &out), 0) << out;
    // Unsigned 8-bit samples convert as (byte - 128) * 256: 0 gives -32768, 128 gives 0, 255 gives
    // 32512, 127 gives -256 and 129 gives 256.
    EXPECT_EQ(readFile(dir + "/mono8.s16"), pcm16({-32768, 0, 32512, -256, 256}));
    ASSERT_EQ(tool("convert " + dir + "/stereo16.wav " + dir + "/stereo16.s16", &out), 0) << out;
    EXPECT_EQ(readFile(dir + "/stereo16.s16"), pcm16({-32768, 32767, 5, -5}));

    // A fmt chunk whose format code is not PCM must make info fail with exit status 1 and print
    // the code in hex.
    writeFile(dir + "/float.wav", Wav().riff().chunk("fmt ", fmtBody(3, 1, 8000, 32)).data);
    EXPECT_EQ(tool("info " + dir + "/float.wav", &out), 1);
    EXPECT_NE(out.find("WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x3"), std::string::npos) << out;
}

TEST(ClipTool, Mp3ConvertsLikeTheReferenceDecoder) {
    std::string d = scratchDir("tool_mp3");
    // Builds a square-wave WAV, encodes it to MP3 and decodes it to raw 16-bit samples with
    // external command-line tools, which the test needs installed.
    ASSERT_EQ(shell("sox -q -n -r 22050 -c 1 -b 16 '" + d +
                    "/t.wav' synth 0.7 square 220 vol 0.3"
                    " && lame --quiet '" +
                    d + "/t.wav' '" + d +
                    "/t.mp3'"
                    " && mpg123 -q -e s16 -s '" +
                    d + "/t.mp3' > '" + d + "/reference.raw'"),
              0);
    std::string out;
    ASSERT_EQ(tool("convert " + d + "/t.mp3 " + d + "/t.s16", &out), 0) << out;
    std::vector<uint8_t> ours = readFile(d + "/t.s16");
    std::vector<uint8_t> reference = readFile(d + "/reference.raw");
    // The sample count must match exactly, but each sample may differ by at most 1, allowing for
    // rounding differences between decoders.
    ASSERT_EQ(ours.size(), reference.size());
    std::vector<int16_t> a = samples16(ours.data(), static_cast<int>(ours.size()));
    std::vector<int16_t> b = samples16(reference.data(), static_cast<int>(reference.size()));
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_LE(std::abs(a[i] - b[i]), 1) << "sample " << i;
    ASSERT_EQ(tool("info " + d + "/t.mp3", &out), 0) << out;
    // frames equals the decoded sample count because the clip is mono.
    EXPECT_NE(out.find("kind: MP3\nchannels: 1\nrate: 22050\nbits: 16\nframes: " + std::to_string(a.size()) + "\n"),
              std::string::npos)
        << out;
}
