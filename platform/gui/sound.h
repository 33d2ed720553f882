// Wave playback on SDL2_mixer (sndPlaySound and PlaySound's memory and file
// forms). One wave plays at a time, as with the Windows calls.
#pragma once
#include <cstddef>

#include "platform/base/win_types.h"

constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
constexpr UINT SND_MEMORY = 0x0004;
constexpr UINT SND_LOOP = 0x0008;
constexpr UINT SND_NOSTOP = 0x0010;

// soundOrMemory: a file name, or with SND_MEMORY a RIFF wave image in memory
// (its length is read from the RIFF header). A null sound stops the current
// one. FALSE when nothing was played (bad data, SND_NOSTOP while playing).
BOOL sndPlaySound(const char* soundOrMemory, UINT flags);

namespace platform {

// Opens the audio device once for every player of the program; the waves
// above play on its channel 0, other players take channels above it. False
// when there is no audio device.
bool OpenAudioDevice();

// Plays wave bytes; synchronous calls return when the sound has ended.
bool PlayWaveBytes(const void* data, std::size_t size, UINT flags);
bool IsWavePlaying();
void StopWave();
// Number of waves started since the program began (tests).
int WavesStarted();

}  // namespace platform
