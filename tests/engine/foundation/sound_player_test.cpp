// The sound player: the music track's commands and its restart when it has
// ended, mute, the effects through the library or the plain wave calls, the
// sound folder, the executable's own sounds and registered sound resources
// (dummy audio driver).
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/resource_manager.h"
#include "engine/foundation/sound_player.h"
#include "engine/foundation/sound_player_mci.h"
#include "platform/gui/resources.h"
#include "platform/gui/sound.h"
#include "tests/engine/foundation/sound_files.h"

namespace {

// Records the music commands and answers the mode query as told.
struct CommandLog {
    // Commands in the order they were sent, since the last Take.
    std::vector<std::string> sent;
    // The reply to status queries; a test sets it to "stopped" to pretend that the track has
    // ended.
    std::string mode = "playing";

    // The returned sender holds a pointer to this log, so the log must stay in place and outlive
    // the player that uses it.
    CSoundPlayer::CommandSender Sender()
    {
        return [this](const char* command, char* reply, UINT size) -> DWORD {
            sent.emplace_back(command);
            // rfind with position 0 is a test for the prefix: only commands that begin with
            // "status " get the mode, the others an empty reply.
            std::snprintf(reply, size, "%s", std::string(command).rfind("status ", 0) == 0 ? mode.c_str() : "");
            return 0;
        };
    }
    // Empties the log as it hands it over, so each check sees only what was sent since the one
    // before.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }
};

using Commands = std::vector<std::string>;

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        player.SetCommandSender(log.Sender());
        // The folder is put straight before the file name, so it has to end with its separator.
        player.SetSoundFolder("sound\\Common\\");
    }
    // Declared before the player and therefore destroyed after it: the player can still send a
    // close from its destructor.
    CommandLog log;
    CSoundPlayer player;
};

TEST_F(MusicTest, NothingPlaysBeforeATrackIsOpened)
{
    player.PlayMusic();
    player.CloseMusic();
    player.PollMusic();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(player.IsMusicPlaying(), 0);
}

TEST_F(MusicTest, OpeningASecondTrackClosesTheFirstBeforeItOpens)
{
    player.OpenMusic("bg1.mp3");
    player.PlayMusic();
    EXPECT_EQ(log.Take(), (Commands{"open sound\\Common\\bg1.mp3", "play sound\\Common\\bg1.mp3"}));
    player.OpenMusic("bg2.mid");
    EXPECT_EQ(log.Take(), (Commands{"close sound\\Common\\bg1.mp3", "open sound\\Common\\bg2.mid"}));
    EXPECT_EQ(player.IsMusicOpened(), 1);
    EXPECT_EQ(player.IsMusicPlaying(), 0) << "the new track waits for its play";
}

TEST_F(MusicTest, AnEndedTrackIsStartedAgainAtTheNextModeQuery)
{
    player.OpenMusic("bg.mp3");
    player.PlayMusic();
    log.Take();
    // Polls 1 to 100 send nothing and the 101st asks for the mode. The answer "playing" leads to
    // no further command.
    for (int frame = 0; frame < 100; ++frame)
        player.PollMusic();
    EXPECT_TRUE(log.Take().empty()) << "the mode is asked every 101st frame";
    player.PollMusic();
    EXPECT_EQ(log.Take(), (Commands{"status sound\\Common\\bg.mp3 mode"}));

    log.mode = "stopped";
    for (int frame = 0; frame < 101; ++frame)
        player.PollMusic();
    // One poll does all three steps: it learns that the track has stopped, rewinds it and plays
    // it.
    EXPECT_EQ(log.Take(), (Commands{"status sound\\Common\\bg.mp3 mode", "seek sound\\Common\\bg.mp3 to start",
                                    "play sound\\Common\\bg.mp3"}));
    EXPECT_EQ(player.IsMusicPlaying(), 1);
    EXPECT_EQ(player.IsMusicLooping(), 1);

    log.mode = "playing";
    for (int frame = 0; frame < 100; ++frame)
        player.PollMusic();
    EXPECT_TRUE(log.Take().empty()) << "the restart begins a new count";

    player.CloseMusic();
    EXPECT_EQ(log.Take(), (Commands{"close sound\\Common\\bg.mp3"}));
    // Long enough for two mode queries, at polls 101 and 202, if the closed track were still being
    // watched.
    for (int frame = 0; frame < 300; ++frame)
        player.PollMusic();
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(MusicTest, TheTrackIsClosedWithThePlayer)
{
    // Lives outside the block because the close arrives while the local player is being destroyed.
    CommandLog own;
    {
        CSoundPlayer local;
        local.SetCommandSender(own.Sender());
        local.OpenMusic("x.ogg");
    }
    EXPECT_EQ(own.Take(), (Commands{"open x.ogg", "close x.ogg"}));
}

// The real music stream: a short track ends and the poll starts it again.
TEST(MusicOnTheMixer, AShortTrackLoopsThroughThePoll)
{
    foundation_test::WriteBytes("loop_me.wav", ToneWave(60));
    CSoundPlayer player;
    player.OpenMusic("loop_me.wav");
    player.PlayMusic();
    int restarts = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string lastMode;
    while (restarts < 2 && std::chrono::steady_clock::now() < giveUp) {
        char reply[260] = {};
        SendMciCommand("status loop_me.wav mode", reply, sizeof reply);
        // Counts only a change from stopped to playing, so the first start is no restart. The mode
        // is read before each poll, and 101 polls with 2 ms pauses take over 200 ms, far longer
        // than the 60 ms track, so the stopped state is seen in between.
        if (lastMode == "stopped" && std::string(reply) == "playing")
            ++restarts;
        lastMode = reply;
        player.PollMusic();
        SDL_Delay(2);
    }
    EXPECT_EQ(restarts, 2);
    player.CloseMusic();
}

// Playbacks on the effect channels (every channel but the wave channel 0).
int EffectsPlaying()
{
    int n = 0;
    // An argument of -1 only asks the mixer for the number of channels and changes nothing.
    for (int ch = 1; ch < Mix_AllocateChannels(-1); ++ch)
        n += Mix_Playing(ch) ? 1 : 0;
    return n;
}

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager is shared by all the tests of the process; this reference is the one
        // TearDown gives back.
        ResourceManager::Instance().AddRef();
        foundation_test::WriteBytes("ding.wav", ToneWave(2000));
        std::filesystem::create_directories("fx");
        // A copy left by an earlier test would spoil the check that the sound folder has no such
        // file yet.
        std::remove("fx/ding.wav");
        platform::RegisterResource("sound", 29010, ToneWave(2000));
        player.SetSoundFolder("fx\\");
    }
    void TearDown() override
    {
        ResourceManager::Instance().FreeBass();
        ResourceManager::Instance().Release();
        // A wave runs for two seconds, and while it sounds a new plain wave is dropped, so it must
        // not last into the next test.
        platform::StopWave();
    }
    CSoundPlayer player;
};

TEST_F(EffectsTest, MuteSilencesEveryEffectCallButNotTheMusic)
{
    CommandLog log;
    player.SetCommandSender(log.Sender());
    player.SetMute(1);
    // The first pass takes the plain wave path, the second the library path; mute has to stop both
    // before a wave starts or a sample is loaded.
    for (int bass = 0; bass < 2; ++bass) {
        if (bass)
            player.EnableBass();
        const int waves = platform::WavesStarted();
        player.PlayEffect("ding.wav");
        player.PlayEffectFile("ding.wav");
        player.PlayResourceEffect(29010, "sound");
        EXPECT_EQ(platform::WavesStarted(), waves);
        EXPECT_EQ(EffectsPlaying(), 0);
        EXPECT_EQ(ResourceManager::Instance().GetSampleCount(), 0);
    }
    player.OpenMusic("bg.mp3");
    player.PlayMusic();
    player.CloseMusic();
    // Open, play and close: the music commands go out although mute is on.
    EXPECT_EQ(log.Take().size(), 3u);
}

TEST_F(EffectsTest, WithoutTheLibraryEffectsArePlainWavesAndTheFolderIsNotUsed)
{
    ASSERT_EQ(player.UsesBass(), 0);
    // The counter runs on across tests, so only its growth from here is compared.
    const int waves = platform::WavesStarted();
    player.PlayEffectFile("ding.wav");
    EXPECT_EQ(platform::WavesStarted(), waves + 1) << "ding.wav of the working folder, not fx\\ding.wav";
    player.PlayEffect("ding.wav");
    EXPECT_EQ(platform::WavesStarted(), waves + 1) << "dropped: a wave is still playing";
    // Frees the wave channel, without which the next effect would be dropped as well.
    platform::StopWave();
    player.PlayResourceEffect(29010, "sound");
    EXPECT_EQ(platform::WavesStarted(), waves + 2);
    EXPECT_EQ(EffectsPlaying(), 0);
    // With the channel free, an unchanged count can only mean that the resource was not found.
    platform::StopWave();
    // 29010 + 0x10000 is 94546, which has the same low 16 bits as 29010. An id cut to 16 bits
    // would wrongly find the registered sound.
    player.PlayResourceEffect(29010 + 0x10000, "sound");
    player.PlayResourceEffect(29011, "sound");
    EXPECT_EQ(platform::WavesStarted(), waves + 2) << "no such resource";

    platform::StopWave();
    const std::string log = foundation_test::UseLogDay(2034, 5, 7);
    player.PlayEffect("no_such_wave.wav");
    EXPECT_NE(foundation_test::ReadText(log).find("音效文件no_such_wave.wav 无法播放!"), std::string::npos);
}

TEST_F(EffectsTest, WithTheLibraryEffectsAreSamplesAndFilesComeFromTheSoundFolder)
{
    player.EnableBass();
    ASSERT_EQ(player.UsesBass(), 1);
    ResourceManager& resources = ResourceManager::Instance();
    const int waves = platform::WavesStarted();

    // With the library on, the folder is put before the name, so the ding.wav of the working
    // folder is not found.
    player.PlayEffectFile("ding.wav");
    EXPECT_EQ(EffectsPlaying(), 0) << "fx\\ding.wav does not exist";
    foundation_test::WriteBytes("fx/ding.wav", ToneWave(2000));
    player.PlayEffectFile("ding.wav");
    // The sample is kept under its name with the folder, so it and the plain ding.wav below are
    // two samples with channels of their own.
    EXPECT_NE(resources.FindSample("fx\\ding.wav"), 0u);
    EXPECT_EQ(EffectsPlaying(), 1);

    player.PlayEffect("ding.wav");
    EXPECT_NE(resources.FindSample("ding.wav"), 0u);
    EXPECT_EQ(EffectsPlaying(), 2);

    player.PlayResourceEffect(29010, "sound");
    // Resource sounds get a made-up name from the id and the type, which keeps them apart from
    // files in the same cache.
    EXPECT_NE(resources.FindSample("系统音效29010sound.sound"), 0u);
    EXPECT_EQ(EffectsPlaying(), 3);
    EXPECT_EQ(resources.GetSampleCount(), 3);
    EXPECT_EQ(platform::WavesStarted(), waves) << "nothing on the plain wave channel";

    // ding.wav already plays once. Two of these four calls fill its three channels and the other
    // two reuse them: 3 + 1 + 1 = 5.
    for (int i = 0; i < 4; ++i)
        player.PlayEffect("ding.wav");
    EXPECT_EQ(EffectsPlaying(), 5) << "one sample overlaps at most three times";

    player.PlayResourceEffect(424242, "sound");
    player.PlayEffect("no_such_effect.wav");
    EXPECT_EQ(resources.GetSampleCount(), 3);

    // Switching the library off sends effects back to the plain wave channel, which is free since
    // nothing has used it in this test.
    player.DisableBass();
    player.PlayEffect("ding.wav");
    EXPECT_EQ(platform::WavesStarted(), waves + 1);
}

TEST_F(EffectsTest, SamplesByExtensionFromFilesOrRegisteredSoundResources)
{
    ResourceManager& resources = ResourceManager::Instance();
    foundation_test::WriteBytes("drum.wav", ToneWave(100));
    foundation_test::WriteBytes("bell.sound", ToneWave(100));
    foundation_test::WriteBytes("song.mid", ToneWave(100));
    // Makes the file's bytes a sound resource named drum, which the paths below can reach through
    // any folder, with .sound or with no extension.
    resources.RegisterFile("drum.wav", "drum", ".sound", FALSE, 0);
    EXPECT_EQ(resources.LoadSample("drum.wav"), 0u) << "nothing before the library is loaded";
    ASSERT_NE(resources.LoadBass(), nullptr);

    struct Case {
        const char* path;
        bool loads;
    };
    // sfx\drum loads because drum is registered; sfx\bell does not, as bell is only a file in the
    // working folder. song.mid holds a proper wave and is still refused, so the extension decides
    // before the content.
    const Case cases[] = {
        {"drum.wav", true},         {"DRUM.WAV", true},           {"bell.sound", true},
        {"sfx\\drum.sound", true},  {"sfx\\drum", true},          {"sfx\\bell", false},
        {"song.mid", false},        {"drum.txt", false},          {"sfx\\missing.sound", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resources.LoadSample(c.path) != 0, c.loads) << c.path;
        EXPECT_EQ(resources.FindSample(c.path) != 0, c.loads) << c.path;
    }
    ResourceRecord* drum = resources.GetRecord(resources.FindResId("drum.sound"));
    ASSERT_NE(drum, nullptr);
    // Unloading first and then using a path not yet cached makes LoadSample fetch the resource
    // again, so the check below covers its own clean-up.
    resources.UnloadResource(drum->primaryKey);
    resources.LoadSample("another\\drum.sound");
    EXPECT_EQ(drum->data, nullptr) << "the resource's bytes are dropped once the sample is made";
    // Five paths of the table plus another\drum.sound. Names count as spelled: drum.wav and
    // DRUM.WAV are two samples.
    EXPECT_EQ(resources.GetSampleCount(), 6);
}

TEST_F(EffectsTest, TheLastReleaseFreesTheLibraryAndItsSamples)
{
    ResourceManager& resources = ResourceManager::Instance();
    player.EnableBass();
    player.PlayEffect("ding.wav");
    EXPECT_EQ(resources.GetSampleCount(), 1);
    resources.AddRef();
    resources.Release();
    EXPECT_EQ(resources.GetSampleCount(), 1) << "another user still holds the manager";
    // Gives back the reference from SetUp, the last one, which frees the samples and silences
    // their channels.
    resources.Release();
    EXPECT_EQ(resources.GetSampleCount(), 0);
    EXPECT_EQ(EffectsPlaying(), 0);
    player.PlayEffect("ding.wav");
    EXPECT_EQ(EffectsPlaying(), 0) << "the library is gone until it is loaded again";
    // Replaces the reference given up above, so that the Release in TearDown stays balanced.
    resources.AddRef();
    player.EnableBass();
    player.PlayEffect("ding.wav");
    EXPECT_EQ(EffectsPlaying(), 1);
}

}  // namespace
