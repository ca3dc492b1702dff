/*
 * Implements AES with a 32-byte key in CBC mode, starting from a zero chain. It uses either lookup
 * tables built on first use or the processor's AES instructions. encryptPadded and decryptPadded
 * both go through prepare. prepare expands the key into two round-key copies: words for the table
 * code and bytes for the instructions. It rebuilds them only when the key or the direction
 * changes. Decryption uses the equivalent inverse cipher, and the table or instruction path is
 * picked on each call from a processor check made at load and a process-wide enable flag.
 */
#include "lang/BlockCipher.h"

#include "lang/Throwable.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <wmmintrin.h>
#include <emmintrin.h>
// Only x86 builds compile the instruction paths; elsewhere g_hwAvailable is the constant false.
#define TVH_AESNI 1
#endif

namespace lang {

namespace {

// Tables built once on first use.
struct Tables {
    // sbox[x] is the affine transform of x's field inverse; inv is the inverse permutation, so
    // inv[sbox[x]] == x.
    uint8_t sbox[256];
    uint8_t inv[256];
    // te[0][x] packs S(x) times the MixColumns column (2, 1, 1, 3) into one big-endian word, and
    // te[k] is te[0] rotated right by 8k bits, so each output column of a round costs four lookups
    // and four XORs.
    uint32_t te[4][256];
    // Same layout as te, but built from inv[x] and the InvMixColumns column (14, 9, 13, 11).
    uint32_t td[4][256];
    // Round constants in the top byte, each the previous doubled in the field; a 256-bit key uses
    // only the first seven (i / 8 - 1 runs 0..6).
    uint32_t rcon[10];
};

// Written only inside tables() under call_once and only read after that.
Tables g_tables;

// Multiplies by x in the AES field: shift left, and reduce with 0x1B when the top bit falls out,
// so xtime(0x80) is 0x1B.
uint8_t xtime(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Shift-and-add product: for each set bit of b, XORs in a times that power of two, so gmul(s, 2)
// is xtime(s) and gmul(s, 3) is s ^ xtime(s).
uint8_t gmul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

uint8_t rotl8(uint8_t x, int s) { return uint8_t((x << s) | (x >> (8 - s))); }
// Masked so a rotation by 0 does not shift by 32, which is undefined.
uint32_t ror32(uint32_t x, int s) { return (x >> (s & 31)) | (x << ((32 - s) & 31)); }

// Returns false if the spot checks fail, which makes tables() throw on every call.
bool buildTables(Tables& t) {
    // Walk the multiplicative group with generator 3 and its inverse together.
    uint8_t p = 1, q = 1;
    // p steps through all 255 nonzero bytes as powers of 3 and is back at 1 after 255 steps; q
    // takes the matching inverse step, so on each pass q is p's inverse.
    do {
        // p times 3, computed as p XOR 2p.
        p = uint8_t(p ^ xtime(p));
        q ^= uint8_t(q << 1);
        q ^= uint8_t(q << 2);
        q ^= uint8_t(q << 4);
        if (q & 0x80)
            q ^= 0x09;
        // Affine step: q XOR its rotations by 1 to 4 bits; the constant 0x63 is added on the next
        // line.
        uint8_t x = uint8_t(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4));
        t.sbox[p] = uint8_t(x ^ 0x63);
    } while (p != 1);
    // Zero has no inverse and the walk never reaches it, so its entry is set directly.
    t.sbox[0] = 0x63;
    for (int i = 0; i < 256; ++i)
        t.inv[t.sbox[i]] = uint8_t(i);

    for (int i = 0; i < 256; ++i) {
        uint8_t s = t.sbox[i];
        // The encryption column (2s, s, s, 3s) with the high byte first; d is the decryption
        // column over the inverse S-box.
        uint32_t e = uint32_t(gmul(s, 2)) << 24 | uint32_t(s) << 16 | uint32_t(s) << 8 | gmul(s, 3);
        uint8_t v = t.inv[i];
        uint32_t d =
            uint32_t(gmul(v, 14)) << 24 | uint32_t(gmul(v, 9)) << 16 | uint32_t(gmul(v, 13)) << 8 | gmul(v, 11);
        for (int k = 0; k < 4; ++k) {
            // Rotations by 0, 8, 16 and 24 give the four row positions; k = 0 leaves the word
            // unchanged.
            t.te[k][i] = ror32(e, 8 * k);
            t.td[k][i] = ror32(d, 8 * k);
        }
    }
    uint8_t r = 1;
    for (int i = 0; i < 10; ++i) {
        t.rcon[i] = uint32_t(r) << 24;
        r = xtime(r);
    }
    // Spot checks against the published S-box.
    return t.sbox[0x00] == 0x63 && t.sbox[0x01] == 0x7C && t.sbox[0x53] == 0xED && t.sbox[0xFF] == 0x16 &&
           t.inv[0x63] == 0x00;
}

// Builds the tables once, even when several threads call it first at the same time; ok is set
// inside call_once, so it is visible after call_once returns. A failed build is not retried.
const Tables& tables() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = buildTables(g_tables); });
    if (!ok)
        throw Exception(Format("Tables failed to initialize"));
    return g_tables;
}

// Big-endian: bytes 00 11 22 33 load as 0x00112233, the word order the schedule and tables use.
uint32_t load32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void store32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Applies the S-box to each of the four bytes independently.
uint32_t subWord(const Tables& t, uint32_t w) {
    return uint32_t(t.sbox[w >> 24]) << 24 | uint32_t(t.sbox[(w >> 16) & 0xFF]) << 16 |
           uint32_t(t.sbox[(w >> 8) & 0xFF]) << 8 | t.sbox[w & 0xFF];
}

// Encryption schedule: (nr + 1) * 4 words.
void expandKey(const Tables& t, const uint8_t* key, int nk, int nr, uint32_t* rk) {
    // With nk 8 and nr 14 this is 60 words, and the first 8 are the raw key.
    int total = 4 * (nr + 1);
    for (int i = 0; i < nk; ++i)
        rk[i] = load32(key + 4 * i);
    for (int i = nk; i < total; ++i) {
        uint32_t temp = rk[i - 1];
        // Every nk-th word is rotated left one byte, substituted and given a round constant; for i
        // = 8 that constant is rcon[0].
        if (i % nk == 0)
            temp = subWord(t, (temp << 8) | (temp >> 24)) ^ t.rcon[i / nk - 1];
        else if (nk > 6 && i % nk == 4)
            temp = subWord(t, temp);
        rk[i] = rk[i - nk] ^ temp;
    }
}

// Equivalent inverse cipher: rounds reversed, InvMixColumns on the inner ones.
void invertSchedule(const Tables& t, int nr, uint32_t* rk) {
    // Swaps whole four-word round keys end for end: 0 with nr, 1 with nr - 1, and so on; the
    // middle key stays put.
    for (int i = 0, j = 4 * nr; i < j; i += 4, j -= 4)
        for (int k = 0; k < 4; ++k) {
            uint32_t tmp = rk[i + k];
            rk[i + k] = rk[j + k];
            rk[j + k] = tmp;
        }
    // Inner keys 1..nr-1 get InvMixColumns. td[k][sbox[b]] cancels the inverse S-box built into td
    // and leaves only the column multiply.
    for (int i = 4; i < 4 * nr; ++i) {
        uint32_t w = rk[i];
        rk[i] = t.td[0][t.sbox[w >> 24]] ^ t.td[1][t.sbox[(w >> 16) & 0xFF]] ^ t.td[2][t.sbox[(w >> 8) & 0xFF]] ^
                t.td[3][t.sbox[w & 0xFF]];
    }
}

// Works in place because all 16 input bytes are in s0..s3 before any store. The table rounds run
// nr - 1 times, and a last round without MixColumns follows.
void encryptBlock(const Tables& t, const uint32_t* rk, int nr, const uint8_t* in, uint8_t* out) {
    uint32_t s0 = load32(in) ^ rk[0], s1 = load32(in + 4) ^ rk[1];
    uint32_t s2 = load32(in + 8) ^ rk[2], s3 = load32(in + 12) ^ rk[3];
    const uint32_t(*te)[256] = t.te;
    for (int r = 1; r < nr; ++r) {
        rk += 4;
        // ShiftRows as a diagonal pick: output column 0 takes row 0 of s0, row 1 of s1, row 2 of
        // s2 and row 3 of s3.
        uint32_t t0 = te[0][s0 >> 24] ^ te[1][(s1 >> 16) & 0xFF] ^ te[2][(s2 >> 8) & 0xFF] ^ te[3][s3 & 0xFF] ^ rk[0];
        uint32_t t1 = te[0][s1 >> 24] ^ te[1][(s2 >> 16) & 0xFF] ^ te[2][(s3 >> 8) & 0xFF] ^ te[3][s0 & 0xFF] ^ rk[1];
        uint32_t t2 = te[0][s2 >> 24] ^ te[1][(s3 >> 16) & 0xFF] ^ te[2][(s0 >> 8) & 0xFF] ^ te[3][s1 & 0xFF] ^ rk[2];
        uint32_t t3 = te[0][s3 >> 24] ^ te[1][(s0 >> 16) & 0xFF] ^ te[2][(s1 >> 8) & 0xFF] ^ te[3][s2 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    const uint8_t* sb = t.sbox;
    // The final round has no MixColumns, so it uses plain S-box bytes with the same diagonal pick.
    auto last = [sb](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return uint32_t(sb[a >> 24]) << 24 | uint32_t(sb[(b >> 16) & 0xFF]) << 16 | uint32_t(sb[(c >> 8) & 0xFF]) << 8 |
               sb[d & 0xFF];
    };
    store32(out, last(s0, s1, s2, s3) ^ rk[0]);
    store32(out + 4, last(s1, s2, s3, s0) ^ rk[1]);
    store32(out + 8, last(s2, s3, s0, s1) ^ rk[2]);
    store32(out + 12, last(s3, s0, s1, s2) ^ rk[3]);
}

// Needs the schedule produced by invertSchedule. The inverse ShiftRows walks the diagonal the
// other way (s0, s3, s2, s1), and it also works in place.
void decryptBlock(const Tables& t, const uint32_t* rk, int nr, const uint8_t* in, uint8_t* out) {
    uint32_t s0 = load32(in) ^ rk[0], s1 = load32(in + 4) ^ rk[1];
    uint32_t s2 = load32(in + 8) ^ rk[2], s3 = load32(in + 12) ^ rk[3];
    const uint32_t(*td)[256] = t.td;
    for (int r = 1; r < nr; ++r) {
        rk += 4;
        uint32_t t0 = td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xFF] ^ td[2][(s2 >> 8) & 0xFF] ^ td[3][s1 & 0xFF] ^ rk[0];
        uint32_t t1 = td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xFF] ^ td[2][(s3 >> 8) & 0xFF] ^ td[3][s2 & 0xFF] ^ rk[1];
        uint32_t t2 = td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xFF] ^ td[2][(s0 >> 8) & 0xFF] ^ td[3][s3 & 0xFF] ^ rk[2];
        uint32_t t3 = td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xFF] ^ td[2][(s1 >> 8) & 0xFF] ^ td[3][s0 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    const uint8_t* ib = t.inv;
    auto last = [ib](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return uint32_t(ib[a >> 24]) << 24 | uint32_t(ib[(b >> 16) & 0xFF]) << 16 | uint32_t(ib[(c >> 8) & 0xFF]) << 8 |
               ib[d & 0xFF];
    };
    store32(out, last(s0, s3, s2, s1) ^ rk[0]);
    store32(out + 4, last(s1, s0, s3, s2) ^ rk[1]);
    store32(out + 8, last(s2, s1, s0, s3) ^ rk[2]);
    store32(out + 12, last(s3, s2, s1, s0) ^ rk[3]);
}

#ifdef TVH_AESNI
// Runs during static initialization through g_hwAvailable, so it calls __builtin_cpu_init before
// querying the features.
bool cpuHasAes() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2");
}

// Byte-form counterpart of invertSchedule: reverses the order and applies aesimc to the inner
// keys. All 15 keys are loaded first so the stores can overwrite in place; keys must be 16-byte
// aligned.
__attribute__((target("aes,sse2"))) void hwInvertSchedule(uint8_t* keys, int nr) {
    __m128i k[15];
    for (int i = 0; i < 15; ++i)
        k[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 16 * i));
    _mm_store_si128(reinterpret_cast<__m128i*>(keys), k[nr]);
    for (int i = 1; i < nr; ++i)
        _mm_store_si128(reinterpret_cast<__m128i*>(keys + 16 * i), _mm_aesimc_si128(k[nr - i]));
    _mm_store_si128(reinterpret_cast<__m128i*>(keys + 16 * nr), k[0]);
}

// Each block is XORed with the previous ciphertext (zero for the first), so blocks run strictly in
// order. data is updated in place with unaligned access.
__attribute__((target("aes,sse2"))) void hwEncryptCbc(const uint8_t* keys, int nr, uint8_t* data, int blocks) {
    __m128i k[15];
    for (int i = 0; i < 15; ++i)
        k[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 16 * i));
    __m128i chain = _mm_setzero_si128();
    for (int b = 0; b < blocks; ++b) {
        __m128i* p = reinterpret_cast<__m128i*>(data + 16 * b);
        __m128i s = _mm_xor_si128(_mm_loadu_si128(p), chain);
        s = _mm_xor_si128(s, k[0]);
        for (int r = 1; r < nr; ++r)
            s = _mm_aesenc_si128(s, k[r]);
        chain = _mm_aesenclast_si128(s, k[nr]);
        _mm_storeu_si128(p, chain);
    }
}

// CBC decryption has no chain dependency between blocks, so four run at once.
__attribute__((target("aes,sse2"))) void hwDecryptCbc(const uint8_t* keys, int nr, uint8_t* data, int blocks) {
    __m128i k[15];
    for (int i = 0; i < 15; ++i)
        k[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 16 * i));
    // Holds the ciphertext block before the current one, and zero before block 0.
    __m128i prev = _mm_setzero_si128();
    int b = 0;
    for (; b + 4 <= blocks; b += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(data + 16 * b);
        __m128i c0 = _mm_loadu_si128(p), c1 = _mm_loadu_si128(p + 1);
        __m128i c2 = _mm_loadu_si128(p + 2), c3 = _mm_loadu_si128(p + 3);
        __m128i s0 = _mm_xor_si128(c0, k[0]), s1 = _mm_xor_si128(c1, k[0]);
        __m128i s2 = _mm_xor_si128(c2, k[0]), s3 = _mm_xor_si128(c3, k[0]);
        for (int r = 1; r < nr; ++r) {
            s0 = _mm_aesdec_si128(s0, k[r]);
            s1 = _mm_aesdec_si128(s1, k[r]);
            s2 = _mm_aesdec_si128(s2, k[r]);
            s3 = _mm_aesdec_si128(s3, k[r]);
        }
        // c0..c2 were loaded before any store, so overwriting the four blocks in place does not
        // lose the chain values.
        s0 = _mm_xor_si128(_mm_aesdeclast_si128(s0, k[nr]), prev);
        s1 = _mm_xor_si128(_mm_aesdeclast_si128(s1, k[nr]), c0);
        s2 = _mm_xor_si128(_mm_aesdeclast_si128(s2, k[nr]), c1);
        s3 = _mm_xor_si128(_mm_aesdeclast_si128(s3, k[nr]), c2);
        _mm_storeu_si128(p, s0);
        _mm_storeu_si128(p + 1, s1);
        _mm_storeu_si128(p + 2, s2);
        _mm_storeu_si128(p + 3, s3);
        prev = c3;
    }
    // Handles the 0..3 leftover blocks; for example, 6 blocks run one group of four and then two
    // single blocks.
    for (; b < blocks; ++b) {
        __m128i* p = reinterpret_cast<__m128i*>(data + 16 * b);
        __m128i c = _mm_loadu_si128(p);
        __m128i s = _mm_xor_si128(c, k[0]);
        for (int r = 1; r < nr; ++r)
            s = _mm_aesdec_si128(s, k[r]);
        _mm_storeu_si128(p, _mm_xor_si128(_mm_aesdeclast_si128(s, k[nr]), prev));
        prev = c;
    }
}

// Fixed at load time, so setHardwareEnabled cannot turn the instructions on where this is false.
const bool g_hwAvailable = cpuHasAes();
#else
const bool g_hwAvailable = false;
#endif

// Process-wide switch; relaxed ordering is enough because it only chooses between two paths that
// give the same result.
std::atomic<bool> g_hwEnabled{true};

bool useHardware() { return g_hwAvailable && g_hwEnabled.load(std::memory_order_relaxed); }

} // namespace

// nk 8 and nr 14 fix the key at 256 bits. m_keyState 0 matches no direction, so the first prepare
// always builds a schedule.
BlockCipher::BlockCipher(bool randomPadding)
    : m_randomPadding(randomPadding), m_keyState(0), m_nk(8), m_nr(14), m_key(), m_schedule(), m_hwSchedule() {}

// Volatile writes keep the compiler from dropping stores to memory that is about to be released.
BlockCipher::~BlockCipher() {
    // Key material should not linger in freed memory.
    volatile uint8_t* k = m_key;
    for (int i = 0; i < KEY_SIZE; ++i)
        k[i] = 0;
    volatile uint32_t* s = m_schedule;
    for (int i = 0; i < 4 * 15; ++i)
        s[i] = 0;
    volatile uint8_t* h = m_hwSchedule;
    for (int i = 0; i < 16 * 15; ++i)
        h[i] = 0;
}

bool BlockCipher::hardwareAccelerated() { return useHardware(); }

// exchange returns the previous setting.
bool BlockCipher::setHardwareEnabled(bool enabled) { return g_hwEnabled.exchange(enabled); }

// Skips the work only when the same key was last prepared for the same direction, so alternating
// encrypt and decrypt rebuilds each time. The byte copy is taken from the words before any
// inversion.
void BlockCipher::prepare(const uint8_t* key, int state) {
    if (m_keyState == state && std::memcmp(m_key, key, KEY_SIZE) == 0)
        return;
    const Tables& t = tables();
    std::memcpy(m_key, key, KEY_SIZE);
    expandKey(t, key, m_nk, m_nr, m_schedule);
    // The instructions take the round keys as the standard's byte sequence.
    for (int i = 0; i < 4 * (m_nr + 1); ++i)
        store32(m_hwSchedule + 4 * i, m_schedule[i]);
#ifdef TVH_AESNI
    // Inverts the byte copy whenever the instructions exist, even while they are disabled, so
    // toggling setHardwareEnabled between calls finds both copies ready.
    if (state == 2 && g_hwAvailable)
        hwInvertSchedule(m_hwSchedule, m_nr);
#endif
    if (state == 2)
        invertSchedule(t, m_nr, m_schedule);
    m_keyState = state;
}

// Pads first, then runs prepare and encrypts in place in the output array.
Array<uint8_t> BlockCipher::encryptPadded(const uint8_t* key, const void* data, int length) {
    if (length < 0 || (length > 0 && !data))
        throw Exception(Format("Encryption failed: invalid input"));
    // Always adds 1 to 16 bytes: length 5 gives n 16 and pad 11, length 16 gives n 32 and pad 16,
    // and length 0 gives one block with pad 16.
    int n = (length + 16) / 16 * 16;
    int pad = n - length;
    Array<uint8_t> out(n);
    uint8_t* buf = out.data();
    if (length > 0)
        std::memcpy(buf, data, static_cast<size_t>(length));
    // Fills every added byte except the last, which always holds pad so decryptPadded can strip
    // it.
    for (int i = length; i < n - 1; ++i)
        buf[i] = m_randomPadding ? static_cast<uint8_t>(std::rand()) : uint8_t(pad);
    buf[n - 1] = uint8_t(pad);

    prepare(key, 1);
    int blocks = n / 16;
#ifdef TVH_AESNI
    if (useHardware()) {
        hwEncryptCbc(m_hwSchedule, m_nr, buf, blocks);
        return out;
    }
#endif
    const Tables& t = tables();
    uint8_t chain[16] = {0};
    for (int b = 0; b < blocks; ++b) {
        uint8_t* p = buf + 16 * b;
        for (int i = 0; i < 16; ++i)
            p[i] ^= chain[i];
        encryptBlock(t, m_schedule, m_nr, p, p);
        std::memcpy(chain, p, 16);
    }
    return out;
}

Array<uint8_t> BlockCipher::decryptPadded(const uint8_t* key, const void* data, int length) {
    if (length <= 0 || length % 16 != 0 || !data)
        throw Exception(Format("Decryption failed: length {0} is not a positive multiple of 16", length));
    Array<uint8_t> out(length);
    uint8_t* buf = out.data();
    std::memcpy(buf, data, static_cast<size_t>(length));

    prepare(key, 2);
    int blocks = length / 16;
    bool done = false;
#ifdef TVH_AESNI
    if (useHardware()) {
        hwDecryptCbc(m_hwSchedule, m_nr, buf, blocks);
        done = true;
    }
#endif
    if (!done) {
        const Tables& t = tables();
        uint8_t chain[16] = {0};
        uint8_t cipher[16];
        for (int b = 0; b < blocks; ++b) {
            uint8_t* p = buf + 16 * b;
            // Saves the ciphertext before the in-place decrypt, because it is the chain value for
            // the next block.
            std::memcpy(cipher, p, 16);
            decryptBlock(t, m_schedule, m_nr, p, p);
            for (int i = 0; i < 16; ++i)
                p[i] ^= chain[i];
            std::memcpy(chain, cipher, 16);
        }
    }

    // Only the last byte is checked, so padding bytes from rand() decrypt the same way as filled
    // ones.
    int pad = buf[length - 1];
    if (pad < 1 || pad > 16)
        throw Exception(Format("Decryption failed: invalid padding byte {0} (wrong key or corrupted data)", pad));
    // For example, 32 bytes ending in 16 leave 16 bytes of plaintext.
    out.resize(length - pad);
    return out;
}

} // namespace lang
