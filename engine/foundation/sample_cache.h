// The engine's sound-effect library on SDL2_mixer, with its cache of samples
// by name. Every sample has its own group of three channels: up to three
// playbacks of one sample overlap, and a fourth takes over the one that has
// played longest. Channel 0 stays the plain wave channel of the platform, so
// effects on either path never stop one another.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct Mix_Chunk;

// 0 means none.
using SampleHandle = std::uint32_t;

class SampleCache {
public:
    static constexpr int kChannelsPerSample = 3;

    SampleCache() = default;
    ~SampleCache();
    SampleCache(const SampleCache&) = delete;
    SampleCache& operator=(const SampleCache&) = delete;

    // Opens the audio device; false when there is none.
    bool Open();
    // Stops and frees every sample and empties the cache.
    void Close();
    bool IsOpen() const { return m_open; }

    // The sample cached under name; 0 when not cached or closed.
    SampleHandle Find(const std::string& name) const;
    // Decodes a sound file (a program path) or a block of file bytes and
    // caches the sample under name; 0 when closed or the data is no sound.
    SampleHandle LoadFile(const std::string& name, const char* path);
    SampleHandle LoadBytes(const std::string& name, const void* data, std::size_t size);
    int Count() const { return int(m_names.size()); }

    // Plays the sample from its start on a free channel of its group, or on
    // the one that has played longest; the channel, or -1 when nothing played.
    int Play(SampleHandle sample);

private:
    struct Sample {
        Mix_Chunk* chunk = nullptr;
        int firstChannel = 0;
    };
    SampleHandle Add(const std::string& name, Mix_Chunk* chunk);

    bool m_open = false;
    std::map<std::string, SampleHandle> m_names;
    std::map<SampleHandle, Sample> m_samples;
    SampleHandle m_nextHandle = 1;
    int m_channelsInUse = 1;  // channel 0 is the platform's
};
