// The effect samples on the mixer (dummy audio driver): their three-channel
// groups, the wave channel beside them, the cache, and files that are missing
// or no sound.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "engine/foundation/sample_cache.h"
#include "platform/gui/sound.h"
#include "tests/engine/foundation/sound_files.h"

namespace {

// Lets the mixer's clock move on, so that two playbacks have different start
// times; bounded by real time.
void NextMixerTick()
{
    // Waits for the millisecond count to change, not for a fixed time.
    const Uint32 start = SDL_GetTicks();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (SDL_GetTicks() == start && std::chrono::steady_clock::now() < giveUp)
        SDL_Delay(1);
}

class SampleCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        foundation_test::WriteBytes("long.wav", ToneWave(3000));
        foundation_test::WriteBytes("other.wav", ToneWave(3000));
        // A fatal failure here keeps the test body from running on a cache that is not open.
        ASSERT_TRUE(cache.Open());
    }
    // The plain wave does not belong to the cache, so it is stopped separately.
    void TearDown() override { platform::StopWave(); }
    SampleCache cache;
};

TEST_F(SampleCacheTest, ASampleOverlapsThreeTimesAndAFourthPlaybackTakesTheOldestChannel)
{
    const SampleHandle a = cache.LoadFile("long.wav", "long.wav");
    ASSERT_NE(a, 0u);
    std::vector<int> channels;
    for (int i = 0; i < 3; ++i) {
        channels.push_back(cache.Play(a));
        // Without different start times it would be open which of the three channels is the
        // oldest.
        NextMixerTick();
    }
    EXPECT_EQ(std::set<int>(channels.begin(), channels.end()).size(), 3u);
    for (int ch : channels) {
        EXPECT_GT(ch, 0) << "channel 0 is the wave channel";
        EXPECT_TRUE(Mix_Playing(ch));
    }
    // All three channels are busy, so the fourth playback replaces the one that started first.
    EXPECT_EQ(cache.Play(a), channels[0]);
    for (int ch : channels)
        EXPECT_TRUE(Mix_Playing(ch));
}

TEST_F(SampleCacheTest, SamplesAndThePlainWaveNeverStopOneAnother)
{
    const SampleHandle a = cache.LoadFile("long.wav", "long.wav");
    const SampleHandle b = cache.LoadFile("other.wav", "other.wav");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(a, b);
    const int ofA = cache.Play(a);
    std::set<int> ofB;
    // The fourth playback has to reuse one of b's own three channels, not take the two that a
    // leaves idle.
    for (int i = 0; i < 4; ++i)
        ofB.insert(cache.Play(b));
    EXPECT_EQ(ofB.size(), 3u);
    EXPECT_FALSE(ofB.count(ofA));
    EXPECT_TRUE(Mix_Playing(ofA));

    const auto wave = ToneWave(3000);
    ASSERT_TRUE(platform::PlayWaveBytes(wave.data(), wave.size(), SND_ASYNC));
    EXPECT_TRUE(Mix_Playing(0));
    EXPECT_TRUE(Mix_Playing(ofA));
    // A further playback of a sample must not spill over onto the wave channel.
    cache.Play(a);
    EXPECT_TRUE(Mix_Playing(0));
}

TEST_F(SampleCacheTest, TheCacheKeepsOneSampleAName)
{
    EXPECT_EQ(cache.Find("long.wav"), 0u);
    const SampleHandle a = cache.LoadFile("long.wav", "long.wav");
    EXPECT_EQ(cache.Find("long.wav"), a);
    // Loading a name again gives the same handle and adds no entry, so the count below is 2: this
    // file and the one from memory.
    EXPECT_EQ(cache.LoadFile("long.wav", "long.wav"), a);
    const auto bytes = ToneWave(50);
    const SampleHandle m = cache.LoadBytes("in memory", bytes.data(), bytes.size());
    EXPECT_NE(m, 0u);
    EXPECT_EQ(cache.Count(), 2);

    const int ch = cache.Play(a);
    // Closing stops the playbacks and forgets names and handles: the old handle then plays nothing
    // and returns -1.
    cache.Close();
    EXPECT_FALSE(Mix_Playing(ch));
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Find("long.wav"), 0u);
    EXPECT_EQ(cache.Play(a), -1);
    EXPECT_EQ(cache.LoadFile("long.wav", "long.wav"), 0u) << "closed";
    // The cache can be opened again, but it starts empty and the file has to be loaded anew.
    ASSERT_TRUE(cache.Open());
    EXPECT_NE(cache.LoadFile("long.wav", "long.wav"), 0u);
}

TEST_F(SampleCacheTest, MissingAndBrokenSoundsOnlyLog)
{
    const std::string log = foundation_test::UseLogDay(2034, 5, 6);
    foundation_test::WriteBytes("broken_effect.wav", std::vector<unsigned char>(200, 0x5a));
    // A RIFF head that claims 0x7fffffff bytes and ends after WAVE, 12 bytes in all. It has the
    // right signature but neither a format nor data, so it fails later than the file with no
    // signature.
    const std::vector<unsigned char> riffHead = {'R', 'I', 'F', 'F', 0xff, 0xff, 0xff, 0x7f, 'W', 'A', 'V', 'E'};
    foundation_test::WriteBytes("cut_effect.wav", riffHead);
    struct Case {
        const char* path;
        const char* logged;
    };
    const Case cases[] = {
        {"no_such_effect.wav", "文件no_such_effect.wav 打开失败!"},
        {"broken_effect.wav", "音效文件broken_effect.wav 无法解码!"},
        {"cut_effect.wav", "音效文件cut_effect.wav 无法解码!"},
    };
    // Each message carries its file name, so a line logged for an earlier case cannot satisfy a
    // later one.
    for (const auto& c : cases) {
        EXPECT_EQ(cache.LoadFile(c.path, c.path), 0u) << c.path;
        EXPECT_NE(foundation_test::ReadText(log).find(c.logged), std::string::npos) << c.path;
    }
    // The same cut head from memory, then no bytes at all: both give handle 0 and leave no entry
    // behind.
    EXPECT_EQ(cache.LoadBytes("noise", riffHead.data(), riffHead.size()), 0u);
    EXPECT_EQ(cache.LoadBytes("nothing", nullptr, 0), 0u);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Play(12345), -1);
}

}  // namespace
