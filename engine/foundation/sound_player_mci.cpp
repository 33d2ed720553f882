/*
 * Splits a command string into verb and path, then carries it out on SDL_mixer under one lock.
 * Opened tracks are kept by path, and a path has to be opened before the other verbs accept it.
 * The mixer has a single music stream, so the name of the device last started tells whose playback
 * its state describes.
 */
#include "engine/foundation/sound_player_mci.h"

#include <SDL_mixer.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/foundation/engine_log.h"
#include "platform/base/paths.h"
#include "platform/gui/sound.h"

namespace {

// SendMciCommand holds the lock for the whole lookup and action; the helpers taking this struct
// rely on that. The map owns the loaded music until Close frees it.
struct MusicDevices {
    std::mutex lock;
    std::map<std::string, Mix_Music*> open;  // by the path that names them
    std::string playing;                     // the device last started
};

MusicDevices& Devices()
{
    static MusicDevices devices;
    return devices;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Ignores case and leaves s unchanged on failure. Only the end is cut, so blanks inside a path
// survive: "my song.mp3 mode" becomes "my song.mp3".
bool CutSuffix(std::string_view& s, std::string_view suffix)
{
    if (s.size() < suffix.size() || strncasecmp(s.data() + s.size() - suffix.size(), suffix.data(), suffix.size()))
        return false;
    s = Trim(s.substr(0, s.size() - suffix.size()));
    return true;
}

std::string DeviceName(std::string_view s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return std::string(s);
}

void Answer(char* reply, UINT size, const char* text)
{
    if (!reply || size == 0)
        return;
    // strncpy writes no terminator when the text fills the space, hence the next line: size 4
    // turns "playing" into "pla".
    std::strncpy(reply, text, size - 1);
    reply[size - 1] = '\0';
}

bool IsPlaying(const MusicDevices& d, const std::string& name) { return d.playing == name && Mix_PlayingMusic(); }

DWORD Open(MusicDevices& d, const std::string& name)
{
    if (d.open.count(name))
        return kMciDeviceOpen;
    if (!platform::OpenAudioDevice()) {
        WriteGameLog("音乐%s 无法播放: 没有音频设备", name.c_str());
        return kMciHardware;
    }
    Mix_Music* music = Mix_LoadMUS(platform::FindFileNoCase(platform::NativePath(name.c_str())).c_str());
    if (!music) {
        WriteGameLog("音乐文件%s 打开失败!", name.c_str());
        return kMciFileNotFound;
    }
    // The key is the name from the command, not the file found on disk, so later commands must
    // spell it identically, case included.
    d.open.emplace(name, music);
    return 0;
}

void Close(MusicDevices& d, std::map<std::string, Mix_Music*>::iterator device)
{
    if (d.playing == device->first) {
        Mix_HaltMusic();
        d.playing.clear();
    }
    Mix_FreeMusic(device->second);
    d.open.erase(device);
}

enum class Verb { Open, Play, Status, Seek, Close, Unknown };

Verb VerbOf(const std::string& word)
{
    static const std::pair<const char*, Verb> verbs[] = {
        {"open", Verb::Open}, {"play", Verb::Play}, {"status", Verb::Status}, {"seek", Verb::Seek}, {"close", Verb::Close}};
    for (const auto& [text, verb] : verbs)
        if (strcasecmp(word.c_str(), text) == 0)
            return verb;
    return Verb::Unknown;
}

}  // namespace

DWORD SendMciCommand(const char* command, char* reply, UINT replySize)
{
    // Emptied first, so that every error return below leaves an empty reply.
    Answer(reply, replySize, "");
    if (!command)
        return kMciUnrecognizedCommand;
    std::string_view text = Trim(command);
    const std::size_t blank = text.find(' ');
    const Verb verb = VerbOf(std::string(text.substr(0, blank)));
    std::string_view rest = blank == std::string_view::npos ? std::string_view() : Trim(text.substr(blank));
    // CutSuffix also strips the suffix from rest, leaving just the path for the lines below.
    if (verb == Verb::Unknown || (verb == Verb::Status && !CutSuffix(rest, " mode")) ||
        (verb == Verb::Seek && !CutSuffix(rest, " to start")))
        return kMciUnrecognizedCommand;
    const std::string name = DeviceName(rest);
    if (name.empty())
        return kMciUnrecognizedCommand;

    MusicDevices& d = Devices();
    std::lock_guard<std::mutex> guard(d.lock);
    if (verb == Verb::Open)
        return Open(d, name);
    auto device = d.open.find(name);
    if (device == d.open.end())
        return kMciInvalidDeviceName;
    switch (verb) {
    case Verb::Play:
        if (IsPlaying(d, name))
            return 0;
        // Played once, not looped by the mixer: the track has to end for status to answer
        // "stopped", which PollMusic waits for.
        if (Mix_PlayMusic(device->second, 1) != 0)
            return kMciHardware;
        d.playing = name;
        return 0;
    case Verb::Status:
        Answer(reply, replySize, IsPlaying(d, name) ? "playing" : "stopped");
        return 0;
    case Verb::Seek:
        // Without this check, seeking an idle device would rewind whichever other track is
        // sounding.
        if (IsPlaying(d, name))
            Mix_RewindMusic();
        return 0;
    // Only Close gets here: Unknown and Open have already returned.
    default:
        Close(d, device);
        return 0;
    }
}
