// The music track's command strings on the mixer's music stream (dummy audio
// driver): open, play, the mode a track is in, the restart from its start,
// close, and what is refused.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/foundation/sound_player_mci.h"
#include "tests/engine/foundation/sound_files.h"

namespace {

// Sends command strings through SendMciCommand and checks the result codes and the modes it
// reports. Every command names its track by the path it was opened with, and tracks stay open
// between calls, so a test first writes its waves to the working folder, then opens them, and
// closes them at the end. Mode turns a refused status query into "error", which is how a test sees
// that a track is no longer open.
std::string Mode(const std::string& device)
{
    // The preset text shows up in a failed comparison if a call succeeds without writing a reply.
    char reply[260] = "untouched";
    if (SendMciCommand(("status " + device + " mode").c_str(), reply, sizeof reply) != 0)
        return "error";
    return reply;
}

DWORD Send(const std::string& command)
{
    char reply[260];
    return SendMciCommand(command.c_str(), reply, sizeof reply);
}

// The dummy driver plays in real time: wait, bounded, for a short track to end.
bool EndsWithin(const std::string& device, std::chrono::seconds limit)
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    // Any other answer ends the wait, "error" too, so the caller still checks for "stopped"
    // afterwards.
    while (Mode(device) == "playing") {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        SDL_Delay(10);
    }
    return true;
}

TEST(MusicCommands, ATrackPlaysEndsAndPlaysAgainFromItsStart)
{
    foundation_test::WriteBytes("short_track.wav", ToneWave(120));
    ASSERT_EQ(Send("open short_track.wav"), 0u);
    EXPECT_EQ(Mode("short_track.wav"), "stopped");
    ASSERT_EQ(Send("play short_track.wav"), 0u);
    EXPECT_EQ(Mode("short_track.wav"), "playing");
    EXPECT_EQ(Send("play short_track.wav"), 0u) << "playing on";
    ASSERT_TRUE(EndsWithin("short_track.wav", std::chrono::seconds(10)));
    EXPECT_EQ(Mode("short_track.wav"), "stopped");
    // A track that has ended is still open: it takes the seek and then plays again without a new
    // open.
    EXPECT_EQ(Send("seek short_track.wav to start"), 0u);
    EXPECT_EQ(Send("play short_track.wav"), 0u);
    EXPECT_EQ(Mode("short_track.wav"), "playing");
    EXPECT_EQ(Send("close short_track.wav"), 0u);
    EXPECT_EQ(Mode("short_track.wav"), "error");
}

TEST(MusicCommands, OneTrackSoundsAtATimeAndClosingOneLeavesTheOther)
{
    foundation_test::WriteBytes("track one.wav", ToneWave(3000));
    foundation_test::WriteBytes("track_two.wav", ToneWave(3000));
    ASSERT_EQ(Send("open track one.wav"), 0u) << "a path with a blank";
    ASSERT_EQ(Send("open track_two.wav"), 0u);
    ASSERT_EQ(Send("play track one.wav"), 0u);
    ASSERT_EQ(Send("play track_two.wav"), 0u);
    // The second play takes over the one music stream. The first track is stopped but stays open,
    // otherwise its mode would be "error".
    EXPECT_EQ(Mode("track one.wav"), "stopped");
    EXPECT_EQ(Mode("track_two.wav"), "playing");
    // Closing the track that does not hold the stream must leave the stream alone.
    EXPECT_EQ(Send("close track one.wav"), 0u);
    EXPECT_EQ(Mode("track_two.wav"), "playing");
    EXPECT_EQ(Send("seek track_two.wav to start"), 0u);
    EXPECT_EQ(Mode("track_two.wav"), "playing");
    EXPECT_EQ(Send("close track_two.wav"), 0u);
}

TEST(MusicCommands, WrongCommandsAndFilesAreRefused)
{
    // This file exists but holds no music, and it is refused with the same code as a missing one.
    foundation_test::WriteBytes("no_music.mp3", std::vector<unsigned char>(300, 0x11));
    foundation_test::WriteBytes("refused.wav", ToneWave(50));
    // Stays open through the whole table: the second open then meets an open track, and the
    // malformed commands on it fail for their form, not for an unknown name.
    ASSERT_EQ(Send("open refused.wav"), 0u);
    struct Case {
        const char* command;
        DWORD result;
    };
    const Case cases[] = {
        {"open missing_track.mid", kMciFileNotFound},
        {"open no_music.mp3", kMciFileNotFound},
        {"open refused.wav", kMciDeviceOpen},
        {"play never_opened.wav", kMciInvalidDeviceName},
        {"close never_opened.wav", kMciInvalidDeviceName},
        {"status refused.wav", kMciUnrecognizedCommand},
        {"seek refused.wav", kMciUnrecognizedCommand},
        {"pause refused.wav", kMciUnrecognizedCommand},
        {"play", kMciUnrecognizedCommand},
        {"", kMciUnrecognizedCommand},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Send(c.command), c.result) << c.command;
    EXPECT_EQ(SendMciCommand(nullptr, nullptr, 0), kMciUnrecognizedCommand);
    EXPECT_EQ(Send("close refused.wav"), 0u);
}

}  // namespace
