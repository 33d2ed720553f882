/*
 * Converts sound between samples in memory and file bytes: EncodeWav and EncodeMp3 turn a Sound
 * into a complete file image, and DecodeWav turns WAV bytes into a Sound. A spoken line passes
 * through DecodeWav and then EncodeMp3, so the rate found in the WAV header is the one the encoder
 * is set to. Nothing here touches the disk, and failure shows only as an empty array or false,
 * without a reason.
 */
#include "tools/artgen/sound_files.h"

#include <lame/lame.h>

#include <QtEndian>
#include <cstring>
#include <memory>

#include "tools/artgen/le_bytes.h"

namespace artgen {

namespace {

std::uint32_t Get32(const char* p) { return qFromLittleEndian<std::uint32_t>(p); }
std::uint16_t Get16(const char* p) { return qFromLittleEndian<std::uint16_t>(p); }

}  // namespace

QByteArray EncodeWav(const Sound& sound)
{
    // Two bytes per sample: 22050 samples give 44100 data bytes. The RIFF length below counts what
    // follows it, 36 header bytes plus the data, so 44136 here.
    const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
    QByteArray out("RIFF", 4);
    Put32(out, 36 + dataBytes);
    out.append("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);   // PCM
    Put16(out, 1);   // mono
    Put32(out, static_cast<std::uint32_t>(sound.rate));
    Put32(out, static_cast<std::uint32_t>(sound.rate * 2));
    Put16(out, 2);
    Put16(out, 16);
    out.append("data", 4);
    Put32(out, dataBytes);
    for (std::int16_t s : sound.samples)
        Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

QByteArray EncodeMp3(const Sound& sound)
{
    // The deleter closes the encoder on every return below, early ones included.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame)
        return {};
    lame_set_in_samplerate(lame.get(), sound.rate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), 48);
    lame_set_quality(lame.get(), 5);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0)
        return {};
    const int n = static_cast<int>(sound.samples.size());
    // The library's own bound for one call, and room for the flush.
    std::vector<unsigned char> buffer(static_cast<size_t>(n) * 5 / 4 + 7200 + 7200);
    std::vector<short> pcm(sound.samples.begin(), sound.samples.end());
    const int coded = lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), n, buffer.data(),
                                         static_cast<int>(buffer.size()));
    if (coded < 0)
        return {};
    // The encoder holds samples back until a frame is full, so without the flush the end of the
    // sound would be lost. Its bytes go right behind those already coded.
    const int tail = lame_encode_flush(lame.get(), buffer.data() + coded, static_cast<int>(buffer.size()) - coded);
    if (tail < 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), coded + tail);
}

bool DecodeWav(const QByteArray& bytes, Sound* sound)
{
    const char* p = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0, bits = 0;
    qsizetype at = 12;
    while (at + 8 <= size) {
        const char* id = p + at;
        // A length past the end (the synthesiser's streamed output leaves it
        // unknown) means up to the end.
        qsizetype length = Get32(p + at + 4);
        const qsizetype body = at + 8;
        // With the data starting at byte 44 of a 1044-byte file, a stated length of 0xFFFFFFFF
        // becomes 1000.
        if (length > size - body)
            length = size - body;
        if (std::memcmp(id, "fmt ", 4) == 0 && length >= 16) {
            if (Get16(p + body) != 1)
                return false;
            channels = Get16(p + body + 2);
            sound->rate = static_cast<int>(Get32(p + body + 4));
            bits = Get16(p + body + 14);
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The format chunk has to come before the data; otherwise channels is still 0 and the
            // bytes are refused.
            if (channels < 1 || bits != 16)
                return false;
            // A frame holds one sample per channel, and a partial frame at the end is dropped.
            // 1000 bytes of stereo make 250 frames, read 4 bytes apart.
            const qsizetype frames = length / (2 * channels);
            sound->samples.resize(static_cast<size_t>(frames));
            for (qsizetype i = 0; i < frames; ++i)
                sound->samples[static_cast<size_t>(i)] = static_cast<std::int16_t>(Get16(p + body + i * 2 * channels));
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes takes up 6. Missing the pad byte
        // would misread each later chunk id.
        at = body + length + (length % 2);
    }
    return false;
}

}  // namespace artgen
