// Seat and looker-on records: lookups, the conversions from and to seat
// entries, the records of the seat notifications and the enter reply (also
// with counts past 8 and bodies cut short), clothes and member changes,
// portraits.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstring>
#include <filesystem>

#include "platform/gui/resources.h"
#include "tests/framework/framework_fixture.h"

namespace {

using fwtest::TestApp;
using Bytes = std::vector<BYTE>;

// Derives the fields from id and chair so that a test can tell where a value came from:
// Entry(1234, 3) has portrait 103, silver 2234 and the name "p1234". A given name that fills the
// field is copied without a terminator; a shorter one ends in the zeros the entry starts with.
SeatEntry Entry(int userId, int chair, const char* name = nullptr)
{
    SeatEntry e{};
    e.userId = userId;
    e.chair = chair;
    e.tableNo = 5;
    e.portrait = 100 + chair;
    e.silver = 1000 + userId;
    if (name)
        std::memcpy(e.name, name, std::min(std::strlen(name), sizeof e.name));
    else
        std::snprintf(e.name, sizeof e.name, "p%d", userId);
    return e;
}

// Writes a word at a byte offset and lengthens the body with zeros if it is too short, so a test
// sets only the words it is about. The copy through memcpy allows offsets that are not aligned.
void Put(Bytes& b, std::size_t offset, std::int32_t v)
{
    if (b.size() < offset + 4)
        b.resize(offset + 4);
    std::memcpy(b.data() + offset, &v, 4);
}

// Lengthens the body in the same way, so entries can be added one after the other. The callers
// step by 136 bytes per entry.
void PutEntry(Bytes& b, std::size_t offset, const SeatEntry& e)
{
    if (b.size() < offset + sizeof e)
        b.resize(offset + sizeof e);
    std::memcpy(b.data() + offset, &e, sizeof e);
}

class Seats : public fwtest::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // The own user is 1001 in chair 1. The record cases below rely on it: where a body gives
        // no usable own chair, 1 is what must remain.
        app = MakeApp(fwtest::PlayerFields(21300, 1001, 1));
    }
    // The user ids by chair, with 0 for a free one, so that a case can compare the whole table at
    // once.
    std::vector<int> SeatIds()
    {
        std::vector<int> ids;
        for (int c = 0; c < kSeatCount; ++c)
            ids.push_back(app->GetSeatRecord(c)->userId);
        return ids;
    }
    std::unique_ptr<TestApp> app;
};

TEST_F(Seats, UsersAreFoundAmongTheSeatsFirstThenTheLookersOn)
{
    *app->GetSeatRecord(2) = UserRecord{};
    app->GetSeatRecord(2)->userId = 7;
    app->GetSeatRecord(2)->chair = 2;
    app->GetSeatRecord(2)->portrait = 33;
    std::strcpy(app->GetSeatRecord(2)->name, "甲");
    app->GetLookerRecord(5)->userId = 7;  // also a looker-on: counts as seated
    app->GetLookerRecord(5)->chair = 0;
    app->GetLookerRecord(6)->userId = 8;
    app->GetLookerRecord(6)->chair = 2;
    app->GetLookerRecord(6)->unwelcomeFlag = 1;
    std::strcpy(app->GetLookerRecord(6)->name, "乙");
    std::strcpy(app->GetLookerRecord(6)->secondName, "丙");

    // Chair 2 is that of the seat record. The looker-on record of the same user says 0 and must
    // not be reached.
    EXPECT_EQ(app->GetUserChair(7), 2);
    EXPECT_EQ(app->IsUserLookerOn(7), 0);
    EXPECT_EQ(app->IsUserLookerOn(8), 1);
    EXPECT_EQ(app->GetUserPortrait(7), 33);
    EXPECT_EQ(app->IsUnwelcomeUser(8), 1);
    EXPECT_EQ(app->GetUserDisplayName(7), "甲");
    // A second name is shown in brackets behind the first; user 7 has none and so gets no
    // brackets.
    EXPECT_EQ(app->GetUserDisplayName(8), "乙[丙]");
    EXPECT_EQ(app->GetSeatDisplayName(2), "甲");
    // Nobody: the defaults; the id 0 of a free record is nobody too.
    for (int id : {9, 0}) {
        EXPECT_EQ(app->FindUser(id), nullptr);
        EXPECT_EQ(app->GetUserChair(id), -1);
        EXPECT_EQ(app->GetUserPortrait(id), 0);
        EXPECT_EQ(app->GetUserName(id), "");
        EXPECT_EQ(app->IsUserLookerOn(id), 0);
    }
    // Chairs run from 0 to 7, so these are the first numbers outside on either side.
    EXPECT_EQ(app->GetSeatUserName(8), "");
    EXPECT_EQ(app->GetSeatUserName(-1), "");
}

TEST_F(Seats, ASeatEntryBecomesAUserRecordAndBack)
{
    // Eight two-byte characters, 16 bytes without a terminator. The record keeps seven of them, 14
    // bytes, so as not to end in half a character.
    app->SetLevelTitle(4, "九段棋士称号超长");
    SeatEntry e = Entry(1234, 3);
    e.flags = 1;
    e.status = 12;
    e.voiceKind = 1;
    e.networkSpeed = 50;
    e.clothes = 6;
    e.level = 4;
    e.score = -20;
    e.disconnects = 2;
    for (int i = 0; i < 5; ++i)
        e.results[i] = 10 + i;
    std::memcpy(e.secondName, "0123456789abcdefXYZ", sizeof e.secondName);  // no terminator
    // The last result is a time in minutes, from which the experience in hours is taken by a
    // division that drops the rest towards zero: 119 gives 1, -119 gives -1 and not -2, and 60
    // gives exactly 1.
    for (std::int32_t minutes : {119, -119, 60})
    {
        e.results[4] = minutes;
        UserRecord r{};
        r.friendFlag = 9;  // not the entry's: left as it was
        app->FillUserFromSeatEntry(&r, e);
        EXPECT_EQ(r.experience, minutes / 60);
        EXPECT_EQ(r.userId, 1234);
        EXPECT_EQ(r.chair, 3);
        EXPECT_EQ(r.tableNo, 5);
        EXPECT_EQ(r.portrait, 103);
        EXPECT_EQ(r.silver, 2234);
        EXPECT_EQ(r.disconnects, 2);
        EXPECT_EQ(r.networkSpeed, 50);
        EXPECT_EQ(r.results[4], minutes);
        EXPECT_EQ(r.friendFlag, 9);
        EXPECT_STREQ(r.secondName, "0123456789abcde");  // cut and terminated
        EXPECT_STREQ(r.levelTitle, "九段棋士称号超");   // 15 bytes would split a character
        SeatEntry back{};
        // The way back must restore the minutes as they were. They could not be had from the
        // hours, so the record has to carry both.
        app->FillSeatEntryFromUser(&back, r);
        EXPECT_EQ(back.userId, e.userId);
        EXPECT_EQ(back.results[4], minutes);
        EXPECT_EQ(back.disconnects, 2);
        EXPECT_STREQ(back.name, "p1234");
    }
}

// The three seat records of the server: what each must leave in the seats.
struct SeatCase {
    // Also decides which method is tested: a name that begins with "Random" goes to
    // SetSeatsFromRandom, any other to SetSeatsFromMove. It serves as the test's name too, so it
    // has to be unique and made of letters and digits.
    const char* name;
    std::function<Bytes()> body;
    std::vector<int> seats;  // user ids of chairs 0..7 afterwards
    int chair;               // the own chair afterwards
    int tableCount;          // table block word 8
};

// Adds the parameter to the Seats fixture, so each case starts with an application of its own.
class SeatRecords : public Seats, public testing::WithParamInterface<SeatCase> {};

// Random table (211028): word 4 table, 8 count, 12 ids, 64 entries.
Bytes Random(int claimed, int present, int ownAt)
{
    // The claimed count and the entries present are given apart, so that a body can lie about its
    // length. An ownAt of -1 leaves the own user out.
    Bytes b(64, 0);
    // The table differs from the 5 in the entries, which shows that the number is taken from the
    // head of the record.
    Put(b, 4, 9);
    Put(b, 8, claimed);
    // The ids lie between byte 12 and the entries at byte 64, which leaves room for (64 - 12) / 4
    // = 13 of them.
    for (int i = 0; i < std::min(present, 13); ++i)
        Put(b, 12 + 4 * i, i == ownAt ? 1001 : 500 + i);
    // The chairs in the entries run backwards, 7 - i, while the cases expect the users in the
    // order of the list. In this record the place in the list decides the chair, and the chair in
    // the entry must be ignored.
    for (int i = 0; i < present; ++i)
        PutEntry(b, 64 + 136 * std::size_t(i), Entry(i == ownAt ? 1001 : 500 + i, 7 - i));
    return b;
}

// Moved (211700): word 8 table, 12 own chair, 16 count, 68 entries by their chairs.
Bytes Moved(int claimed, std::vector<std::pair<int, int>> entries, int ownChair)
{
    Bytes b(68, 0);
    Put(b, 8, 9);
    // Written as given, even out of range, so that a case can check that a chair such as 12 leaves
    // the own chair unchanged.
    Put(b, 12, ownChair);
    Put(b, 16, claimed);
    for (std::size_t i = 0; i < entries.size(); ++i)
        PutEntry(b, 68 + 136 * i, Entry(entries[i].first, entries[i].second));
    return b;
}

TEST_P(SeatRecords, Apply)
{
    const SeatCase& c = GetParam();
    // Ids 90 to 97 mark the chairs beforehand. A record that is applied must clear those it does
    // not fill, while one that is too short to hold a count must leave all eight as they were.
    for (int chair = 0; chair < kSeatCount; ++chair)
        app->GetSeatRecord(chair)->userId = 90 + chair;  // what was there before
    const Bytes body = c.body();
    const std::string which = c.name;
    if (which.rfind("Random", 0) == 0)
        app->SetSeatsFromRandom(body.data(), int(body.size()));
    else
        app->SetSeatsFromMove(body.data(), int(body.size()));
    EXPECT_EQ(SeatIds(), c.seats);
    EXPECT_EQ(app->GetChairNo(), c.chair);
    EXPECT_EQ(app->TableWord(8), c.tableCount);
    // A body shorter than 12 bytes does not reach past the count word, so its table number must
    // not have been taken over.
    if (c.tableCount >= 0 && body.size() >= 12) {
        EXPECT_EQ(app->GetTableNo(), 9);
        EXPECT_EQ(app->TableWord(0), 9);
    }
}

// The count that remains is the smallest of the claimed one, eight, and the whole entries in the
// body: 0x7FFFFFFF with two entries gives 2, and 12 gives 8. A negative count is taken as 0, which
// still empties the seats but keeps the own chair.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SeatRecords,
    testing::Values(
        SeatCase{"RandomThree", [] { return Random(3, 3, 2); }, {500, 501, 1001, 0, 0, 0, 0, 0}, 2, 3},
        SeatCase{"RandomWithoutTheOwnUser", [] { return Random(2, 2, -1); }, {500, 501, 0, 0, 0, 0, 0, 0}, 1, 2},
        SeatCase{"RandomCountPastEight", [] { return Random(12, 12, 9); },
                 {500, 501, 502, 503, 504, 505, 506, 507}, 1, 8},
        SeatCase{"RandomHugeCount", [] { return Random(0x7FFFFFFF, 2, 0); }, {1001, 501, 0, 0, 0, 0, 0, 0}, 0, 2},
        SeatCase{"RandomNegativeCount", [] { return Random(-4, 2, 0); }, {0, 0, 0, 0, 0, 0, 0, 0}, 1, 0},
        SeatCase{"RandomCutInTheSecondEntry",
                 [] {
                     Bytes b = Random(3, 3, 0);
                     // Leaves one whole entry and 100 of the 136 bytes of the next, so one user is
                     // seated and the count becomes 1.
                     b.resize(64 + 136 + 100);
                     return b;
                 },
                 {1001, 0, 0, 0, 0, 0, 0, 0}, 0, 1},
        SeatCase{"RandomCutBeforeTheCount", [] { return Bytes(10, 0); }, {90, 91, 92, 93, 94, 95, 96, 97}, 1, 0},
        SeatCase{"MovedByChairs", [] { return Moved(2, {{300, 4}, {1001, 0}}, 0); }, {1001, 0, 0, 0, 300, 0, 0, 0}, 0, 2},
        SeatCase{"MovedChairOutOfRangeSkipped", [] { return Moved(2, {{300, 8}, {301, -1}}, 3); },
                 {0, 0, 0, 0, 0, 0, 0, 0}, 3, 2},
        SeatCase{"MovedOwnChairOutOfRangeKept", [] { return Moved(1, {{300, 2}}, 12); }, {0, 0, 300, 0, 0, 0, 0, 0}, 1, 1},
        SeatCase{"MovedCountPastEight",
                 [] {
                     std::vector<std::pair<int, int>> entries;
                     // Entries 8 and 9 name chairs 0 and 1 again. That 400 and 401 are still there
                     // afterwards shows that reading stopped after eight.
                     for (int i = 0; i < 10; ++i)
                         entries.push_back({400 + i, i % 8});
                     return Moved(10, entries, 0);
                 },
                 {400, 401, 402, 403, 404, 405, 406, 407}, 0, 8},
        SeatCase{"MovedCutShort",
                 [] {
                     Bytes b = Moved(3, {{300, 0}, {301, 1}, {302, 2}}, 0);
                     // One byte short of two entries, so only the first is taken.
                     b.resize(68 + 2 * 136 - 1);
                     return b;
                 },
                 {300, 0, 0, 0, 0, 0, 0, 0}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Seats, TheEnterReplyUpdatesTheOtherSeatsAndTakesOnlyAWholeState)
{
    struct Case {
        const char* name;
        int entries;     // entries present
        int claimed;     // the count word
        int stateBytes;  // what follows the entries
        bool looker;
        int progress;    // the hand-in-progress flag afterwards (from 5)
        // Whether the state must have arrived in the application's buffer.
        bool copied;
    };
    const Case cases[] = {
        {"seats only", 3, 3, 0, false, 5, false},
        {"with a state", 3, 3, kGameStateSize, false, 1, true},
        {"with a state, looking on", 3, 3, kGameStateSize, true, 0, true},
        {"a state of the wrong size", 3, 3, 100, false, 5, false},
        {"a count past eight", 9, 9, kGameStateSize, false, 5, false},  // the ninth entry is no state
        {"a count larger than the body", 2, 6, 0, false, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new application for each case, so that neither seats nor buffer carry over from the
        // one before.
        app = MakeApp(fwtest::PlayerFields(21300, 1001, 1));
        if (c.looker) {
            // Whether the user looks on is decided by the launch string, so it is parsed again
            // with that field set.
            app->SetCommandLine(FormatLaunchString([] {
                LaunchFields f = fwtest::PlayerFields(21300, 1001, 1);
                f.lookerOn = 1;
                return f;
            }()));
            ASSERT_EQ(app->ParseLaunchString(), 1);
        }
        // The body has an entry for the own user with the name "p1001". That this name survives
        // shows that the own seat is left out of the update.
        std::strcpy(app->GetSeatRecord(1)->name, "自己");
        app->GetSeatRecord(1)->userId = 1001;
        // 5 is neither of the values the update sets, so finding it afterwards means the flag was
        // not touched. A whole state gives 1 for a seated user and 0 for a looker-on.
        app->SetGameInProgress(5);
        Bytes body(60, 0);
        Put(body, 8, c.claimed);
        for (int i = 0; i < c.entries; ++i)
            PutEntry(body, 60 + 136 * std::size_t(i), Entry(i == 1 ? 1001 : 600 + i, i));
        // The filling differs from the zeros of a fresh buffer, so looking at the first and last
        // byte is enough to see whether the state was copied in full.
        body.resize(body.size() + std::size_t(c.stateBytes), 0xAB);
        app->UpdateSeats(body.data(), int(body.size()));
        EXPECT_EQ(app->GetSeatRecord(0)->userId, 600);
        EXPECT_STREQ(app->GetSeatRecord(1)->name, "自己");
        EXPECT_EQ(app->IsGameInProgress(), c.progress);
        EXPECT_EQ(app->buffer[0], c.copied ? 0xAB : 0);
        EXPECT_EQ(app->buffer[kGameStateSize - 1], c.copied ? 0xAB : 0);
    }
    // Nothing is checked after these two calls: a missing body with a size, and a body with size
    // 0, just have to return without reading anything.
    app->UpdateSeats(nullptr, 100);
    Bytes empty(4, 0);
    app->UpdateSeats(empty.data(), 0);
}

TEST_F(Seats, SeatNamesReplaceOnlyTheMatchingUsersNames)
{
    app->GetSeatRecord(0)->userId = 10;
    app->GetSeatRecord(1)->userId = 11;
    std::strcpy(app->GetSeatRecord(1)->name, "老名字");
    Bytes body(8 * sizeof(SeatNameEntry), 0);
    // Writes one entry by chair: the user id first, then up to 48 bytes of name, which need not be
    // terminated. What a longer name wrote before stays behind a shorter one.
    auto name = [&](int chair, int id, const std::string& text) {
        Put(body, chair * sizeof(SeatNameEntry), id);
        std::memcpy(body.data() + chair * sizeof(SeatNameEntry) + 4, text.data(), std::min<std::size_t>(text.size(), 48));
    };
    name(0, 10, std::string(47, 'n'));   // longer than a record's name: cut
    name(1, 99, "别人");                  // another user: ignored
    app->SetSeatNames(body.data(), int(body.size()));
    // 47 characters were sent and the record keeps 31 plus the terminator.
    EXPECT_EQ(std::string(app->GetSeatRecord(0)->name), std::string(31, 'n'));
    EXPECT_STREQ(app->GetSeatRecord(1)->name, "老名字");
    // The new name is in the body, but the next call gives a size of 20, less than one entry, so
    // the old name must stay.
    name(0, 10, "新");
    app->SetSeatNames(body.data(), 20);  // cut short: not even one entry
    EXPECT_EQ(std::string(app->GetSeatRecord(0)->name), std::string(31, 'n'));
}

TEST_F(Seats, ClothesAndMemberChangesOnlyForTheUsersOwnChair)
{
    UserRecord* seat = app->GetSeatRecord(2);
    seat->userId = 20;
    seat->chair = 2;
    seat->clothes = 1;
    seat->flags = 1;
    // The rows run in order on the same seat, and the second depends on the first having set the
    // clothes to 3. The result is 1 only when something changed.
    const std::pair<SeatValueRecord, int> clothes[] = {
        {{20, 2, 3}, 1},   // new clothes
        {{20, 2, 3}, 0},   // the same again
        {{20, 1, 4}, 0},   // another chair than the user's
        {{20, 8, 4}, 0},   // a chair out of range
        {{20, 2, -1}, 0},  // negative clothes
        {{21, 2, 4}, 0},   // an unknown user
    };
    for (const auto& [record, result] : clothes)
        EXPECT_EQ(app->SetUserClothes(record), result) << record.userId << " " << record.chair << " " << record.value;
    // None of the refused rows may have left its value behind.
    EXPECT_EQ(seat->clothes, 3);
    // Any value other than 0 means member, so 5 changes nothing for a user whose flag is already
    // set.
    EXPECT_EQ(app->SetUserMember({20, 2, 5}), 0);  // already a member
    EXPECT_EQ(app->SetUserMember({20, 2, 0}), 1);
    // Membership is bit 0 of the flags, so the check masks the others.
    EXPECT_EQ(seat->flags & 1, 0);
    EXPECT_EQ(app->SetUserMember({20, 2, 0}), 0);
    // As with the clothes, a chair that is not the user's own is refused, here a wrong one and
    // then one out of range.
    EXPECT_EQ(app->SetUserMember({20, 3, 1}), 0);
    EXPECT_EQ(app->SetUserMember({20, -1, 1}), 0);
    EXPECT_EQ(app->SetUserMember({20, 2, 1}), 1);
    EXPECT_EQ(seat->flags & 1, 1);
}

// Encodes the picture in memory, so the same bytes can be registered as a resource or written to a
// file.
std::vector<unsigned char> Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

TEST_F(Seats, PortraitsLoadOnceAndFallBackToTheDefaultPicture)
{
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 255, 255));
    // The picture that takes the place of a portrait that cannot be loaded.
    platform::RegisterResource(RT_GROUP_ICON, 151, Encoded(icon, "PNG"));
    const std::string folder = lobbyDir + "Share/Image/portrait/";
    std::filesystem::create_directories(folder);
    QImage face(32, 32, QImage::Format_RGB32);
    face.fill(qRgb(200, 10, 10));
    const auto bmp = Encoded(face, "BMP");
    fwtest::WriteFile(folder + "7_0.bmp", std::string(bmp.begin(), bmp.end()));
    // Portraits 8, 9 and 10 fail in three ways: a file that is no bitmap, a folder in place of a
    // file, and no file at all.
    fwtest::WriteFile(folder + "8_0.bmp", "not a bitmap");
    std::filesystem::create_directories(folder + "9_0.bmp");  // a folder of that name

    app->LoadUserPortrait(7);
    app->LoadUserPortrait(7);
    // The second call for the same portrait adds no second picture.
    EXPECT_EQ(app->GetPortraitList().GetImageCount(), 1);
    for (int portrait : {8, 9, 10})
        app->LoadUserPortrait(portrait);
    // Each failed portrait still gets an entry of its own, 1 + 3 = 4, so it has an index and is
    // not tried again as unknown.
    EXPECT_EQ(app->GetPortraitList().GetImageCount(), 4);
    EXPECT_EQ(app->GetSmallPortraitList().GetImageCount(), 4);  // the lists keep the same indices
    // Indices follow the order of loading: 7 came first and 10 fourth. A portrait that was not
    // asked for gives -1.
    EXPECT_EQ(app->GetPortraitIndex(7), 0);
    EXPECT_EQ(app->GetPortraitIndex(10), 3);
    EXPECT_EQ(app->GetPortraitIndex(11), -1);
    // The seats' portraits, once each.
    app->GetSeatRecord(0)->userId = 1;
    app->GetSeatRecord(0)->portrait = 7;
    app->GetSeatRecord(3)->userId = 2;
    app->GetSeatRecord(3)->portrait = 12;
    // The user id stays 0, which marks the seat as free, so portrait 13 must not be loaded.
    app->GetSeatRecord(4)->portrait = 13;  // a free seat
    app->LoadSeatPortraits();
    // Portrait 7 is in the list already, so only 12 is added to the four.
    EXPECT_EQ(app->GetPortraitList().GetImageCount(), 5);
    EXPECT_EQ(app->GetPortraitIndex(13), -1);
    EXPECT_EQ(app->GetPortraitDir(), lobbyDir + "Share\\Image\\portrait\\");
    // Removes the icon again, so that later tests in the same process do not find it.
    platform::ClearResources();
}

}  // namespace
