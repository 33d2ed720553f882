// The engine's sound front end: one looping music track through the music
// command strings, and short effects either through the effects library of
// the resource manager (samples with their own channel groups) or, without
// it, through the plain wave calls. Everything returns at once; playback
// runs in the background.
#pragma once
#include <functional>

#include "engine/foundation/sample_cache.h"
#include "platform/base/win_types.h"

class CSoundPlayer {
public:
    // Where the music command strings go: result code, reply text.
    using CommandSender = std::function<DWORD(const char* command, char* reply, UINT replySize)>;

    CSoundPlayer();
    ~CSoundPlayer();
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // folder ends with a backslash; at most 259 characters are kept.
    void SetSoundFolder(const char* folder);
    const char* GetSoundFolder() const { return m_soundFolder; }

    void OpenMusic(const char* file);
    void PlayMusic();
    void CloseMusic();
    void RewindMusic();
    // Once a frame: a track that has ended is started again from its start.
    void PollMusic();

    void EnableBass();
    void DisableBass() { m_useBass = 0; }
    void SetMute(int mute) { m_mute = mute; }

    void PlayEffect(const char* name);
    void PlayEffectFile(const char* file);
    void PlayResourceEffect(int number, const char* type);
    SampleHandle FindOrLoadSample(const char* name);
    SampleHandle GetSystemSample(int number, const char* type);
    void PlaySample(SampleHandle sample);

    int IsMusicOpened() const { return m_opened; }
    int IsMusicPlaying() const { return m_playing; }
    int IsMusicLooping() const { return m_loop; }
    int UsesBass() const { return m_useBass; }
    int IsMuted() const { return m_mute; }
    const char* GetMusicPath() const { return m_musicPath; }

    // The music commands go to the mixer's music stream unless a test
    // records them.
    void SetCommandSender(CommandSender sender) { m_sendCommand = std::move(sender); }

private:
    DWORD SendMusicCommand(const char* verb, const char* suffix);

    char m_mciReply[260] = {};
    int m_opened = 0;
    int m_playing = 0;
    int m_loop = 0;
    int m_volume = 50;  // only an interface that takes a volume per playback would use it
    int m_pollPeriod = 100;
    int m_pollCountdown = 0;
    DWORD m_lastMciResult = 0;
    int m_mute = 0;
    char m_musicPath[260] = {};
    char m_soundFolder[260] = {};
    int m_useBass = 0;
    SampleCache* m_library = nullptr;
    CommandSender m_sendCommand;
};
