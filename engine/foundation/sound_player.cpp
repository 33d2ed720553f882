/*
 * Turns the engine's sound requests into music command strings or effect playback. OpenMusic
 * stores the track's path and later commands name the device by it, so a track must be opened
 * before PlayMusic does anything; PollMusic then keeps it looping. Effect requests check the mute
 * flag first, and m_useBass chooses between samples from the resource manager and the plain wave
 * calls.
 */
#include "engine/foundation/sound_player.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/resource_manager.h"
#include "engine/foundation/sound_player_mci.h"
#include "platform/gui/resources.h"
#include "platform/gui/sound.h"

namespace {

// Plain wave calls: asynchronous, never stopping a wave that plays; the name
// is a file name.
constexpr UINT kEffectFileFlags = 0x20011;

void CopyCut(char* out, std::size_t size, const std::string& text)
{
    std::snprintf(out, size, "%s", text.c_str());
}

// The executable's own wave resource of that number, on the plain wave
// channel: dropped while another wave plays there.
void PlayResourceWave(int number, const char* type)
{
    // Resource numbers are 16 bits; no other number names one.
    const std::vector<unsigned char>* bytes =
        number > 0 && number <= 0xFFFF && type ? platform::FindResourceBytes(type, MAKEINTRESOURCE(number)) : nullptr;
    if (!bytes || !platform::PlayWaveBytes(bytes->data(), bytes->size(), SND_ASYNC | SND_NOSTOP | SND_NODEFAULT)) {
        // A refusal while another wave plays is the ordinary drop, so only a missing resource or a
        // failure on an idle channel is logged.
        if (!bytes || !platform::IsWavePlaying())
            WriteGameLog("音效资源%d 无法播放!", number);
    }
}

void PlayWaveFile(const char* file)
{
    if (!sndPlaySound(file, kEffectFileFlags) && !platform::IsWavePlaying())
        WriteGameLog("音效文件%s 无法播放!", file);
}

}  // namespace

CSoundPlayer::CSoundPlayer() : m_sendCommand(&SendMciCommand) {}

CSoundPlayer::~CSoundPlayer()
{
    CloseMusic();
    DisableBass();
}

void CSoundPlayer::SetSoundFolder(const char* folder) { CopyCut(m_soundFolder, sizeof m_soundFolder, folder ? folder : ""); }

DWORD CSoundPlayer::SendMusicCommand(const char* verb, const char* suffix)
{
    // The suffix brings its own leading blank: "status" and " mode" with the path a.mp3 give
    // "status a.mp3 mode".
    const std::string command = std::string(verb) + " " + m_musicPath + suffix;
    return m_sendCommand(command.c_str(), m_mciReply, sizeof m_mciReply);
}

void CSoundPlayer::OpenMusic(const char* file)
{
    // Must come before the copy below, because the close command names the old track by
    // m_musicPath.
    CloseMusic();
    CopyCut(m_musicPath, sizeof m_musicPath, std::string(m_soundFolder) + (file ? file : ""));
    SendMusicCommand("open", "");
    m_opened = 1;
}

void CSoundPlayer::PlayMusic()
{
    if (!m_opened)
        return;
    SendMusicCommand("play", "");
    m_playing = 1;
    m_loop = 1;
    m_pollCountdown = m_pollPeriod;
}

void CSoundPlayer::CloseMusic()
{
    if (!m_opened)
        return;
    SendMusicCommand("close", "");
    m_opened = 0;
    m_playing = 0;
    m_loop = 0;
}

void CSoundPlayer::RewindMusic() { SendMusicCommand("seek", " to start"); }

void CSoundPlayer::PollMusic()
{
    if (!m_playing || !m_loop)
        return;
    // PlayMusic sets the countdown to 100: the next hundred calls only count down, and the one
    // after them asks for the status.
    if (m_pollCountdown > 0) {
        --m_pollCountdown;
        return;
    }
    m_pollCountdown = m_pollPeriod;
    m_lastMciResult = SendMusicCommand("status", " mode");
    if (std::strcmp(m_mciReply, "stopped") != 0)
        return;
    // PlayMusic sets the flag again. With SendMciCommand the seek leaves a stopped track alone,
    // and play starts it from its beginning.
    m_playing = 0;
    RewindMusic();
    PlayMusic();
}

void CSoundPlayer::EnableBass()
{
    m_library = ResourceManager::Instance().LoadBass();
    if (m_library)
        m_useBass = 1;
}

void CSoundPlayer::PlayEffect(const char* name)
{
    if (m_mute || !name)
        return;
    if (!m_useBass) {
        PlayWaveFile(name);
        return;
    }
    if (SampleHandle sample = FindOrLoadSample(name))
        PlaySample(sample);
}

void CSoundPlayer::PlayEffectFile(const char* file)
{
    if (m_mute || !file)
        return;
    if (!m_useBass) {
        PlayWaveFile(file);
        return;
    }
    char path[260];
    // The folder becomes part of the sample's name, so PlayEffect with the bare file name looks up
    // a different one.
    CopyCut(path, sizeof path, std::string(m_soundFolder) + file);
    if (SampleHandle sample = FindOrLoadSample(path))
        PlaySample(sample);
}

void CSoundPlayer::PlayResourceEffect(int number, const char* type)
{
    if (m_mute)
        return;
    if (!m_useBass) {
        PlayResourceWave(number, type);
        return;
    }
    if (SampleHandle sample = GetSystemSample(number, type))
        PlaySample(sample);
}

SampleHandle CSoundPlayer::FindOrLoadSample(const char* name)
{
    if (!m_useBass || !name)
        return 0;
    ResourceManager& resources = ResourceManager::Instance();
    if (SampleHandle cached = resources.FindSample(name))
        return cached;
    return resources.LoadSample(name);
}

SampleHandle CSoundPlayer::GetSystemSample(int number, const char* type)
{
    if (!m_useBass)
        return 0;
    char name[260];
    // Number 12 with type WAVE gives "系统音效12WAVE.sound"; the lookup and the load must use the same
    // name.
    std::snprintf(name, sizeof name, "系统音效%d%s%s", number, type ? type : "", ".sound");
    ResourceManager& resources = ResourceManager::Instance();
    if (SampleHandle cached = resources.FindSample(name))
        return cached;
    return resources.LoadSampleFromResource(number, name, type);
}

void CSoundPlayer::PlaySample(SampleHandle sample)
{
    // Mute is checked by the callers, not here. DisableBass keeps the pointer, so a handle
    // obtained earlier is still passed on.
    if (m_library)
        m_library->Play(sample);
}
