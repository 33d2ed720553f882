/*
 * Decodes sounds with SDL_mixer and keeps them by name, handing out numeric handles. Both loaders
 * look the name up first, then decode and pass the chunk to Add, which reserves channels and tags
 * them with the handle as their mixer group. Play finds a channel through that group number alone.
 * Nothing loads or plays until Open has succeeded.
 */
#include "engine/foundation/sample_cache.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/foundation/engine_log.h"
#include "platform/base/paths.h"
#include "platform/gui/sound.h"

SampleCache::~SampleCache() { Close(); }

bool SampleCache::Open()
{
    if (!m_open)
        m_open = platform::OpenAudioDevice();
    return m_open;
}

void SampleCache::Close()
{
    // The group is halted before its chunk is freed, because a playing channel still reads it. The
    // channels then return to the default group -1.
    for (auto& [handle, sample] : m_samples) {
        Mix_HaltGroup(int(handle));
        Mix_GroupChannels(sample.firstChannel, sample.firstChannel + kChannelsPerSample - 1, -1);
        Mix_FreeChunk(sample.chunk);
    }
    m_samples.clear();
    m_names.clear();
    // m_nextHandle keeps counting, so a handle from before Close matches no sample loaded after
    // reopening.
    m_channelsInUse = 1;
    m_open = false;
}

SampleHandle SampleCache::Find(const std::string& name) const
{
    auto found = m_names.find(name);
    return m_open && found != m_names.end() ? found->second : 0;
}

SampleHandle SampleCache::LoadFile(const std::string& name, const char* path)
{
    if (!m_open || !path)
        return 0;
    if (SampleHandle known = Find(name))
        return known;
    const std::string native = platform::FindFileNoCase(platform::NativePath(path));
    SDL_RWops* file = SDL_RWFromFile(native.c_str(), "rb");
    if (!file) {
        WriteGameLog("文件%s 打开失败!", path);
        return 0;
    }
    // The 1 makes the mixer close the stream, also when decoding fails.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 1);
    if (!chunk) {
        WriteGameLog("音效文件%s 无法解码!", path);
        return 0;
    }
    return Add(name, chunk);
}

SampleHandle SampleCache::LoadBytes(const std::string& name, const void* data, std::size_t size)
{
    if (!m_open || !data || size == 0 || size > std::size_t(INT32_MAX))
        return 0;
    if (SampleHandle known = Find(name))
        return known;
    SDL_RWops* bytes = SDL_RWFromConstMem(data, int(size));
    Mix_Chunk* chunk = bytes ? Mix_LoadWAV_RW(bytes, 1) : nullptr;
    if (!chunk) {
        WriteGameLog("音效%s 无法解码!", name.c_str());
        return 0;
    }
    return Add(name, chunk);
}

SampleHandle SampleCache::Add(const std::string& name, Mix_Chunk* chunk)
{
    Sample sample;
    sample.chunk = chunk;
    // The first sample gets channels 1 to 3 and the second 4 to 6, as m_channelsInUse goes from 1
    // to 4 to 7.
    sample.firstChannel = m_channelsInUse;
    m_channelsInUse += kChannelsPerSample;
    // Passing -1 only asks for the current count. The pool is only ever grown here, since a
    // smaller count would stop the channels above it.
    if (Mix_AllocateChannels(-1) < m_channelsInUse)
        Mix_AllocateChannels(m_channelsInUse);
    const SampleHandle handle = m_nextHandle++;
    Mix_GroupChannels(sample.firstChannel, sample.firstChannel + kChannelsPerSample - 1, int(handle));
    m_samples.emplace(handle, sample);
    m_names[name] = handle;
    return handle;
}

int SampleCache::Play(SampleHandle handle)
{
    auto found = m_samples.find(handle);
    if (!m_open || found == m_samples.end())
        return -1;
    int channel = Mix_GroupAvailable(int(handle));
    if (channel < 0)
        channel = Mix_GroupOldest(int(handle));
    if (channel < 0)
        return -1;
    return Mix_PlayChannel(channel, found->second.chunk, 0);
}
