/*
 * Builds the lobby's records as byte blocks with fields at fixed offsets, reads the leave record,
 * and enciphers or deciphers whole blocks with AES. The builders start from zeroed bytes, so gaps
 * and text endings are zero without being written. Enter data is put together from a room block, a
 * table block with the two counts, the user records and an optional title list. The key comes from
 * an ini setting, or is the codec's default.
 */
#include "tools/lobby/lobby_records.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "brx/aes_cipher.h"
#include "brx/packet_codec.h"
#include "platform/base/ini_file.h"

namespace lobby {

namespace {

void PutWord(Bytes& b, std::size_t offset, std::int32_t v)
{
    // Growing fills with zeros, so a record can be built from an empty buffer.
    if (b.size() < offset + 4)
        b.resize(offset + 4, 0);
    std::memcpy(b.data() + offset, &v, 4);
}

// Does not check the size; the caller must know that four bytes are there.
std::int32_t WordAt(const BYTE* data, std::size_t offset)
{
    std::int32_t v;
    std::memcpy(&v, data + offset, 4);
    return v;
}

// The text, cut to leave room for its zero within size bytes.
void PutText(Bytes& b, std::size_t offset, const std::string& text, std::size_t size)
{
    if (b.size() < offset + size)
        b.resize(offset + size, 0);
    // A 40-byte text in a 32-byte field gives 31 bytes, and the last stays zero from the fill.
    std::memcpy(b.data() + offset, text.data(), std::min(text.size(), size - 1));
}

Bytes Transform(const LobbyKey& key, Bytes data, bool encipher)
{
    // Rounded up to whole 16-byte blocks: 20 bytes become 32, 16 stay 16 and none stay none. The
    // padding is not taken off again, so deciphered data keeps its zeros.
    data.resize((data.size() + 15) / 16 * 16, 0);
    AesCipher cipher;
    cipher.SetKey(key.data(), 128);
    if (encipher)
        cipher.EncryptBlocks(data.data(), data.data(), data.size() / 16);
    else
        cipher.DecryptBlocks(data.data(), data.data(), data.size() / 16);
    return data;
}

}  // namespace

Bytes UserRecordBytes(const LobbyUser& user)
{
    Bytes b(kUserRecordSize, 0);
    PutWord(b, 0, user.userId);
    PutWord(b, 8, user.status);
    PutText(b, 20, user.name, 32);
    PutWord(b, 80, user.silver);
    PutWord(b, 140, user.tableNo);
    PutWord(b, 144, user.chair);
    PutWord(b, 148, user.lookerOn);
    return b;
}

Bytes EnterDataBytes(const RoomSettings& room, std::int32_t tableNo, const std::vector<LobbyUser>& players,
                     const std::vector<LobbyUser>& lookers)
{
    Bytes b(kRoomBlockSize + kTableBlockSize, 0);
    PutWord(b, 12, room.noticeNumber);
    PutWord(b, 16, room.roomOptions);
    PutText(b, 20, room.areaName, 64);
    PutText(b, 84, room.webBase, 64);
    PutText(b, 148, room.noticeBase, 64);
    PutText(b, 212, room.roomName, 64);
    PutWord(b, 280, room.noticeDelay);
    PutWord(b, 292, room.clientOptions);
    // Tells whether the title list follows the user records; it must agree with the test at the
    // end.
    PutWord(b, 320, room.levelTitles.empty() ? 0 : 1);
    PutWord(b, kRoomBlockSize + 0, tableNo);
    PutWord(b, kRoomBlockSize + 8, static_cast<std::int32_t>(players.size()));
    PutWord(b, kRoomBlockSize + 12, static_cast<std::int32_t>(lookers.size()));
    // Players come before lookers, in the order of the two counts above, since the records are
    // joined without a mark between the groups.
    for (const auto* group : {&players, &lookers})
        for (const LobbyUser& user : *group) {
            const Bytes record = UserRecordBytes(user);
            b.insert(b.end(), record.begin(), record.end());
        }
    if (!room.levelTitles.empty()) {
        const std::size_t at = b.size();
        PutText(b, at, room.levelTitles, kTitleListSize);
    }
    return b;
}

Bytes PlayerQuitBytes(std::uint32_t lobbyWnd, std::int32_t userId, std::int32_t tableNo, std::int32_t chair)
{
    Bytes b;
    PutWord(b, 0, static_cast<std::int32_t>(lobbyWnd));
    PutWord(b, 4, userId);
    PutWord(b, 8, tableNo);
    PutWord(b, 12, chair);
    return b;
}

Bytes SignAnswerBytes(std::int32_t userId, const std::string& text, std::uint32_t requestId)
{
    Bytes b(kSignAnswerSize, 0);
    PutWord(b, 0, userId);
    PutText(b, 8, text, 256);
    PutWord(b, 268, static_cast<std::int32_t>(requestId));
    return b;
}

bool ReadLeaveRecord(const BYTE* data, std::size_t size, LeaveRecord* out)
{
    // A longer record is accepted and its extra bytes are ignored.
    if (!data || size < kLeaveRecordSize)
        return false;
    out->frame = static_cast<std::uint32_t>(WordAt(data, 0));
    out->userId = WordAt(data, 4);
    out->tableNo = WordAt(data, 8);
    out->chair = WordAt(data, 12);
    out->serverMajor = WordAt(data, 16);
    out->lookerOn = WordAt(data, 20);
    out->lostDuringHand = WordAt(data, 24);
    out->gameId = WordAt(data, 28);
    out->serverMinor = WordAt(data, 32);
    return true;
}

Bytes Encipher(const LobbyKey& key, const Bytes& plain) { return Transform(key, plain, true); }

Bytes Decipher(const LobbyKey& key, const Bytes& blocks) { return Transform(key, blocks, false); }

// The setting must hold exactly two hex digits for each key byte. A missing value, another length
// or one bad digit gives the whole default key, never a mix of the two.
LobbyKey ReadLobbyKeySetting(const std::string& iniPath)
{
    LobbyKey key;
    std::memcpy(key.data(), kDefaultCodecKey, key.size());
    if (iniPath.empty())
        return key;
    char text[64] = {};
    GetPrivateProfileString("NETWORK", "LobbyKey", "", text, sizeof text, iniPath.c_str());
    if (std::strlen(text) != 2 * key.size())
        return key;
    LobbyKey parsed;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char pair[3] = {text[2 * i], text[2 * i + 1], 0};
        // Checked first because strtoul accepts a sign or a space and stops quietly at a bad
        // digit: "4G" would read as 4. A good pair such as "0f" gives 15.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return key;
        parsed[i] = static_cast<BYTE>(std::strtoul(pair, nullptr, 16));
    }
    std::memset(text, 0, sizeof text);
    return parsed;
}

}  // namespace lobby
