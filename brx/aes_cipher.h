// The AES block cipher (FIPS-197) for 128-, 192- and 256-bit keys. Uses the
// processor's AES instructions when it has them and table code otherwise; both
// give the same bytes.
#pragma once
#include <cstddef>

#include "platform/base/win_types.h"

enum class AesEngine {
    Automatic,  // hardware when the processor has it
    Portable,
    Hardware,   // falls back to Portable when the processor lacks it
    WideHardware,  // two blocks an instruction; falls back to Hardware
};

bool AesHardwareAvailable();
bool AesWideHardwareAvailable();

class AesCipher {
public:
    static constexpr int kBlockSize = 16;

    explicit AesCipher(AesEngine engine = AesEngine::Automatic);
    virtual ~AesCipher();

    // Key bits 97..128 select AES-128, 161..192 AES-192, 225..256 AES-256;
    // that many bytes of key are read. Other sizes are refused (false).
    virtual bool SetKey(const BYTE* key, int keyBits);
    virtual void EncryptBlock(const BYTE* in, BYTE* out) const;
    virtual void DecryptBlock(const BYTE* in, BYTE* out) const;

    // ECB over whole blocks; out may be the same area as in, or start before
    // it. Without a key the blocks are copied unchanged.
    void EncryptBlocks(const BYTE* in, BYTE* out, std::size_t blocks) const;
    void DecryptBlocks(const BYTE* in, BYTE* out, std::size_t blocks) const;

    bool UsesHardware() const { return hardware_; }
    bool UsesWideHardware() const { return wide_; }
    int Rounds() const { return rounds_; }

private:
    void WipeSchedules();

    bool hardware_ = false;
    bool wide_ = false;
    int keyWords_ = 0;
    int rounds_ = 0;
    // Filled by SetKey and read only after it (clearing 960 bytes per
    // cipher cost more than a small message's whole encryption).
    DWORD encWords_[60];
    DWORD decWords_[60];
    alignas(16) BYTE encBytes_[240];
    alignas(16) BYTE decBytes_[240];
};

// The hardware half, built with the processor's AES instructions enabled.
// Key schedules are the FIPS byte layout, 16-byte aligned; decryption keys are
// those of the equivalent inverse cipher. wide: two blocks an instruction.
// Output may lie at or before the input (each block is read before any block
// is written over it).
namespace aes_hardware {
void EncryptBlocks(const BYTE* roundKeys, int rounds, const BYTE* in, BYTE* out, std::size_t blocks, bool wide);
void DecryptBlocks(const BYTE* roundKeys, int rounds, const BYTE* in, BYTE* out, std::size_t blocks, bool wide);
void InverseKeys(const BYTE* encryptKeys, int rounds, BYTE* decryptKeys);
}  // namespace aes_hardware
