// Waves through SDL2_mixer, on a device at the rate of the engine's music and
// effects: one channel, so that a new wave replaces the old one unless the
// caller asks not to stop it (SND_NOSTOP).
#include "platform/gui/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/paths.h"

namespace {

std::mutex g_lock;
bool g_open = false;
// Sticks once set: after one failed opening, later calls return false without trying the device
// again.
bool g_failed = false;
Mix_Chunk* g_chunk = nullptr;
std::vector<unsigned char> g_bytes;
std::atomic<int> g_started{0};

bool OpenAudio()
{
    // The caller must hold g_lock, as for FreeChunk; neither takes it.
    if (g_open)
        return true;
    if (g_failed)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        g_failed = true;
        return false;
    }
    Mix_AllocateChannels(1);
    g_open = true;
    return true;
}

void FreeChunk()
{
    if (g_chunk) {
        // The mixer plays out of the chunk's memory, so the channel stops before that memory goes.
        Mix_HaltChannel(0);
        Mix_FreeChunk(g_chunk);
        g_chunk = nullptr;
    }
}

// A RIFF image's length from its header; 0 when it is none.
std::size_t RiffLength(const unsigned char* data)
{
    if (std::memcmp(data, "RIFF", 4) != 0)
        return 0;
    std::uint32_t n = std::uint32_t(data[4]) | std::uint32_t(data[5]) << 8 | std::uint32_t(data[6]) << 16 |
                      std::uint32_t(data[7]) << 24;
    // The size field leaves out the tag and itself, 8 bytes: a field of 36 means 44 in all. Beyond
    // 0x10000000 the header counts as none.
    return n > 0x10000000 ? 0 : std::size_t(n) + 8;
}

}  // namespace

namespace platform {

bool OpenAudioDevice()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return OpenAudio();
}

bool PlayWaveBytes(const void* data, std::size_t size, UINT flags)
{
    std::unique_lock<std::mutex> guard(g_lock);
    // The minimum of 12 also covers the 8 header bytes that RiffLength reads unchecked.
    if (!data || size < 12 || !OpenAudio())
        return false;
    // Must come before FreeChunk, which would cut off the wave the caller wants kept.
    if ((flags & SND_NOSTOP) && Mix_Playing(0))
        return false;
    FreeChunk();
    // The RIFF header may claim less than the block holds, never more.
    std::size_t riff = RiffLength(static_cast<const unsigned char*>(data));
    // A 1000-byte block whose header gives 500 is cut to 500. With no usable header the whole
    // block goes to the decoder.
    if (riff && riff < size)
        size = riff;
    g_bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    // SDL reads this memory in place, so the bytes sit in g_bytes, not in the caller's block.
    SDL_RWops* rw = SDL_RWFromConstMem(g_bytes.data(), int(g_bytes.size()));
    // The 1 hands rw over: the loader closes it, also on failure.
    g_chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!g_chunk)
        return false;
    if (Mix_PlayChannel(0, g_chunk, (flags & SND_LOOP) ? -1 : 0) < 0)
        return false;
    ++g_started;
    // A looping wave never ends by itself, so it returns at once even without SND_ASYNC. The lock
    // is dropped while waiting so that StopWave or another wave can get in; the poll watches the
    // channel, so a replacing wave prolongs the wait.
    if (!(flags & SND_ASYNC) && !(flags & SND_LOOP)) {
        guard.unlock();
        while (true) {
            {
                std::lock_guard<std::mutex> again(g_lock);
                if (!Mix_Playing(0))
                    break;
            }
            SDL_Delay(5);
        }
    }
    return true;
}

bool IsWavePlaying()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_open && Mix_Playing(0);
}

void StopWave()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_open)
        FreeChunk();
}

int WavesStarted() { return g_started.load(); }

}  // namespace platform

BOOL sndPlaySound(const char* sound, UINT flags)
{
    if (!sound) {
        platform::StopWave();
        return TRUE;
    }
    if (flags & SND_MEMORY) {
        auto* bytes = reinterpret_cast<const unsigned char*>(sound);
        // A memory wave comes without a size, so its header must supply one; a length of 0 fails
        // the call.
        std::size_t n = RiffLength(bytes);
        return n && platform::PlayWaveBytes(bytes, n, flags) ? TRUE : FALSE;
    }
    std::ifstream in(platform::FindFileNoCase(platform::NativePath(sound)), std::ios::binary);
    if (!in)
        return FALSE;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::PlayWaveBytes(bytes.data(), bytes.size(), flags) ? TRUE : FALSE;
}
