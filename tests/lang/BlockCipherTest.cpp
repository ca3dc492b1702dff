/*
 * Checks lang::BlockCipher's padded encryption and decryption: a known answer, every padding size,
 * random padding, round trips through the openssl command-line tool, malformed input and key
 * changes. The fixture is parameterised on a bool. SetUp turns the hardware path on or off through
 * setHardwareEnabled and keeps the previous setting, and TearDown restores it, so the global
 * switch does not carry over between tests. Every case uses the 32-byte KEY in CBC mode with a
 * zero vector, matching the openssl commands. Temporary files are named per process and removed at
 * the end of each test.
 */
#include "lang/BlockCipher.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using lang::Array;
using lang::BlockCipher;

namespace {

// Converts two hex digits per byte; a trailing odd digit is ignored.
std::vector<uint8_t> fromHex(const char* hex) {
    std::vector<uint8_t> out;
    for (; hex[0] && hex[1]; hex += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex, 2), nullptr, 16)));
    return out;
}

std::string toHex(const uint8_t* p, size_t n) {
    std::string s;
    // Three bytes hold two digits plus snprintf's terminator.
    char b[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof(b), "%02x", p[i]);
        s += b;
    }
    return s;
}

std::vector<uint8_t> toVector(const Array<uint8_t>& a) { return std::vector<uint8_t>(a.begin(), a.end()); }

// 32 bytes, the key size that openssl's -aes-256-cbc expects.
const std::vector<uint8_t> KEY = fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

// Runs every test once on the portable code and once on the AES
// instructions (when the processor has them).
class BlockCipherTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // A Hardware run on a processor without the instructions is skipped before the switch is
        // touched.
        if (GetParam() && !hardwareAvailable())
            GTEST_SKIP() << "no AES instructions";
        m_previous = BlockCipher::setHardwareEnabled(GetParam());
        // Confirms the switch took effect, so a Hardware run really exercises the instructions.
        ASSERT_EQ(BlockCipher::hardwareAccelerated(), GetParam());
    }
    void TearDown() override { BlockCipher::setHardwareEnabled(m_previous); }

    static bool hardwareAvailable() {
        // setHardwareEnabled returns the previous setting, which is put back straight away so
        // probing changes nothing.
        bool old = BlockCipher::setHardwareEnabled(true);
        bool hw = BlockCipher::hardwareAccelerated();
        BlockCipher::setHardwareEnabled(old);
        return hw;
    }

    bool m_previous = true;
};

// Byte i is i*7+3 truncated to 8 bits: i=0 gives 3, i=36 gives 255, i=37 gives 262-256=6.
std::vector<uint8_t> pattern(int n) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

std::string tempPath(const char* name) {
    // The process id keeps concurrent test runs from sharing files.
    return std::string(testing::TempDir()) + "/tvh_cipher_" + std::to_string(getpid()) + "_" + name;
}

void writeFile(const std::string& path, const uint8_t* data, size_t n) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string opensslCommand(bool decrypt, const std::string& in, const std::string& out) {
    // The key is passed as hex with -K. Without -nopad, openssl adds and strips the standard
    // padding, the same scheme encryptPadded uses. stderr is discarded so a failure shows only as
    // a nonzero status.
    return std::string("openssl enc -aes-256-cbc ") + (decrypt ? "-d " : "") + "-K " + toHex(KEY.data(), KEY.size()) +
           " -iv 00000000000000000000000000000000 -in " + in + " -out " + out + " 2>/dev/null";
}

} // namespace

TEST_P(BlockCipherTest, KnownAnswerFips197) {
    // One block of plaintext equal to the FIPS-197 C.3 vector, then the pad
    // block: the first cipher block (CBC with a zero vector) is the KAT value.
    std::vector<uint8_t> plain = fromHex("00112233445566778899aabbccddeeff");
    BlockCipher cipher;
    Array<uint8_t> enc = cipher.encryptPadded(KEY.data(), plain.data(), 16);
    // 16 bytes of input give 32, because a whole block of padding is added.
    ASSERT_EQ(enc.size(), 32);
    EXPECT_EQ(toHex(enc.data(), 16), "8ea2b7ca516745bfeafc49904b496089");
    EXPECT_EQ(toVector(cipher.decryptPadded(KEY.data(), enc.data(), enc.size())), plain);
}

TEST_P(BlockCipherTest, PaddingSizesRoundTrip) {
    BlockCipher cipher;
    for (int n : {0, 1, 15, 16, 17, 31, 32, 63, 64, 65, 1000}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> plain = pattern(n);
        Array<uint8_t> enc = cipher.encryptPadded(KEY.data(), plain.data(), n);
        // Padding always adds 1 to 16 bytes: n=0 gives 16, 15 gives 16, 16 gives 32, 17 gives 32,
        // 1000 gives 1008.
        EXPECT_EQ(enc.size(), (n + 16) / 16 * 16);
        EXPECT_EQ(toVector(cipher.decryptPadded(KEY.data(), enc.data(), enc.size())), plain);
    }
    // The raw padding: 16 bytes in gives a full block of 16s.
    std::vector<uint8_t> sixteen = pattern(16);
    Array<uint8_t> enc = cipher.encryptPadded(KEY.data(), sixteen.data(), 16);
    std::string dec = tempPath("raw.out"), in = tempPath("raw.in");
    writeFile(in, enc.data(), static_cast<size_t>(enc.size()));
    // -nopad makes openssl decrypt without stripping anything, so the padding block can be
    // inspected.
    ASSERT_EQ(std::system((std::string("openssl enc -aes-256-cbc -d -nopad -K ") + toHex(KEY.data(), 32) +
                           " -iv 00000000000000000000000000000000 -in " + in + " -out " + dec)
                              .c_str()),
              0);
    std::vector<uint8_t> raw = readFile(dec);
    ASSERT_EQ(raw.size(), 32u);
    for (size_t i = 16; i < 32; ++i)
        EXPECT_EQ(raw[i], 16);
    std::remove(in.c_str());
    std::remove(dec.c_str());
}

TEST_P(BlockCipherTest, RandomPaddingStillDecrypts) {
    // Constructed with true, the padding mode this test is named for. srand(7) makes the run
    // repeatable.
    BlockCipher cipher(true);
    std::srand(7);
    std::vector<uint8_t> plain = pattern(5);
    Array<uint8_t> enc = cipher.encryptPadded(KEY.data(), plain.data(), 5);
    // 5 bytes still pad to one 16-byte block.
    EXPECT_EQ(enc.size(), 16);
    EXPECT_EQ(toVector(cipher.decryptPadded(KEY.data(), enc.data(), enc.size())), plain);
}

TEST_P(BlockCipherTest, InteroperatesWithOpenssl) {
    BlockCipher cipher;
    for (int n : {0, 16, 1000}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> plain = pattern(n);
        std::string a = tempPath("a"), b = tempPath("b");

        // Ours -> openssl.
        Array<uint8_t> enc = cipher.encryptPadded(KEY.data(), plain.data(), n);
        writeFile(a, enc.data(), static_cast<size_t>(enc.size()));
        // Our ciphertext must decrypt with openssl back to the plain bytes.
        ASSERT_EQ(std::system(opensslCommand(true, a, b).c_str()), 0);
        EXPECT_EQ(readFile(b), plain);

        // openssl -> ours.
        writeFile(a, plain.data(), plain.size());
        ASSERT_EQ(std::system(opensslCommand(false, a, b).c_str()), 0);
        std::vector<uint8_t> theirs = readFile(b);
        // With a fixed key and vector, encryption is deterministic, so openssl's output must equal
        // ours byte for byte.
        EXPECT_EQ(theirs, toVector(enc)); // same key, same vector, same padding
        EXPECT_EQ(toVector(cipher.decryptPadded(KEY.data(), theirs.data(), static_cast<int>(theirs.size()))), plain);
        std::remove(a.c_str());
        std::remove(b.c_str());
    }
}

TEST_P(BlockCipherTest, MalformedCipherTextThrows) {
    BlockCipher cipher;
    std::vector<uint8_t> junk = pattern(64);
    // Lengths that are zero or not a multiple of 16 are rejected before any decryption.
    for (int len : {0, 1, 15, 17, 63}) {
        SCOPED_TRACE(len);
        EXPECT_THROW(cipher.decryptPadded(KEY.data(), junk.data(), len), lang::Exception);
    }

    // Valid length, but the last plain byte is 0 or above 16: build such
    // blocks with openssl's unpadded mode.
    for (int padByte : {0, 17, 255}) {
        SCOPED_TRACE(padByte);
        // Encrypting 32 identical bytes without padding makes padByte the last decrypted byte. 0
        // and any value above 16 are not valid pad counts.
        std::vector<uint8_t> plain(32, static_cast<uint8_t>(padByte));
        std::string a = tempPath("m_in"), b = tempPath("m_out");
        writeFile(a, plain.data(), plain.size());
        ASSERT_EQ(std::system((std::string("openssl enc -aes-256-cbc -nopad -K ") + toHex(KEY.data(), 32) +
                               " -iv 00000000000000000000000000000000 -in " + a + " -out " + b)
                                  .c_str()),
                  0);
        std::vector<uint8_t> enc = readFile(b);
        ASSERT_EQ(enc.size(), 32u);
        try {
            cipher.decryptPadded(KEY.data(), enc.data(), 32);
            ADD_FAILURE() << "no exception";
        } catch (const lang::Exception& e) {
            // Only the message prefix is checked, so the rest of the wording may vary.
            EXPECT_EQ(std::string(e.getMessage().c_str()).rfind("Decryption failed: ", 0), 0u);
        }
        std::remove(a.c_str());
        std::remove(b.c_str());
    }
}

TEST_P(BlockCipherTest, KeyChangesAreNoticed) {
    BlockCipher cipher;
    std::vector<uint8_t> other = KEY;
    // Flipping one bit of the last key byte is enough to change the ciphertext.
    other[31] ^= 1;
    std::vector<uint8_t> plain = pattern(40);
    Array<uint8_t> a = cipher.encryptPadded(KEY.data(), plain.data(), 40);
    // One cipher object is reused with two keys, so it must pick up the key passed to each call.
    Array<uint8_t> b = cipher.encryptPadded(other.data(), plain.data(), 40);
    EXPECT_NE(toVector(a), toVector(b));
    EXPECT_EQ(toVector(cipher.decryptPadded(other.data(), b.data(), b.size())), plain);
    EXPECT_EQ(toVector(cipher.decryptPadded(KEY.data(), a.data(), a.size())), plain);
}

INSTANTIATE_TEST_SUITE_P(Paths, BlockCipherTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Hardware" : "Portable"; });
