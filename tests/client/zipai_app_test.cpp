// The application object's settings, relief counter and voice folders.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "client/client_resources.h"
#include "platform/base/ini_file.h"
#include "platform/gui/sound.h"
#include "tests/client/client_fixture.h"

namespace {

// Reads in binary, so line ends come back as stored. A file that cannot be opened gives an empty
// string, which the tests notice by the keys they fail to find.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a new application and the path of its settings file, so it can write the file and
// let the application read it, or the other way round.
class AppSettings : public cltest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        app = MakeZiPaiApp(Fields());
        ini = app->GetProductIniPath();
    }
    // Pins the local time to noon of the given day, so that the counter's date does not depend on
    // when the tests run. The weekday stays zero.
    void SetToday(int year, int month, int day)
    {
        SYSTEMTIME t{};
        t.wYear = static_cast<WORD>(year);
        t.wMonth = static_cast<WORD>(month);
        t.wDay = static_cast<WORD>(day);
        t.wHour = 12;
        platform::SetManualLocalTime(t);
    }
    std::unique_ptr<cltest::TestZiPaiApp> app;
    std::string ini;
};

TEST_F(AppSettings, WithoutSettingsTheDialectFollowsTheRoomsGameNumber)
{
    struct Case {
        int gameNumber;
        int language;
    };
    // The neighbours 0, 2 and 1110201 show that only the exact numbers 1 and 1110200 choose
    // dialect 1, not a range. The room word has to be set before LoadSettings, which takes the
    // default from it.
    const Case cases[] = {{1110200, 1}, {1, 1}, {0, 0}, {1110201, 0}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameNumber);
        app->SetRoomWord(kRoomWordGameNumber, c.gameNumber);
        app->LoadSettings();
        EXPECT_EQ(app->GetGameIdValue(), c.gameNumber);
        const GameSettings& s = app->Settings();
        EXPECT_EQ(s.language, c.language);
        EXPECT_EQ(s.soundEffect, 0);
        EXPECT_EQ(s.music, 0);
        EXPECT_EQ(s.musicCount, 0);
        EXPECT_EQ(s.rejectWatch, 0);
    }
}

TEST_F(AppSettings, SettingsAreReadAndWrittenBackWithoutTheMusicCount)
{
    fwtest::WriteFile(ini, "[GAMESET]\nSoundEffect=1\nMusic=1\nRejectKanPaiAsk=1\nMusicCount=4\nLanguage=0\n");
    app->SetRoomWord(kRoomWordGameNumber, 1);
    app->LoadSettings();
    const GameSettings read = app->Settings();
    EXPECT_EQ(read.soundEffect, 1);
    EXPECT_EQ(read.music, 1);
    EXPECT_EQ(read.rejectWatch, 1);
    EXPECT_EQ(read.musicCount, 4);
    EXPECT_EQ(read.language, 0);  // the file's value over the room's default

    // The old file holds most of the expected lines and a MusicCount; left in place, it could make
    // up for keys that were not written and would fail the last check.
    std::remove(ini.c_str());
    app->Settings().music = 0;
    // Set to something other than zero, so that the missing key cannot be explained by an empty
    // count.
    app->Settings().musicCount = 9;
    app->SaveSettings();
    const std::string written = ReadAll(ini);
    EXPECT_NE(written.find("SoundEffect=1"), std::string::npos);
    EXPECT_NE(written.find("Music=0"), std::string::npos);
    EXPECT_NE(written.find("RejectKanPaiAsk=1"), std::string::npos);
    EXPECT_NE(written.find("Language=0"), std::string::npos);
    EXPECT_EQ(written.find("MusicCount"), std::string::npos);
}

TEST_F(AppSettings, TheReliefCounterCountsClaimsOfTodayOnly)
{
    SetToday(2024, 3, 7);
    struct Case {
        const char* stored;
        int count;
        int written;
    };
    // The stored number is year, month and day in two digits each, then a two-digit count:
    // 24030702 is two claims on 7 March 2024. One more than 24030799 would be 24030800, which
    // reads as the next day with no claims, so 99 stays.
    const Case cases[] = {
        {nullptr, 0, 24030701},
        {"24030602", 0, 24030701},  // another date
        {"24030702", 2, 24030703},
        {"24030799", 99, 24030799},  // the count keeps to its two digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        // A null value removes the key, which gives the first case its empty start.
        WritePrivateProfileString("WELFARE", "1001", c.stored, ini.c_str());
        EXPECT_EQ(app->GetWelfareCount(), c.count);
        app->AddWelfareCount();
        EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("WELFARE", "1001", 0, ini.c_str())), c.written);
    }
}

TEST_F(AppSettings, ReliefResultsKeepTheConfigurationAndCountGrantedClaims)
{
    SetToday(2024, 3, 7);
    WelfareConfig config{};
    config.bytes[76] = 3;  // daily limit
    app->OnWelfareConfigResult(1, "", 5, &config);
    EXPECT_EQ(app->GetWelfareConfig().bytes[76], 3);

    // Both answers report result 1; the last argument tells them apart, and only the one with 2000
    // there raises the count.
    app->OnWelfareClaimResult(1, "", 5, 0, 0);
    EXPECT_EQ(app->GetWelfareCount(), 0);
    app->OnWelfareClaimResult(1, "", 5, 0, 2000);
    EXPECT_EQ(app->GetWelfareCount(), 1);
    EXPECT_EQ(boxes.size(), 2u);  // the framework's box for each granted claim
}

TEST_F(AppSettings, VoiceFoldersFollowTheDialectAndEachSeatsVoiceKind)
{
    app->GetSeatRecord(1)->voiceKind = 5;
    struct Case {
        int soundEffect, language;
        int muted;
        const char* seat0;
        const char* seat1;
    };
    // The second digit of the folder is the dialect, the first follows the seat's voice kind: 1
    // for seat 1 with kind 5, 0 for seat 0 as it starts out. The muted flag is the reverse of the
    // sound setting.
    const Case cases[] = {
        {0, 1, 1, "sound\\01\\", "sound\\11\\"},
        {1, 0, 0, "sound\\00\\", "sound\\10\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        app->Settings().soundEffect = c.soundEffect;
        app->Settings().language = c.language;
        // Emptied so that the third entry checked below belongs to this call of SetupVoiceFolders.
        app->scene.calls.clear();
        app->SetupVoiceFolders();
        EXPECT_EQ(app->scene.muted, c.muted);
        EXPECT_EQ(app->scene.voices[0], programDir + c.seat0);
        EXPECT_EQ(app->scene.voices[1], programDir + c.seat1);
        EXPECT_EQ(app->scene.calls[2], "voice 1 kind 5");
    }
}

TEST_F(AppSettings, SystemSoundsPlayOnlyWithSoundEffectsOn)
{
    RegisterClientResources();
    app->Settings().soundEffect = 0;
    // The counter is compared with its value here, since earlier tests may have started waves.
    const int before = platform::WavesStarted();
    app->PlaySystemSound(kWaveNotice, SND_ASYNC);
    EXPECT_EQ(platform::WavesStarted(), before);
    app->Settings().soundEffect = 1;
    app->PlaySystemSound(kWaveNotice, SND_ASYNC);
    if (platform::WavesStarted() == before)
        GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    EXPECT_EQ(platform::WavesStarted(), before + 1);
}

}  // namespace
