/*
 * Encrypts and decrypts 16-byte AES blocks, either with processor instructions through
 * aes_hardware or with portable table lookups. The lookup tables are built at compile time from
 * field arithmetic. The constructor fixes the engine for the object's life, SetKey expands the key
 * into the schedules that engine reads, and the block methods then only read them. rounds_ ties
 * these together: it is the length of the schedules, and zero makes the block methods copy their
 * input unchanged. Blocks are handled independently, so any chaining belongs to the caller.
 */
#include "brx/aes_cipher.h"

#include <array>
#include <cstring>

#include "brx/cpu_features.h"

namespace {

// Doubles a byte in the AES field: a bit shifted out at the top is folded back in as 0x1B, so 0x80
// gives 0x1B.
constexpr BYTE XTime(BYTE x) { return static_cast<BYTE>((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Shift-and-add multiplication where adding is XOR; for b = 3 the result is a ^ XTime(a).
constexpr BYTE Multiply(BYTE a, BYTE b)
{
    BYTE r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

struct Tables {
    std::array<BYTE, 256> sbox{};
    std::array<BYTE, 256> inverse{};
    std::array<DWORD, 256> te{};  // encryption round table, column 0
    std::array<DWORD, 256> td{};  // decryption round table, column 0
};

constexpr Tables BuildTables()
{
    Tables t{};
    // Walk the multiplicative group with generator 3 to get inverses.
    BYTE p = 1, q = 1;
    // Each pass multiplies p by 3 and divides q by 3, so q stays the inverse of p; the first pass
    // gives p = 0x03 and q = 0xF6. The walk visits all 255 nonzero bytes before p returns to 1.
    do {
        p = static_cast<BYTE>(p ^ XTime(p));
        q ^= static_cast<BYTE>(q << 1);
        q ^= static_cast<BYTE>(q << 2);
        q ^= static_cast<BYTE>(q << 4);
        if (q & 0x80)
            q ^= 0x09;
        auto rotl = [](BYTE v, int s) { return static_cast<BYTE>((v << s) | (v >> (8 - s))); };
        BYTE x = static_cast<BYTE>(q ^ rotl(q, 1) ^ rotl(q, 2) ^ rotl(q, 3) ^ rotl(q, 4));
        t.sbox[p] = static_cast<BYTE>(x ^ 0x63);
    } while (p != 1);
    // Zero has no inverse and the walk never reaches it, so its entry is set by hand, before the
    // inversion below reads the whole S-box.
    t.sbox[0] = 0x63;
    for (int i = 0; i < 256; ++i)
        t.inverse[t.sbox[i]] = static_cast<BYTE>(i);
    for (int i = 0; i < 256; ++i) {
        BYTE s = t.sbox[i];
        // One entry joins the S-box with the column mix: 2s, s, s, 3s from the top byte down. For
        // i = 0, s is 0x63 and the entry is 0xC66363A5.
        t.te[i] = DWORD(Multiply(s, 2)) << 24 | DWORD(s) << 16 | DWORD(s) << 8 | Multiply(s, 3);
        BYTE v = t.inverse[i];
        // The inverse S-box is already applied to v here, which SetKey has to cancel when it uses
        // this table on round keys.
        t.td[i] = DWORD(Multiply(v, 14)) << 24 | DWORD(Multiply(v, 9)) << 16 | DWORD(Multiply(v, 13)) << 8 |
                  Multiply(v, 11);
    }
    return t;
}

constexpr Tables kT = BuildTables();

// The mask matters for s = 0, which column 0 uses: without it the left shift would be by 32, which
// is undefined for a 32-bit value.
constexpr DWORD Rotr(DWORD v, int s) { return (v >> s) | (v << ((32 - s) & 31)); }
// The tables for the other columns are byte rotations of the first, so only one is stored. The
// index is masked here, so callers may pass a shifted word with higher bits still set.
inline DWORD Te(int column, DWORD index) { return Rotr(kT.te[index & 0xFF], 8 * column); }
inline DWORD Td(int column, DWORD index) { return Rotr(kT.td[index & 0xFF], 8 * column); }

inline DWORD LoadBig(const BYTE* p) { return DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3]; }
inline void StoreBig(BYTE* p, DWORD v)
{
    p[0] = BYTE(v >> 24);
    p[1] = BYTE(v >> 16);
    p[2] = BYTE(v >> 8);
    p[3] = BYTE(v);
}

DWORD SubWord(DWORD w)
{
    return DWORD(kT.sbox[w >> 24]) << 24 | DWORD(kT.sbox[(w >> 16) & 0xFF]) << 16 |
           DWORD(kT.sbox[(w >> 8) & 0xFF]) << 8 | kT.sbox[w & 0xFF];
}

// Accepts bit lengths that round up to 4, 6 or 8 whole 32-bit words and returns 0 for others. A
// length of 100 gives 4, so SetKey still reads 16 key bytes; 129 to 160 would need 5 words and is
// refused.
int KeyWordsFor(int keyBits)
{
    if (keyBits >= 97 && keyBits <= 128)
        return 4;
    if (keyBits >= 161 && keyBits <= 192)
        return 6;
    if (keyBits >= 225 && keyBits <= 256)
        return 8;
    return 0;
}

}  // namespace

bool AesHardwareAvailable()
{
    // The static local runs the processor check once, and its initialisation is thread-safe.
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("aes") != 0;
    }();
    return available;
}

bool AesWideHardwareAvailable()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return AesHardwareAvailable() && __builtin_cpu_supports("avx2") && CpuHasVaes();
    }();
    return available;
}

// A request for hardware falls back to portable code when the processor lacks it. wide_ reads
// hardware_, so hardware_ must be declared first in the class.
AesCipher::AesCipher(AesEngine engine)
    : hardware_(engine != AesEngine::Portable && AesHardwareAvailable()),
      wide_(hardware_ && (engine == AesEngine::Automatic || engine == AesEngine::WideHardware) &&
            AesWideHardwareAvailable())
{
}

AesCipher::~AesCipher() { WipeSchedules(); }

void AesCipher::WipeSchedules()
{
    // Round keys are key material: do not leave them behind in freed memory
    // (explicit_bzero is not optimised away). Only what SetKey wrote.
    const std::size_t words = rounds_ ? std::size_t(4 * (rounds_ + 1)) : 0;
    explicit_bzero(encWords_, 4 * words);
    explicit_bzero(encBytes_, 4 * words);
    explicit_bzero(decBytes_, 4 * words);
    // With hardware, SetKey returns before it writes decWords_, so there is nothing to wipe.
    if (!hardware_)
        explicit_bzero(decWords_, 4 * words);
}

// A refused length or a null key returns false before anything changes, so an earlier key stays in
// force.
bool AesCipher::SetKey(const BYTE* key, int keyBits)
{
    const int nk = KeyWordsFor(keyBits);
    if (nk == 0 || !key)
        return false;
    // Going from 14 rounds to 10 shrinks the schedule from 60 words to 44, and words 44 to 59
    // would keep old key material. This must run before rounds_ changes, since the wipe takes its
    // length from it.
    if (rounds_ > nk + 6)
        WipeSchedules();  // a longer key's last round keys would stay behind
    keyWords_ = nk;
    rounds_ = nk + 6;
    const int total = 4 * (rounds_ + 1);
    for (int i = 0; i < nk; ++i)
        encWords_[i] = LoadBig(key + 4 * i);
    DWORD rcon = 1;
    // column follows i modulo nk without a division.
    for (int i = nk, column = 0; i < total; ++i, column = column + 1 == nk ? 0 : column + 1) {
        DWORD temp = encWords_[i - 1];
        if (column == 0) {
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (rcon << 24);
            rcon = XTime(static_cast<BYTE>(rcon));
        } else if (nk > 6 && column == 4) {
            // Only 8-word keys reach this: they get an extra substitution halfway through each
            // group.
            temp = SubWord(temp);
        }
        encWords_[i] = encWords_[i - nk] ^ temp;
    }
    if (hardware_) {
        for (int i = 0; i < total; ++i)
            StoreBig(encBytes_ + 4 * i, encWords_[i]);
        aes_hardware::InverseKeys(encBytes_, rounds_, decBytes_);
        return true;
    }
    // Equivalent inverse cipher: round keys reversed, inner ones through InvMixColumns.
    for (int r = 0; r <= rounds_; ++r)
        for (int c = 0; c < 4; ++c) {
            // Decryption round 0 takes the last encryption round key, and so on backwards.
            DWORD w = encWords_[4 * (rounds_ - r) + c];
            if (r != 0 && r != rounds_)
                w = Td(0, kT.sbox[w >> 24]) ^ Td(1, kT.sbox[(w >> 16) & 0xFF]) ^
                    Td(2, kT.sbox[(w >> 8) & 0xFF]) ^ Td(3, kT.sbox[w & 0xFF]);
            // Looking up Td through sbox cancels the inverse S-box inside the table and leaves
            // just the inverse column mix. The first and last keys skip it because they are added
            // outside the mixed rounds.
            decWords_[4 * r + c] = w;
        }
    for (int i = 0; i < total; ++i) {
        StoreBig(encBytes_ + 4 * i, encWords_[i]);
        StoreBig(decBytes_ + 4 * i, decWords_[i]);
    }
    return true;
}

void AesCipher::EncryptBlock(const BYTE* in, BYTE* out) const
{
    if (rounds_ == 0) {
        std::memmove(out, in, kBlockSize);
        return;
    }
    if (hardware_) {
        aes_hardware::EncryptBlocks(encBytes_, rounds_, in, out, 1, false);
        return;
    }
    const DWORD* rk = encWords_;
    DWORD s0 = LoadBig(in) ^ rk[0], s1 = LoadBig(in + 4) ^ rk[1];
    DWORD s2 = LoadBig(in + 8) ^ rk[2], s3 = LoadBig(in + 12) ^ rk[3];
    for (int r = 1; r < rounds_; ++r) {
        rk += 4;
        // Taking each lower byte from the next column along performs the row shift. All four
        // results are computed from the old state before it is replaced.
        DWORD t0 = Te(0, s0 >> 24) ^ Te(1, s1 >> 16) ^ Te(2, s2 >> 8) ^ Te(3, s3) ^ rk[0];
        DWORD t1 = Te(0, s1 >> 24) ^ Te(1, s2 >> 16) ^ Te(2, s3 >> 8) ^ Te(3, s0) ^ rk[1];
        DWORD t2 = Te(0, s2 >> 24) ^ Te(1, s3 >> 16) ^ Te(2, s0 >> 8) ^ Te(3, s1) ^ rk[2];
        DWORD t3 = Te(0, s3 >> 24) ^ Te(1, s0 >> 16) ^ Te(2, s1 >> 8) ^ Te(3, s2) ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    // The last round has no column mix, so it uses the plain S-box instead of Te.
    auto last = [&](DWORD a, DWORD b, DWORD c, DWORD d, DWORD k) {
        return (DWORD(kT.sbox[a >> 24]) << 24 | DWORD(kT.sbox[(b >> 16) & 0xFF]) << 16 |
                DWORD(kT.sbox[(c >> 8) & 0xFF]) << 8 | kT.sbox[d & 0xFF]) ^ k;
    };
    // The input was fully loaded into the state at the start, so out may be the same buffer as in.
    StoreBig(out, last(s0, s1, s2, s3, rk[0]));
    StoreBig(out + 4, last(s1, s2, s3, s0, rk[1]));
    StoreBig(out + 8, last(s2, s3, s0, s1, rk[2]));
    StoreBig(out + 12, last(s3, s0, s1, s2, rk[3]));
}

void AesCipher::DecryptBlock(const BYTE* in, BYTE* out) const
{
    if (rounds_ == 0) {
        std::memmove(out, in, kBlockSize);
        return;
    }
    if (hardware_) {
        aes_hardware::DecryptBlocks(decBytes_, rounds_, in, out, 1, false);
        return;
    }
    const DWORD* rk = decWords_;
    DWORD s0 = LoadBig(in) ^ rk[0], s1 = LoadBig(in + 4) ^ rk[1];
    DWORD s2 = LoadBig(in + 8) ^ rk[2], s3 = LoadBig(in + 12) ^ rk[3];
    for (int r = 1; r < rounds_; ++r) {
        rk += 4;
        // The rows shift the opposite way from encryption, so the columns are taken in the order
        // 0, 3, 2, 1.
        DWORD t0 = Td(0, s0 >> 24) ^ Td(1, s3 >> 16) ^ Td(2, s2 >> 8) ^ Td(3, s1) ^ rk[0];
        DWORD t1 = Td(0, s1 >> 24) ^ Td(1, s0 >> 16) ^ Td(2, s3 >> 8) ^ Td(3, s2) ^ rk[1];
        DWORD t2 = Td(0, s2 >> 24) ^ Td(1, s1 >> 16) ^ Td(2, s0 >> 8) ^ Td(3, s3) ^ rk[2];
        DWORD t3 = Td(0, s3 >> 24) ^ Td(1, s2 >> 16) ^ Td(2, s1 >> 8) ^ Td(3, s0) ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    auto last = [&](DWORD a, DWORD b, DWORD c, DWORD d, DWORD k) {
        return (DWORD(kT.inverse[a >> 24]) << 24 | DWORD(kT.inverse[(b >> 16) & 0xFF]) << 16 |
                DWORD(kT.inverse[(c >> 8) & 0xFF]) << 8 | kT.inverse[d & 0xFF]) ^ k;
    };
    StoreBig(out, last(s0, s3, s2, s1, rk[0]));
    StoreBig(out + 4, last(s1, s0, s3, s2, rk[1]));
    StoreBig(out + 8, last(s2, s1, s0, s3, rk[2]));
    StoreBig(out + 12, last(s3, s2, s1, s0, rk[3]));
}

void AesCipher::EncryptBlocks(const BYTE* in, BYTE* out, std::size_t blocks) const
{
    if (rounds_ == 0) {
        // With no blocks the pointers may be null, which memmove does not allow even for a zero
        // size.
        if (blocks)
            std::memmove(out, in, kBlockSize * blocks);
        return;
    }
    if (hardware_) {
        aes_hardware::EncryptBlocks(encBytes_, rounds_, in, out, blocks, wide_);
        return;
    }
    // Working in place is fine here, but an out that starts partway into in would overwrite blocks
    // not yet read.
    for (std::size_t i = 0; i < blocks; ++i)
        EncryptBlock(in + kBlockSize * i, out + kBlockSize * i);
}

void AesCipher::DecryptBlocks(const BYTE* in, BYTE* out, std::size_t blocks) const
{
    if (rounds_ == 0) {
        if (blocks)
            std::memmove(out, in, kBlockSize * blocks);
        return;
    }
    if (hardware_) {
        // Only the multi-block calls pass wide_; the single-block methods pass false.
        aes_hardware::DecryptBlocks(decBytes_, rounds_, in, out, blocks, wide_);
        return;
    }
    for (std::size_t i = 0; i < blocks; ++i)
        DecryptBlock(in + kBlockSize * i, out + kBlockSize * i);
}
